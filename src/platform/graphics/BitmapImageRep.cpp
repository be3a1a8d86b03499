#include "platform/graphics/BitmapImageRep.h"

#include "platform/graphics/LargePages.h"

#include <cairo.h>
#include <sys/mman.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace platform {

namespace {

struct Mapping {
    void* address;
    size_t length;
};
const cairo_user_data_key_t MappingKey{};

// A transparent ARGB surface. Pixels of a large page or more are mapped on their own with a hint for large pages
// (see adviseLargePages): a picture drawn in bands of megabytes would otherwise spend longer in page faults than
// in drawing.
cairo_surface_t* makeSurface(int width, int height) {
    const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, width);
    const size_t bytes = size_t(stride) * size_t(height);
    if (stride <= 0 || bytes < LargePageBytes)
        return cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    // Whole large pages: the kernel then maps them on large-page boundaries, where the hint can take effect.
    const size_t length = (bytes + LargePageBytes - 1) / LargePageBytes * LargePageBytes;
    void* address = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (address == MAP_FAILED)
        return cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    adviseLargePages(address, length);
    cairo_surface_t* surface = cairo_image_surface_create_for_data(static_cast<unsigned char*>(address),
                                                                   CAIRO_FORMAT_ARGB32, width, height, stride);
    auto* mapping = new Mapping{address, length};
    auto unmap = [](void* data) {
        auto* m = static_cast<Mapping*>(data);
        ::munmap(m->address, m->length);
        delete m;
    };
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS ||
        cairo_surface_set_user_data(surface, &MappingKey, mapping, unmap) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        unmap(mapping);
        return cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    }
    return surface;
}

} // namespace

BitmapImageRep::BitmapImageRep(int pixelsWide, int pixelsHigh, Size size)
    : m_pixelsWide(std::max(1, pixelsWide)), m_pixelsHigh(std::max(1, pixelsHigh)),
      m_size(size.width > 0 && size.height > 0 ? size : Size{double(m_pixelsWide), double(m_pixelsHigh)}),
      m_surface(makeSurface(m_pixelsWide, m_pixelsHigh)) {}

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
