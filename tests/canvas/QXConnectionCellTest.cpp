/*
 * Checks connections at two levels. The static geometry helpers are fed plain rectangles and
 * lines, and their points and path elements are compared as rounded text. The fixture tests then
 * connect two sibling branches, lay them out through a context and examine the resulting cell: its
 * curve, label, hits, stacking and, through a recording renderer, what it draws. The cell needs a
 * target node to have a curve at all.
 */
#include "canvas/QXConnectionCell.h"
#include "canvas/CanvasTestSupport.h"
#include "canvas/QXTextCell.h"
#include "canvas/RecordingRenderer.h"
#include "model/QXConnectionNode.h"
#include "model/QXStyleSheetNode.h"
#include "utilities/Geometry.h"

#include <gtest/gtest.h>

namespace {

using namespace canvastest;
using platform::Point;

std::string point(Point p) {
    return number(p.x) + " " + number(p.y);
}

TEST(ConnectionGeometry, EdgeAndControlPoints) {
    struct Case {
        Rect rect;
        Point offset;
        std::string edge, control;
    };
    // The control point is the offset times k, its length over 50, with k capped at 2.5: {300, 0}
    // would give 6, so the cap makes it 300 * 2.5 = 750. The edge lies on the rectangle grown by 4
    // on each side: 40 by 20 then has half sizes 24 and 14, so a diagonal leaves it at 14, 14.
    const Case cases[] = {
        // Default offsets: k = 70.7 / 50, the control point about (70.7, 70.7) from the centre.
        {{0, 0, 40, 20}, {50, 50}, "14 14", "70.71 70.71"},
        // A short offset would put the control point inside the grown rectangle: it moves to the edge.
        {{0, 0, 200, 100}, {10, 10}, "54 54", "54 54"},
        // x within 3 / k of 0: out through the middle of the top or bottom edge.
        {{0, 0, 40, 20}, {2, 50}, "0 14", "2 50.04"},
        {{0, 0, 40, 20}, {0, -50}, "0 -14", "0 -50"},
        // y within 3 / k of 0: through the middle of the side.
        {{0, 0, 40, 20}, {-60, 1}, "-24 0", "-72.01 1.2"},
        // Very long offsets are scaled by at most 2.5.
        {{0, 0, 40, 20}, {300, 0}, "24 0", "750 0"},
    };
    for (const auto& c : cases) {
        auto [edge, control] = QXConnectionCell::defpoints(c.rect, c.offset);
        // The results are absolute, so the centre is subtracted to get the values listed above.
        const Point m{c.rect.midX(), c.rect.midY()};
        EXPECT_EQ(point({edge.x - m.x, edge.y - m.y}), c.edge) << point(c.offset);
        EXPECT_EQ(point({control.x - m.x, control.y - m.y}), c.control) << point(c.offset);
    }
}

TEST(ConnectionGeometry, ArrowHeads) {
    BezierPath line;
    line.moveTo({0, 0});
    line.lineTo({100, 0});
    struct Case {
        int32_t type;
        bool atStart;
        float width;
        std::string path;
    };
    // Types 1 and 2 have sides 5 long at width 1, at about 18 and 24 degrees to the line: 5 * cos
    // 18 = 4.76 and 5 * sin 18 = 1.55. Type 4 is a circle around the end point with a radius of
    // twice the width. Types 0 and 9 give an empty path, which means no head.
    const Case cases[] = {
        {1, false, 1, "M 95.24 1.55, L 100 0, L 95.24 -1.55, Z, Z"},
        {2, false, 1, "M 95.43 2.03, L 100 0, L 95.43 -2.03"},
        {4, true, 1,
         "M 0 0, L 2 0, C 2 1.1 1.1 2 0 2, C -1.1 2 -2 1.1 -2 0, C -2 -1.1 -1.1 -2 0 -2, C 1.1 -2 2 "
         "-1.1 2 0, Z"},
        {4, false, 2,
         "M 100 0, L 104 0, C 104 2.21 102.21 4 100 4, C 97.79 4 96 2.21 96 0, C 96 -2.21 97.79 -4 100 "
         "-4, C 102.21 -4 104 -2.21 104 0, Z"},
        {0, false, 1, ""},
        {9, true, 1, ""},
    };
    for (const auto& c : cases) {
        BezierPath head = QXConnectionCell::arrowHead(line, c.type, c.atStart, c.width);
        EXPECT_EQ(elements(head), c.path) << c.type << (c.atStart ? " start" : " end");
        if (!head.isEmpty()) {
            EXPECT_EQ(head.lineWidth(), c.width);
        }
    }
}

struct ConnectionCellTest : ::testing::Test {
    CanvasFixture fixture;
    std::shared_ptr<QXBranchNode> root = fixture.root("Root");
    std::shared_ptr<QXBranchNode> left = CanvasFixture::child(root, "Left");
    std::shared_ptr<QXBranchNode> right = CanvasFixture::child(root, "Right");
    std::shared_ptr<QXConnectionNode> connection = left->addConnection();
    std::shared_ptr<QXLayoutContext> context;
    RecordingRenderer recorder;

    // The context is built after the target is set, so the first layout already finds both ends.
    void SetUp() override {
        connection->setTargetNode(right.get());
        context = fixture.context("leftright");
        context->performLayoutIfNeeded();
    }
    // Looked up on each call, so a test gets the current cell after another layout; null means no
    // cell or one of another type.
    QXConnectionCell* cell() { return dynamic_cast<QXConnectionCell*>(context->cellForNode(connection.get())); }
};

TEST_F(ConnectionCellTest, CurveBetweenTheBranchesWithDefaultHeads) {
    auto* c = cell();
    ASSERT_TRUE(c);
    c->performLayoutIfNeeded();
    ASSERT_TRUE(c->isVisible());
    EXPECT_TRUE(c->isBranchConnection());
    std::array<Point, 4> points;
    ASSERT_TRUE(c->getPoints(points));
    auto* source = context->branchCellForNode(left.get());
    auto* target = context->branchCellForNode(right.get());
    Rect s = source->convertRectToCell(source->bounds(), nullptr),
         t = target->convertRectToCell(target->bounds(), nullptr);
    EXPECT_EQ(point(points[0]), point({s.midX(), s.midY()}));
    // getPoints gives the control point with the plain 50, 50 offset, before the scaling that
    // defpoints applies.
    EXPECT_EQ(point(points[1]), point({s.midX() + 50, s.midY() + 50}));
    EXPECT_EQ(point(points[3]), point({t.midX(), t.midY()}));
    // The curve runs between the two grown rectangles' edges, inside the cell's bounds.
    const BezierPath& curve = c->connectionPath();
    ASSERT_EQ(curve.elementCount(), 2u);
    EXPECT_EQ(curve.elementAt(0).points[0], QXConnectionCell::defpoints(s, {50, 50}).first);
    EXPECT_EQ(curve.elementAt(1).points[2], QXConnectionCell::defpoints(t, {50, 50}).first);
    EXPECT_TRUE(c->bounds().contains(curve.bounds()));
    // Drawn: the curve, the start dot filled and stroked, the closed end head filled and stroked.
    {
        QXShapeRenderer::Scope scope(recorder);
        c->draw();
    }
    ASSERT_EQ(recorder.operations.size(), 5u);
    EXPECT_EQ(recorder.operations[0].substr(0, 6), "stroke");
    EXPECT_EQ(recorder.operations[1].substr(0, 4), "fill");
    EXPECT_EQ(recorder.operations[3].substr(0, 4), "fill");
    // Hits on the curve only.
    Point mid = curve.flattened().elementAt(curve.flattened().elementCount() / 2).points[0];
    EXPECT_TRUE(c->hitTest(mid));
    EXPECT_FALSE(c->hitTest({mid.x, mid.y + 10}));
    // Connection cells are stacked under the branches.
    const auto& stack = context->drawStack();
    // A cell missing from the stack gets the index past its end, so the connection must really be
    // in the stack for the comparison to hold.
    auto at = [&](QXLayoutCell* x) { return std::find(stack.begin(), stack.end(), x) - stack.begin(); };
    EXPECT_LT(at(c), at(source));
}

TEST_F(ConnectionCellTest, LabelsAreBoxedAtTheMiddleOfTheCurve) {
    fixture.document->styleSheet()->styleForNode(connection.get())->setConnectionLabelActive(true);
    struct Case {
        std::string title;
        double boxWidth;
    };
    // 7 units a letter: 28 letters make 202 with the margin, boxed 100 wide; 2 letters 20, raised to 30.
    const Case cases[] = {{std::string(28, 'w'), 100}, {"ab", 30}};
    for (const auto& c : cases) {
        connection->setTitle(c.title);
        context->performLayoutIfNeeded();
        auto* cell = this->cell();
        ASSERT_TRUE(cell);
        cell->performLayoutIfNeeded();
        auto* label = cell->titleCell();
        ASSERT_TRUE(label);
        Rect f = label->frame();
        // The frame adds 6 to the box, so the two cases give 106 and 36.
        EXPECT_EQ(f.size.width, c.boxWidth + 6) << c.title;
        Point m = middlePoint(cell->linePath());
        EXPECT_NEAR(f.midY(), m.y, 0.01) << c.title;
        EXPECT_TRUE(cell->bounds().contains(f)) << c.title;
    }
}

// The cell survives the loss of its target: it turns invisible, its path is empty and getPoints
// returns false, so a caller must test that result before using the points.
TEST_F(ConnectionCellTest, LosingTheTargetHidesTheConnection) {
    connection->setTargetNode(nullptr);
    context->performLayoutIfNeeded();
    auto* c = cell();
    ASSERT_TRUE(c);
    c->performLayoutIfNeeded();
    EXPECT_FALSE(c->isVisible());
    std::array<Point, 4> points;
    EXPECT_FALSE(c->getPoints(points));
    EXPECT_TRUE(c->connectionPath().isEmpty());
    {
        QXShapeRenderer::Scope scope(recorder);
        c->draw();
    }
    EXPECT_TRUE(recorder.operations.empty());
    const auto& stack = context->drawStack();
    // The hidden connection is left out of the draw stack, not merely skipped when drawn.
    EXPECT_EQ(std::find(stack.begin(), stack.end(), c), stack.end());
}

} // namespace
