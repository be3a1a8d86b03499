#include "utilities/Length.h"

#include <algorithm>
#include <cmath>

using platform::BezierPath;
using platform::Point;

namespace {

// Both differences, their squares, sum and root in single precision.
float singleDistance(Point a, Point b) {
    float dx = float(b.x - a.x), dy = float(b.y - a.y);
    return std::sqrt(dx * dx + dy * dy);
}

template <typename PointAt> double sampledLength(PointAt pointAt) {
    double sum = 0;
    for (int i = 0; i < 100; ++i) {
        float t = float(i * 0.01);
        float t2 = float(t + 0.01);
        sum += singleDistance(pointAt(t), pointAt(t2));
    }
    return sum;
}

} // namespace

void bezierSubpathFunction(const std::function<void(const BezierPathElement&)>& block,
                           const BezierPathElement& element) {
    block(element);
}

void enumerateSubpaths(const BezierPath& path, const std::function<void(const BezierPathElement&)>& block) {
    bool closed = true;
    for (const auto& e : path.elements()) {
        BezierPathElement element;
        switch (e.type) {
        case BezierPath::ElementType::MoveTo:
            element = {0, {e.points[0], {}, {}}};
            break;
        case BezierPath::ElementType::LineTo:
            element = {1, {e.points[0], {}, {}}};
            closed = false;
            break;
        case BezierPath::ElementType::CurveTo:
            element = {3, e.points};
            closed = false;
            break;
        case BezierPath::ElementType::ClosePath:
            element = {4, {}};
            closed = true;
            break;
        }
        bezierSubpathFunction(block, element);
    }
    if (!closed)
        bezierSubpathFunction(block, {4, {}});
}

uint64_t countSubpaths(const BezierPath& path) {
    uint64_t count = 0;
    enumerateSubpaths(path, [&](const BezierPathElement& e) { count += e.kind != 0; });
    return count == 0 ? 1 : count;
}

std::vector<BezierSubpath> extractSubpaths(const BezierPath& path) {
    std::vector<BezierSubpath> records(countSubpaths(path));
    Point current;
    size_t index = 0;
    enumerateSubpaths(path, [&](const BezierPathElement& e) {
        if (e.kind == 0) {
            current = e.points[0];
            return;
        }
        BezierSubpath& r = records[index++];
        r.startPoint = current;
        r.type = e.kind;
        switch (e.kind) {
        case 1:
            r.endPoint = e.points[0];
            r.length = linearLineLength(current, r.endPoint);
            break;
        case 2:
            r.controlPoint1 = e.points[0];
            r.endPoint = e.points[1];
            r.length = quadCurveLength(current, r.endPoint, r.controlPoint1);
            break;
        case 3:
            r.controlPoint1 = e.points[0];
            r.controlPoint2 = e.points[1];
            r.endPoint = e.points[2];
            r.length = cubicCurveLength(current, r.endPoint, r.controlPoint1, r.controlPoint2);
            break;
        default:
            r.endPoint = {};
            r.length = 0;
            break;
        }
        current = r.endPoint;
    });
    if (index == 0) {
        records[0].length = 0;
        records[0].endPoint = current;
    }
    return records;
}

Point pointAtPercentOfSubpath(double fraction, const BezierSubpath& s) {
    float t = float(fraction);
    switch (s.type) {
    case 3:
        return cubicBezierPoint(t, s.startPoint, s.controlPoint1, s.controlPoint2, s.endPoint);
    case 2:
        return quadBezierPoint(t, s.startPoint, s.controlPoint1, s.endPoint);
    case 1:
        return {s.startPoint.x + (s.endPoint.x - s.startPoint.x) * t,
                s.startPoint.y + (s.endPoint.y - s.startPoint.y) * t};
    default:
        return {};
    }
}

Point pointAtPercentOfLength(const BezierPath& path, double fraction) {
    fraction = std::clamp(fraction, 0.0, 1.0);
    std::vector<BezierSubpath> records = extractSubpaths(path);
    double total = 0;
    for (const auto& r : records)
        total += r.length;
    double target = fraction * total;
    double sum = 0;
    for (const auto& r : records) {
        if (sum + r.length >= target) {
            if (r.length == 0)
                return r.endPoint;
            return pointAtPercentOfSubpath((target - sum) / r.length, r);
        }
        sum += r.length;
    }
    return records.back().endPoint;
}

float linearLineLength(Point start, Point end) {
    return singleDistance(start, end);
}

double quadCurveLength(Point start, Point end, Point control) {
    return sampledLength([&](float t) { return quadBezierPoint(t, start, control, end); });
}

double cubicCurveLength(Point start, Point end, Point control1, Point control2) {
    return sampledLength([&](float t) { return cubicBezierPoint(t, start, control1, control2, end); });
}

Point linearBezierPoint(float t, Point start, Point end) {
    return {start.x + (end.x - start.x) * t, start.y + (end.y - start.y) * t};
}

Point quadBezierPoint(float t, Point p0, Point p1, Point p2) {
    double u = 1.0 - t, tt = t;
    auto coordinate = [&](double a, double b, double c) {
        return double(float(u * u * a + 2 * u * tt * b + tt * tt * c));
    };
    return {coordinate(p0.x, p1.x, p2.x), coordinate(p0.y, p1.y, p2.y)};
}

Point cubicBezierPoint(float t, Point p0, Point p1, Point p2, Point p3) {
    double u = 1.0 - t, tt = t;
    auto coordinate = [&](double a, double b, double c, double d) {
        return double(float(u * u * u * a + 3 * u * u * tt * b + 3 * u * tt * tt * c + tt * tt * tt * d));
    };
    return {coordinate(p0.x, p1.x, p2.x, p3.x), coordinate(p0.y, p1.y, p2.y, p3.y)};
}

float QuadBezier(float t, float a, float b, float c) {
    float u = 1 - t;
    return u * u * a + 2 * u * t * b + t * t * c;
}

float CubicBezier(float t, float a, float b, float c, float d) {
    float u = 1 - t;
    return u * u * u * a + 3 * u * u * t * b + 3 * u * t * t * c + t * t * t * d;
}
