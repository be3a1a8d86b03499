#pragma once

#include "media/QXGridImageView.h"
#include "platform/ui/Pasteboard.h"

// The media library's thumbnail gallery: draws catalog items with the thumbnails the loader delivers (asking the
// delegate to load the missing ones), and starts drags of an item carrying its id (the picture's data only when
// a receiver asks for it).
class QXMCPictureGalleryView : public QXGridImageView, public platform::PasteboardOwner {
public:
    using QXGridImageView::QXGridImageView;

    void drawRect(const platform::Rect& dirtyRect) override;
    void mouseDown(const platform::Event& event) override;
    platform::Image dragImageForImageAndSize(const std::optional<platform::Image>& image, platform::Size size) override;
    void pasteboardProvideDataForType(platform::Pasteboard& pasteboard, const std::string& type) override {
        QXGridImageView::pasteboardProvideDataForType(pasteboard, type);
    }
    // Declares the drag of the item at the index on the pasteboard (the item id now, the picture on demand).
    bool writeItemAtIndexToPasteboard(size_t index, platform::Pasteboard& pasteboard);
};
