#include "utilities/ICO.h"

#include "platform/graphics/Graphics.h"

#include <algorithm>
#include <cmath>
#include <vector>

using platform::BitmapImageRep;
using platform::Graphics;
using platform::Image;

std::shared_ptr<BitmapImageRep> imageRepresentationForSize(const Image& image, platform::Size size) {
    return imageRepresentationForSizeForce(image, size, false);
}

std::shared_ptr<BitmapImageRep> imageRepresentationForSizeForce(const Image& image, platform::Size size, bool force) {
    const int w = int(size.width), h = int(size.height);
    if (w <= 0 || h <= 0)
        return nullptr;
    std::shared_ptr<BitmapImageRep> found;
    for (const auto& rep : image.representations()) {
        if (rep->pixelsHigh() == h && rep->pixelsWide() == w) {
            found = rep;
            break;
        }
    }
    if (!found && !force)
        return nullptr;
    auto bitmap = BitmapImageRep::make(w, h);
    auto g = Graphics::withBitmap(bitmap);
    Graphics::saveGraphicsState();
    Graphics::setCurrent(g.get());
    if (found)
        g->drawBitmap(*found, {0, 0, found->size().width, found->size().height}, {},
                      platform::CompositingOperation::SourceOver, 1);
    else
        image.drawAtPoint({0, 0}, {}, platform::CompositingOperation::Copy, 1);
    Graphics::restoreGraphicsState();
    return bitmap;
}

platform::Data ICORepresentation(const Image& image) {
    static const int kSizes[] = {256, 128, 64, 56, 48, 36, 32, 28, 24, 20, 16};
    std::vector<std::shared_ptr<BitmapImageRep>> bitmaps;
    for (int size : kSizes)
        if (auto bitmap = imageRepresentationForSize(image, {double(size), double(size)}))
            bitmaps.push_back(std::move(bitmap));

    platform::MutableData out;
    out.appendUInt16LE(0);
    out.appendUInt16LE(1);
    out.appendUInt16LE(uint16_t(bitmaps.size()));
    auto imageBytes = [](const BitmapImageRep& b) {
        uint32_t w = uint32_t(b.pixelsWide()), h = uint32_t(b.pixelsHigh());
        return std::pair<uint32_t, uint32_t>{w * h * 4, h * ((w + 31) / 32 * 4)};
    };
    uint32_t offset = 6 + 16 * uint32_t(bitmaps.size());
    for (const auto& b : bitmaps) {
        auto [pixels, mask] = imageBytes(*b);
        out.appendByte(uint8_t(b->pixelsWide() >= 256 ? 0 : b->pixelsWide()));
        out.appendByte(uint8_t(b->pixelsHigh() >= 256 ? 0 : b->pixelsHigh()));
        out.appendByte(0);
        out.appendByte(0);
        out.appendUInt16LE(1);
        out.appendUInt16LE(32);
        out.appendUInt32LE(40 + pixels + mask);
        out.appendUInt32LE(offset);
        offset += 40 + pixels + mask;
    }
    for (const auto& b : bitmaps) {
        auto [pixels, mask] = imageBytes(*b);
        const int w = b->pixelsWide(), h = b->pixelsHigh();
        out.appendUInt32LE(40);
        out.appendUInt32LE(uint32_t(w));
        out.appendUInt32LE(uint32_t(2 * h));
        out.appendUInt16LE(1);
        out.appendUInt16LE(32);
        out.appendUInt32LE(0);
        out.appendUInt32LE(pixels + mask);
        for (int i = 0; i < 4; ++i)
            out.appendUInt32LE(0);
        // Rows from the bottom up; each pixel blue, green, red, alpha. Icon readers take the colour
        // unpremultiplied, so it is written that way: premultiplied bytes would darken every
        // translucent pixel on each read.
        for (int y = h - 1; y >= 0; --y) {
            for (int x = 0; x < w; ++x) {
                uint32_t v = b->pixelValue(x, y);
                uint32_t a = v >> 24;
                auto channel = [a](uint32_t c) {
                    return uint8_t(a == 0 || a == 255 ? c : std::min(255u, (c * 255 + a / 2) / a));
                };
                out.appendByte(channel(v & 0xff));
                out.appendByte(channel((v >> 8) & 0xff));
                out.appendByte(channel((v >> 16) & 0xff));
                out.appendByte(uint8_t(a));
            }
        }
        out.append(std::vector<uint8_t>(mask, 0).data(), mask);
    }
    return out.take();
}
