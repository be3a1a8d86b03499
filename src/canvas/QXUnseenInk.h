#pragma once

#include "canvas/QXLayoutContext.h"
#include "platform/graphics/Graphics.h"

#include <cmath>

// How far a cell's strokes and shadow may reach past its bounds, in canvas units.
constexpr double QXCellInkMargin = 8;

// View units a canvas unit in the context's drawing.
inline double QXCanvasViewScale(QXLayoutContext& context) {
    return std::sqrt(std::fabs(context.transCanvasToView().determinant()));
}

// Whether ink within a canvas rectangle, reaching `margin` canvas units past it, would cover too little of any pixel
// of an output of `pixels` device pixels a view unit to change it (Graphics::pixelsPerUnit; never so for 0, a vector
// output, which keeps everything).
inline bool QXInkIsUnseenAt(const platform::Rect& canvasBox, double margin, double viewScale, double pixels) {
    if (!(pixels > 0))
        return false;
    const platform::Rect ink = canvasBox.insetBy(-margin, -margin);
    return platform::Graphics::pixelCoverage({ink.width() * viewScale, ink.height() * viewScale}, pixels) <
           platform::Graphics::UnseenCoverage;
}

// The same in the current output.
inline bool QXInkIsUnseen(const platform::Rect& canvasBox, double margin, double viewScale) {
    const auto* graphics = platform::Graphics::current();
    return graphics && QXInkIsUnseenAt(canvasBox, margin, viewScale, graphics->pixelsPerUnit());
}
