#include "utilities/RoundedPolygons.h"

#include <cmath>
#include <gtest/gtest.h>

using platform::BezierPath;
using platform::Point;
using Type = BezierPath::ElementType;
using Cap = BezierPath::LineCap;

namespace {
void roundedPolygonsExpectPoint(Point actual, Point expected, double tolerance = 1e-9) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
}

BezierPath polyline(std::initializer_list<Point> points, Cap cap, double width) {
    BezierPath p;
    for (Point q : points)
        p.isEmpty() ? p.moveTo(q) : p.lineTo(q);
    p.setLineCapStyle(cap);
    p.setLineWidth(width);
    return p;
}
} // namespace

TEST(RoundedPolygons, RoundedRectangles) {
    // The radius is cut to half the shorter side: the corner arcs start 5 from each corner.
    BezierPath r = bezierPathWithRoundedRectCornerRadius({0, 0, 20, 10}, 8);
    roundedPolygonsExpectPoint(r.elementAt(0).points[0], {10, 10});
    EXPECT_EQ(r.elementAt(1).type, Type::LineTo);
    roundedPolygonsExpectPoint(r.elementAt(1).points[0], {5, 10});
    roundedPolygonsExpectPoint(r.elementAt(2).points[2], {0, 5});
    EXPECT_EQ(r.elements().back().type, Type::ClosePath);
    EXPECT_NEAR(r.bounds().width(), 20, 1e-9);

    BezierPath plain = bezierPathWithRoundedRectCornerRadius({0, 0, 20, 10}, 0);
    ASSERT_EQ(plain.elementCount(), 5u);
    EXPECT_EQ(plain.elementAt(1).type, Type::LineTo);
    EXPECT_EQ(plain.elementAt(4).type, Type::ClosePath);
    EXPECT_TRUE(bezierPathWithRoundedRectCornerRadius({0, 0, 0, 10}, 3).isEmpty());
}

TEST(RoundedPolygons, RoundedPolygonCornersAreLimitedAndWhole) {
    // The first corner's neighbours (the start point and the next point) are 3 away: its radius is
    // ceil(1.5) = 2 although 10 was asked.
    const Point triangle[] = {{0, 0}, {3, 0}, {0, 6}};
    BezierPath p = bezierPathWithRoundedPolygonPointsCountCornerRadius(triangle, 3, 10);
    roundedPolygonsExpectPoint(p.elementAt(0).points[0], {0, 3});
    EXPECT_EQ(p.elementAt(1).type, Type::LineTo);
    roundedPolygonsExpectPoint(p.elementAt(1).points[0], {0, 2});
    roundedPolygonsExpectPoint(p.elementAt(2).points[2], {2, 0});
    EXPECT_EQ(p.elements().back().type, Type::ClosePath);
    EXPECT_TRUE(bezierPathWithRoundedPolygonPointsCountCornerRadius(triangle, 0, 10).isEmpty());
    const Point single[] = {{4, 4}};
    EXPECT_EQ(bezierPathWithRoundedPolygonPointsCountCornerRadius(single, 1, 3).elements().back().type,
              Type::ClosePath);
}

TEST(RoundedPolygons, StrokeHitTests) {
    struct Case {
        const char* what;
        BezierPath path;
        Point point;
        bool hit;
    } cases[] = {
        {"on the line", polyline({{0, 0}, {10, 0}}, Cap::Butt, 4), {5, 1.9}, true},
        {"beside the line", polyline({{0, 0}, {10, 0}}, Cap::Butt, 4), {5, 2.1}, false},
        {"past the end, butt", polyline({{0, 0}, {10, 0}}, Cap::Butt, 4), {11, 0}, false},
        {"past the end, round", polyline({{0, 0}, {10, 0}}, Cap::Round, 4), {11, 1}, true},
        {"past the end, square", polyline({{0, 0}, {10, 0}}, Cap::Square, 4), {11.9, 1.9}, true},
        {"square cap edge", polyline({{0, 0}, {10, 0}}, Cap::Square, 4), {12, 0}, true},
        {"before the start, round", polyline({{0, 0}, {10, 0}}, Cap::Round, 4), {-1.5, 0}, true},
        {"outer corner", polyline({{0, 0}, {10, 0}, {10, 10}}, Cap::Butt, 4), {11.2, -1.2}, true},
        {"outside the corner", polyline({{0, 0}, {10, 0}, {10, 10}}, Cap::Butt, 4), {11.6, -1.6}, false},
        {"lone move", polyline({{0, 0}}, Cap::Round, 40), {0, 0}, false},
        {"degenerate, butt", polyline({{3, 3}, {3, 3}}, Cap::Butt, 4), {3, 3}, false},
        {"degenerate, round", polyline({{3, 3}, {3, 3}}, Cap::Round, 4), {3, 3}, true},
        {"degenerate, square", polyline({{3, 3}, {3, 3}}, Cap::Square, 4), {3, 3}, false},
    };
    for (auto& c : cases)
        EXPECT_EQ(strokeContainsPoint(c.path, c.point), c.hit) << c.what;

    // Closed: the closing edge counts, caps do not.
    BezierPath closed = polyline({{0, 0}, {10, 0}, {10, 10}}, Cap::Round, 2);
    closed.closePath();
    EXPECT_TRUE(strokeContainsPoint(closed, {5, 5.5}));
    EXPECT_FALSE(strokeContainsPoint(closed, {-1.5, -0.5}));

    // Curves: the nearest point lies inside the curve; an S curve has several stationary points.
    BezierPath arch;
    arch.moveTo({0, 0});
    arch.curveTo({100, 0}, {0, 100}, {100, 100});
    EXPECT_TRUE(strokeContainsPointLineWidth(arch, {50, 75.5}, 2));
    EXPECT_FALSE(strokeContainsPointLineWidth(arch, {50, 77}, 2));
    BezierPath s;
    s.moveTo({0, 0});
    s.curveTo({100, 0}, {50, 100}, {50, -100});
    s.setLineWidth(2);
    for (double t : {0.2, 0.5, 0.8}) {
        double u = 1 - t;
        Point on{3 * u * u * t * 50 + 3 * u * t * t * 50 + t * t * t * 100, 3 * u * u * t * 100 - 3 * u * t * t * 100};
        EXPECT_TRUE(strokeContainsPoint(s, {on.x + 0.5, on.y})) << t;
        EXPECT_FALSE(strokeContainsPoint(s, {on.x, on.y + 30})) << t;
    }
    EXPECT_FALSE(point_is_in_stroked_line({1, 1}, {1, 1}, {1, 1}, 10));
}

TEST(RoundedPolygons, QuinticRootIsolation) {
    // (t - 0.2)(t - 0.5)(t - 0.9)(t + 1)(t - 3), expanded.
    const double c[6] = {1, -3.6, 0.93, 3.25, -2.01, 0.27};
    double roots[5];
    int n = solve_r(c, roots, 1, 0, 1);
    ASSERT_EQ(n, 3);
    EXPECT_NEAR(roots[0], 0.2, 1e-7);
    EXPECT_NEAR(roots[1], 0.5, 1e-7);
    EXPECT_NEAR(roots[2], 0.9, 1e-7);
    EXPECT_EQ(sign_changes_right_of(c, 0), 4);
    EXPECT_EQ(sign_changes_right_of(c, 1), 1);
    const double none[6] = {0, 0, 0, 0, 1, 5}; // t + 5
    EXPECT_EQ(solve_r(none, roots, 1, 0, 1), 0);
}
