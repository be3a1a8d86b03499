#pragma once

#include "platform/graphics/BezierPath.h"

// Sampled length of one quadratic curve (50 steps), and the middle point of a path.
double bezierCurveLengthFromStartPointToEndPointWithControlPoint(platform::Point start, platform::Point end,
                                                                 platform::Point control);
// The end of the path trimmed to half its length, rounded down.
platform::Point middlePoint(const platform::BezierPath& path);
