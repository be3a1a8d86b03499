#include "canvas/CanvasTestSupport.h"
#include "canvas/QXCellIndex.h"
#include "canvas/QXLayoutGroupCell.h"
#include "canvas/QXSelectionCell.h"
#include "canvas/QXTextCell.h"
#include "model/QXCommentNode.h"
#include "platform/graphics/Screen.h"

#include <gtest/gtest.h>

namespace {

using platform::Point;
using platform::Rect;

struct StacksTest : ::testing::Test {
    CanvasFixture fixture;
    std::shared_ptr<QXBranchNode> root = fixture.root("Root");
    std::shared_ptr<QXBranchNode> a = CanvasFixture::child(root, "Alpha");
    std::shared_ptr<QXCommentNode> comment = std::make_shared<QXCommentNode>();
    std::shared_ptr<QXLayoutContext> context;

    void SetUp() override {
        fixture.document->addComment(comment);
        comment->setTitle("Floating");
        context = fixture.context("leftright");
        context->performLayoutIfNeeded();
    }
    // Kinds of the stacked cells, bottom to top.
    static std::string kinds(const std::vector<QXLayoutCell*>& stack) {
        std::string text;
        for (auto* cell : stack) {
            const char* kind = dynamic_cast<QXBranchCell*>(cell)        ? "branch"
                               : dynamic_cast<QXBranchGroupCell*>(cell) ? "group"
                               : dynamic_cast<QXTextCell*>(cell)        ? "comment"
                               : dynamic_cast<QXSelectionCell*>(cell)   ? "selection"
                                                                        : "other";
            text += std::string(text.empty() ? "" : " ") + kind;
        }
        return text;
    }
    Point centreOf(QXBranchNode* branch) {
        auto* cell = context->branchCellForNode(branch);
        Rect r = cell->convertRectToCell(cell->bounds(), nullptr);
        return {r.midX(), r.midY()};
    }
};

TEST_F(StacksTest, OrderPerMask) {
    struct Case {
        int32_t mask;
        const char* draw;
        const char* hit;
    };
    const Case cases[] = {
        {QXDrawMaskAll, "comment group group branch branch", "comment group group branch branch"},
        {QXDrawMaskPrint, "comment group group branch branch", "comment group group branch branch"},
        {QXDrawMaskAll & ~QXDrawFloatingComments, "group group branch branch", "group group branch branch"},
    };
    for (const auto& c : cases) {
        context->setDrawMask(c.mask);
        CanvasFixture::runPass();
        EXPECT_EQ(kinds(context->drawStack()), c.draw) << std::hex << c.mask;
        EXPECT_EQ(kinds(context->hitStack()), c.hit) << std::hex << c.mask;
    }
}

TEST_F(StacksTest, CollapsedAndFocusedBranchesLeaveTheStacks) {
    root->setCollapsedRecursive(true, false);
    CanvasFixture::runPass();
    EXPECT_EQ(kinds(context->drawStack()), "comment group branch");
    root->setCollapsedRecursive(false, false);
    context->setFocusedBranch(a.get());
    CanvasFixture::runPass();
    // A comment without a target is hidden while a branch is focused.
    EXPECT_EQ(kinds(context->drawStack()), "group branch");
    EXPECT_EQ(context->drawStack().back(), context->branchCellForNode(a.get()));
}

// A new selection over the same cells changes only the stacks' top; a change of the cells rebuilds the rest.
TEST_F(StacksTest, SelectionOnTopOfTheCellsItLeaves) {
    auto b = CanvasFixture::child(root, "Beta");
    CanvasFixture::runPass();
    const std::string cells = "comment group group group branch branch branch";
    struct Case {
        std::vector<std::shared_ptr<QXNode>> selected;
        std::string top;
    };
    const Case cases[] = {
        {{a}, " selection"},
        {{root, b}, " selection selection"},
        {{}, ""},
        {{a}, " selection"},
    };
    for (const auto& c : cases) {
        context->setSelection(QXSelection::selectionWithArray(c.selected));
        CanvasFixture::runPass();
        EXPECT_EQ(kinds(context->drawStack()), cells + c.top) << c.top;
        EXPECT_EQ(kinds(context->hitStack()), "comment group group group branch branch branch" + c.top);
        const auto* selection = context->selectionLayer();
        for (size_t i = 0; i < selection->cells().size(); ++i)
            EXPECT_EQ(context->drawStack()[context->drawStack().size() - selection->cells().size() + i],
                      selection->cells()[i].get());
    }
    // With Alpha still selected, Beta goes and a branch comes: the cells are stacked again, the selection on top.
    auto gamma = CanvasFixture::child(a, "Gamma");
    root->removeBranch(b);
    CanvasFixture::runPass();
    EXPECT_EQ(kinds(context->drawStack()), cells + " selection");
    EXPECT_EQ(context->drawStack().back(), context->selectionLayer()->cells().front().get());
    EXPECT_NE(context->branchCellForNode(gamma.get()), nullptr);
    const auto& stack = context->drawStack();
    EXPECT_NE(std::find(stack.begin(), stack.end(), context->branchCellForNode(gamma.get())), stack.end());
    context->setSelection(QXSelection::selection());
    CanvasFixture::runPass();
    EXPECT_EQ(kinds(context->drawStack()), cells);
}

TEST_F(StacksTest, PointQueries) {
    Point onAlpha = centreOf(a.get());
    EXPECT_EQ(context->branchCellAtPoint(onAlpha), context->branchCellForNode(a.get()));
    EXPECT_EQ(context->branchNodeAtPoint(onAlpha), a.get());
    EXPECT_EQ(context->nodeAtPoint(onAlpha), a.get());
    EXPECT_EQ(context->textCellAtPoint(onAlpha), context->branchCellForNode(a.get())->titleCell());
    std::vector<QXLayoutCell*> skip = {context->branchCellForNode(a.get())};
    EXPECT_EQ(context->branchCellAtPoint(onAlpha, &skip), nullptr);
    EXPECT_EQ(context->branchCellAtPoint({5000, 5000}), nullptr);
    // Over a branch and a comment, the branch wins.
    auto* floating = context->cellForNode(comment.get());
    Point onRoot = centreOf(root.get());
    context->styleForNode(comment.get())->setFloatingTargetOffset(onRoot);
    CanvasFixture::runPass();
    Rect r = floating->convertRectToCell(floating->bounds(), nullptr);
    ASSERT_TRUE(r.contains({onRoot.x + 1, onRoot.y + 1}));
    EXPECT_EQ(context->nodeAtPoint({onRoot.x + 1, onRoot.y + 1}), root.get());
    context->styleForNode(comment.get())->setFloatingTargetOffset({500, 500});
    CanvasFixture::runPass();
    r = floating->convertRectToCell(floating->bounds(), nullptr);
    EXPECT_EQ(r.origin, Point(500, 500));
    EXPECT_EQ(context->nodeAtPoint({r.midX(), r.midY()}), comment.get());
    EXPECT_EQ(context->textCellAtPoint({r.midX(), r.midY()}), floating);
}

// The index finds, for any area, the cells a look at every cell finds, in stack order: areas within one bucket of
// the grid, across several, left of and above the origin, far from every cell, and larger than the grid looks at.
TEST_F(StacksTest, TheCellIndexFindsTheCellsOfAnAreaAsALookAtEveryCellDoes) {
    for (int i = 0; i < 60; ++i)
        CanvasFixture::child(i % 2 ? a : root, "Branch " + std::to_string(i) + (i % 7 ? "" : "\nwith a second line"));
    context->performLayoutIfNeeded();
    const auto& stack = context->drawStack();
    const size_t cells = context->drawStackCellCount();
    ASSERT_GT(cells, 60u);
    const QXCellIndex index(stack, cells);
    EXPECT_TRUE(index.indexes(stack, cells));
    EXPECT_FALSE(index.indexes(stack, cells - 1));
    // What it holds bounds the cells but the selection's.
    EXPECT_EQ(index.cellsBounds().integral(), context->visibleCellsBounds());
    const Rect all = context->cellsBounds();
    const Rect areas[] = {
        {all.midX(), all.midY(), 10, 10},
        {all.minX(), all.minY(), all.width() / 3, all.height() / 2},
        {all.minX() - 900, all.minY() - 900, 1000, 1000},
        {all.maxX() + 5000, all.maxY() + 5000, 100, 100},
        {all.minX() - 1e6, all.minY() - 1e6, 2e6, 2e6},
        all,
    };
    for (const Rect& area : areas) {
        std::vector<uint32_t> expected;
        for (uint32_t i = 0; i < cells; ++i)
            if (stack[i]->convertRectToCell(stack[i]->bounds(), nullptr).standardized().intersects(area))
                expected.push_back(i);
        EXPECT_EQ(index.cellsMeeting(area), expected) << area.origin.x << " " << area.origin.y << " " << area.width();
    }
}

// A map laid out apart comes with its cells' index, taken once; cells that move since leave none to take.
TEST(LaidOutCellIndex, IsTakenOnceAndOnlyForTheCellsAsTheyWere) {
    CanvasFixture fixture;
    auto root = fixture.root("Indexed apart");
    auto branch = CanvasFixture::child(root, "Moves");
    auto laidOut = QXLayoutContext::createLaidOut(fixture.document, fixture.document->layoutForName("mindmap"));
    fixture.contexts.push_back(laidOut);
    auto prepared = laidOut->takePreparedCellIndex();
    ASSERT_TRUE(prepared);
    EXPECT_TRUE(prepared->indexes(laidOut->drawStack(), laidOut->drawStackCellCount()));
    EXPECT_FALSE(laidOut->takePreparedCellIndex());

    auto again = QXLayoutContext::createLaidOut(fixture.document, fixture.document->layoutForName("mindmap"));
    fixture.contexts.push_back(again);
    branch->setTitle("Moved with a title much longer than the one it had");
    again->performLayoutIfNeeded();
    EXPECT_FALSE(again->takePreparedCellIndex());
}

TEST_F(StacksTest, CanvasLeavesRoomAroundTheCellsAndShrinksLate) {
    auto screen = platform::Screen::mainScreen().frame().size;
    double marginW = std::floor(screen.width * 0.8), marginH = std::floor(screen.height * 0.8);
    Rect cells = context->cellsBounds();
    Rect canvas = context->canvasBounds();
    EXPECT_EQ(canvas.size.width, cells.size.width + marginW + 400);
    EXPECT_EQ(canvas.size.height, cells.size.height + marginH + 400);
    EXPECT_LE(canvas.origin.x, cells.origin.x - marginW / 2);
    // A far root branch grows the canvas to 400 beyond the need.
    auto far = fixture.root("Far");
    context->styleForNode(far.get())->setBranchParentOffset({3000, 0});
    CanvasFixture::runPass();
    double grown = context->cellsBounds().size.width + marginW + 400;
    EXPECT_EQ(context->canvasBounds().size.width, grown);
    // Without it the need drops by far more than 1600: back to 1200 beyond the need.
    fixture.document->removeRootBranch(far);
    CanvasFixture::runPass();
    EXPECT_EQ(context->canvasBounds().size.width, context->cellsBounds().size.width + marginW + 1200);
    // Suspended, layouts leave the canvas alone; the last enable lays out and resizes.
    context->disableCanvasAutosize();
    auto again = fixture.root("Again");
    context->styleForNode(again.get())->setBranchParentOffset({5000, 0});
    CanvasFixture::runPass();
    EXPECT_EQ(context->canvasBounds().size.width, cells.size.width + marginW + 1200);
    context->enableCanvasAutosize();
    EXPECT_EQ(context->canvasBounds().size.width, context->cellsBounds().size.width + marginW + 400);
}

} // namespace

namespace {

TEST_F(StacksTest, DropParentByDistanceAndHalf) {
    auto b = CanvasFixture::child(root, "Beta");
    CanvasFixture::runPass();
    auto* dragged = context->branchCellForNode(b.get());
    auto* alpha = context->branchCellForNode(a.get());
    Rect r = alpha->convertRectToCell(alpha->bounds(), nullptr);
    uint64_t index = 99;
    // On the branch: it becomes the parent, appended.
    EXPECT_EQ(context->parentForBranchCell(dragged, {r.midX(), r.midY()}, index), alpha);
    EXPECT_EQ(index, std::numeric_limits<uint64_t>::max());
    // Beside it, within 150: a sibling, after it on the lower half, before it on the upper half.
    auto* rootCell = context->branchCellForNode(root.get());
    index = 99;
    EXPECT_EQ(context->parentForBranchCell(dragged, {r.maxX() + 149, r.minY() + 1}, index), rootCell);
    EXPECT_EQ(index, 1u);
    EXPECT_EQ(context->parentForBranchCell(dragged, {r.maxX() + 149, r.maxY() - 1}, index), rootCell);
    EXPECT_EQ(index, 0u);
    index = 99;
    EXPECT_EQ(context->parentForBranchCell(dragged, {r.maxX() + 150, r.maxY() - 1}, index), nullptr);
    EXPECT_EQ(index, 99u);
    // Never into the dragged branch itself.
    EXPECT_EQ(context->parentForBranchCell(alpha, {r.midX(), r.midY()}, index), nullptr);
}

} // namespace
