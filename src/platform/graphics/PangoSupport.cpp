#include "platform/graphics/PangoSupport.h"

#include <pango/pangocairo.h>

#include <atomic>
#include <memory>

namespace platform::pango_support {

namespace {

PangoContext* makeContext() {
    PangoFontMap* map = pango_cairo_font_map_new();
    pango_cairo_font_map_set_resolution(PANGO_CAIRO_FONT_MAP(map), 72);
    PangoContext* c = pango_font_map_create_context(map);
    g_object_unref(map);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    pango_cairo_context_set_font_options(c, options);
    cairo_font_options_destroy(options);
    pango_context_set_round_glyph_positions(c, FALSE);
    pango_context_set_language(c, pango_language_from_string("en-us"));
    return c;
}

} // namespace

PangoContext* sharedContext() {
    // Pango's objects are for one thread at a time: each thread has a context and font map of its own, made
    // alike so that text measures the same on every thread. The first thread's is kept for the process.
    static PangoContext* first = makeContext();
    static std::atomic<bool> firstTaken{false};
    thread_local PangoContext* own = nullptr;
    thread_local std::unique_ptr<PangoContext, void (*)(gpointer)> owned(nullptr, g_object_unref);
    if (!own) {
        if (bool expected = false; firstTaken.compare_exchange_strong(expected, true)) {
            own = first;
        } else {
            owned.reset(makeContext());
            own = owned.get();
        }
    }
    return own;
}

} // namespace platform::pango_support
