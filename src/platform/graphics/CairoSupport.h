#pragma once

#include "platform/graphics/BezierPath.h"
#include "platform/graphics/Color.h"

#include <cairo.h>

#include <memory>

namespace platform::cairo_support {

// Owning handles for cairo objects.
struct SurfaceDeleter {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct ContextDeleter {
    void operator()(cairo_t* c) const { cairo_destroy(c); }
};
struct PatternDeleter {
    void operator()(cairo_pattern_t* p) const { cairo_pattern_destroy(p); }
};
using SurfacePtr = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;
using ContextPtr = std::unique_ptr<cairo_t, ContextDeleter>;
using PatternPtr = std::unique_ptr<cairo_pattern_t, PatternDeleter>;

// Replaces the context's path with the path's elements.
void setPath(cairo_t* cr, const BezierPath& path);
// Adds the path's sub-paths to the current path.
void appendPath(cairo_t* cr, const BezierPath& path);
// Line width, cap, join, miter limit and dash of the path.
void applyStrokeAttributes(cairo_t* cr, const BezierPath& path);
cairo_fill_rule_t fillRule(BezierPath::WindingRule rule);
// Sets a plain colour as the source (pattern colours are handled by Graphics).
void setSourceColor(cairo_t* cr, const Color& color);

} // namespace platform::cairo_support
