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
// of the current output to change it (never so in a vector output, which keeps everything).
inline bool QXInkIsUnseen(const platform::Rect& canvasBox, double margin, double viewScale) {
    const auto* graphics = platform::Graphics::current();
    if (!graphics)
        return false;
    const platform::Rect ink = canvasBox.insetBy(-margin, -margin);
    return graphics->largestPixelCoverage({ink.width() * viewScale, ink.height() * viewScale}) <
           platform::Graphics::UnseenCoverage;
}
