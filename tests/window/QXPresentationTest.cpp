/*
 * Tests the presentation mode of the document window on a small map built in code. The fixture
 * empties the opened document, builds the branches, clears the undo history and resets the
 * presentation settings. The tests then set levels, enter the mode and step through the branches,
 * reading the branch shown from the selection and the open or closed state from each branch's
 * style. Leaving and restarting are checked against the state and the undo history from before.
 */
#include "window/WindowTestSupport.h"

#include "canvas/QXLayoutContext.h"
#include "model/QXBranchNode.h"
#include "model/QXDocumentNode.h"
#include "model/QXStyleNode.h"
#include "views/QXDocumentView.h"

using windowtest::OpenWindow;

namespace {

// Two roots: R1 with A (A1, A2) and B (B1); R2 with C.
struct PresentationWindow {
    // The order of these members matters: the controller reference is taken from the window, and
    // the node reference from the controller.
    OpenWindow open{""};
    QXWindowController& controller = *open.controller;
    QXDocumentNode& node = *controller.documentNode();
    std::map<std::string, std::shared_ptr<QXBranchNode>> branches;

    PresentationWindow() {
        controller.setDocumentLayout(QXLayoutMindMap);
        // Walks a copy of the list, because removing a root changes the list itself.
        for (const auto& root : std::vector(node.rootBranches()))
            node.removeRootBranch(root);
        // Files the branch under its title and returns it, so that calls can be nested: the inner
        // call makes B before B1 is put into it. Index -1 adds at the end, which gives the order
        // the walking test expects.
        auto make = [this](const std::string& title, const std::shared_ptr<QXBranchNode>& parent) {
            auto branch = std::make_shared<QXBranchNode>();
            if (parent)
                parent->insertBranchAtIndex(branch, -1);
            else
                node.addRootBranch(branch);
            branch->setTitle(title);
            branches[title] = branch;
            return branch;
        };
        auto r1 = make("R1", nullptr);
        auto a = make("A", r1);
        make("A1", a);
        make("A2", a);
        make("B1", make("B", r1));
        make("C", make("R2", nullptr));
        platform::RunLoop::main().runUntilIdle();
        // The document's history starts empty here.
        open.document->undoManager().removeAllActions();
        settings() = {};
    }
    // The settings are reached through a static function and shared by all windows. Resetting them
    // both here and in the constructor keeps one test's levels from the next, also when a failed
    // assertion ends a test early.
    ~PresentationWindow() { settings() = {}; }
    static QXWindowController::PresentationSettings& settings() { return QXWindowController::presentationSettings(); }
    std::string shown() {
        auto branch = controller.selection() ? controller.selection()->topmostBranchNode() : nullptr;
        return branch ? branch->title() : "";
    }
    // Notes the title after each step, so the branch shown at the start is not in the list.
    std::vector<std::string> steps(int count, bool next = true) {
        std::vector<std::string> titles;
        for (int i = 0; i < count; ++i) {
            next ? controller.presentationGoNext() : controller.presentationGoPrev();
            titles.push_back(shown());
        }
        return titles;
    }
    // The title must be one the fixture built, since looking up an unknown one would add a null
    // branch to the map.
    bool collapsed(const std::string& title) { return branches[title]->style()->branchCollapsed(); }
};

} // namespace

TEST(QXPresentationTest, NextAndPreviousWalkTheBranchesUpToTheLevelAndWrap) {
    // All walks start at R1. Level 0 visits the roots only, level 1 adds A, B and C, and level 2
    // also A1, A2 and B1. Past the last branch the walk returns to R1; going back from R1 it wraps
    // to C at once.
    struct Case {
        int32_t upTo;
        bool next;
        std::vector<std::string> expected;
    } cases[] = {
        {1, true, {"A", "B", "R2", "C", "R1", "A"}},
        {0, true, {"R2", "R1", "R2"}},
        {2, true, {"A", "A1", "A2", "B", "B1", "R2", "C", "R1"}},
        {1, false, {"C", "R2", "B", "A", "R1", "C"}},
    };
    for (const auto& c : cases) {
        PresentationWindow window;
        // Set after the window is built, because its constructor resets the settings.
        window.settings().branchUpToLevel = c.upTo;
        window.controller.enterPresentationMode();
        EXPECT_TRUE(window.controller.isPresentationMode());
        EXPECT_EQ(window.shown(), "R1") << "the presentation starts at the first root";
        EXPECT_EQ(window.steps(int(c.expected.size()), c.next), c.expected) << c.upTo << c.next;
        window.controller.leavePresentationMode();
    }
}

TEST(QXPresentationTest, WithNoSelectionNextShowsTheFirstRootAndPreviousTheLast) {
    PresentationWindow window;
    window.controller.enterPresentationMode();
    // Entering has selected the first root, so the selection is cleared to have a step that starts
    // from nothing.
    window.controller.setSelection(nullptr);
    window.controller.presentationGoNext();
    EXPECT_EQ(window.shown(), "R1");
    // Cleared again, because the step before selected R1 and going back would otherwise start
    // there.
    window.controller.setSelection(nullptr);
    window.controller.presentationGoPrev();
    EXPECT_EQ(window.shown(), "R2");
}

TEST(QXPresentationTest, AutocollapseAndExpandLevelsFollowTheBranchShown) {
    PresentationWindow window;
    window.settings().branchUpToLevel = 2;
    window.settings().expandLevels = 2;
    window.controller.enterPresentationMode();
    // Level 2 collapses the grandchildren's level: A and B keep their state, A1, A2 and B1 are collapsed.
    EXPECT_FALSE(window.collapsed("A"));
    EXPECT_TRUE(window.collapsed("A1"));
    EXPECT_TRUE(window.collapsed("B1"));
    // Closed by hand, so that finding A open below shows that presenting a branch opens it.
    window.branches["A"]->style()->setBranchCollapsed(true);
    window.controller.presentationSelectBranch(window.branches["A"].get());
    // Shown with expand levels 2: the branch and its children are open.
    EXPECT_FALSE(window.collapsed("A"));
    EXPECT_FALSE(window.collapsed("A1"));
    EXPECT_FALSE(window.collapsed("A2"));
    // A sibling: the former branch's children close again, the former branch too (it lies off the path).
    window.controller.presentationSelectBranch(window.branches["B"].get());
    EXPECT_TRUE(window.collapsed("A1"));
    EXPECT_TRUE(window.collapsed("A"));
    EXPECT_FALSE(window.collapsed("B1"));
}

TEST(QXPresentationTest, LeavingUndoesOnlyThePresentationsStepsAndKeepsTheUsersEdits) {
    PresentationWindow window;
    auto* context = window.controller.layoutContext();
    ASSERT_TRUE(context);
    // B is closed before the presentation and the history cleared afterwards, so closing it is a
    // state to come back to and not a step that undo could take back.
    window.branches["B"]->style()->setBranchCollapsed(true);
    platform::RunLoop::main().runUntilIdle();
    auto& undo = window.open.document->undoManager();
    undo.removeAllActions();
    window.controller.window()->setFrame({10, 20, 900, 600});
    // Read back from the window, which may settle on a frame other than the one asked for.
    const platform::Rect frame = window.controller.window()->frame();

    window.settings().branchUpToLevel = 1;
    window.settings().expandLevels = 1;
    window.settings().zoomLevel = 2;
    window.controller.enterPresentationMode();
    EXPECT_TRUE(context->focusMode());
    // At level 1 the closing already starts with A, which stays open at level 2 in the test
    // before.
    EXPECT_TRUE(window.collapsed("A"));
    window.steps(2); // A, then B: both opened by the presentation
    EXPECT_EQ(window.shown(), "B");
    EXPECT_FALSE(window.collapsed("B"));
    // The user renames a branch while presenting.
    window.branches["C"]->setTitle("Renamed");
    platform::RunLoop::main().runUntilIdle();

    // The rename came after steps of the presentation, so undoing from the newest step back would
    // lose it. Leaving has to take back its own changes and keep that one.
    window.controller.leavePresentationMode();
    EXPECT_FALSE(window.controller.isPresentationMode());
    EXPECT_FALSE(context->focusMode());
    EXPECT_EQ(window.controller.window()->frame(), frame);
    EXPECT_FALSE(window.collapsed("A"));
    EXPECT_TRUE(window.collapsed("B")) << "collapsed before the presentation, collapsed after it";
    EXPECT_EQ(window.branches["C"]->title(), "Renamed");
    // The history holds the rename and nothing of the presentation.
    ASSERT_TRUE(undo.canUndo());
    undo.undo();
    // The fixture's map still finds the branch under C, the title it was built with.
    EXPECT_EQ(window.branches["C"]->title(), "C");
    EXPECT_FALSE(undo.canUndo());
    EXPECT_TRUE(window.collapsed("B"));
    EXPECT_FALSE(window.collapsed("A"));
}

TEST(QXPresentationTest, RestartingUndoesTheStepsAndStartsFromTheFirstRoot) {
    PresentationWindow window;
    window.settings().branchUpToLevel = 1;
    window.controller.enterPresentationMode();
    EXPECT_TRUE(window.collapsed("A"));
    // Changed before the restart so that starting again does not close A; finding A open then
    // shows that the first closing was undone.
    window.settings().branchUpToLevel = 0;
    window.settings().autocollapseLevel = 0;
    // Moves on from R1, so that finding R1 shown after the restart proves something.
    window.controller.presentationGoNext();
    window.controller.restartPresentationMode();
    EXPECT_FALSE(window.collapsed("A"));
    EXPECT_EQ(window.shown(), "R1");
    window.controller.leavePresentationMode();
}

TEST(QXPresentationTest, OnlyMapLayoutsAndTheTimelinePresent) {
    // Runs past both ends of the accepted numbers and over the gap at 3, which must be refused.
    for (int layout = -1; layout <= 9; ++layout)
        EXPECT_EQ(QXWindowController::canPresentLayout(layout),
                  layout == 0 || layout == 1 || layout == 2 || layout == 4 || layout == 5 || layout == 6)
            << layout;
}
