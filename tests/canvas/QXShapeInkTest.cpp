#include "canvas/QXShapeInk.h"
#include "canvas/CanvasTestSupport.h"
#include "canvas/QXUnseenInk.h"
#include "canvas/RecordingRenderer.h"
#include "model/QXStyleSheetNode.h"
#include "platform/graphics/BitmapImageRep.h"
#include "platform/graphics/Graphics.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace canvastest;

struct ShapeInkTest : ::testing::Test {
    CanvasFixture fixture;
    std::shared_ptr<QXBranchNode> branch = fixture.root("Shape");
    std::shared_ptr<QXStyleNode> style = fixture.document->styleSheet()->styleForNode(branch.get());

    // A white bitmap drawn into by `draw` under `scale`, with the output's drawing state of a picture.
    template <class Draw>
    static std::shared_ptr<platform::BitmapImageRep> drawn(int width, int height, double scale, Draw draw) {
        auto bitmap = platform::BitmapImageRep::make(width, height);
        auto graphics = platform::Graphics::withBitmap(bitmap);
        graphics->setDrawingToScreen(false);
        platform::Graphics::CurrentScope scope(*graphics);
        graphics->setFillColor(Color::whiteColor());
        graphics->fillRect({0, 0, double(width), double(height)});
        graphics->scale(scale, scale);
        draw();
        return bitmap;
    }
};

// The mean ink matches the shape drawn at its own size and averaged over the same box, whatever the shape does:
// fills, strokes, gradients, shadows and shapes that draw only lines.
TEST_F(ShapeInkTest, MeanInkIsTheShapesAverage) {
    style->setBranchFrameFillColor(Color::rgb(0.9, 0.3, 0.1));
    style->setBranchFrameLineColor(Color::rgb(0.1, 0.2, 0.7));
    const Rect frame(0, 0, 180, 40);
    const double margin = QXCellInkMargin;
    struct Case {
        int32_t type;
        int32_t fillType;
        int32_t shadow;
    };
    const Case cases[] = {{0, 1, 0}, {1, 1, 0}, {2, 1, 0}, {3, 2, 0},  {3, 1, 1},
                          {4, 1, 0}, {7, 1, 0}, {9, 1, 0}, {11, 2, 0}, {15, 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE("type " + std::to_string(c.type) + " fill " + std::to_string(c.fillType) + " shadow " +
                     std::to_string(c.shadow));
        style->setBranchFrameType(c.type);
        style->setBranchFillType(c.fillType);
        style->setBranchShadowType(c.shadow);
        const int width = int(frame.width() + 2 * margin), height = int(frame.height() + 2 * margin);
        // Drawn on clear pixels: their sums are the ink itself.
        auto bitmap = platform::BitmapImageRep::make(width, height);
        {
            auto graphics = platform::Graphics::withBitmap(bitmap);
            graphics->setDrawingToScreen(false);
            platform::Graphics::CurrentScope scope(*graphics);
            graphics->translate(margin, margin);
            QXShapeDrawer::drawShapeWithFrame(frame, style.get());
        }
        double sums[4] = {};
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const uint32_t pixel = bitmap->pixelValue(x, y);
                for (int channel = 0; channel < 4; ++channel)
                    sums[channel] += double((pixel >> (24 - 8 * channel)) & 0xff) / 255;
            }
        const Color ink = QXShapeInk::meanInk(frame, margin, style.get(), {});
        const double pixels = double(width) * height;
        // Blurs are drawn per device pixel: a hundredth of the coverage either way.
        EXPECT_NEAR(ink.alphaComponent(), sums[0] / pixels, 0.01);
        if (sums[0] / pixels < 0.004)
            continue;
        EXPECT_NEAR(ink.redComponent(), sums[1] / sums[0], 0.02);
        EXPECT_NEAR(ink.greenComponent(), sums[2] / sums[0], 0.02);
        EXPECT_NEAR(ink.blueComponent(), sums[3] / sums[0], 0.02);
    }
}

// A shape whose ink falls within a pixel changes that pixel by its mean ink over the box, and by nothing else.
TEST_F(ShapeInkTest, ATinyShapeDrawsItsMeanInk) {
    style->setBranchFrameType(3);
    style->setBranchFrameFillColor(Color::rgb(0.1, 0.2, 0.9));
    const double scale = 0.6 / (300 + 2 * QXCellInkMargin);
    // Its box starts at (1.2, 1.2) pixels.
    const Rect frame(1.2 / scale + QXCellInkMargin, 1.2 / scale + QXCellInkMargin, 300, 120);
    const Rect box = frame.insetBy(-QXCellInkMargin, -QXCellInkMargin);
    QXShapeInk ink;
    bool averaged = false;
    auto bitmap = drawn(3, 3, scale, [&] { averaged = ink.drawAveraged(frame, style.get(), {}); });
    ASSERT_TRUE(averaged);
    const Color mean = QXShapeInk::meanInk(frame, QXCellInkMargin, style.get(), {});
    const double coverage = box.width() * scale * box.height() * scale * mean.alphaComponent();
    // Its box lies in the middle pixel (rows counted from the top, the drawing's y from the bottom).
    const Color shown = bitmap->colorAtPixel(1, 1);
    EXPECT_NEAR(shown.redComponent(), 1 - coverage * (1 - mean.redComponent()), 1.5 / 255);
    EXPECT_NEAR(shown.greenComponent(), 1 - coverage * (1 - mean.greenComponent()), 1.5 / 255);
    EXPECT_NEAR(shown.blueComponent(), 1 - coverage * (1 - mean.blueComponent()), 1.5 / 255);
    EXPECT_LT(shown.redComponent(), 0.95);
    const std::pair<int, int> others[] = {{0, 0}, {2, 2}, {0, 1}, {2, 1}, {1, 0}, {1, 2}};
    for (const auto& [x, y] : others)
        EXPECT_EQ(bitmap->pixelValue(x, y), 0xffffffffu) << x << "," << y;
}

// Ink that covers under a 255th of its pixel changes none: it is taken as drawn and nothing is drawn, while a little
// more ink shows.
TEST_F(ShapeInkTest, InkTooFaintForItsPixelIsLeftOut) {
    style->setBranchFrameType(3);
    style->setBranchFillType(1);
    style->setBranchFrameFillColor(Color::rgb(0, 0, 0));
    const Rect frame(0, 0, 100, 40);
    const Rect box = frame.insetBy(-QXCellInkMargin, -QXCellInkMargin);
    const double alpha = QXShapeInk::meanInk(frame, QXCellInkMargin, style.get(), {}).alphaComponent();
    ASSERT_GT(alpha, 0.3);
    // The scale at which the ink covers exactly a 255th of the pixel.
    const double threshold = std::sqrt(platform::Graphics::UnseenCoverage / alpha / (box.width() * box.height()));
    QXShapeInk ink;
    for (const auto& [factor, shows] : {std::pair{0.97, false}, std::pair{1.03, true}, std::pair{3.0, true}}) {
        bool averaged = false;
        auto bitmap = drawn(1, 1, threshold * factor, [&] { averaged = ink.drawAveraged(frame, style.get(), {}); });
        EXPECT_TRUE(averaged) << factor;
        EXPECT_EQ(bitmap->pixelValue(0, 0) != 0xffffffffu, shows) << factor;
    }
}

// Everything else is left to the shape's own drawing, with nothing drawn by the averaging.
TEST_F(ShapeInkTest, OnlyTinyInkInABitmapIsAveraged) {
    style->setBranchFrameType(1);
    const Rect frame(0, 0, 100, 40);
    const double side = frame.width() + 2 * QXCellInkMargin;
    QXShapeInk ink;
    struct Case {
        const char* name;
        double scale;
        bool expected;
    };
    const Case cases[] = {
        {"a pixel wide", 1 / side, true},
        {"just over a pixel wide", 1.01 / side, false},
        {"at full size", 1, false},
    };
    for (const Case& c : cases) {
        bool averaged = false;
        drawn(4, 4, c.scale, [&] { averaged = ink.drawAveraged(frame, style.get(), {}); });
        EXPECT_EQ(averaged, c.expected) << c.name;
    }
    // Vector output keeps every shape.
    auto pdf = platform::Graphics::pdfWithData({10, 10});
    {
        platform::Graphics::CurrentScope scope(*pdf);
        pdf->scale(0.001, 0.001);
        EXPECT_FALSE(ink.drawAveraged(frame, style.get(), {}));
    }
    // A renderer installed in place of the graphics gets the shape itself.
    RecordingRenderer recorder;
    QXShapeRenderer::Scope installed(recorder);
    drawn(4, 4, 0.001, [&] { EXPECT_FALSE(ink.drawAveraged(frame, style.get(), {})); });
    EXPECT_TRUE(recorder.operations.empty());
    EXPECT_FALSE(ink.drawAveraged(frame, style.get(), {})) << "no graphics";
}

// The mean is kept per style, size and attributes: a shape shaded otherwise is averaged again.
TEST_F(ShapeInkTest, AttributesGiveTheirOwnMean) {
    style->setBranchFrameType(3);
    style->setBranchFillType(1);
    style->setBranchFrameFillColor(Color::rgb(1, 1, 1));
    const Rect frame(0, 0, 100, 40);
    const double scale = 0.9 / (frame.width() + 2 * QXCellInkMargin);
    QXShapeInk ink;
    QXShapeAttributes shaded;
    shaded.fill = Color::rgb(0, 0, 0);
    auto plain = drawn(1, 1, scale, [&] { ink.drawAveraged(frame, style.get(), {}); });
    auto dark = drawn(1, 1, scale, [&] { ink.drawAveraged(frame, style.get(), shaded); });
    auto again = drawn(1, 1, scale, [&] { ink.drawAveraged(frame, style.get(), {}); });
    EXPECT_GT(std::fabs(dark->colorAtPixel(0, 0).redComponent() - plain->colorAtPixel(0, 0).redComponent()), 0.02);
    EXPECT_EQ(again->pixelValue(0, 0), plain->pixelValue(0, 0));
}

} // namespace
