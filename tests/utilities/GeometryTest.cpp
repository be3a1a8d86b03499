#include "utilities/Geometry.h"

#include <gtest/gtest.h>

#include <climits>

using platform::Point;
using platform::Rect;

namespace {

TEST(GeometryTest, RectangleFromTwoCornersAndNumberTexts) {
    EXPECT_EQ(NSMakeRectFromPoints({5, 8}, {1, 2}), (Rect{1, 2, 4, 6}));
    EXPECT_EQ(NSMakeRectFromPoints({-1, 2}, {3, -4}), (Rect{-1, -4, 4, 6}));
    EXPECT_EQ(NSMakeRectFromPoints({3, 3}, {3, 3}), (Rect{3, 3, 0, 0}));
    EXPECT_EQ(NSStringFromInt(-42), "-42");
    EXPECT_EQ(NSStringFromInt(INT_MIN), "-2147483648");
    EXPECT_EQ(NSStringFromUInt(UINT_MAX), "4294967295");
}

TEST(GeometryTest, DistancesToSegmentsAndRectangles) {
    const struct {
        Point p, a, b;
        float distance;
    } segments[] = {
        {{0, 1}, {-1, 0}, {1, 0}, 1},  {{3, 0}, {-1, 0}, {1, 0}, 2},  {{-4, 3}, {-1, 0}, {1, 0}, 4.2426405f},
        {{1, 5}, {1, 0}, {1, 0}, 5},   {{0, 0}, {0, 0}, {10, 10}, 0}, {{0, 10}, {0, 0}, {10, 10}, 7.0710678f},
        {{11, 0}, {0, 0}, {10, 0}, 1}, {{10, 3}, {0, 0}, {10, 0}, 3},
    };
    for (const auto& c : segments)
        EXPECT_FLOAT_EQ(NSDistanceToSegment(c.p, c.a, c.b), c.distance) << c.p.x << "," << c.p.y;

    const Rect r{0, 0, 10, 10};
    const struct {
        Point p;
        float distance;
    } rects[] = {{{5, 5}, 0},  {{0, 0}, 0},  {{10, 5}, 0},  {{5, 10}, 0},   {{12, 5}, 2},
                 {{-3, 5}, 3}, {{5, -1}, 1}, {{13, 14}, 5}, {{9.5, 9.5}, 0}};
    for (const auto& c : rects)
        EXPECT_FLOAT_EQ(NSDistanceToRect(c.p, r), c.distance) << c.p.x << "," << c.p.y;
    // The right and top edges lie outside, at distance 0 from themselves.
    EXPECT_FALSE(r.contains(Point{10, 5}));
}

TEST(GeometryTest, QuadrantsAroundACentre) {
    const struct {
        Point p;
        int quadrant;
    } cases[] = {{{2, 1}, 2}, {{2, -1}, 1}, {{-2, 1}, 3}, {{-2, -1}, 0}, {{0, 5}, 0}, {{5, 0}, 0}, {{0, 0}, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(QXQuadrant(c.p, {0, 0}), c.quadrant) << c.p.x << "," << c.p.y;
    EXPECT_EQ(QXQuadrant({12, 11}, {10, 10}), 2);
}

} // namespace
