#pragma once

#include "platform/graphics/BezierPath.h"

#include <string>

// Sampled length of one quadratic curve (50 steps), and the middle point of a path.
double bezierCurveLengthFromStartPointToEndPointWithControlPoint(platform::Point start, platform::Point end,
                                                                 platform::Point control);
// The end of the path trimmed to half its length, rounded down.
platform::Point middlePoint(const platform::BezierPath& path);

// The rectangle spanned by two corner points.
platform::Rect NSMakeRectFromPoints(platform::Point a, platform::Point b);
std::string NSStringFromInt(int value);
std::string NSStringFromUInt(unsigned value);
// Distances for hit tests, in single precision: to the nearest point of a segment, and to the nearest
// edge of a rectangle (0 inside it, with the left and bottom edges inside and the right and top outside).
float NSDistanceToSegment(platform::Point point, platform::Point start, platform::Point end);
float NSDistanceToRect(platform::Point point, const platform::Rect& rect);
// 1 right of the centre and below it, 2 right and above, 3 left and above; 0 elsewhere and on the axes.
int QXQuadrant(platform::Point point, platform::Point centre);
