#include "utilities/Geometry.h"

#include "utilities/BezierUtils.h"

#include <algorithm>
#include <cmath>

using platform::Point;

double bezierCurveLengthFromStartPointToEndPointWithControlPoint(Point start, Point end, Point control) {
    double total = 0;
    Point previous = start;
    for (int i = 1; i <= 50; ++i) {
        double t = 0.02 * i, u = 1 - t;
        Point p{u * u * start.x + 2 * u * t * control.x + t * t * end.x,
                u * u * start.y + 2 * u * t * control.y + t * t * end.y};
        double dx = p.x - previous.x, dy = p.y - previous.y;
        total += std::sqrt(float(dx * dx + dy * dy));
        previous = p;
    }
    return total;
}

Point middlePoint(const platform::BezierPath& path) {
    return lastPoint(bezierPathByTrimmingToLength(path, std::floor(length(path) * 0.5)));
}

platform::Rect NSMakeRectFromPoints(Point a, Point b) {
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(a.x - b.x), std::fabs(a.y - b.y)};
}

std::string NSStringFromInt(int value) {
    return std::to_string(value);
}

std::string NSStringFromUInt(unsigned value) {
    return std::to_string(value);
}

namespace {
float geometryDistance(float x0, float y0, float x1, float y1) {
    return std::sqrt((x1 - x0) * (x1 - x0) + (y1 - y0) * (y1 - y0));
}
} // namespace

float NSDistanceToSegment(Point point, Point start, Point end) {
    float px = float(point.x), py = float(point.y);
    float ax = float(start.x), ay = float(start.y), bx = float(end.x), by = float(end.y);
    float dx = bx - ax, dy = by - ay;
    float lengthSquared = dx * dx + dy * dy;
    if (lengthSquared > 0) {
        float t = ((px - ax) * dx + (py - ay) * dy) / lengthSquared;
        if (t >= 0 && t <= 1)
            return geometryDistance(px, py, ax + t * dx, ay + t * dy);
    }
    return std::min(geometryDistance(px, py, ax, ay), geometryDistance(px, py, bx, by));
}

float NSDistanceToRect(Point point, const platform::Rect& rect) {
    if (rect.contains(point))
        return 0;
    Point bl{rect.minX(), rect.minY()}, br{rect.maxX(), rect.minY()};
    Point tl{rect.minX(), rect.maxY()}, tr{rect.maxX(), rect.maxY()};
    return std::min({NSDistanceToSegment(point, bl, br), NSDistanceToSegment(point, br, tr),
                     NSDistanceToSegment(point, tr, tl), NSDistanceToSegment(point, tl, bl)});
}

int QXQuadrant(Point point, Point centre) {
    if (point.x > centre.x && point.y < centre.y)
        return 1;
    if (point.x > centre.x && point.y > centre.y)
        return 2;
    if (point.x < centre.x && point.y > centre.y)
        return 3;
    return 0;
}
