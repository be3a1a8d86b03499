/*
 * Checks two kinds of drop feedback: the zones a drop cell lays over a branch's body, and the
 * placeholder a group cell draws where a child would go. Each test opens a map with a named
 * layout, finds cells in the context, sets the highlighted zone or the placeholder and compares
 * the geometry. Two of them also record the drawing to check its order. Y grows upwards, so below
 * means a smaller y.
 */
#include "CanvasHostView.h"
#include "CanvasTestSupport.h"
#include "RecordingRenderer.h"

#include "canvas/QXBranchDropCell.h"
#include "canvas/QXPictureCell.h"
#include "canvas/QXTextCell.h"
#include "model/QXPictureNode.h"
#include "model/QXReferenceNode.h"
#include "platform/ui/DraggingInfo.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>

#include <sys/stat.h>

namespace {

using canvastest::RecordingRenderer;
using platform::BezierPath;
using platform::Point;
using platform::Rect;

struct DropFeedbackTest : HostedCanvasTest {
    // A point of a drop zone of a branch's body in canvas (and window) coordinates.
    Point inZone(QXBranchNode* branch, int32_t zone) {
        auto* cell = context->branchCellForNode(branch);
        Rect z = QXBranchDropCell::frameForDropZone(cell->bodyFrame(), zone);
        return cell->convertPointToCell({z.midX(), z.midY()}, nullptr);
    }
};

TEST_F(DropFeedbackTest, ZonesDivideTheBody) {
    open("leftright");
    auto* cell = context->branchCellForNode(alpha.get());
    auto drop = std::make_shared<QXBranchDropCell>(context.get(), cell, alpha);
    cell->setDropCell(drop);
    const Rect body = cell->bodyFrame();
    EXPECT_EQ(drop->bounds(), body);
    const double x = body.origin.x, y = body.origin.y, w = body.size.width, h = body.size.height;
    // Zones 2 and 3 are the side strips, a quarter of the width each; the middle half is split
    // into zone 1 above and zones 4 and 5 below. A body of 80 by 20 at 0, 0 gives zone 1 as 20,
    // 10, 40, 10 and zone 5 as 40, 0, 20, 10.
    EXPECT_EQ(QXBranchDropCell::frameForDropZone(body, 1), (Rect{x + w / 4, y + h / 2, w / 2, h / 2}));
    EXPECT_EQ(QXBranchDropCell::frameForDropZone(body, 5), (Rect{x + w / 2, y, w / 4, h / 2}));
    EXPECT_TRUE(QXBranchDropCell::frameForDropZone(body, 6).isEmpty());

    struct Case {
        const char* what;
        Point at;
        int32_t answer, highlighted;
    };
    // The rows depend on their order, because a point outside answers 0 and leaves the last
    // highlight: the right edge row expects 1 from the row before it. The left and bottom edges
    // belong to the body and the right edge does not.
    const Case cases[] = {
        {"upper middle", {x + w / 2, y + h * 0.9}, 1, 1},
        {"outside keeps the last", {x - 5, y}, 0, 1},
        {"left strip", {x + 1, y + h - 1}, 2, 2},
        {"right strip", {x + w - 1, y + 1}, 3, 3},
        {"lower left middle", {x + w * 0.3, y + 1}, 4, 4},
        {"lower right middle", {x + w * 0.7, y + 1}, 5, 5},
        {"middle height belongs to the upper zone", {x + w * 0.3, y + h / 2}, 1, 1},
        {"right edge is outside", {x + w, y + 1}, 0, 1},
        {"lower left corner", {x, y}, 2, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(drop->highlightDropZoneAtPoint(c.at), c.answer);
        EXPECT_EQ(drop->highlightedDropZone(), c.highlighted);
    }

    // Drawn: the highlighted zone filled, then the outline of every zone.
    drop->setHighlightedDropZone(4);
    RecordingRenderer recorder;
    {
        QXShapeRenderer::Scope scope{recorder};
        drop->draw();
    }
    using canvastest::number;
    ASSERT_EQ(recorder.operations.size(), 2u);
    EXPECT_EQ(recorder.operations[0],
              "fill " + number(x + w / 4) + " " + number(y) + " " + number(w / 4) + " " + number(h / 2));
    EXPECT_EQ(recorder.operations[1], "stroke " + canvastest::bounds(BezierPath::withRect(body)));
    // The rectangle's text is cut off the front so that just the dividers are compared: two
    // full-height lines at the quarters, a level line between them and a short one from its middle
    // down.
    EXPECT_EQ(canvastest::elements(recorder.paths[1]).substr(canvastest::elements(BezierPath::withRect(body)).size()),
              ", M " + number(x + w / 4) + " " + number(y) + ", L " + number(x + w / 4) + " " + number(y + h) + ", M " +
                  number(x + 3 * w / 4) + " " + number(y) + ", L " + number(x + 3 * w / 4) + " " + number(y + h) +
                  ", M " + number(x + w / 4) + " " + number(y + h / 2) + ", L " + number(x + 3 * w / 4) + " " +
                  number(y + h / 2) + ", M " + number(x + w / 2) + " " + number(y + h / 2) + ", L " +
                  number(x + w / 2) + " " + number(y));
}

TEST_F(DropFeedbackTest, PlaceholderBelowPastTheLastChild) {
    open("topdown");
    auto* group = context->branchGroupCellForNode(root.get());
    ASSERT_EQ(group->layoutType(), QXBranchLayoutBelow);
    auto* last = context->branchGroupCellForNode(beta.get());
    auto* first = context->branchGroupCellForNode(alpha.get());
    const Rect r = last->convertRectToCell(last->bounds(), group);
    const Rect f = first->convertRectToCell(first->bounds(), group);
    // Beta is the last of two children, so index 2 is just past it; 99 and the largest 64-bit
    // value must be treated the same.
    for (uint64_t index : {uint64_t(2), uint64_t(99), ~uint64_t(0)}) {
        group->setPlaceholderType(1, index);
        auto p = group->placeholder();
        // The drop point lies 12 to the right of the last child and 24 below the lower of that
        // child's top and the placeholder's start. The bar then runs from 10 to 30 below it.
        const Point drop{r.maxX() + 12, std::min(r.maxY(), p.start.y) - 24};
        EXPECT_EQ(p.reference, last);
        EXPECT_EQ(p.drop, drop);
        EXPECT_EQ(p.barFrom, (Point{drop.x, drop.y - 10}));
        EXPECT_EQ(p.barTo, (Point{drop.x, drop.y - 30}));
    }
    // Before the first child: half a gap left of it.
    group->setPlaceholderType(1, 0);
    auto p = group->placeholder();
    EXPECT_EQ(p.reference, first);
    EXPECT_EQ(p.drop.x, f.origin.x - 12);

    // Drawn after the group's lines: the line to the drop point, the 10-unit drop and the bar.
    RecordingRenderer recorder;
    {
        QXShapeRenderer::Scope scope{recorder};
        group->draw();
    }
    // The checks count back from the end, because the group's own lines come first and their
    // number is not fixed here.
    ASSERT_GE(recorder.operations.size(), 3u);
    const auto& ops = recorder.operations;
    EXPECT_EQ(ops[ops.size() - 1],
              "stroke " + canvastest::number(p.drop.x) + " " + canvastest::number(p.drop.y - 30) + " 0 20");
    EXPECT_EQ(ops[ops.size() - 2],
              "stroke " + canvastest::number(p.drop.x) + " " + canvastest::number(p.drop.y - 10) + " 0 10");
    EXPECT_EQ(recorder.paths.back().lineWidth(), 10);
    group->setPlaceholderType(0, 0);
}

TEST_F(DropFeedbackTest, PlaceholderLeftOfTheMindMapCentre) {
    // Without Beta the remaining child is laid out on the right, so the left half has no child for
    // the placeholder to follow.
    root->removeBranch(beta);
    open("mindmap");
    auto* group = context->branchGroupCellForNode(root.get());
    ASSERT_EQ(group->layoutType(), QXBranchLayoutCircular);
    ASSERT_EQ(context->branchGroupCellForNode(alpha.get())->layoutType(), QXBranchLayoutRight);
    const Rect b = group->bounds();
    const float gapH = group->style()->documentGapHorizontal(), gapV = group->style()->documentGapVertical();
    const double length = std::max(group->style()->documentBranchMinLength(), 20.0f);
    group->setPlaceholderType(2, 1);
    auto p = group->placeholder();
    // With no neighbour the point is measured from the group's bounds: one horizontal gap left of
    // the edge and half a vertical gap below the middle.
    EXPECT_EQ(p.drop, (Point{b.origin.x - gapH, b.origin.y + b.size.height / 2 - gapV / 2}));
    EXPECT_EQ(p.barTo, (Point{p.drop.x - length, p.drop.y}));
    EXPECT_EQ(p.lineType, QXBranchLayoutLeft);
    // On the right half it follows the last right-side child.
    group->setPlaceholderType(3, 1);
    p = group->placeholder();
    EXPECT_GT(p.barTo.x, p.drop.x);
}

} // namespace
