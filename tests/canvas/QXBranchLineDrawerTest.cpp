#include "canvas/QXBranchLineDrawer.h"
#include "canvas/CanvasTestSupport.h"
#include "canvas/RecordingRenderer.h"
#include "model/QXStyleSheetNode.h"

#include <gtest/gtest.h>

namespace {

using namespace canvastest;
using platform::Point;

struct BranchLineTest : ::testing::Test {
    CanvasFixture fixture;
    std::shared_ptr<QXBranchNode> branch = fixture.root("Line");
    std::shared_ptr<QXStyleNode> style = fixture.document->styleSheet()->styleForNode(branch.get());
    RecordingRenderer recorder;
    QXShapeRenderer::Scope scope{recorder};

    // Each recorded operation with the elements of its path.
    std::vector<std::string> draw(int32_t lineType, Point from, Point to, int32_t layoutType, bool aliasing = false) {
        recorder.operations.clear();
        recorder.paths.clear();
        style->setBranchLineType(lineType);
        QXBranchLineDrawer::drawBranchLine(from, to, style.get(), layoutType, aliasing);
        std::vector<std::string> result;
        size_t path = 0;
        for (const auto& op : recorder.operations) {
            std::string name = op.substr(0, op.find(' '));
            if (name == "antialias")
                result.push_back(op);
            else
                result.push_back(name + ": " + elements(recorder.paths[path++]));
        }
        return result;
    }
    void setCap(int32_t cap) { style->setValueForAttribute(QXStyleValue(cap), "branch.connection.cap"); }
};

using Ops = std::vector<std::string>;

TEST_F(BranchLineTest, LineTypesToARightGrowingChild) {
    // The child's anchor lies 100 to the right and 50 below the start (y grows upward).
    const Point start{0, 0}, end{100, -50};
    const std::string arrow = "M 88.8 -48.35, C 90.58 -48.94 92.32 -49.49 94 -50, C 92.32 -50.51 90.57 -51.03 "
                              "88.76 -51.53, Z";
    const std::string smallArrow = "M 96.17 -48.94, C 97.48 -49.31 98.75 -49.67 100 -50, C 98.75 -50.33 97.47 "
                                   "-50.67 96.15 -51, Z";
    struct Case {
        int32_t type;
        Ops ops;
    };
    const Case cases[] = {
        // Elbow half the default horizontal gap (24) from the start.
        {0, {"stroke: M 0 0, L 12 0, L 12 -50, L 100 -50"}},
        {1, {"stroke: M 0 0, L 100 -50"}},
        {2, {"stroke: M 0 0, L 110 -50, L 100 -50"}},
        // From the end towards the knee (110, -50), rounded with radius 10 on to the start.
        {3,
         {"stroke: M 100 -50, L 63.83 -50, C 68.54 -50 72.61 -46.72 73.61 -42.12, C 74.6 -37.52 72.26 -32.84 67.97 "
          "-30.9, L 0 0"}},
        {4, {"stroke: M 0 0, C 20 -45 70 -50 100 -50"}},
        // Ends 6 short of the anchor; the large closed head is filled, then stroked.
        {5, {"stroke: M 0 0, C 18 -45 65 -50 94 -50", "fill: " + arrow, "stroke: " + arrow}},
        {6, {"stroke: M 0 0, C 20 -45 70 -50 100 -50", "fill: " + smallArrow, "stroke: " + smallArrow}},
        // Tapered from 10 either side of the start to the line width at the end.
        {7,
         {"fill: M -8.94 -4.47, C 80 -50.5 80 -50.5 100 -50.5, L 100 -49.5, C 83 -49.5 83 -49.5 8.94 4.47, L -8.94 "
          "-4.47, Z"}},
        {8, {"stroke: M 0 0, L 12 0, L 12 -45, C 12 -47.76 14.24 -50 17 -50", "stroke: M 17 -50, L 100 -50"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(draw(c.type, start, end, 3), c.ops) << "line type " << c.type;
    // Out-of-range types draw nothing.
    EXPECT_TRUE(draw(9, start, end, 3).empty());
    EXPECT_TRUE(draw(-1, start, end, 3).empty());
}

TEST_F(BranchLineTest, CurvesByLayoutAndNearTheAxes) {
    struct Case {
        int32_t type, layout;
        Point to;
        std::string path;
    };
    const Case cases[] = {
        // Left-growing: the mirror of the right-growing curve.
        {4, 2, {-100, -50}, "M 0 0, C -20 -45 -70 -50 -100 -50"},
        // Top-down child: control points mostly sideways, the arrow types' mirrored vertically.
        {4, 4, {60, -80}, "M 0 0, C 42 8 54 16 60 -80"},
        {6, 4, {60, -80}, "M 0 0, C 42 -8 54 -16 60 -80"},
        // Indented list: down from the start, then across.
        {4, 5, {40, -30}, "M 0 0, C 0 0 0 -30 40 -30"},
        // Within 3 units of either axis: straight.
        {4, 3, {100, -2.5}, "M 0 0, L 100 -2.5"},
        {4, 3, {2, -80}, "M 0 0, L 2 -80"},
        {6, 3, {100, 2.9}, "M 0 0, L 100 2.9"},
        // The arrow measures its end 6 units short: 5 + 6 would be straight, here 8 - 6 is.
        {5, 2, {8, -80}, "M 0 0, L 2 -80"},
    };
    for (const auto& c : cases) {
        auto ops = draw(c.type, {0, 0}, c.to, c.layout);
        ASSERT_FALSE(ops.empty());
        EXPECT_EQ(ops[0], "stroke: " + c.path) << "type " << c.type << " layout " << c.layout;
    }
}

TEST_F(BranchLineTest, EndCaps) {
    struct Case {
        int32_t cap, layout;
        Ops ops;
    };
    const Point end{100, -50};
    const Case cases[] = {
        // Half discs: the side away from the line's start, the upper half below a top-down parent.
        {1, 2, {"fill: M 100 -50, L 100 -47, C 98.34 -47 97 -48.34 97 -50, C 97 -51.66 98.34 -53 100 -53, Z"}},
        {1, 3, {"fill: M 100 -50, L 100 -47, C 101.66 -47 103 -48.34 103 -50, C 103 -51.66 101.66 -53 100 -53, Z"}},
        {1, 4, {"fill: M 100 -50, L 103 -50, C 103 -48.34 101.66 -47 100 -47, C 98.34 -47 97 -48.34 97 -50, Z"}},
        {1, 5, {}},
        // The open head is stroked only.
        {4, 3, {"stroke: M 96.14 -44.16, L 100 -50, L 93.01 -50.42"}},
        {7, 3, {}},
    };
    for (const auto& c : cases) {
        setCap(c.cap);
        auto ops = draw(1, {0, 0}, end, c.layout);
        ops.erase(ops.begin());
        EXPECT_EQ(ops, c.ops) << "cap " << c.cap << " layout " << c.layout;
    }
}

TEST_F(BranchLineTest, AntialiasingOffForThinSquareAndRoundLinesWhenAsked) {
    const Point start{0, 0}, end{100, -50};
    EXPECT_EQ(draw(0, start, end, 3, true),
              (Ops{"antialias off", "stroke: M 0 0, L 12 0, L 12 -50, L 100 -50", "antialias on"}));
    // Only the final segment of the round line.
    EXPECT_EQ(draw(8, start, end, 3, true), (Ops{"stroke: M 0 0, L 12 0, L 12 -45, C 12 -47.76 14.24 -50 17 -50",
                                                 "antialias off", "stroke: M 17 -50, L 100 -50", "antialias on"}));
    // Other types, and lines of width 2 or more, keep it.
    EXPECT_EQ(draw(1, start, end, 3, true), (Ops{"stroke: M 0 0, L 100 -50"}));
    style->setBranchLineWidth(2);
    EXPECT_EQ(draw(0, start, end, 3, true), (Ops{"stroke: M 0 0, L 12 0, L 12 -50, L 100 -50"}));
}

} // namespace
