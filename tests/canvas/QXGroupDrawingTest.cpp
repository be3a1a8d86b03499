/*
 * Compares what group and boundary cells draw with expected text, using a recording renderer in
 * place of real drawing. A test sets styles, fetches the group cell through a helper that lays out
 * first, and has a second helper draw it and pair the recorded operations with their recorded
 * paths. The recorder is shared by the whole fixture and emptied before each recording, so a
 * result holds one cell's drawing only.
 */
#include "canvas/CanvasTestSupport.h"
#include "canvas/QXBranchBoundaryCell.h"
#include "canvas/RecordingRenderer.h"
#include "platform/graphics/BitmapImageRep.h"
#include "platform/graphics/Graphics.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace canvastest;
using Ops = std::vector<std::string>;

struct GroupDrawingTest : ::testing::Test {
    CanvasFixture fixture;
    std::shared_ptr<QXBranchNode> root = fixture.root("Root");
    std::shared_ptr<QXBranchNode> sub = CanvasFixture::child(root, "Sub");
    std::shared_ptr<QXBranchNode> leaf = CanvasFixture::child(sub, "Leaf");
    std::shared_ptr<QXLayoutContext> context = fixture.context("leftright");
    RecordingRenderer recorder;
    // The default collapse button: a rounded rectangle around (2, -5, 11, 11) inset by 0.5.
    const std::string button = "M 4.5 -4.5, L 10.5 -4.5, C 11.6 -4.5 12.5 -3.6 12.5 -2.5, L 12.5 3.5, C 12.5 4.6 "
                               "11.6 5.5 10.5 5.5, L 4.5 5.5, C 3.4 5.5 2.5 4.6 2.5 3.5, L 2.5 -2.5, C 2.5 -3.6 3.4 "
                               "-4.5 4.5 -4.5, Z";
    // Declared after the recorder so that it is destroyed before it: members go in reverse order,
    // and the scope refers to the recorder.
    QXShapeRenderer::Scope scope{recorder};

    // Lays out first so that style changes made just before are taken in. The group is reached as
    // the parent of the branch's own cell; the result is null if that parent is of another type.
    QXBranchGroupCell* group(QXBranchNode* branch) {
        context->performLayoutIfNeeded();
        return dynamic_cast<QXBranchGroupCell*>(context->branchCellForNode(branch)->parent());
    }
    // What the cell draws, or (with `displayed`) what its display draws into the current graphics.
    std::vector<std::string> record(QXLayoutCell* cell, bool displayed = false) {
        // Both lists are emptied together, because the loop below matches them by position from
        // the start.
        recorder.operations.clear();
        recorder.paths.clear();
        if (displayed)
            cell->display();
        else
            cell->draw();
        std::vector<std::string> result;
        size_t path = 0;
        for (const auto& op : recorder.operations) {
            // These operations have no recorded path, so they pass unchanged and must not advance
            // the path index; otherwise later operations would be paired with the wrong paths. The
            // others keep only the word before their first space, which leaves their further
            // details out of the comparison.
            if (op.rfind("antialias", 0) == 0 || op == "shadow")
                result.push_back(op);
            else
                result.push_back(op.substr(0, op.find(' ')) + ": " + elements(recorder.paths[path++]));
        }
        return result;
    }
};

TEST_F(GroupDrawingTest, ExpandedGroupDrawsStemLinesAndMinus) {
    auto* g = group(sub.get());
    ASSERT_EQ(g->layoutType(), QXBranchLayoutRight);
    ASSERT_TRUE(g->collapseCell());
    // The collapse cell is (2, -5, 11, 11): lines start at its rounded-down centre (7, 0).
    EXPECT_EQ(record(g),
              (Ops{"clip: M -65.71 -18.57, L 0 -18.57, L 0 18.57, L -65.71 18.57, Z", "stroke: M 0 0, L 7 0, Z",
                   "clip: M -82.71 -35.57, L 110.71 -35.57, L 110.71 49.57, L -82.71 49.57, Z, M 0 0, C 0 10.26 "
                   "-14.71 18.57 -32.86 18.57, C -51 18.57 -65.71 10.26 -65.71 0, C -65.71 -10.26 -51 -18.57 -32.86 "
                   "-18.57, C -14.71 -18.57 0 -10.26 0 0, Z",
                   // The map's round sloping line, from the leaf's near edge back to the start.
                   "stroke: M 26 12, L 21 12, C 17.85 12 14.89 10.52 13 8, L 7 0", "gradient: " + button,
                   "stroke: M 4.2 0.5, L 10.8 0.5", "stroke: " + button}));
}

TEST_F(GroupDrawingTest, CollapsedGroupDrawsPlusAndNoLines) {
    context->styleForNode(sub.get())->setBranchCollapsed(true);
    auto* g = group(sub.get());
    // Compared with the expanded group, the second clip and the line to the leaf are gone. The
    // sign gains an upright stroke at x 7.5 from -2.8 to 3.8, which crosses the middle of the bar
    // at y 0.5 and turns the minus into a plus.
    EXPECT_EQ(record(g), (Ops{"clip: M -65.71 -18.57, L 0 -18.57, L 0 18.57, L -65.71 18.57, Z",
                              "stroke: M 0 0, L 7 0, Z", "gradient: " + button,
                              "stroke: M 4.2 0.5, L 10.8 0.5, M 7.5 -2.8, L 7.5 3.8", "stroke: " + button}));
}

// A group's display draws what the group draws; one with nothing of its own to draw sets up no state for it.
TEST_F(GroupDrawingTest, DisplayDrawsWhatTheGroupDraws) {
    auto bitmap = platform::BitmapImageRep::make(400, 300);
    auto graphics = platform::Graphics::withBitmap(bitmap);
    // A display draws into the current graphics, so the bitmap has to stay current while the cases
    // run.
    platform::Graphics::CurrentScope current(*graphics);
    auto leafStyle = context->styleForNode(leaf.get());
    // The cases run in order on one context, so those that depend on the leaf's frame type set it
    // themselves. Setup is a function because the cell has to be fetched after its style is
    // changed.
    const struct {
        const char* name;
        std::function<QXBranchGroupCell*()> setUp;
        bool drawsNothing;
    } cases[] = {
        {"a framed leaf",
         [&] {
             leafStyle->setBranchFrameType(1);
             return group(leaf.get());
         },
         true},
        {"a frameless leaf's underline",
         [&] {
             leafStyle->setBranchFrameType(0);
             return group(leaf.get());
         },
         false},
        {"a framed leaf's placeholder",
         [&] {
             leafStyle->setBranchFrameType(1);
             auto* g = group(leaf.get());
             g->setPlaceholderType(1, 0);
             return g;
         },
         false},
        {"a group's lines and button", [&] { return group(sub.get()); }, false},
        {"the root's lines", [&] { return group(root.get()); }, false},
    };
    for (const auto& [name, setUp, drawsNothing] : cases) {
        auto* g = setUp();
        ASSERT_TRUE(g) << name;
        const Ops drawn = record(g);
        EXPECT_EQ(drawn.empty(), drawsNothing) << name;
        EXPECT_EQ(record(g, true), drawn) << name;
        // The placeholder is kept by the cell, so it is cleared before the next case.
        g->setPlaceholderType(0, 0);
    }
}

TEST_F(GroupDrawingTest, CollapseButtonShapes) {
    const Rect r{0, 0, 10, 8};
    // In this box of 10 by 8 the points lie at half height, y 4, and the flat sides run from x 2.5
    // to 7.5, half a unit inside the top and bottom.
    EXPECT_EQ(elements(QXBranchGroupCell::pathHexagon(r)),
              "M 0 4, L 2.5 7.5, L 7.5 7.5, L 10 4, L 7.5 0.5, L 2.5 0.5, Z");
    struct Case {
        int32_t layout;
        std::string path;
    };
    // The straight edge lies on the side the layout comes from: at x 0 for right, x 10 for left
    // and y 8 for below, with the opposite side rounded. A layout without such a direction gives
    // an empty path.
    const Case cases[] = {
        {QXBranchLayoutRight, "M 0 0, L 0 8, L 5 8, C 7.76 8 10 5.76 10 3, L 10 5, C 10 2.24 7.76 0 5 0, L 0 0, Z"},
        {QXBranchLayoutLeft, "M 10 0, L 10 8, L 5 8, C 2.24 8 0 5.76 0 3, L 0 5, C 0 2.24 2.24 0 5 0, L 10 0, Z"},
        {QXBranchLayoutBelow, "M 0 8, L 10 8, L 10 5, C 10 2.24 7.76 0 5 0, L 5 0, C 2.24 0 0 2.24 0 5, L 0 8, Z"},
        {QXBranchLayoutCircular, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(elements(QXBranchGroupCell::pathRoundOut(r, c.layout)), c.path) << c.layout;
}

TEST_F(GroupDrawingTest, BoundaryOutlinesAndFills) {
    auto subStyle = context->styleForNode(sub.get());
    auto leafStyle = context->styleForNode(leaf.get());
    subStyle->setBoundaryShow(true);
    auto* g = group(sub.get());
    // Children to the right: a funnel hugging the branch (13 units of room on its left).
    const std::string funnel =
        "M 39.36 0, L 8 0, C 3.58 0 0 3.58 0 8, L 0 56.44, C 0 60.32 2.78 63.64 6.6 64.32, L 78.02 77.02, C 78.48 "
        "77.1 78.95 77.14 79.42 77.14, L 177.43 77.14, C 181.85 77.14 185.43 73.56 185.43 69.14, L 185.43 8, C "
        "185.43 3.58 181.85 0 177.43 0, L 78.71 0, Z";
    EXPECT_EQ(record(g->boundaryCell()), (Ops{"fill: " + funnel, "stroke: " + funnel}));
    // A leaf's branch is the widest element: a rounded rectangle.
    leafStyle->setBoundaryShow(true);
    auto* l = group(leaf.get());
    auto ops = record(l->boundaryCell());
    ASSERT_EQ(ops.size(), 2u);
    // The outline is expected half a unit inside the cell's bounds, with corners of radius 8.
    Rect b = l->boundaryCell()->bounds().insetBy(0.5, 0.5);
    EXPECT_EQ(ops[1], "stroke: " + elements(BezierPath::withRoundedRect(b, 8, 8)));
    // Collapsed: a rounded rectangle too.
    subStyle->setBranchCollapsed(true);
    // Fetched again so that the collapse is laid out before the boundary's bounds are read.
    g = group(sub.get());
    ops = record(g->boundaryCell());
    ASSERT_EQ(ops.size(), 2u);
    EXPECT_EQ(ops[1],
              "stroke: " + elements(BezierPath::withRoundedRect(g->boundaryCell()->bounds().insetBy(0.5, 0.5), 8, 8)));
    // Fills by type; hatch numbers above 52 and unknown types leave it unfilled but stroked.
    struct Case {
        int32_t type, pattern;
        std::string first;
    };
    const Case cases[] = {{2, 1, "gradient"}, {3, 52, "fill"}, {3, 53, "stroke"}, {0, 0, "stroke"}, {7, 0, "stroke"}};
    for (const auto& c : cases) {
        subStyle->setBoundaryFillType(c.type);
        subStyle->setBoundaryFillPattern(c.pattern);
        // Only the boundary cell is drawn again, without a new layout: a changed fill has to show
        // at the next drawing. When nothing is filled, the stroke is both the first and the last
        // operation.
        ops = record(g->boundaryCell());
        EXPECT_EQ(ops.front().substr(0, ops.front().find(':')), c.first) << c.type << " " << c.pattern;
        EXPECT_EQ(ops.back().substr(0, 6), "stroke");
    }
}

} // namespace
