#include "platform/graphics/AffineTransform.h"

#include <cmath>
#include <gtest/gtest.h>

using platform::AffineTransform;
using platform::Point;

namespace {
void expectNear(Point a, Point b) {
    EXPECT_NEAR(a.x, b.x, 1e-9);
    EXPECT_NEAR(a.y, b.y, 1e-9);
}
} // namespace

TEST(AffineTransform, OperationsActBeforeTheExistingTransform) {
    // Rotation about a point: translate to it, rotate, translate back.
    AffineTransform t;
    t.translate(10, 10);
    t.rotateByDegrees(90);
    t.translate(-10, -10);
    expectNear(t.transformPoint({20, 10}), {10, 20});
    expectNear(t.transformPoint({10, 10}), {10, 10});

    AffineTransform s;
    s.translate(5, 0);
    s.scale(2, 3);
    expectNear(s.transformPoint({1, 1}), {7, 3});
    auto size = s.transformSize({1, 1});
    EXPECT_DOUBLE_EQ(size.width, 2);
    EXPECT_DOUBLE_EQ(size.height, 3);
}

TEST(AffineTransform, AppendPrependAndInvert) {
    AffineTransform a = AffineTransform::scaling(2, 2);
    AffineTransform b = AffineTransform::translation(1, 0);
    AffineTransform ab = a;
    ab.append(b); // scale, then translate
    expectNear(ab.transformPoint({1, 1}), {3, 2});
    AffineTransform ba = a;
    ba.prepend(b); // translate, then scale
    expectNear(ba.transformPoint({1, 1}), {4, 2});

    AffineTransform r = ab;
    r.rotateByDegrees(33);
    AffineTransform inv = r.inverted();
    expectNear(inv.transformPoint(r.transformPoint({3, -7})), {3, -7});

    AffineTransform singular = AffineTransform::scaling(0, 1);
    EXPECT_FALSE(singular.invert());
    EXPECT_EQ(singular, AffineTransform::scaling(0, 1));
}
