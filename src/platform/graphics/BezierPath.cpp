#include "platform/graphics/BezierPath.h"

#include "platform/graphics/CairoSupport.h"
#include "platform/graphics/Graphics.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace platform {

namespace {

constexpr double kPi = std::numbers::pi;

Point lerp(Point a, Point b, double t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
}

Point cubicPoint(Point p0, Point p1, Point p2, Point p3, double t) {
    double u = 1 - t;
    double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
    return {a * p0.x + b * p1.x + c * p2.x + d * p3.x, a * p0.y + b * p1.y + c * p2.y + d * p3.y};
}

// Parameters in (0, 1) where one coordinate of a cubic has an extremum.
void cubicExtrema(double p0, double p1, double p2, double p3, std::vector<double>& out) {
    // Derivative / 3: a t^2 + b t + c.
    double a = -p0 + 3 * p1 - 3 * p2 + p3;
    double b = 2 * (p0 - 2 * p1 + p2);
    double c = p1 - p0;
    auto add = [&](double t) {
        if (t > 0 && t < 1)
            out.push_back(t);
    };
    if (std::abs(a) < 1e-12) {
        if (std::abs(b) > 1e-12)
            add(-c / b);
        return;
    }
    double disc = b * b - 4 * a * c;
    if (disc < 0)
        return;
    double root = std::sqrt(disc);
    add((-b + root) / (2 * a));
    add((-b - root) / (2 * a));
}

struct BoundsAccumulator {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool any = false;
    void add(Point p) {
        if (!any) {
            x0 = x1 = p.x;
            y0 = y1 = p.y;
            any = true;
            return;
        }
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    Rect rect() const { return any ? Rect(x0, y0, x1 - x0, y1 - y0) : Rect(); }
};

// Recursive flattening of a cubic by subdivision until the control points lie within `flatness`
// of the chord.
void flattenCubic(BezierPath& out, Point p0, Point p1, Point p2, Point p3, double flatness, int depth) {
    auto distanceToChord = [&](Point p) {
        double dx = p3.x - p0.x, dy = p3.y - p0.y;
        double len = std::hypot(dx, dy);
        if (len == 0)
            return std::hypot(p.x - p0.x, p.y - p0.y);
        return std::abs((p.x - p0.x) * dy - (p.y - p0.y) * dx) / len;
    };
    if (depth >= 16 || std::max(distanceToChord(p1), distanceToChord(p2)) <= flatness) {
        out.lineTo(p3);
        return;
    }
    Point p01 = lerp(p0, p1, 0.5), p12 = lerp(p1, p2, 0.5), p23 = lerp(p2, p3, 0.5);
    Point p012 = lerp(p01, p12, 0.5), p123 = lerp(p12, p23, 0.5), mid = lerp(p012, p123, 0.5);
    flattenCubic(out, p0, p01, p012, mid, flatness, depth + 1);
    flattenCubic(out, mid, p123, p23, p3, flatness, depth + 1);
}

} // namespace

BezierPath BezierPath::withRect(const Rect& rect) {
    BezierPath path;
    path.appendRect(rect);
    return path;
}

BezierPath BezierPath::withOval(const Rect& rect) {
    BezierPath path;
    path.appendOval(rect);
    return path;
}

BezierPath BezierPath::withRoundedRect(const Rect& rect, double xRadius, double yRadius) {
    BezierPath path;
    path.appendRoundedRect(rect, xRadius, yRadius);
    return path;
}

void BezierPath::fillRect(const Rect& rect) {
    withRect(rect).fill();
}

void BezierPath::strokeRect(const Rect& rect) {
    withRect(rect).stroke();
}

void BezierPath::strokeLine(Point from, Point to) {
    BezierPath path;
    path.moveTo(from);
    path.lineTo(to);
    path.stroke();
}

void BezierPath::clipRect(const Rect& rect) {
    withRect(rect).addClip();
}

void BezierPath::moveTo(Point p) {
    m_elements.push_back({ElementType::MoveTo, {p, {}, {}}});
}

void BezierPath::lineTo(Point p) {
    if (m_elements.empty())
        moveTo(p);
    m_elements.push_back({ElementType::LineTo, {p, {}, {}}});
}

void BezierPath::curveTo(Point end, Point control1, Point control2) {
    if (m_elements.empty())
        moveTo(end);
    m_elements.push_back({ElementType::CurveTo, {control1, control2, end}});
}

void BezierPath::quadCurveTo(Point end, Point control) {
    Point start = currentPoint();
    curveTo(end, lerp(start, control, 2.0 / 3), lerp(end, control, 2.0 / 3));
}

void BezierPath::closePath() {
    if (m_elements.empty())
        return;
    Point start;
    for (auto it = m_elements.rbegin(); it != m_elements.rend(); ++it) {
        if (it->type == ElementType::MoveTo) {
            start = it->points[0];
            break;
        }
    }
    m_elements.push_back({ElementType::ClosePath, {start, {}, {}}});
}

Point BezierPath::currentPoint() const {
    if (m_elements.empty())
        return {};
    const Element& e = m_elements.back();
    return e.type == ElementType::CurveTo ? e.points[2] : e.points[0];
}

void BezierPath::setElementPoints(size_t index, const std::array<Point, 3>& points) {
    m_elements.at(index).points = points;
}

void BezierPath::appendRect(const Rect& r) {
    Rect s = r.standardized();
    moveTo({s.minX(), s.minY()});
    lineTo({s.maxX(), s.minY()});
    lineTo({s.maxX(), s.maxY()});
    lineTo({s.minX(), s.maxY()});
    closePath();
}

void BezierPath::appendOval(const Rect& r) {
    Rect s = r.standardized();
    double rx = s.width() / 2, ry = s.height() / 2, cx = s.midX(), cy = s.midY();
    double k = 4.0 / 3.0 * (std::sqrt(2.0) - 1);
    moveTo({cx + rx, cy});
    curveTo({cx, cy + ry}, {cx + rx, cy + k * ry}, {cx + k * rx, cy + ry});
    curveTo({cx - rx, cy}, {cx - k * rx, cy + ry}, {cx - rx, cy + k * ry});
    curveTo({cx, cy - ry}, {cx - rx, cy - k * ry}, {cx - k * rx, cy - ry});
    curveTo({cx + rx, cy}, {cx + k * rx, cy - ry}, {cx + rx, cy - k * ry});
    closePath();
}

void BezierPath::appendRoundedRect(const Rect& r, double xRadius, double yRadius) {
    Rect s = r.standardized();
    xRadius = std::clamp(xRadius, 0.0, s.width() / 2);
    yRadius = std::clamp(yRadius, 0.0, s.height() / 2);
    if (xRadius <= 0 || yRadius <= 0) {
        appendRect(s);
        return;
    }
    double k = 1 - 4.0 / 3.0 * (std::sqrt(2.0) - 1);
    double x0 = s.minX(), x1 = s.maxX(), y0 = s.minY(), y1 = s.maxY();
    moveTo({x0 + xRadius, y0});
    lineTo({x1 - xRadius, y0});
    curveTo({x1, y0 + yRadius}, {x1 - k * xRadius, y0}, {x1, y0 + k * yRadius});
    lineTo({x1, y1 - yRadius});
    curveTo({x1 - xRadius, y1}, {x1, y1 - k * yRadius}, {x1 - k * xRadius, y1});
    lineTo({x0 + xRadius, y1});
    curveTo({x0, y1 - yRadius}, {x0 + k * xRadius, y1}, {x0, y1 - k * yRadius});
    lineTo({x0, y0 + yRadius});
    curveTo({x0 + xRadius, y0}, {x0, y0 + k * yRadius}, {x0 + k * xRadius, y0});
    closePath();
}

void BezierPath::appendArcSegments(Point c, double radius, double start, double sweep) {
    int segments = std::max(1, static_cast<int>(std::ceil(std::abs(sweep) / (kPi / 2) - 1e-9)));
    double step = sweep / segments;
    double k = 4.0 / 3.0 * std::tan(step / 4);
    double a = start;
    for (int i = 0; i < segments; ++i) {
        double b = a + step;
        Point p0{c.x + radius * std::cos(a), c.y + radius * std::sin(a)};
        Point p3{c.x + radius * std::cos(b), c.y + radius * std::sin(b)};
        Point c1{p0.x - k * radius * std::sin(a), p0.y + k * radius * std::cos(a)};
        Point c2{p3.x + k * radius * std::sin(b), p3.y - k * radius * std::cos(b)};
        curveTo(p3, c1, c2);
        a = b;
    }
}

void BezierPath::appendArc(Point center, double radius, double startAngle, double endAngle, bool clockwise) {
    if (!clockwise) {
        while (endAngle < startAngle)
            endAngle += 360;
        while (endAngle - startAngle > 360)
            endAngle -= 360;
    } else {
        while (endAngle > startAngle)
            endAngle -= 360;
        while (startAngle - endAngle > 360)
            endAngle += 360;
    }
    double a0 = startAngle * kPi / 180, a1 = endAngle * kPi / 180;
    Point start{center.x + radius * std::cos(a0), center.y + radius * std::sin(a0)};
    if (m_elements.empty())
        moveTo(start);
    else
        lineTo(start);
    if (a1 != a0 && radius > 0)
        appendArcSegments(center, radius, a0, a1 - a0);
}

void BezierPath::appendArcFromPoint(Point p1, Point p2, double radius) {
    if (m_elements.empty()) {
        moveTo(p1);
        return;
    }
    Point p0 = currentPoint();
    double ax = p0.x - p1.x, ay = p0.y - p1.y, bx = p2.x - p1.x, by = p2.y - p1.y;
    double la = std::hypot(ax, ay), lb = std::hypot(bx, by);
    double cross = ax * by - ay * bx;
    if (radius <= 0 || la == 0 || lb == 0 || std::abs(cross) < 1e-12 * la * lb) {
        lineTo(p1);
        return;
    }
    ax /= la, ay /= la, bx /= lb, by /= lb;
    double cosTheta = std::clamp(ax * bx + ay * by, -1.0, 1.0);
    double theta = std::acos(cosTheta); // angle at the corner
    double d = radius / std::tan(theta / 2);
    Point t1{p1.x + ax * d, p1.y + ay * d};
    double mx = ax + bx, my = ay + by, ml = std::hypot(mx, my);
    double h = radius / std::sin(theta / 2);
    Point c{p1.x + mx / ml * h, p1.y + my / ml * h};
    lineTo(t1);
    double a0 = std::atan2(t1.y - c.y, t1.x - c.x);
    double sweep = kPi - theta;
    // Turning left (counter-clockwise) from the incoming to the outgoing line bends the arc that way.
    bool counterClockwise = (-ax) * by - (-ay) * bx > 0;
    appendArcSegments(c, radius, a0, counterClockwise ? sweep : -sweep);
}

void BezierPath::appendPath(const BezierPath& other) {
    m_elements.insert(m_elements.end(), other.m_elements.begin(), other.m_elements.end());
}

Rect BezierPath::bounds() const {
    BoundsAccumulator acc;
    Point current;
    std::vector<double> ts;
    for (const auto& e : m_elements) {
        switch (e.type) {
        case ElementType::MoveTo:
        case ElementType::LineTo:
            acc.add(e.points[0]);
            current = e.points[0];
            break;
        case ElementType::CurveTo: {
            acc.add(current);
            acc.add(e.points[2]);
            ts.clear();
            cubicExtrema(current.x, e.points[0].x, e.points[1].x, e.points[2].x, ts);
            cubicExtrema(current.y, e.points[0].y, e.points[1].y, e.points[2].y, ts);
            for (double t : ts)
                acc.add(cubicPoint(current, e.points[0], e.points[1], e.points[2], t));
            current = e.points[2];
            break;
        }
        case ElementType::ClosePath:
            current = e.points[0];
            break;
        }
    }
    return acc.rect();
}

Rect BezierPath::controlPointBounds() const {
    BoundsAccumulator acc;
    for (const auto& e : m_elements) {
        int n = e.type == ElementType::CurveTo ? 3 : e.type == ElementType::ClosePath ? 0 : 1;
        for (int i = 0; i < n; ++i)
            acc.add(e.points[i]);
    }
    return acc.rect();
}

BezierPath BezierPath::reversed() const {
    BezierPath out = *this;
    out.m_elements.clear();
    size_t i = 0;
    while (i < m_elements.size()) {
        // One subpath: [i, j), possibly closed.
        size_t j = i + 1;
        while (j < m_elements.size() && m_elements[j].type != ElementType::MoveTo)
            ++j;
        size_t end = j;
        bool closed = false;
        // Elements after a close but before the next move continue from the subpath start; treat the
        // close as ending the subpath.
        for (size_t k = i + 1; k < j; ++k) {
            if (m_elements[k].type == ElementType::ClosePath) {
                closed = true;
                end = k;
                break;
            }
        }
        Point start = m_elements[i].type == ElementType::MoveTo ? m_elements[i].points[0] : Point{};
        // Vertices of the subpath: the start and each element's end.
        std::vector<Point> ends{start};
        for (size_t k = i + 1; k < end; ++k)
            ends.push_back(m_elements[k].type == ElementType::CurveTo ? m_elements[k].points[2]
                                                                      : m_elements[k].points[0]);
        size_t last = ends.size() - 1;
        if (closed) {
            // Keep the start point: the implicit closing segment becomes the first line.
            out.moveTo(start);
            if (ends[last] != start)
                out.lineTo(ends[last]);
        } else {
            out.moveTo(ends[last]);
        }
        for (size_t k = end; k-- > i + 1;) {
            const Element& e = m_elements[k];
            Point target = ends[k - i - 1];
            if (e.type == ElementType::CurveTo)
                out.curveTo(target, e.points[1], e.points[0]);
            else if (closed && k == i + 1)
                break; // the close covers the segment back to the start
            else
                out.lineTo(target);
        }
        if (closed)
            out.closePath();
        // Elements after a close and before the next move are kept as a subpath of their own.
        if (closed && end + 1 < j) {
            BezierPath rest;
            rest.moveTo(start);
            rest.m_elements.insert(rest.m_elements.end(), m_elements.begin() + static_cast<long>(end + 1),
                                   m_elements.begin() + static_cast<long>(j));
            out.appendPath(rest.reversed());
        }
        i = j;
    }
    return out;
}

BezierPath BezierPath::flattened() const {
    BezierPath out = *this;
    out.m_elements.clear();
    Point current;
    for (const auto& e : m_elements) {
        switch (e.type) {
        case ElementType::MoveTo:
            out.moveTo(e.points[0]);
            current = e.points[0];
            break;
        case ElementType::LineTo:
            out.lineTo(e.points[0]);
            current = e.points[0];
            break;
        case ElementType::CurveTo:
            flattenCubic(out, current, e.points[0], e.points[1], e.points[2], m_flatness, 0);
            current = e.points[2];
            break;
        case ElementType::ClosePath:
            out.closePath();
            current = e.points[0];
            break;
        }
    }
    return out;
}

void BezierPath::transform(const AffineTransform& t) {
    for (auto& e : m_elements)
        for (auto& p : e.points)
            p = t.transformPoint(p);
}

BezierPath BezierPath::transformed(const AffineTransform& t) const {
    BezierPath out = *this;
    out.transform(t);
    return out;
}

bool BezierPath::containsPoint(Point p) const {
    // Winding number over the flattened path; every subpath counts as closed.
    BezierPath flat = flattened();
    int winding = 0;
    Point start, current;
    auto edge = [&](Point a, Point b) {
        if (a.y <= p.y) {
            if (b.y > p.y && (b.x - a.x) * (p.y - a.y) - (p.x - a.x) * (b.y - a.y) > 0)
                ++winding;
        } else if (b.y <= p.y && (b.x - a.x) * (p.y - a.y) - (p.x - a.x) * (b.y - a.y) < 0) {
            --winding;
        }
    };
    for (const auto& e : flat.m_elements) {
        switch (e.type) {
        case ElementType::MoveTo:
            edge(current, start);
            start = current = e.points[0];
            break;
        case ElementType::LineTo:
            edge(current, e.points[0]);
            current = e.points[0];
            break;
        case ElementType::ClosePath:
            edge(current, start);
            current = start;
            break;
        case ElementType::CurveTo:
            break;
        }
    }
    edge(current, start);
    return m_windingRule == WindingRule::EvenOdd ? (winding % 2) != 0 : winding != 0;
}

bool BezierPath::strokeContainsPoint(Point p) const {
    using namespace cairo_support;
    SurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1));
    ContextPtr cr(cairo_create(surface.get()));
    setPath(cr.get(), *this);
    applyStrokeAttributes(cr.get(), *this);
    return cairo_in_stroke(cr.get(), p.x, p.y);
}

void BezierPath::setLineDash(std::vector<double> pattern, double phase) {
    m_dash = std::move(pattern);
    m_dashPhase = phase;
}

void BezierPath::fill() const {
    if (Graphics* g = Graphics::current())
        g->fillPath(*this);
}

void BezierPath::stroke() const {
    if (Graphics* g = Graphics::current())
        g->strokePath(*this);
}

void BezierPath::addClip() const {
    if (Graphics* g = Graphics::current())
        g->clipToPath(*this);
}

} // namespace platform
