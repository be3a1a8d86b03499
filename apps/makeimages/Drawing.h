#pragma once

#include "platform/graphics/BezierPath.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Graphics.h"

// Fills and strokes of the image generators, in the current graphics context.
namespace drawing {

inline void fill(const platform::BezierPath& path, const platform::Color& color) {
    platform::Graphics::current()->setFillColor(color);
    path.fill();
}

inline void stroke(platform::BezierPath path, const platform::Color& color, double width) {
    platform::Graphics::current()->setStrokeColor(color);
    path.setLineWidth(width);
    path.stroke();
}

} // namespace drawing
