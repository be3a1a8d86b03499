/*
 * Checks which branches of a small two-root map stay visible, in focus or expanded when a layout
 * context gets a filter, a focused branch or a detail level. The fixture builds its branches first
 * and the context last, so the context starts from a finished document. The tests then change the
 * context or its filter and ask it for the outcome.
 */
#include "canvas/CanvasTestSupport.h"
#include "model/QXCommentNode.h"
#include "model/QXFilterNode.h"
#include "model/QXFilterSetNode.h"

#include <gtest/gtest.h>

namespace {

struct FilterTest : ::testing::Test {
    CanvasFixture fixture;
    std::shared_ptr<QXBranchNode> root = fixture.root("Root");
    std::shared_ptr<QXBranchNode> a = CanvasFixture::child(root, "Alpha");
    std::shared_ptr<QXBranchNode> b = CanvasFixture::child(root, "Beta");
    std::shared_ptr<QXBranchNode> a1 = CanvasFixture::child(a, "Needle");
    std::shared_ptr<QXBranchNode> a2 = CanvasFixture::child(a, "Other");
    std::shared_ptr<QXBranchNode> second = fixture.root("Second");
    std::shared_ptr<QXBranchNode> s1 = CanvasFixture::child(second, "Below second");
    std::shared_ptr<QXLayoutContext> context = fixture.context("topdown");

    // The title goes in as the value in a second step; EmptyFilterHidesNothing leaves that step
    // out to get a filter that hides nothing.
    static std::shared_ptr<QXFilterNode> titleIs(const std::string& title) {
        auto filter = QXFilterNode::withTypeOp(QXFilterNode::QXFilterBranchTitleType, 3);
        filter->setValue(title);
        return filter;
    }
};

TEST_F(FilterTest, MatchKeepsItsPathAndHidesTheRest) {
    context->setFilter(titleIs("Needle"));
    EXPECT_FALSE(context->isBranchHidden(root.get()));
    EXPECT_FALSE(context->isBranchHidden(a.get()));
    EXPECT_TRUE(context->isBranchHidden(b.get()));
    EXPECT_TRUE(context->isBranchHidden(a2.get()));
    EXPECT_TRUE(context->isBranchHidden(second.get()));
    EXPECT_TRUE(context->isBranchMatched(a1.get()));
    // Alpha is visible only as the path to Needle. Hidden and matched are separate answers, and
    // only the matched branch is highlighted.
    EXPECT_FALSE(context->isBranchMatched(a.get()));
    ASSERT_NE(context->highlights(), nullptr);
    EXPECT_EQ(context->highlights()->count(), 1u);
    EXPECT_TRUE(context->highlights()->containsNode(a1.get()));
    // Laid out at once: hidden branches have no cells.
    EXPECT_NE(context->branchCellForNode(a1.get()), nullptr);
    EXPECT_EQ(context->branchCellForNode(b.get()), nullptr);
    EXPECT_EQ(context->branchGroupCellForNode(second.get()), nullptr);
    // A branch whose children are all hidden has no collapse button.
    EXPECT_EQ(context->branchGroupCellForNode(a.get())->cells().size(), 1u);
}

TEST_F(FilterTest, NoMatchKeepsTheLastRootAlone) {
    context->setFilter(titleIs("Nothing like this"));
    // Without a match the map is not left empty: the last root stays, but without its child.
    // Highlights are then null, not an empty selection.
    EXPECT_FALSE(context->isBranchHidden(second.get()));
    EXPECT_TRUE(context->isBranchHidden(s1.get()));
    EXPECT_TRUE(context->isBranchHidden(root.get()));
    EXPECT_EQ(context->highlights(), nullptr);
    EXPECT_NE(context->branchCellForNode(second.get()), nullptr);
    EXPECT_EQ(context->branchCellForNode(s1.get()), nullptr);
}

TEST_F(FilterTest, EmptyFilterHidesNothing) {
    context->setFilter(QXFilterNode::withTypeOp(QXFilterNode::QXFilterBranchTitleType, 3));
    for (const auto& branch : fixture.document->allBranches()) {
        EXPECT_FALSE(context->isBranchHidden(branch.get()));
        EXPECT_TRUE(context->isBranchMatched(branch.get()));
    }
    EXPECT_EQ(context->highlights(), nullptr);
}

TEST_F(FilterTest, ChangingTheFilterNodeReapplies) {
    auto filter = titleIs("Needle");
    fixture.document->filterSet()->addFilter(filter);
    context->setFilter(filter);
    // No second setFilter follows: the context has to notice the change in the filter it holds and
    // drop the old result, so Needle, matched before, is hidden now.
    filter->setValue(std::string("Beta"));
    EXPECT_FALSE(context->isBranchHidden(b.get()));
    EXPECT_TRUE(context->isBranchHidden(a1.get()));
}

TEST_F(FilterTest, FocusRestrictsStacksAndNavigation) {
    context->setFocusedBranch(a.get());
    EXPECT_TRUE(context->inFocus(a.get()));
    EXPECT_TRUE(context->inFocus(a1.get()));
    EXPECT_FALSE(context->inFocus(b.get()));
    EXPECT_FALSE(context->inFocus(root.get()));
    auto comment = std::make_shared<QXCommentNode>();
    fixture.document->addComment(comment);
    // The comment is not below Alpha and still counts as in focus, unlike the branches outside
    // Alpha.
    EXPECT_TRUE(context->inFocus(comment.get()));
    context->performLayoutIfNeeded();
    const auto& stack = context->drawStack();
    auto stacked = [&](QXBranchNode* branch) {
        auto* cell = context->branchCellForNode(branch);
        return std::find(stack.begin(), stack.end(), cell) != stack.end();
    };
    EXPECT_TRUE(stacked(a.get()));
    EXPECT_TRUE(stacked(a2.get()));
    EXPECT_FALSE(stacked(b.get()));
    EXPECT_FALSE(stacked(root.get()));
}

TEST_F(FilterTest, FocusModeScaleAndSelection) {
    struct Step {
        int32_t asked;
        int32_t stored;
    };
    // The steps share one context, so their order matters: 0 with no scale chosen yet stores 200,
    // 1000 is cut to 400, 20 is raised to 50, and the last 0 keeps that 50 instead of going back
    // to 200.
    for (Step step : {Step{0, 200}, Step{1000, 400}, Step{20, 50}, Step{0, 50}}) {
        context->setFocusModeWithScale(step.asked);
        EXPECT_EQ(context->focusModeScale(), step.stored);
    }
    auto comment = std::make_shared<QXCommentNode>();
    fixture.document->addComment(comment);
    context->setSelection(QXSelection::selectionWithNode(comment));
    ASSERT_EQ(context->selection()->count(), 1u);
    // Focus mode is on since the loop above. Meanwhile a selected comment is swapped for a branch:
    // the root while none is focused, then Beta. After leaveFocusMode the comment itself stays
    // selected.
    EXPECT_EQ(context->selection()->firstNode(), root);
    context->setFocusedBranch(b.get());
    context->setSelection(QXSelection::selectionWithNode(comment));
    EXPECT_EQ(context->selection()->firstNode(), b);
    context->leaveFocusMode();
    context->setSelection(QXSelection::selectionWithNode(comment));
    EXPECT_EQ(context->selection()->firstNode(), comment);
}

TEST_F(FilterTest, DetailLevel) {
    // The level works as a depth: with 2, Root at depth 0 and Alpha at 1 stay open while the
    // leaves at depth 2 collapse. With 1, Alpha collapses too.
    context->setDetailLevel(2);
    auto collapsed = [&](QXBranchNode* branch) { return context->styleForNode(branch)->branchCollapsed(); };
    EXPECT_FALSE(collapsed(root.get()));
    EXPECT_FALSE(collapsed(a.get()));
    EXPECT_TRUE(collapsed(a1.get()));
    EXPECT_TRUE(collapsed(a2.get()));
    context->setDetailLevel(1);
    EXPECT_TRUE(collapsed(a.get()));
    // Zero is not one step further down, which would collapse the root as well; it opens every
    // branch again.
    context->setDetailLevel(0);
    for (const auto& branch : fixture.document->allBranches())
        EXPECT_FALSE(collapsed(branch.get()));
}

} // namespace
