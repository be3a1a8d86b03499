#include "platform/graphics/RecordedDrawing.h"

#include "platform/graphics/BitmapImageRep.h"
#include "platform/graphics/CairoSupport.h"

#include <algorithm>
#include <cairo.h>

namespace platform {

using cairo_support::ContextPtr;

RecordedDrawing::RecordedDrawing(int pixelsWide, int pixelsHigh)
    : m_pixelsWide(std::max(1, pixelsWide)), m_pixelsHigh(std::max(1, pixelsHigh)) {
    const cairo_rectangle_t extents{0, 0, double(m_pixelsWide), double(m_pixelsHigh)};
    m_surface = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, &extents);
}

RecordedDrawing::~RecordedDrawing() {
    cairo_surface_destroy(m_surface);
}

void RecordedDrawing::replayInto(BitmapImageRep& bitmap) const {
    // Copying a bounded recording replays its commands straight into the bitmap once cairo has cleared it.
    ContextPtr cr(cairo_create(bitmap.surface()));
    cairo_set_operator(cr.get(), CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr.get(), m_surface, 0, 0);
    cairo_paint(cr.get());
    cr.reset();
    cairo_surface_flush(bitmap.surface());
}

} // namespace platform
