/*
 * Records what the shape drawer sends to the renderer and compares it with exact text, for the
 * frame types as well as their clip paths, margins and fills. Drawing reads the frame type and
 * colours from a style node, so each case changes that style and draws again into the emptied
 * recorder. Expected rectangles are written as x, y, width and height.
 */
#include "canvas/QXShapeDrawer.h"
#include "canvas/CanvasTestSupport.h"
#include "canvas/RecordingRenderer.h"
#include "model/QXStyleSheetNode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

namespace {

using namespace canvastest;

// The scope makes the recorder the current renderer for the length of a test. It is declared after
// the recorder, so it ends before the recorder is destroyed.
struct ShapeTest : ::testing::Test {
    CanvasFixture fixture;
    std::shared_ptr<QXBranchNode> branch = fixture.root("Shape");
    std::shared_ptr<QXStyleNode> style = fixture.document->styleSheet()->styleForNode(branch.get());
    RecordingRenderer recorder;
    QXShapeRenderer::Scope scope{recorder};

    std::string draw(int32_t type, const Rect& frame) {
        // Emptying both lists first means the text and the first path belong to this call alone. A
        // shape that draws nothing gives an empty string.
        recorder.operations.clear();
        recorder.paths.clear();
        style->setBranchFrameType(type);
        QXShapeDrawer::drawShapeWithFrame(frame, style.get());
        std::string text;
        for (const auto& op : recorder.operations)
            text += (text.empty() ? "" : "; ") + op;
        return text;
    }
};

TEST_F(ShapeTest, WhatEveryShapeDraws) {
    style->setBranchFrameFillColor(Color::rgb(1, 1, 0));
    const Rect frame(0, 0, 100, 40);
    struct Case {
        int32_t type;
        const char* drawn;
    };
    // Many outlines start at 0.5, so a frame of 100 by 40 becomes a path of 99 by 39 at (0.5,
    // 0.5). The order of operations is part of the check: where a fill and a stroke share an
    // outline, the fill comes first and the line stays visible.
    const Case cases[] = {
        {0, "fill 1 1 98 38"},
        {1, "fill 0.5 0.5 99 39; stroke 0.5 0.5 99 39"},
        // The oval's faint white under-fill cannot show through an opaque fill.
        {2, "fill 0 0 100 40; stroke 0 0 100 40"},
        {3, "fill 0.5 0.5 99 39; stroke 0.5 0.5 99 39"},
        {4, "fill 1.04 0.5 98.92 40; stroke 1.04 0.5 98.92 40; stroke 5.5 30.5 90 0"},
        {5, "fill -0.01 0 100.01 40.01; stroke -0.01 0 100.01 40.01"},
        {6, "fill 0.5 0.5 100 40; stroke 0.5 0.5 100 40"},
        {7, "fill 17.5 0.5 83 40; fill 2.5 0.5 15 40; stroke 0.5 0.5 17 40; stroke 17.5 0.5 83 40"},
        {8, "fill 0.5 0.5 100 23; fill 0.5 23.5 100 15; stroke 0.5 23.5 100 17; stroke 0.5 0.5 100 23"},
        {9, "fill 0.5 0.5 100 30; fill 35.5 25.5 30 15; shadow; stroke 5.5 10.5 90 10; fill 5.5 10.5 90 10; "
            "gradient 90 5.5 20.5 90 5; stroke 0.5 0.5 100 30; stroke 5.5 10.5 90 10; stroke 5.5 20.5 90 5; "
            "fill 35.5 25.5 30 15; stroke 35.5 25.5 30 15"},
        {10, "gradient 270 1 1.2 96 36.4; fill 0 0 100 38; fill 0 20 53 20"},
        {11, "fill 0.5 0.5 100 40; stroke 0.5 0.5 100 40; stroke 4.5 0.5 46 35"},
        {12, "fill -3.4 -5.19 104.18 50.13; stroke -3.4 -5.19 104.18 50.13"},
        {13, "fill 0.5 0.5 99 39; stroke 0.5 0.5 99 39"},
        {14, "fill 0.5 0.5 100 40; stroke 0.5 0.5 100 40"},
        {15, ""},
        {16, "fill 0.5 0.5 100 40; stroke 0.5 0.5 100 40"},
        {17, "fill 0.5 0.5 99 39; stroke 0.5 0.5 99 39; fill 89.5 29.5 10 10"},
        {18, "fill 0.5 0.5 99 39; clip 0 35 100 5; fill 0.5 0.5 99 39; stroke 0.5 0.5 99 39"},
        {22, "fill 0.5 0.5 99 39; fill 0 26 100 14; stroke 0.5 0.5 99 39; stroke 0 26 100 0; fill 8 30 16 6"},
        {23, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(draw(c.type, frame), c.drawn) << "type " << c.type;
    // Through a translucent fill, it shows.
    style->setBranchFrameFillColor(Color::rgb(1, 1, 0, 0.5));
    // Two equal fills are now recorded, the under-fill and then the colour, where the opaque
    // colour gave one.
    EXPECT_EQ(draw(2, frame), "fill 0 0 100 40; fill 0 0 100 40; stroke 0 0 100 40");
}

TEST_F(ShapeTest, OutlinesAsPathElements) {
    const Rect frame(0, 0, 100, 40);
    struct Case {
        int32_t type;
        const char* outline; // the first path drawn
    };
    // Type 17 has to stay last: the check after the loop reads the final path still in the
    // recorder, which must be from that shape. M, L and Z stand for move, line and close.
    const Case cases[] = {
        {1, "M 0.5 0.5, L 99.5 0.5, L 99.5 39.5, L 0.5 39.5, Z"},
        {6, "M 0.5 6.5, L 0.5 34.5, L 6.5 40.5, L 94.5 40.5, L 100.5 34.5, L 100.5 6.5, L 94.5 0.5, L 6.5 0.5, Z"},
        {16, "M 0.5 20.5, L 10.5 40.5, L 90.5 40.5, L 100.5 20.5, L 90.5 0.5, L 10.5 0.5, Z"},
        {17, "M 89.5 39.5, L 99.5 29.5, L 99.5 0.5, L 0.5 0.5, L 0.5 39.5, Z"},
    };
    style->setBranchFrameFillColor(Color::rgb(1, 1, 0));
    for (const auto& c : cases) {
        draw(c.type, frame);
        ASSERT_FALSE(recorder.paths.empty());
        EXPECT_EQ(elements(recorder.paths.front()), c.outline) << "type " << c.type;
    }
    // The sticky note's fold.
    EXPECT_EQ(elements(recorder.paths.back()), "M 89.5 39.5, L 89.5 29.5, L 99.5 29.5, Z");
}

// A shape with fixed parts, such as a binding or a lower edge, draws nothing at all when the frame
// cannot hold them, rather than a path with negative size.
TEST_F(ShapeTest, DegenerateSizesDrawNothing) {
    struct Case {
        int32_t type;
        Rect frame;
    };
    // The limits depend on the type: type 4 is empty at a height of 4.5 but drawn at 5, and type 7
    // is empty at a width of 16 but drawn at 17, even with a height of 5.
    const Case cases[] = {
        {4, {0, 0, 100, 4.5}}, {11, {0, 0, 100, 4}},   {14, {0, 0, 100, 4}},
        {7, {0, 0, 16, 100}},  {8, {0, 0, 100, 16.9}}, {9, {0, 0, 100, 16}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(draw(c.type, c.frame), "") << "type " << c.type;
    // The notebook binding on the left needs width, not height.
    EXPECT_NE(draw(7, {0, 0, 17, 5}), "");
    EXPECT_NE(draw(4, {0, 0, 100, 5}), "");
}

TEST_F(ShapeTest, ClipPaths) {
    const Rect frame(0, 0, 100, 40);
    auto clip = [&](int32_t type) {
        style->setBranchFrameType(type);
        return QXShapeDrawer::clipPathForFrameRect(frame, style.get());
    };
    // No path and a full rectangle are different answers: type 0 has no clip, while type 15, which
    // also draws no shape of its own, clips to the whole frame.
    EXPECT_FALSE(clip(0).has_value());
    EXPECT_EQ(elements(*clip(15)), "M 0 0, L 100 0, L 100 40, L 0 40, Z");
    EXPECT_EQ(elements(*clip(16)), "M 0 20, L 10 40, L 90 40, L 100 20, L 90 0, L 10 0, Z");
    // The clip leaves out strips at the border: 2 units at the left for type 7, 2 at the top for
    // type 8 and 5 at the top for type 11. Type 14 loses 5 at the bottom.
    EXPECT_EQ(elements(*clip(7)), "M 2 0, L 100 0, L 100 40, L 2 40, Z");
    EXPECT_EQ(elements(*clip(8)), "M 0 0, L 100 0, L 100 38, L 0 38, Z");
    EXPECT_EQ(elements(*clip(11)), "M 0 0, L 100 0, L 100 35, L 0 35, Z");
    EXPECT_EQ(elements(*clip(14)), "M 0 5, L 100 5, L 100 40, L 0 40, Z");
    EXPECT_EQ(bounds(*clip(10)), "0 0 100 35.2");
    EXPECT_EQ(bounds(*clip(9)), "0 0 100 40");
}

// Covers the fallback for small frames and the number and end of the curves for a large one. The
// oval's 6 elements are a move, four curves and a close.
TEST_F(ShapeTest, CloudBumps) {
    // Too small: a plain oval (four curves).
    EXPECT_EQ(QXShapeDrawer::cloudPath({0, 0, 23, 100}).elementCount(), 6u);
    // 300 x 100: lrint((145.2 + 45.2) * 3.141592 / 24) = 25 bumps.
    auto cloud = QXShapeDrawer::cloudPath({0, 0, 300, 100});
    size_t curves = 0;
    for (const auto& e : cloud.elements())
        curves += e.type == BezierPath::ElementType::CurveTo;
    EXPECT_EQ(curves, 22u);
    // The last element closes the path, so the one before it is the final curve, and its third
    // point is where it ends. That is (295.2, 50), on the right side at half height.
    const auto& last = cloud.elements()[cloud.elementCount() - 2];
    EXPECT_NEAR(last.points[2].x, 150 + 145.2, 1e-3);
    EXPECT_NEAR(last.points[2].y, 50, 1e-3);
}

TEST_F(ShapeTest, Margins) {
    struct Case {
        int32_t type;
        Rect content;
        Rect frame;
    };
    // Margins can be fixed or grow with the content. Type 1 adds 1 on each side, while type 2
    // turns 70 by 35 into 100 by 50 and centres it, giving the origin (-15, -7.5).
    const Case cases[] = {
        {0, {0, 0, 70, 35}, {0, 0, 70, 35}},       {1, {0, 0, 70, 35}, {-1, -1, 72, 37}},
        {2, {0, 0, 70, 35}, {-15, -7.5, 100, 50}}, {4, {0, 0, 70, 35}, {-5, -1, 80, 46}},
        {9, {0, 0, 70, 35}, {-6, -12, 82, 69}},    {13, {0, 0, 70, 20}, {-10, -1, 90, 22}},
        {15, {0, 0, 70, 35}, {0, 0, 70, 35}},      {22, {0, 0, 70, 35}, {-1, -1, 72, 52}},
    };
    for (const auto& c : cases) {
        style->setBranchFrameType(c.type);
        Rect frame = QXShapeDrawer::frameRectForContentRect(c.content, style.get());
        // Compared with a tolerance because some margins are computed from factors and do not come
        // out as exact decimals.
        EXPECT_NEAR(frame.origin.x, c.frame.origin.x, 1e-4) << "type " << c.type;
        EXPECT_NEAR(frame.origin.y, c.frame.origin.y, 1e-4) << "type " << c.type;
        EXPECT_NEAR(frame.size.width, c.frame.size.width, 1e-4) << "type " << c.type;
        EXPECT_NEAR(frame.size.height, c.frame.size.height, 1e-4) << "type " << c.type;
    }
    // Hand drawn: the two conversions are not inverses.
    style->setBranchFrameType(10);
    Rect frame = QXShapeDrawer::frameRectForContentRect({0, 0, 62, 62}, style.get());
    EXPECT_NEAR(frame.size.width, 62 + 34, 1e-4);
    // Converting back does not return the 62 it started from, so code must not rely on a round
    // trip through both functions for this type.
    Rect back = QXShapeDrawer::contentRectForFrameRect(frame, style.get());
    EXPECT_NE(back.size.width, 62);
}

// Changes one style value at a time and draws again. The settings carry over from step to step, so
// the order of the steps matters.
TEST_F(ShapeTest, FillsByTypeAndPattern) {
    style->setBranchFrameFillColor(Color::rgb(1, 0, 0));
    style->setBranchFrameFillAltColor(Color::rgb(0, 0, 1));
    style->setBranchFillType(2);
    style->setBranchFrameFillAngle(45);
    style->setBranchFillPattern(0);
    // Pattern 0 ignores the stored angle of 45 and draws at 0. Pattern 2 uses it turned the other
    // way, as 360 - 45 = 315.
    EXPECT_EQ(draw(3, {0, 0, 100, 40}), "gradient 0 0.5 0.5 99 39; stroke 0.5 0.5 99 39");
    style->setBranchFillPattern(2);
    EXPECT_EQ(draw(3, {0, 0, 100, 40}), "gradient 315 0.5 0.5 99 39; stroke 0.5 0.5 99 39");
    style->setBranchFillType(3);
    style->setBranchFillPattern(53);
    // With this type and pattern no fill is recorded, and the outline is still stroked.
    EXPECT_EQ(draw(3, {0, 0, 100, 40}), "stroke 0.5 0.5 99 39");
    style->setBranchFillType(1);
    style->setBranchShadowType(2);
    style->setBranchFrameShadowWidth(4);
    // The shadow comes first so that the shape covers it. Its width of 4 gives a strip as wide as
    // the frame and 4 high, directly below it, from y = -4 to 0.
    EXPECT_EQ(draw(1, {0, 0, 100, 40}), "blur 3 0 -4 100 4; fill 0.5 0.5 99 39; stroke 0.5 0.5 99 39");
}

} // namespace
