/*
 * Draws a media file's preview from an icon chosen by its type, without opening the file. The
 * thumbnail is that preview at 128 × 128, kept in the storage's cache.
 */
#include "media/QXMCMedia.h"

#include "media/QXMCStorage.h"

#include <cmath>

using platform::Image;
using platform::Rect;
using platform::Size;

std::optional<std::string> QXMCMedia::iconNameForMediaType(const std::string& type) {
    if (type == "SOUND")
        return "mmcatalog_preview_sound";
    if (type == "VIDEO")
        return "mmcatalog_preview_movie";
    if (type == "FLASH")
        return "mmcatalog_preview_flash";
    if (type == "OTHER")
        return "mmcatalog_preview_other";
    return std::nullopt;
}

Rect QXMCMedia::iconRectInSize(Size icon, Size size) {
    double w = size.width, h = size.height;
    // The icon's longer side fills the picture and the other keeps the proportions: a 32 × 64 icon
    // in 128 × 128 is drawn 64 × 128 at x = 32.
    if (icon.height - icon.width > 0)
        w = size.width * icon.width / icon.height;
    else
        h = size.height * icon.height / icon.width;
    return Rect(std::ceil((size.width - w) / 2), std::ceil((size.height - h) / 2), w, h);
}

std::optional<Image> QXMCMedia::previewWithSize(Size size) const {
    // A type without an icon name, including an empty one, has no preview.
    auto name = iconNameForMediaType(mediaFileType());
    if (!name || size.width <= 0 || size.height <= 0)
        return std::nullopt;
    auto icon = storage().iconForIconKey(*name);
    if (!icon || !icon->isValid())
        return std::nullopt;
    Rect into = iconRectInSize(icon->size(), size);
    return Image::withSize(size, false, [&](const Rect&) {
        auto* graphics = platform::Graphics::current();
        if (graphics)
            graphics->setImageInterpolation(platform::ImageInterpolation::High);
        icon->drawInRect(into, {}, platform::CompositingOperation::SourceOver, 1);
        if (graphics)
            graphics->setImageInterpolation(platform::ImageInterpolation::Default);
    });
}

std::optional<Image> QXMCMedia::thumbnailImage() const {
    // The key holds the type, not the item's id, so the items of one type share one cached
    // picture.
    const std::string key = thumbnailKey();
    if (auto cached = storage().cachedObjectForKey(key))
        return cached;
    auto preview = previewWithSize(Size{128, 128});
    if (preview)
        storage().saveInCacheObject(*preview, key, 0);
    return preview;
}
