#include "utilities/Geometry.h"

#include "utilities/BezierUtils.h"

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
