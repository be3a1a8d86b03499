#pragma once

#include "platform/graphics/BezierPath.h"
#include "platform/graphics/Color.h"

// Axial gradients clipped to a path, along an angle or between two points.

// Fills the path with a gradient along `angle` degrees spanning the path's extent in that direction.
void fillGradientFromToAngle(const platform::BezierPath& path, const platform::Color& startColor,
                             const platform::Color& endColor, float angle);
void fillGradientFromPointToPointStartColorEndColor(const platform::BezierPath& path, platform::Point startPoint,
                                                    platform::Point endPoint, const platform::Color& startColor,
                                                    const platform::Color& endColor);

// The shading callback: output[k] = start[k] + t * difference[k] for red, green, blue and alpha, from
// the process-wide parameters that the last gradient fill set (main thread only).
void QXCalculateShadingValues(void* info, const double* input, double* output);
