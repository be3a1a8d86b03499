#include "utilities/RoundedPolygons.h"

#include "utilities/Length.h"

#include <algorithm>
#include <cmath>

using platform::BezierPath;
using platform::Point;
using platform::Rect;
using Type = BezierPath::ElementType;

namespace {

float squaredSingleDistance(Point a, Point b) {
    float dx = float(b.x - a.x), dy = float(b.y - a.y);
    return dx * dx + dy * dy;
}

double evaluate(const double c[6], double x) {
    double v = 0;
    for (int i = 0; i < 6; ++i)
        v = v * x + c[i];
    return v;
}

double dot(Point a, Point b) {
    return a.x * b.x + a.y * b.y;
}

// Whether a cubic from p0 passes within h of the point: at the roots of (B(t) - P) . B'(t).
bool curveNearPoint(Point p0, Point p1, Point p2, Point p3, Point p, double h) {
    Point a{p3.x - 3 * p2.x + 3 * p1.x - p0.x, p3.y - 3 * p2.y + 3 * p1.y - p0.y};
    Point b{3 * p2.x - 6 * p1.x + 3 * p0.x, 3 * p2.y - 6 * p1.y + 3 * p0.y};
    Point c{3 * p1.x - 3 * p0.x, 3 * p1.y - 3 * p0.y};
    Point d{p0.x - p.x, p0.y - p.y};
    const double coefficients[6] = {3 * dot(a, a),
                                    5 * dot(a, b),
                                    2 * dot(b, b) + 4 * dot(a, c),
                                    3 * dot(b, c) + 3 * dot(a, d),
                                    dot(c, c) + 2 * dot(b, d),
                                    dot(c, d)};
    double roots[5];
    int count = solve_r(coefficients, roots, 1, 0, 1);
    for (int i = 0; i < count; ++i) {
        double t = roots[i], u = 1 - t;
        double x = u * u * u * p0.x + 3 * u * u * t * p1.x + 3 * u * t * t * p2.x + t * t * t * p3.x;
        double y = u * u * u * p0.y + 3 * u * u * t * p1.y + 3 * u * t * t * p2.y + t * t * t * p3.y;
        if (std::hypot(x - p.x, y - p.y) <= h)
            return true;
    }
    return false;
}

} // namespace

BezierPath bezierPathWithRoundedRectCornerRadius(const Rect& rect, float radius) {
    BezierPath path;
    appendBezierPathWithRoundedRectCornerRadius(path, rect, radius);
    return path;
}

void appendBezierPathWithRoundedRectCornerRadius(BezierPath& path, const Rect& rect, float radius) {
    if (rect.isEmpty())
        return;
    if (radius <= 0) {
        path.appendRect(rect);
        return;
    }
    double r = float(std::min(double(radius), 0.5 * std::min(rect.width(), rect.height())));
    double x0 = rect.minX(), x1 = rect.maxX(), y0 = rect.minY(), y1 = rect.maxY();
    path.moveTo({x0 + rect.width() / 2, y1});
    path.appendArcFromPoint({x0, y1}, {x0, y0}, r);
    path.appendArcFromPoint({x0, y0}, {x1, y0}, r);
    path.appendArcFromPoint({x1, y0}, {x1, y1}, r);
    path.appendArcFromPoint({x1, y1}, {x0, y1}, r);
    path.closePath();
}

BezierPath bezierPathWithRoundedPolygonPointsCountCornerRadius(const Point* points, int32_t count, float radius) {
    BezierPath path;
    appendBezierPathWithRoundedPolygonPointsCountCornerRadius(path, points, count, radius);
    return path;
}

void appendBezierPathWithRoundedPolygonPointsCountCornerRadius(BezierPath& path, const Point* p, int32_t count,
                                                               float radius) {
    if (!p || count < 1)
        return;
    const int32_t n = count;
    Point start{double(float((p[0].x + p[n - 1].x) / 2)), double(float((p[0].y + p[n - 1].y) / 2))};
    path.moveTo(start);
    Point current = path.currentPoint();
    auto cornerRadius = [&](Point corner, Point next) {
        float limit = std::min({radius, linearLineLength(corner, current) / 2, linearLineLength(next, corner) / 2});
        return double(std::ceil(limit));
    };
    for (int32_t i = 0; i + 1 < n; ++i) {
        path.appendArcFromPoint(p[i], p[i + 1], cornerRadius(p[i], p[i + 1]));
        current = path.currentPoint();
    }
    path.appendArcFromPoint(p[n - 1], start, cornerRadius(p[n - 1], p[0]));
    path.closePath();
}

bool point_is_in_stroked_line(Point a, Point b, Point p, double width) {
    if (a == b)
        return false;
    double dx = b.x - a.x, dy = b.y - a.y;
    double u = ((p.x - a.x) * dx + (p.y - a.y) * dy) / (dx * dx + dy * dy);
    if (u < 0 || u > 1)
        return false;
    return std::hypot(a.x + dx * u - p.x, a.y + dy * u - p.y) <= width / 2;
}

bool point_is_in_line_cap(int cap, Point e, Point n, Point p, float width) {
    float h = width / 2;
    if (cap == 1)
        return squaredSingleDistance(e, p) <= h * h;
    if (cap != 2)
        return false;
    float length = linearLineLength(n, e);
    if (length == 0)
        return false;
    float scale = h / length;
    Point extended{double(float(e.x) + float(e.x - n.x) * scale), double(float(e.y) + float(e.y - n.y) * scale)};
    return point_is_in_stroked_line(extended, n, p, width);
}

int sign_changes_right_of(const double c[6], double x) {
    const double x2 = x * x, x3 = x2 * x, x4 = x3 * x;
    const double q[6] = {c[0],
                         5 * x * c[0] + c[1],
                         10 * x2 * c[0] + 4 * x * c[1] + c[2],
                         10 * x3 * c[0] + 6 * x2 * c[1] + 3 * x * c[2] + c[3],
                         5 * x4 * c[0] + 4 * x3 * c[1] + 3 * x2 * c[2] + 2 * x * c[3] + c[4],
                         evaluate(c, x)};
    int changes = 0;
    double reference = q[0];
    for (int i = 1; i < 6; ++i) {
        if (reference == 0) {
            reference = q[i];
        } else if (q[i] != 0 && (q[i] < 0) != (reference < 0)) {
            ++changes;
            reference = q[i];
        }
    }
    return changes;
}

int solve_r(const double c[6], double* roots, int depth, double low, double high) {
    if (sign_changes_right_of(c, low) == sign_changes_right_of(c, high))
        return 0;
    double mid = (low + high) / 2;
    if (high - low >= 1e-8 && depth <= 39) {
        int found = solve_r(c, roots, depth + 1, low, mid);
        return found + solve_r(c, roots + found, depth + 1, mid, high);
    }
    double pl = evaluate(c, low), ph = evaluate(c, high);
    double root = mid;
    if (pl == 0)
        root = low;
    else if (ph == 0)
        root = high;
    else if (pl * ph > 0)
        return 0;
    roots[0] = root;
    return 1;
}

bool strokeContainsPointLineWidth(const BezierPath& path, Point p, float width) {
    const auto& elements = path.elements();
    if (elements.size() < 2 || elements[0].type != Type::MoveTo)
        return false;
    const float h = width / 2;
    const int cap = int(path.lineCapStyle());
    Point current = elements[0].points[0], start = current, previous = current, second = current;
    int k = 1;
    auto capsHit = [&] {
        return point_is_in_line_cap(cap, current, previous, p, width) ||
               point_is_in_line_cap(cap, start, second, p, width);
    };
    auto joinHit = [&](Point segmentStart, Point segmentEnd) {
        if (k >= 2 && squaredSingleDistance(segmentStart, p) <= h * h)
            return true;
        if (k == 1)
            second = segmentEnd;
        previous = segmentStart;
        current = segmentEnd;
        ++k;
        return false;
    };
    for (size_t i = 1; i < elements.size(); ++i) {
        const auto& e = elements[i];
        switch (e.type) {
        case Type::MoveTo:
            if (k >= 2 && capsHit())
                return true;
            start = current = e.points[0];
            k = 1;
            break;
        case Type::LineTo:
            if (k == 0)
                return false;
            if (point_is_in_stroked_line(current, e.points[0], p, width))
                return true;
            if (joinHit(current, e.points[0]))
                return true;
            break;
        case Type::CurveTo:
            if (k == 0)
                return false;
            if (curveNearPoint(current, e.points[0], e.points[1], e.points[2], p, h))
                return true;
            if (joinHit(current, e.points[2]))
                return true;
            break;
        case Type::ClosePath:
            if (k == 0)
                return false;
            if (k >= 2 && (squaredSingleDistance(current, p) <= h * h || squaredSingleDistance(start, p) <= h * h))
                return true;
            if (point_is_in_stroked_line(current, start, p, width))
                return true;
            k = 0;
            break;
        }
    }
    return k >= 2 && capsHit();
}

bool strokeContainsPoint(const BezierPath& path, Point p) {
    return strokeContainsPointLineWidth(path, p, float(path.lineWidth()));
}
