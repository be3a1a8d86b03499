#include "platform/foundation/Geometry.h"

#include <gtest/gtest.h>

using platform::Point;
using platform::Rect;
using platform::Size;

TEST(Geometry, EdgesAndEmptiness) {
    Rect r(10, 20, 30, 40);
    EXPECT_EQ(r.minX(), 10);
    EXPECT_EQ(r.maxX(), 40);
    EXPECT_EQ(r.midX(), 25);
    EXPECT_EQ(r.minY(), 20);
    EXPECT_EQ(r.maxY(), 60);
    EXPECT_EQ(r.midY(), 40);
    EXPECT_FALSE(r.isEmpty());
    EXPECT_TRUE(Rect(0, 0, 0, 5).isEmpty());
    EXPECT_TRUE(Rect(0, 0, 5, -1).isEmpty());
}

TEST(Geometry, ContainmentIsHalfOpen) {
    Rect r(0, 0, 10, 10);
    EXPECT_TRUE(r.contains(Point{0, 0}));
    EXPECT_TRUE(r.contains(Point{9.99, 5}));
    EXPECT_FALSE(r.contains(Point{10, 5}));
    EXPECT_FALSE(r.contains(Point{5, 10}));
    EXPECT_TRUE(r.contains(Rect(0, 0, 10, 10)));
    EXPECT_FALSE(r.contains(Rect(5, 5, 10, 1)));
    EXPECT_FALSE(r.contains(Rect(1, 1, 0, 0)));
}

TEST(Geometry, IntersectionAndUnion) {
    struct Case {
        Rect a, b, intersection, united;
        bool intersects;
    };
    const Case cases[] = {
        {{0, 0, 10, 10}, {5, 5, 10, 10}, {5, 5, 5, 5}, {0, 0, 15, 15}, true},
        {{0, 0, 10, 10}, {10, 0, 5, 5}, {}, {0, 0, 15, 10}, false}, // touching edges share no area
        {{0, 0, 10, 10}, {20, 20, 1, 1}, {}, {0, 0, 21, 21}, false},
        {{0, 0, 10, 10}, {3, 3, 0, 0}, {}, {0, 0, 10, 10}, false}, // an empty rectangle is ignored by union
        {{}, {1, 2, 3, 4}, {}, {1, 2, 3, 4}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.a.intersection(c.b), c.intersection)
            << platform::stringFromRect(c.a) << platform::stringFromRect(c.b);
        EXPECT_EQ(c.a.united(c.b), c.united) << platform::stringFromRect(c.a) << platform::stringFromRect(c.b);
        EXPECT_EQ(c.a.intersects(c.b), c.intersects);
        EXPECT_EQ(c.b.intersects(c.a), c.intersects);
    }
}

TEST(Geometry, InsetOffsetIntegral) {
    EXPECT_EQ(Rect(0, 0, 10, 10).insetBy(2, 3), Rect(2, 3, 6, 4));
    EXPECT_EQ(Rect(0, 0, 10, 10).insetBy(-1, -1), Rect(-1, -1, 12, 12));
    EXPECT_EQ(Rect(1, 2, 3, 4).offsetBy(10, -2), Rect(11, 0, 3, 4));
    EXPECT_EQ(Rect(0.5, 1.2, 2.1, 2.9).integral(), Rect(0, 1, 3, 4));
    EXPECT_EQ(Rect(-0.5, -0.5, 1, 1).integral(), Rect(-1, -1, 2, 2));
    EXPECT_EQ(Rect(3.5, 3.5, 0, 2).integral(), Rect());
}

TEST(Geometry, StringFormsReadBack) {
    EXPECT_EQ(platform::stringFromPoint({1.5, -2}), "{1.5, -2}");
    EXPECT_EQ(platform::stringFromSize({640, 480}), "{640, 480}");
    EXPECT_EQ(platform::stringFromRect(Rect(0.1, 2, 3, 4e20)), "{{0.1, 2}, {3, 4e+20}}");

    const Rect rects[] = {Rect(), Rect(0.1, 1.0 / 3, -7, 1e-9), Rect(-1e300, 5, 123456789.125, 0)};
    for (const auto& r : rects) {
        EXPECT_EQ(platform::rectFromString(platform::stringFromRect(r)), r);
        EXPECT_EQ(platform::pointFromString(platform::stringFromPoint(r.origin)), r.origin);
        EXPECT_EQ(platform::sizeFromString(platform::stringFromSize(r.size)), r.size);
    }
}

TEST(Geometry, LenientReading) {
    EXPECT_EQ(platform::pointFromString("{3,4}"), (Point{3, 4}));
    EXPECT_EQ(platform::pointFromString("  7 "), (Point{7, 0}));
    EXPECT_EQ(platform::pointFromString(""), (Point{}));
    EXPECT_EQ(platform::sizeFromString("{w, h}"), (Size{}));
    EXPECT_EQ(platform::rectFromString("{{1, 2}, {3}}"), Rect(1, 2, 3, 0));
}
