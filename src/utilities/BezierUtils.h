#pragma once

#include "platform/graphics/BezierPath.h"

#include <array>
#include <cstdint>

// Lengths by adaptive subdivision, trimming by length, end points and arrow heads of a path.
// A maximum error that is not positive is taken as kBezierMinimumError, so that the subdivision ends.

constexpr double kBezierDefaultMaximumError = 0.1;
constexpr double kBezierMinimumError = 1e-6;

using BezierSegment = std::array<platform::Point, 4>; // start, control 1, control 2, end

double lengthWithMaximumError(const platform::BezierPath& path, double maxError);
double length(const platform::BezierPath& path);
platform::BezierPath bezierPathByTrimmingToLengthWithMaximumError(const platform::BezierPath& path, double trimLength,
                                                                  double maxError);
platform::BezierPath bezierPathByTrimmingToLength(const platform::BezierPath& path, double trimLength);
platform::BezierPath bezierPathByTrimmingFromLengthWithMaximumError(const platform::BezierPath& path, double trimLength,
                                                                    double maxError);
platform::BezierPath bezierPathByTrimmingFromLength(const platform::BezierPath& path, double trimLength);
// True when an element at the index or after it is a close.
bool subpathContainingElementIsClosed(const platform::BezierPath& path, int64_t elementIndex);
bool isPathClosed(const platform::BezierPath& path);
// The point of a leading move-to; (0, 0) otherwise, and for an empty path.
platform::Point firstPoint(const platform::BezierPath& path);
platform::Point lastPoint(const platform::BezierPath& path);
void appendBezierPathRemovingInitialMoveToPoint(platform::BezierPath& path, const platform::BezierPath& other);
// An arrow head shaped like the path's first (last) `headLength` units, its arms turned by
// `angle` degrees either way; shift 0 leaves it open, 1 closes it, other values notch its base.
platform::BezierPath bezierPathWithArrowHeadForStartOfLengthAngleShift(const platform::BezierPath& path,
                                                                       double headLength, double angle, double shift);
platform::BezierPath bezierPathWithArrowHeadForEndOfLengthAngleShift(const platform::BezierPath& path,
                                                                     double headLength, double angle, double shift);
platform::BezierPath bezierPathWithArrowHeadForStartOfLengthAngle(const platform::BezierPath& path, double headLength,
                                                                  double angle);
platform::BezierPath bezierPathWithArrowHeadForEndOfLengthAngle(const platform::BezierPath& path, double headLength,
                                                                double angle);

double lengthOfBezier(const BezierSegment& bez, double maxError);
void subdivideBezierAtLength(const BezierSegment& bez, BezierSegment& bez1, BezierSegment& bez2, double length,
                             double maxError);
float RadiantoDegree(float radians);
float DegreetoRadian(float degrees);
