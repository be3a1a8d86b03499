#include "platform/graphics/BitmapImageRep.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace platform {

BitmapImageRep::BitmapImageRep(int pixelsWide, int pixelsHigh, Size size)
    : m_pixelsWide(std::max(1, pixelsWide)), m_pixelsHigh(std::max(1, pixelsHigh)),
      m_size(size.width > 0 && size.height > 0 ? size : Size{double(m_pixelsWide), double(m_pixelsHigh)}),
      m_surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, m_pixelsWide, m_pixelsHigh)) {}

BitmapImageRep::~BitmapImageRep() {
    cairo_surface_destroy(m_surface);
}

std::shared_ptr<BitmapImageRep> BitmapImageRep::copy() const {
    auto out = make(m_pixelsWide, m_pixelsHigh, m_size);
    cairo_surface_flush(m_surface);
    std::memcpy(out->bitmapData(), bitmapData(), size_t(bytesPerRow()) * size_t(m_pixelsHigh));
    cairo_surface_mark_dirty(out->m_surface);
    return out;
}

int BitmapImageRep::bytesPerRow() const {
    return cairo_image_surface_get_stride(m_surface);
}

uint8_t* BitmapImageRep::bitmapData() {
    cairo_surface_flush(m_surface);
    return cairo_image_surface_get_data(m_surface);
}

const uint8_t* BitmapImageRep::bitmapData() const {
    cairo_surface_flush(m_surface);
    return cairo_image_surface_get_data(m_surface);
}

void BitmapImageRep::didChangeBitmapData() {
    cairo_surface_mark_dirty(m_surface);
}

uint32_t BitmapImageRep::pixelValue(int x, int y) const {
    if (x < 0 || y < 0 || x >= m_pixelsWide || y >= m_pixelsHigh)
        return 0;
    uint32_t v;
    std::memcpy(&v, bitmapData() + size_t(y) * size_t(bytesPerRow()) + size_t(x) * 4, 4);
    return v;
}

Color BitmapImageRep::colorAtPixel(int x, int y) const {
    uint32_t v = pixelValue(x, y);
    double a = ((v >> 24) & 0xff) / 255.0;
    if (a == 0)
        return Color::rgb(0, 0, 0, 0);
    auto channel = [&](int shift) { return std::min(1.0, ((v >> shift) & 0xff) / 255.0 / a); };
    return Color::rgb(channel(16), channel(8), channel(0), a);
}

void BitmapImageRep::setColorAtPixel(int x, int y, const Color& color) {
    if (x < 0 || y < 0 || x >= m_pixelsWide || y >= m_pixelsHigh)
        return;
    double a = color.alphaComponent();
    auto byte = [](double v) { return uint32_t(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
    uint32_t v = byte(a) << 24 | byte(color.redComponent() * a) << 16 | byte(color.greenComponent() * a) << 8 |
                 byte(color.blueComponent() * a);
    std::memcpy(bitmapData() + size_t(y) * size_t(bytesPerRow()) + size_t(x) * 4, &v, 4);
    cairo_surface_mark_dirty(m_surface);
}

} // namespace platform
