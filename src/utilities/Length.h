#pragma once

#include "platform/graphics/BezierPath.h"

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

// Segment table of a path: each segment measured by fixed sampling, and the point at a fraction of
// the total length. Distances and curve points are computed in single precision.

// One element of the measuring path: kind 0 move, 1 line, 2 quadratic, 3 cubic, 4 close, with its
// points (the end point last; none for a close).
struct BezierPathElement {
    int32_t kind = 0;
    std::array<platform::Point, 3> points{};
};

// One segment: what the element draws from the current point.
struct BezierSubpath {
    platform::Point startPoint;
    platform::Point controlPoint1; // of a curve; the control point of a quadratic segment
    platform::Point controlPoint2; // of a cubic segment
    platform::Point endPoint;      // (0, 0) for a close
    double length = 0;             // 0 for a close
    int32_t type = 0;              // 1 line, 2 quadratic, 3 cubic, 4 close
};

// Calls the block for every element of the path as measured: an open path's end gets a close.
void enumerateSubpaths(const platform::BezierPath& path, const std::function<void(const BezierPathElement&)>& block);
// Elements that are not moves, closes included; at least 1.
uint64_t countSubpaths(const platform::BezierPath& path);
// countSubpaths(path) segment records.
std::vector<BezierSubpath> extractSubpaths(const platform::BezierPath& path);
// The point at a parameter of a segment (not clamped).
platform::Point pointAtPercentOfSubpath(double fraction, const BezierSubpath& subpath);
// The point at a fraction (clamped to 0..1) of the total sampled length.
platform::Point pointAtPercentOfLength(const platform::BezierPath& path, double fraction);

float linearLineLength(platform::Point start, platform::Point end);
double quadCurveLength(platform::Point start, platform::Point end, platform::Point control);
double cubicCurveLength(platform::Point start, platform::Point end, platform::Point control1, platform::Point control2);
platform::Point linearBezierPoint(float t, platform::Point start, platform::Point end);
platform::Point quadBezierPoint(float t, platform::Point p0, platform::Point p1, platform::Point p2);
platform::Point cubicBezierPoint(float t, platform::Point p0, platform::Point p1, platform::Point p2,
                                 platform::Point p3);
float QuadBezier(float t, float a, float b, float c);
float CubicBezier(float t, float a, float b, float c, float d);
// The applier that hands each element of a measuring path to the block.
void bezierSubpathFunction(const std::function<void(const BezierPathElement&)>& block,
                           const BezierPathElement& element);
