#pragma once

#include "platform/graphics/Color.h"
#include "platform/graphics/GeometryTypes.h"

#include <cstdint>
#include <memory>

typedef struct _cairo_surface cairo_surface_t;

namespace platform {

// A bitmap of 8-bit premultiplied ARGB pixels (one native-endian 32-bit word per pixel, rows from the
// top) with a size in points, which may differ from its pixel size (a 2x bitmap).
class BitmapImageRep {
public:
    // The longest side a bitmap can have (that of cairo's image surfaces); a larger one holds no pixels.
    static constexpr int MaximumSide = 32767;

    // A transparent bitmap; sizes below 1 pixel are raised to 1. A zero point size means the pixel size.
    BitmapImageRep(int pixelsWide, int pixelsHigh, Size size = {});
    ~BitmapImageRep();
    BitmapImageRep(const BitmapImageRep&) = delete;
    BitmapImageRep& operator=(const BitmapImageRep&) = delete;

    static std::shared_ptr<BitmapImageRep> make(int pixelsWide, int pixelsHigh, Size size = {}) {
        return std::make_shared<BitmapImageRep>(pixelsWide, pixelsHigh, size);
    }
    std::shared_ptr<BitmapImageRep> copy() const;

    int pixelsWide() const { return m_pixelsWide; }
    int pixelsHigh() const { return m_pixelsHigh; }
    Size size() const { return m_size; }
    void setSize(Size size) { m_size = size; }
    int bytesPerRow() const;
    uint8_t* bitmapData();
    const uint8_t* bitmapData() const;
    // Call after writing through bitmapData().
    void didChangeBitmapData();

    // The premultiplied ARGB word at a pixel (row 0 at the top).
    uint32_t pixelValue(int x, int y) const;
    // The unpremultiplied colour at a pixel (row 0 at the top); clear outside the bitmap.
    Color colorAtPixel(int x, int y) const;
    void setColorAtPixel(int x, int y, const Color& color);

    // For the drawing code: the cairo image surface (flushed before reading, marked dirty after).
    cairo_surface_t* surface() const { return m_surface; }

private:
    int m_pixelsWide;
    int m_pixelsHigh;
    Size m_size;
    cairo_surface_t* m_surface;
};

} // namespace platform
