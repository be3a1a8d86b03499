#include "platform/graphics/BezierPath.h"

#include <gtest/gtest.h>

using platform::BezierPath;
using platform::Point;
using platform::Rect;
using Type = BezierPath::ElementType;

TEST(BezierPath, RectOvalAndRoundedRectElements) {
    BezierPath rect = BezierPath::withRect({10, 20, 30, 40});
    ASSERT_EQ(rect.elementCount(), 5u);
    EXPECT_EQ(rect.elementAt(0).type, Type::MoveTo);
    EXPECT_EQ(rect.elementAt(0).points[0], (Point{10, 20}));
    EXPECT_EQ(rect.elementAt(2).points[0], (Point{40, 60}));
    EXPECT_EQ(rect.elementAt(4).type, Type::ClosePath);
    EXPECT_EQ(rect.bounds(), Rect(10, 20, 30, 40));

    BezierPath oval = BezierPath::withOval({0, 0, 20, 10});
    Rect b = oval.bounds();
    EXPECT_NEAR(b.minX(), 0, 1e-9);
    EXPECT_NEAR(b.maxX(), 20, 1e-9);
    EXPECT_NEAR(b.maxY(), 10, 1e-9);
    EXPECT_TRUE(oval.containsPoint({10, 5}));
    EXPECT_FALSE(oval.containsPoint({1, 1}));

    // Radii are cut to half the sides; zero radii give the plain rectangle.
    EXPECT_EQ(BezierPath::withRoundedRect({0, 0, 10, 10}, 0, 0).elementCount(), 5u);
    BezierPath rounded = BezierPath::withRoundedRect({0, 0, 10, 4}, 50, 50);
    EXPECT_NEAR(rounded.bounds().height(), 4, 1e-9);
    EXPECT_FALSE(rounded.containsPoint({0.2, 0.2}));
}

TEST(BezierPath, ArcsByAngleAndFromPointToPoint) {
    BezierPath arc;
    arc.appendArc({0, 0}, 10, 0, 90);
    EXPECT_EQ(arc.elementAt(0).type, Type::MoveTo);
    Point end = arc.currentPoint();
    EXPECT_NEAR(end.x, 0, 1e-9);
    EXPECT_NEAR(end.y, 10, 1e-9);
    // Counter-clockwise from 90 to 0 is three quarters of a circle.
    BezierPath big;
    big.appendArc({0, 0}, 10, 90, 0);
    EXPECT_NEAR(big.bounds().minX(), -10, 1e-6);
    BezierPath cw;
    cw.appendArc({0, 0}, 10, 90, 0, true);
    EXPECT_NEAR(cw.bounds().minX(), 0, 1e-6);

    // Tangent arc in a right-angle corner: line to the first tangent point, arc to the second.
    BezierPath corner;
    corner.moveTo({0, 0});
    corner.appendArcFromPoint({10, 0}, {10, 10}, 4);
    EXPECT_EQ(corner.elementAt(1).type, Type::LineTo);
    EXPECT_NEAR(corner.elementAt(1).points[0].x, 6, 1e-9);
    Point p = corner.currentPoint();
    EXPECT_NEAR(p.x, 10, 1e-9);
    EXPECT_NEAR(p.y, 4, 1e-9);
    // Collinear points give a plain line.
    BezierPath straight;
    straight.moveTo({0, 0});
    straight.appendArcFromPoint({5, 0}, {10, 0}, 3);
    EXPECT_EQ(straight.elementCount(), 2u);
    EXPECT_EQ(straight.currentPoint(), (Point{5, 0}));
}

TEST(BezierPath, ReverseKeepsShapeAndClosedStart) {
    BezierPath open;
    open.moveTo({0, 0});
    open.lineTo({10, 0});
    open.curveTo({20, 10}, {15, 0}, {20, 5});
    BezierPath r = open.reversed();
    ASSERT_EQ(r.elementCount(), 3u);
    EXPECT_EQ(r.elementAt(0).points[0], (Point{20, 10}));
    EXPECT_EQ(r.elementAt(1).type, Type::CurveTo);
    EXPECT_EQ(r.elementAt(1).points[0], (Point{20, 5}));
    EXPECT_EQ(r.elementAt(1).points[2], (Point{10, 0}));
    EXPECT_EQ(r.elementAt(2).points[0], (Point{0, 0}));

    BezierPath closed = BezierPath::withRect({0, 0, 10, 10});
    BezierPath rc = closed.reversed();
    ASSERT_EQ(rc.elementCount(), 5u);
    EXPECT_EQ(rc.elementAt(0).points[0], (Point{0, 0}));
    EXPECT_EQ(rc.elementAt(1).points[0], (Point{0, 10}));
    EXPECT_EQ(rc.elementAt(3).points[0], (Point{10, 0}));
    EXPECT_EQ(rc.elementAt(4).type, Type::ClosePath);
}

TEST(BezierPath, FlattenTransformAndHitTesting) {
    BezierPath curve;
    curve.moveTo({0, 0});
    curve.curveTo({100, 0}, {0, 100}, {100, 100});
    BezierPath flat = curve.flattened();
    EXPECT_GT(flat.elementCount(), 4u);
    for (size_t i = 1; i < flat.elementCount(); ++i)
        EXPECT_EQ(flat.elementAt(i).type, Type::LineTo);
    EXPECT_EQ(flat.currentPoint(), (Point{100, 0}));
    EXPECT_EQ(curve.controlPointBounds(), Rect(0, 0, 100, 100));
    EXPECT_LT(curve.bounds().maxY(), 100);

    BezierPath moved = BezierPath::withRect({0, 0, 10, 10}).transformed(platform::AffineTransform::translation(5, 5));
    EXPECT_EQ(moved.bounds(), Rect(5, 5, 10, 10));

    // Even-odd makes the inner square a hole.
    BezierPath frame = BezierPath::withRect({0, 0, 30, 30});
    frame.appendPath(BezierPath::withRect({10, 10, 10, 10}));
    EXPECT_TRUE(frame.containsPoint({15, 15}));
    frame.setWindingRule(BezierPath::WindingRule::EvenOdd);
    EXPECT_FALSE(frame.containsPoint({15, 15}));
    EXPECT_TRUE(frame.containsPoint({5, 15}));

    BezierPath line;
    line.moveTo({0, 0});
    line.lineTo({10, 0});
    line.setLineWidth(4);
    EXPECT_TRUE(line.strokeContainsPoint({5, 1.5}));
    EXPECT_FALSE(line.strokeContainsPoint({5, 2.5}));
    EXPECT_FALSE(line.strokeContainsPoint({11, 0}));
    line.setLineCapStyle(BezierPath::LineCap::Square);
    EXPECT_TRUE(line.strokeContainsPoint({11, 0}));
}
