#pragma once

#include "platform/graphics/BezierPath.h"
#include "platform/graphics/Color.h"

// The path's silhouette blurred by `radius` in a colour, drawn without the path itself.
void drawBlurWithColorRadius(const platform::BezierPath& path, const platform::Color& color, double radius);
// Fills the path with color2 and rules lines of color1 across it every `step` points. A step that is
// not positive draws only the background.
void fillHorizontalLinePatternStepColor1Color2(const platform::BezierPath& path, float step,
                                               const platform::Color& color1, const platform::Color& color2);
void fillVerticalLinePatternStepColor1Color2(const platform::BezierPath& path, float step,
                                             const platform::Color& color1, const platform::Color& color2);
