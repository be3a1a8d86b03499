#pragma once

#include "platform/graphics/BezierPath.h"

#include <cstdint>

// Rectangles and polygons with rounded corners, and whether a point lies on a path's stroke.

platform::BezierPath bezierPathWithRoundedRectCornerRadius(const platform::Rect& rect, float radius);
void appendBezierPathWithRoundedRectCornerRadius(platform::BezierPath& path, const platform::Rect& rect, float radius);
// Each corner's radius is limited to half of the distances to its neighbours and rounded up to a
// whole number. A count below 1 appends nothing.
platform::BezierPath bezierPathWithRoundedPolygonPointsCountCornerRadius(const platform::Point* points, int32_t count,
                                                                         float radius);
void appendBezierPathWithRoundedPolygonPointsCountCornerRadius(platform::BezierPath& path,
                                                               const platform::Point* points, int32_t count,
                                                               float radius);

// On the stroke of the path drawn with `width` (and its own cap style); interior vertices count
// as round joins.
bool strokeContainsPointLineWidth(const platform::BezierPath& path, platform::Point point, float width);
bool strokeContainsPoint(const platform::BezierPath& path, platform::Point point);

bool point_is_in_stroked_line(platform::Point start, platform::Point end, platform::Point point, double width);
// Cap styles: 0 butt, 1 round, 2 square. A square cap whose neighbour is its own end point has no
// direction and is never hit.
bool point_is_in_line_cap(int cap, platform::Point end, platform::Point neighbour, platform::Point point, float width);
// Roots in [low, high] of the quintic c0 t^5 + ... + c5 (at most 5), isolated by bisection.
int solve_r(const double coefficients[6], double* roots, int depth, double low, double high);
int sign_changes_right_of(const double coefficients[6], double x);
