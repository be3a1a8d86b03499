#include "utilities/QXFill.h"
#include "utilities/FillGradient.h"
#include "utilities/NSBezierPathEx.h"
#include "utilities/QXLineStyle.h"
#include "utilities/ShadowEx.h"

#include "platform/graphics/BitmapImageRep.h"
#include "platform/graphics/Graphics.h"

#include <gtest/gtest.h>
#include <numbers>

using namespace platform;

namespace {
struct Canvas {
    std::shared_ptr<BitmapImageRep> bitmap;
    std::unique_ptr<Graphics> graphics;
    std::unique_ptr<Graphics::CurrentScope> scope;
    explicit Canvas(int w, int h, Size points = {})
        : bitmap(BitmapImageRep::make(w, h, points)), graphics(Graphics::withBitmap(bitmap)),
          scope(std::make_unique<Graphics::CurrentScope>(*graphics)) {}
    // Colour at (x, y) counted from the top-left pixel.
    Color at(int x, int y) const { return bitmap->colorAtPixel(x, y); }
};

const Color kRed = Color::rgb(1, 0, 0), kBlue = Color::rgb(0, 0, 1);

void expectNearColor(const Color& actual, const Color& expected, double tolerance = 0.03) {
    EXPECT_NEAR(actual.redComponent(), expected.redComponent(), tolerance);
    EXPECT_NEAR(actual.greenComponent(), expected.greenComponent(), tolerance);
    EXPECT_NEAR(actual.blueComponent(), expected.blueComponent(), tolerance);
    EXPECT_NEAR(actual.alphaComponent(), expected.alphaComponent(), tolerance);
}
} // namespace

TEST(Fills, GradientDirectionsByMode) {
    struct Case {
        int mode;
        Point startPixel, endPixel; // where colour 1 and colour 2 show, from the top-left
    } cases[] = {
        {1, {50, 0}, {50, 99}},                        // 270: from the top down
        {0, {0, 50}, {99, 50}},                        // 0: left to right
        {7, {0, 50}, {99, 50}}, {2, {0, 0}, {99, 99}}, // 315: top-left to bottom-right
        {3, {99, 0}, {0, 99}},                         // 225: top-right to bottom-left
    };
    for (const auto& c : cases) {
        Canvas canvas(100, 100);
        fillTypeFillModeColor1Color2(BezierPath::withRect({0, 0, 100, 100}), 2, c.mode, kRed, kBlue);
        expectNearColor(canvas.at(int(c.startPixel.x), int(c.startPixel.y)), kRed, 0.05);
        expectNearColor(canvas.at(int(c.endPixel.x), int(c.endPixel.y)), kBlue, 0.05);
    }
}

TEST(Fills, GradientAngleCasesAndClip) {
    // 0, 360 and -360 take the horizontal case; 45 the rotated one (corner to corner).
    for (float angle : {0.0f, 360.0f, -360.0f}) {
        Canvas canvas(100, 100);
        fillGradientFromToAngle(BezierPath::withRect({0, 0, 100, 100}), kRed, kBlue, angle);
        expectNearColor(canvas.at(0, 50), kRed, 0.05);
        expectNearColor(canvas.at(99, 50), kBlue, 0.05);
    }
    Canvas diagonal(100, 100);
    fillGradientFromToAngle(BezierPath::withRect({0, 0, 100, 100}), kRed, kBlue, 45);
    expectNearColor(diagonal.at(0, 99), kRed, 0.05);
    expectNearColor(diagonal.at(99, 0), kBlue, 0.05);
    expectNearColor(diagonal.at(0, 0), diagonal.at(99, 99), 0.02); // same distance along the angle

    // Clipped to the path; the shading callback interpolates the alpha too.
    Canvas clipped(100, 100);
    fillGradientFromPointToPointStartColorEndColor(BezierPath::withOval({0, 0, 100, 100}), {0, 0}, {100, 0},
                                                   kRed.withAlpha(0), kRed);
    EXPECT_EQ(clipped.at(1, 1).alphaComponent(), 0);
    EXPECT_NEAR(clipped.at(50, 50).alphaComponent(), 0.5, 0.03);
    double t = 0.25, out[4];
    QXCalculateShadingValues(nullptr, &t, out);
    EXPECT_FLOAT_EQ(float(out[3]), 0.25f);
    // An empty path draws nothing and divides by nothing.
    fillGradientFromToAngle(BezierPath(), kRed, kBlue, 30);
}

TEST(Fills, HatchAndPlainFills) {
    Canvas none(8, 8);
    fillTypeFillModeColor1Color2(BezierPath::withRect({0, 0, 8, 8}), 3, 60, kRed, kBlue);
    EXPECT_EQ(none.at(3, 3).alphaComponent(), 0);
    Canvas custom(3, 3);
    fillTypeFillModeColor1Color2(BezierPath::withRect({0, 0, 3, 3}), 3, 101, kRed, kBlue);
    expectNearColor(custom.at(0, 0), kRed);
    expectNearColor(custom.at(2, 0), kBlue);
    Canvas hatch(4, 4);
    fillTypeFillModeColor1Color2(BezierPath::withRect({0, 0, 4, 4}), 3, 49, kRed, kBlue);
    expectNearColor(hatch.at(0, 0), kBlue);
    expectNearColor(hatch.at(3, 0), kRed);
    Canvas plain(4, 4);
    fillTypeFillModeColor1Color2(BezierPath::withRect({0, 0, 4, 4}), 1, 49, kRed, kBlue);
    expectNearColor(plain.at(2, 2), kRed);
}

TEST(Fills, DashStyles) {
    struct Case {
        int style;
        BezierPath::LineCap cap;
        std::vector<double> pattern;
    } cases[] = {
        {1, BezierPath::LineCap::Butt, {8, 2}},
        {2, BezierPath::LineCap::Round, {1, 4}},
        {2, BezierPath::LineCap::Butt, {2, 2}},
        {3, BezierPath::LineCap::Square, {8, 4, 1, 4}},
        {4, BezierPath::LineCap::Butt, {8, 2, 2, 2, 2, 2}},
        {0, BezierPath::LineCap::Butt, {7, 7}},
        {5, BezierPath::LineCap::Butt, {7, 7}},
    };
    for (const auto& c : cases) {
        BezierPath path;
        path.setLineWidth(2);
        path.setLineCapStyle(c.cap);
        path.setLineDash({7, 7}, 3);
        applyDashStyle(path, c.style);
        EXPECT_EQ(path.lineDash(), c.pattern) << c.style;
        EXPECT_EQ(path.lineDashPhase(), c.style >= 1 && c.style <= 4 ? 0 : 3) << c.style;
    }
}

TEST(Fills, ShadowFactoriesAngleAndDistance) {
    Shadow byAngle = shadowWithAngleDistanceBlurRadiusColor(std::numbers::pi / 2, 4, 3, std::nullopt);
    EXPECT_NEAR(byAngle.shadowOffset().width, 0, 1e-6);
    EXPECT_NEAR(byAngle.shadowOffset().height, 4, 1e-6);
    EXPECT_EQ(byAngle.shadowColor(), Shadow::defaultColor());
    EXPECT_NEAR(angle(byAngle), std::numbers::pi / 2, 1e-6);
    EXPECT_NEAR(distance(byAngle), 4, 1e-6);

    Shadow zero;
    EXPECT_EQ(angle(zero), 0);
    setDistance(zero, 5);
    EXPECT_NEAR(zero.shadowOffset().width, 5, 1e-6);
    setAngle(zero, std::numbers::pi);
    EXPECT_NEAR(zero.shadowOffset().width, -5, 1e-5);

    Canvas scaled(20, 20, {10, 10});
    Shadow scaledShadow = shadowWithAngleDistanceBlurRadiusColorUseContextScale(std::numbers::pi / 2, 4, 3, kRed, true);
    EXPECT_NEAR(scaledShadow.shadowOffset().height, 8, 1e-5);
    EXPECT_EQ(scaledShadow.shadowBlurRadius(), 6);
    EXPECT_EQ(scaledShadow.shadowColor(), kRed);
    Shadow byOffset = shadowWithOffsetBlurRadiusColorUseContextScale({1, -2}, 1, std::nullopt, true);
    EXPECT_EQ(byOffset.shadowOffset(), (Size{2, -4}));
}

TEST(Fills, ShadowAloneAndBlurredSilhouette) {
    Shadow shadow;
    shadow.setShadowOffset({10, -10});
    shadow.setShadowColor(Color::rgb(0, 0, 1));
    BezierPath square = BezierPath::withRect({10, 30, 20, 20}); // rows 10..29, columns 10..29 from the top

    Canvas alone(60, 60);
    drawUsingBezierPathAlpha(shadow, square, 0.5);
    EXPECT_EQ(alone.at(15, 15).alphaComponent(), 0); // the path itself is not drawn
    expectNearColor(alone.at(35, 35), Color::rgb(0, 0, 1, 0.5));
    EXPECT_EQ(alone.at(45, 45).alphaComponent(), 0);

    Canvas blurred(60, 60);
    drawBlurWithColorRadius(square, kRed, 4);
    expectNearColor(blurred.at(20, 20), kRed, 0.05);
    double edge = blurred.at(10, 20).alphaComponent();
    EXPECT_GT(edge, 0.2);
    EXPECT_LT(edge, 0.8);
    EXPECT_EQ(blurred.at(50, 20).alphaComponent(), 0);
}

TEST(Fills, LinePatterns) {
    BezierPath box = BezierPath::withRect({0, 0, 20, 10});
    Canvas big(20, 10);
    fillHorizontalLinePatternStepColor1Color2(box, 20, kRed, kBlue);
    for (int y = 0; y < 10; ++y)
        expectNearColor(big.at(5, y), kBlue);
    Canvas zero(20, 10);
    fillVerticalLinePatternStepColor1Color2(box, 0, kRed, kBlue);
    expectNearColor(zero.at(5, 5), kBlue);
    Canvas ruled(20, 10);
    fillVerticalLinePatternStepColor1Color2(box, 5, kRed, kBlue);
    int red = 0;
    for (int x = 0; x < 20; ++x)
        red += ruled.at(x, 5).redComponent() > 0.4;
    EXPECT_GE(red, 3); // lines at x = 5, 10 and 15
    EXPECT_LE(red, 6);
}
