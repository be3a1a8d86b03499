#pragma once

#include "media/QXMCItem.h"

// A sound, video, Flash or other file ("MediaFileType"); it shows the icon of its type.
class QXMCMedia : public QXMCItem {
public:
    using QXMCItem::QXMCItem;

    std::string mediaFileType() const { return stringAttribute("MediaFileType"); }
    std::optional<platform::Image> previewWithSize(platform::Size size) const override;
    std::optional<platform::Image> thumbnailImage() const override;
    bool isThumbnailLoaded() const override { return true; }
    std::string thumbnailKey() const { return mediaFileType() + "_Thumbnail"; }

    // The named image of a media type: "mmcatalog_preview_sound", "_movie", "_flash" or "_other".
    static std::optional<std::string> iconNameForMediaType(const std::string& type);
    // Where an icon of iconSize is drawn in a picture of size.
    static platform::Rect iconRectInSize(platform::Size iconSize, platform::Size size);
};
