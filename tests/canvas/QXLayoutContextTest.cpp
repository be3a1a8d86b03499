#include "canvas/CanvasTestSupport.h"
#include "canvas/QXLayoutContextOwner.h"
#include "canvas/QXLayoutGroupCell.h"
#include "canvas/QXTextCell.h"
#include "model/QXStyleSheetNode.h"

#include <gtest/gtest.h>

namespace {

struct Recorder : QXLayoutContextObserver {
    int layouts = 0;
    int selectionChanges = 0;
    int highlightChanges = 0;
    int willInvalidate = 0;
    void notifiedOfLayoutContextDidLayout(QXLayoutContext*) override { ++layouts; }
    void notifiedOfLayoutContextDidChangeSelection(QXLayoutContext*, const QXSelection&) override {
        ++selectionChanges;
    }
    void notifiedOfLayoutContextDidChangeHighlights(QXLayoutContext*, const QXSelection*) override {
        ++highlightChanges;
    }
    void notifiedOfLayoutContextWillInvalidate(QXLayoutContext*) override { ++willInvalidate; }
};

struct Owner : QXLayoutContextOwner {
    int titleSyncs = 0;
    int redisplays = 0;
    platform::Rect visibleRect() const override { return {-1000, -1000, 2000, 2000}; }
    void setNeedsDisplay() override { ++redisplays; }
    void synchronizeWindowTitleWithDocumentName() override { ++titleSyncs; }
};

struct ContextTest : ::testing::Test {
    CanvasFixture fixture;
    std::shared_ptr<QXBranchNode> root = fixture.root("Root");
    std::shared_ptr<QXBranchNode> a = CanvasFixture::child(root, "Alpha");
    std::shared_ptr<QXBranchNode> b = CanvasFixture::child(root, "Beta");
    std::shared_ptr<QXBranchNode> a1 = CanvasFixture::child(a, "A one");
    std::shared_ptr<QXBranchNode> b1 = CanvasFixture::child(b, "B one");
    Owner owner;
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
    std::shared_ptr<QXLayoutContext> context;

    void SetUp() override {
        context = QXLayoutContext::create(fixture.document, fixture.document->layoutForName("topdown"), &owner);
        context->setTextMeasurer(fixture.measurer);
        fixture.contexts.push_back(context);
        context->addObserver(recorder);
        CanvasFixture::runPass();
        recorder->layouts = 0;
    }
};

TEST_F(ContextTest, FirstReloadWaitsForTheNextPass) {
    auto fresh = fixture.context("topdown");
    EXPECT_TRUE(fresh->needsLayout());
    EXPECT_EQ(fresh->branchLayer(), nullptr);
    CanvasFixture::runPass();
    EXPECT_FALSE(fresh->needsLayout());
    ASSERT_NE(fresh->branchGroupCellForNode(root.get()), nullptr);
    EXPECT_NE(fresh->branchCellForNode(a1.get()), nullptr);
}

TEST_F(ContextTest, ManyChangesInOnePassCauseOneLayout) {
    for (int i = 0; i < 10; ++i) {
        a->setTitle("Alpha " + std::to_string(i));
        b->setTitle("Beta " + std::to_string(i));
    }
    CanvasFixture::child(a, "A two");
    CanvasFixture::child(b, "B two");
    EXPECT_EQ(recorder->layouts, 0);
    CanvasFixture::runPass();
    EXPECT_EQ(recorder->layouts, 1);
    // One line: 14 + 12, in the main branches' ellipse (content / 0.7).
    EXPECT_EQ(canvasFrame(*context, a.get()).substr(canvasFrame(*context, a.get()).rfind(' ') + 1), "37.1429");
    EXPECT_NE(context->branchCellForNode(a->branches().back().get()), nullptr);
    CanvasFixture::runPass();
    EXPECT_EQ(recorder->layouts, 1);
}

TEST_F(ContextTest, TitleChangeRelaysOutOnlyItsPath) {
    auto* groupA = context->branchGroupCellForNode(a.get());
    auto* groupB = context->branchGroupCellForNode(b.get());
    auto* cellB1 = context->branchCellForNode(b1.get());
    a1->setTitle("A one, now much longer");
    EXPECT_TRUE(context->branchGroupCellForNode(root.get())->needsLayout());
    EXPECT_TRUE(groupA->needsLayout());
    EXPECT_FALSE(groupB->needsLayout());
    EXPECT_FALSE(cellB1->needsLayout());
    CanvasFixture::runPass();
    // Nothing was rebuilt: the same cells, laid out anew.
    EXPECT_EQ(context->branchGroupCellForNode(a.get()), groupA);
    EXPECT_EQ(context->branchCellForNode(b1.get()), cellB1);
    // The new title's box in the ellipse that sub-branches inherit from the main branches' master (single-precision
    // margins).
    EXPECT_NEAR(context->branchCellForNode(a1.get())->bounds().size.width, (22 * 7 + 2 + 6) / 0.7, 1e-4);
}

TEST_F(ContextTest, ReloadRules) {
    struct Case {
        const char* name;
        std::function<void()> change;
        bool rebuildsRoot;   // the root's group cell is a new one after the pass
        bool rebuildsGroupA; // Alpha's group cell is a new one after the pass
        bool relaysOut;      // a layout follows
    };
    auto documentStyle = [&] { return context->styleForNode(fixture.document.get()); };
    std::vector<Case> cases = {
        {"root branch added", [&] { fixture.root("Second"); }, true, true, true},
        {"page colour", [&] { context->setDocumentPageColor(platform::Color::rgb(1, 0, 0, 0.5)); }, false, false, true},
        {"gap", [&] { documentStyle()->setDocumentGapVertical(30); }, false, false, true},
        {"title", [&] { a->setTitle("Changed"); }, false, false, true},
        {"sub-branch added to Alpha", [&] { CanvasFixture::child(a, "A two"); }, false, false, true},
        {"sub-branch added to Root", [&] { CanvasFixture::child(root, "Gamma"); }, false, true, true},
        {"begin date outside the timeline", [&] { a->notifyPropertyChange("beginDate"); }, false, false, true},
        {"unknown document property", [&] { fixture.document->notifyPropertyChange("keywords"); }, false, false, false},
        // In compact mode every change rebuilds everything, so this comes last.
        {"compact layout", [&] { documentStyle()->setDocumentLayoutCompact(true); }, true, true, true},
        {"title in compact mode", [&] { b->setTitle("Changed"); }, true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (int pass = 0; pass < 3; ++pass)
            CanvasFixture::runPass();
        recorder->layouts = 0;
        // Held, so that a new cell cannot take an old one's address.
        auto rootGroup = context->branchGroupCellForNode(root.get())->shared_from_this();
        auto groupA = context->branchGroupCellForNode(a.get())->shared_from_this();
        c.change();
        CanvasFixture::runPass();
        EXPECT_EQ(context->branchGroupCellForNode(root.get()) != rootGroup.get(), c.rebuildsRoot);
        EXPECT_EQ(context->branchGroupCellForNode(a.get()) != groupA.get(), c.rebuildsGroupA);
        EXPECT_EQ(recorder->layouts, c.relaysOut ? 1 : 0);
        EXPECT_FALSE(context->needsLayout());
    }
    EXPECT_EQ(context->documentPageColor(), platform::Color::rgb(1, 0, 0));
}

TEST_F(ContextTest, SubBranchRemovalReloadsTheParentAtOnce) {
    auto* groupA1 = context->branchGroupCellForNode(a1.get());
    ASSERT_NE(groupA1, nullptr);
    a->removeBranch(a1);
    EXPECT_EQ(context->branchGroupCellForNode(a1.get()), nullptr);
    EXPECT_TRUE(context->branchGroupCellForNode(a.get())->cells().empty());
    CanvasFixture::runPass();
    EXPECT_EQ(recorder->layouts, 1);
}

TEST_F(ContextTest, OnlyTheFirstRootBranchRenamesTheWindow) {
    auto second = fixture.root("Second");
    CanvasFixture::runPass();
    owner.titleSyncs = 0;
    second->setTitle("Another");
    EXPECT_EQ(owner.titleSyncs, 0);
    root->setTitle("Renamed");
    EXPECT_EQ(owner.titleSyncs, 1);
}

TEST_F(ContextTest, SelectionNotifiesPerObjectAndDetachingResetsIt) {
    auto selection = QXSelection::selectionWithNode(b1);
    context->setSelection(selection);
    context->setSelection(selection);
    EXPECT_EQ(recorder->selectionChanges, 1);
    context->setSelection(QXSelection::selectionWithNode(b1));
    EXPECT_EQ(recorder->selectionChanges, 2);
    context->setHighlights(QXSelection::selectionWithNode(b1));
    EXPECT_EQ(recorder->highlightChanges, 1);
    b->removeBranch(b1);
    EXPECT_TRUE(context->selection()->isDocument());
    EXPECT_EQ(context->highlights(), nullptr);
}

TEST_F(ContextTest, ReplacedCellStaysRegisteredWhenTheOldOneEnds) {
    auto old = std::make_shared<QXTextCell>(context.get(), nullptr, b1);
    auto* current = context->cellForNode(b1.get());
    ASSERT_NE(current, nullptr);
    old->invalidate();
    EXPECT_EQ(context->cellForNode(b1.get()), current);
}

TEST_F(ContextTest, OutlineContextBuildsNothing) {
    auto outline = fixture.context(QXLayoutOutlineName);
    CanvasFixture::runPass();
    EXPECT_FALSE(outline->needsLayout());
    EXPECT_EQ(outline->branchLayer(), nullptr);
    EXPECT_EQ(outline->branchCellForNode(root.get()), nullptr);
}

TEST_F(ContextTest, InvalidatedContextRunsNothingMore) {
    context->postReloadBranches();
    context->invalidate();
    EXPECT_EQ(recorder->willInvalidate, 1);
    CanvasFixture::runPass();
    EXPECT_EQ(recorder->layouts, 0);
    a->setTitle("After");
    CanvasFixture::runPass();
    EXPECT_EQ(recorder->layouts, 0);
    EXPECT_EQ(context->branchCellForNode(a.get()), nullptr);
}

} // namespace

namespace {

// Master styles of the document's sheet reach the cells of their level, also when a branch changes level.
TEST_F(ContextTest, MasterStylesFollowTheLevel) {
    auto width = [&](QXBranchNode* branch) {
        context->performLayoutIfNeeded();
        return context->branchCellForNode(branch)->bounds().size.width;
    };
    // One-line titles of at most 40: a box of 46, an ellipse of 46 / 0.7, a square of 48.
    EXPECT_NEAR(width(a1.get()), 46 / 0.7, 1e-4);
    fixture.document->styleSheet()->styleForMaster(QXStyleType_SubBranch)->setBranchFrameType(1);
    for (int pass = 0; pass < 2; ++pass)
        CanvasFixture::runPass();
    EXPECT_EQ(width(a1.get()), 48);
    EXPECT_NEAR(width(a.get()), 46 / 0.7, 1e-4);
    // Moved under the root, A one takes the main branches' ellipse.
    a->removeBranch(a1);
    root->insertBranchAtIndex(a1, -1);
    CanvasFixture::runPass();
    EXPECT_NEAR(width(a1.get()), 46 / 0.7, 1e-4);
    fixture.document->styleSheet()->styleForMaster(QXStyleType_MainBranch)->setBranchFrameType(0);
    for (int pass = 0; pass < 2; ++pass)
        CanvasFixture::runPass();
    EXPECT_EQ(width(a1.get()), 46);
    EXPECT_EQ(width(b1.get()), 48);
}

} // namespace
