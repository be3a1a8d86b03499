#include "utilities/BezierUtils.h"

#include "utilities/Geometry.h"
#include "utilities/Length.h"

#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

using platform::BezierPath;
using platform::Point;
using Type = BezierPath::ElementType;

namespace {
BezierPath line(Point a, Point b) {
    BezierPath p;
    p.moveTo(a);
    p.lineTo(b);
    return p;
}

void expectPoint(Point actual, Point expected, double tolerance = 1e-4) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
}

// The closed unit-less square (0, 0)-(10, 0)-(10, 10)-(0, 10).
BezierPath square() {
    BezierPath p;
    p.moveTo({0, 0});
    p.lineTo({10, 0});
    p.lineTo({10, 10});
    p.lineTo({0, 10});
    p.closePath();
    return p;
}
} // namespace

TEST(Length, SegmentTableAndPointsAlongTheLength) {
    EXPECT_EQ(countSubpaths(BezierPath()), 1u);
    expectPoint(pointAtPercentOfLength(BezierPath(), 0.5), {0, 0});
    BezierPath onlyMove;
    onlyMove.moveTo({3, 4});
    expectPoint(pointAtPercentOfLength(onlyMove, 0.5), {3, 4});

    BezierPath open = line({0, 0}, {10, 0});
    EXPECT_EQ(countSubpaths(open), 2u);
    auto records = extractSubpaths(open);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].type, 1);
    EXPECT_FLOAT_EQ(records[0].length, 10);
    EXPECT_EQ(records[1].type, 4);
    EXPECT_EQ(records[1].endPoint, (Point{0, 0}));
    struct Case {
        double fraction;
        Point expected;
    } cases[] = {{0.5, {5, 0}}, {-1, {0, 0}}, {2, {10, 0}}, {0, {0, 0}}, {1, {10, 0}}, {0.25, {2.5, 0}}};
    for (const auto& c : cases)
        expectPoint(pointAtPercentOfLength(open, c.fraction), c.expected);

    // A zero-length record ends the walk at its end point.
    BezierPath dot = line({5, 5}, {5, 5});
    for (double f : {0.0, 0.3, 1.0})
        expectPoint(pointAtPercentOfLength(dot, f), {5, 5});

    // A closed square: the close measures 0 here, so the walk covers the three lines.
    expectPoint(pointAtPercentOfLength(square(), 0.5), {10, 5});

    // The curve sampling: a straight cubic measures its chord.
    BezierPath curve;
    curve.moveTo({0, 0});
    curve.curveTo({30, 0}, {10, 0}, {20, 0});
    EXPECT_NEAR(extractSubpaths(curve)[0].length, 30, 1e-3);
    EXPECT_NEAR(quadCurveLength({0, 0}, {10, 0}, {5, 0}), 10, 1e-4);
    expectPoint(pointAtPercentOfSubpath(0.5, extractSubpaths(curve)[0]), {15, 0});
    EXPECT_FLOAT_EQ(QuadBezier(0.5f, 0, 1, 0), 0.5f);
    EXPECT_FLOAT_EQ(CubicBezier(0.5f, 0, 1, 1, 0), 0.75f);
    EXPECT_FLOAT_EQ(linearLineLength({0, 0}, {3, 4}), 5);
}

TEST(BezierUtils, AdaptiveLengthAndEndPoints) {
    EXPECT_DOUBLE_EQ(length(line({0, 0}, {3, 4})), 5);
    EXPECT_DOUBLE_EQ(length(square()), 40);
    EXPECT_EQ(length(BezierPath()), 0);
    // A quarter circle of radius 100 within the error.
    BezierPath arc;
    arc.appendArc({0, 0}, 100, 0, 90);
    EXPECT_NEAR(length(arc), std::numbers::pi * 50, 0.2);
    EXPECT_NEAR(lengthWithMaximumError(arc, 0), std::numbers::pi * 50, 0.05); // bounded, still ends

    EXPECT_EQ(firstPoint(square()), (Point{0, 0}));
    EXPECT_EQ(lastPoint(line({1, 2}, {3, 4})), (Point{3, 4}));
    BezierPath noMove;
    EXPECT_EQ(firstPoint(noMove), (Point{0, 0}));

    BezierPath two = line({0, 0}, {5, 0});
    two.moveTo({10, 10});
    two.lineTo({20, 10});
    two.lineTo({20, 20});
    EXPECT_FALSE(isPathClosed(two));
    two.closePath();
    EXPECT_TRUE(isPathClosed(two));
    EXPECT_TRUE(subpathContainingElementIsClosed(two, 4));
    EXPECT_FALSE(subpathContainingElementIsClosed(two, 6));

    EXPECT_FLOAT_EQ(RadiantoDegree(std::numbers::pi_v<float>), 180);
    EXPECT_FLOAT_EQ(DegreetoRadian(90), std::numbers::pi_v<float> / 2);
}

TEST(BezierUtils, TrimmingToAndFromALength) {
    BezierPath l = line({0, 0}, {10, 0});
    BezierPath zero = bezierPathByTrimmingToLength(l, 0);
    ASSERT_EQ(zero.elementCount(), 2u);
    EXPECT_EQ(zero.elementAt(1).points[0], (Point{0, 0}));
    BezierPath all = bezierPathByTrimmingToLength(square(), 100);
    EXPECT_EQ(all.elements().size(), square().elements().size());

    // Trimming from beyond the end keeps only the moves; from 0 repeats the first move.
    BezierPath beyond = bezierPathByTrimmingFromLength(l, 50);
    ASSERT_EQ(beyond.elementCount(), 1u);
    EXPECT_EQ(beyond.elementAt(0).type, Type::MoveTo);
    BezierPath fromZero = bezierPathByTrimmingFromLength(l, 0);
    ASSERT_EQ(fromZero.elementCount(), 3u);
    EXPECT_EQ(fromZero.elementAt(1).type, Type::MoveTo);
    EXPECT_EQ(fromZero.elementAt(1).points[0], (Point{0, 0}));

    // Cutting inside the closing segment (from (0, 10) back to (0, 0)).
    BezierPath to = bezierPathByTrimmingToLength(square(), 35);
    ASSERT_EQ(to.elementCount(), 5u);
    EXPECT_EQ(to.elementAt(4).type, Type::LineTo);
    expectPoint(to.elementAt(4).points[0], {0, 5});
    BezierPath from = bezierPathByTrimmingFromLength(square(), 35);
    ASSERT_EQ(from.elementCount(), 3u);
    expectPoint(from.elementAt(1).points[0], {0, 5});
    EXPECT_EQ(from.elementAt(2).points[0], (Point{0, 0}));

    // A curve cut at a length: both halves measure what was asked.
    BezierPath arc;
    arc.appendArc({0, 0}, 100, 0, 90);
    double total = length(arc);
    EXPECT_NEAR(length(bezierPathByTrimmingToLength(arc, 60)), 60, 0.2);
    EXPECT_NEAR(length(bezierPathByTrimmingFromLength(arc, 60)), total - 60, 0.2);
    expectPoint(middlePoint(line({0, 0}, {9, 0})), {4, 0});
    EXPECT_NEAR(bezierCurveLengthFromStartPointToEndPointWithControlPoint({0, 0}, {10, 0}, {5, 0}), 10, 1e-4);
}

TEST(BezierUtils, ArrowHeads) {
    BezierPath shaft = line({0, 0}, {100, 0});
    BezierPath open = bezierPathWithArrowHeadForStartOfLengthAngle(shaft, 10, 30);
    EXPECT_FALSE(isPathClosed(open));
    ASSERT_EQ(open.elementCount(), 3u);
    expectPoint(open.elementAt(1).points[0], {0, 0}); // the tip
    double c = 10 * std::cos(std::numbers::pi / 6), s = 10 * std::sin(std::numbers::pi / 6);
    expectPoint(open.elementAt(0).points[0], {c, -s});
    expectPoint(open.elementAt(2).points[0], {c, s});

    BezierPath closed = bezierPathWithArrowHeadForStartOfLengthAngleShift(shaft, 10, 30, 1);
    EXPECT_EQ(closed.elements().back().type, Type::ClosePath);
    EXPECT_EQ(closed.elementCount(), 4u);

    BezierPath notched = bezierPathWithArrowHeadForStartOfLengthAngleShift(shaft, 10, 30, 0.5);
    ASSERT_EQ(notched.elementCount(), 5u);
    expectPoint(notched.elementAt(3).points[0], {5, 0});

    BezierPath end = bezierPathWithArrowHeadForEndOfLengthAngle(shaft, 10, 30);
    expectPoint(end.elementAt(1).points[0], {100, 0});
    expectPoint(end.elementAt(0).points[0], {100 - c, s});
}

TEST(BezierUtils, AppendWithoutInitialMove) {
    BezierPath a = line({0, 0}, {1, 0});
    BezierPath b = line({5, 5}, {6, 6});
    b.moveTo({7, 7});
    b.curveTo({9, 9}, {8, 7}, {9, 8});
    appendBezierPathRemovingInitialMoveToPoint(a, b);
    ASSERT_EQ(a.elementCount(), 5u);
    EXPECT_EQ(a.elementAt(2).type, Type::LineTo);
    EXPECT_EQ(a.elementAt(3).type, Type::MoveTo);
    EXPECT_EQ(a.elementAt(4).points[0], (Point{8, 7}));
}
