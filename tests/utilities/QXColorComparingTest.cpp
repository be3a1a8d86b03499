#include "utilities/QXColorComparing.h"

#include "platform/graphics/Image.h"

#include <gtest/gtest.h>

using platform::Color;

namespace {
void expectRGBA(const Color& c, double r, double g, double b, double a) {
    EXPECT_NEAR(c.redComponent(), r, 1e-6);
    EXPECT_NEAR(c.greenComponent(), g, 1e-6);
    EXPECT_NEAR(c.blueComponent(), b, 1e-6);
    EXPECT_NEAR(c.alphaComponent(), a, 1e-6);
}
} // namespace

TEST(QXColorComparing, CommaStrings) {
    struct Case {
        const char* text;
        double r, g, b, a;
    } cases[] = {
        {"1,0.5", 1, 0.5, 0, 1}, {"0,0,1,0.25", 0, 0, 1, 0.25}, {"", 0, 0, 0, 1}, {" 0.5, x,1e-1,1,9", 0.5, 0, 0.1, 1},
        {"+1,,,", 1, 0, 0, 0},
    };
    for (const auto& c : cases)
        expectRGBA(colorFromRGBACommaString(c.text), c.r, c.g, c.b, c.a);
    EXPECT_EQ(RGBACommaString(Color::rgb(1, 0, 0)), "1.000000,0.000000,0.000000,1.000000");
    EXPECT_EQ(RGBACommaString(Color::gray(0.5, 0.25)), "0.500000,0.500000,0.500000,0.250000");
    platform::Image tile({1, 1});
    tile.addRepresentation(platform::BitmapImageRep::make(1, 1));
    EXPECT_FALSE(RGBACommaString(Color::withPatternImage(tile)));
}

TEST(QXColorComparing, ArithmeticAndBlending) {
    expectRGBA(lightenColorByValue(Color::rgb(0.5, 0.5, 0.5, 0.3), 0.2f), 0.7, 0.7, 0.7, 1);
    expectRGBA(darkenColorByValue(Color::rgb(0.5, 0.6, 0.7), 0.2f), 0.3, 0.4, 0.5, 1);
    expectRGBA(blendedColor(Color::rgb(1, 0, 0, 0.5)), 1, 0.5, 0.5, 1);
    expectRGBA(blendedColor(Color::rgb(0, 0, 0, 0.005)), 1, 1, 1, 1);
    Color opaque = Color::cmyk(0.1, 0.2, 0.3, 0.4);
    EXPECT_EQ(blendedColor(opaque), opaque);
    EXPECT_TRUE(isTransparent(Color::clearColor()));
    EXPECT_FALSE(isTransparent(Color::gray(0, 0.01)));
}
