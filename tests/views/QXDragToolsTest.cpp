/*
 * Checks dragging branches, pictures and comments on the map: where they land, what they attach to
 * and that a drag is a single undo step. Most tests queue the drag and release events and then
 * send the press, so that the whole gesture is waiting when the press is handled. Others call the
 * branch tool's move directly to choose index and placeholder themselves. Prepared content is
 * added with undo registration off, because the tests count undo steps. Distances are given in
 * window units and divided by the page scale to compare them with stored offsets.
 */
#include "views/MapViewFixture.h"

#include "canvas/QXBranchDropCell.h"
#include "canvas/QXBranchGroupCell.h"
#include "model/QXCommentNode.h"
#include "model/QXPictureNode.h"
#include "model/QXStyleNode.h"
#include "support/TestSupport.h"
#include "views/QXDragBranchTool.h"

using platform::Event;
using platform::EventType;
using platform::Point;

namespace {

struct DragBranchTest : MapViewTest {
    // A null parent stands for the document itself and gives the titles of its root branches.
    std::vector<std::string> titles(const std::shared_ptr<QXBranchNode>& parent) {
        std::vector<std::string> out;
        for (const auto& child : parent ? parent->branches() : document->rootBranches())
            out.push_back(child->title());
        return out;
    }
    // A press at `from`, drags through `path` and a release at the last point, with the modifier flags.
    void drag(Point from, const std::vector<Point>& path, uint64_t flags = 0) {
        // Drags and release are posted before the press is sent, so they are already in the queue
        // when its handling begins. An empty path releases at the press point.
        auto& app = platform::Application::shared();
        for (const Point& p : path)
            app.postEvent(mouse(EventType::LeftMouseDragged, p, flags));
        app.postEvent(mouse(EventType::LeftMouseUp, path.empty() ? from : path.back(), flags));
        app.sendEvent(mouse(EventType::LeftMouseDown, from, flags));
        settle();
        // Drops events that the gesture did not use, so they cannot reach the next step of a test.
        app.discardEventsMatchingMask(platform::AnyEventMask);
    }
    Point canvasPointOf(const std::shared_ptr<QXBranchNode>& branch) {
        return view->convertPointFromView(windowPointOf(branch), nullptr);
    }
};

} // namespace

TEST_F(DragBranchTest, ABranchDroppedOnAnotherBecomesItsLastSubbranchAsOneUndoStep) {
    // The click selects Alpha before the drag begins.
    click(windowPointOf(alpha));
    const Point to = windowPointOf(gamma);
    // Two drag events one unit apart, the last exactly on Gamma, so the pointer also moves while
    // over the target.
    drag(windowPointOf(alpha), {{to.x + 1, to.y}, to});
    EXPECT_EQ(titles(root), (std::vector<std::string>{"Beta", "Gamma"}));
    EXPECT_EQ(titles(gamma), (std::vector<std::string>{"Alpha"}));
    EXPECT_EQ(currentTool(), "none");
    // After a drag the context has no highlight set at all, not merely an empty one.
    EXPECT_EQ(context().highlights(), nullptr);
    ASSERT_TRUE(undo->canUndo());
    undo->undo();
    settle();
    EXPECT_EQ(titles(root), (std::vector<std::string>{"Alpha", "Beta", "Gamma"}));
    // Leaving Root and joining Gamma were undone together, so no second step may remain.
    EXPECT_FALSE(undo->canUndo());
}

TEST_F(DragBranchTest, AClickWithoutADragAndAMainBranchOverEmptyCanvasChangeNothing) {
    click(windowPointOf(alpha));
    auto& manager = QXToolManager::sharedManager();
    // The release is queued before the tool is activated, so the tool meets it with no drag in
    // between and must end without a change.
    platform::Application::shared().postEvent(mouse(EventType::LeftMouseUp, windowPointOf(alpha)));
    manager.activateToolNamed("QXDragBranchTool", context().branchCellForNode(alpha.get())->shared_from_this(),
                              &context(), mouse(EventType::LeftMouseDown, windowPointOf(alpha)));
    settle();
    EXPECT_EQ(currentTool(), "none");
    EXPECT_FALSE(undo->canUndo());

    // A main branch of a (not custom) layout dragged far off the map stays put.
    const Point offset = context().styleForNode(alpha.get())->branchParentOffset();
    const Point from = windowPointOf(alpha);
    // Alpha is a child of Root, and at 600 units away there is no branch to drop it on. Neither
    // its parent nor its stored offset may change.
    drag(from, {{from.x, from.y - 600}, {from.x + 3, from.y - 600}});
    EXPECT_EQ(titles(root), (std::vector<std::string>{"Alpha", "Beta", "Gamma"}));
    EXPECT_EQ(context().styleForNode(alpha.get())->branchParentOffset(), offset);
    EXPECT_FALSE(undo->canUndo());
}

TEST_F(DragBranchTest, ARootDraggedFreelyIsOneUndoableOffsetChange) {
    click(windowPointOf(root));
    auto style = context().styleForNode(root.get());
    const Point before = style->branchParentOffset();
    const Point from = windowPointOf(root);
    // The release repeats the last point, so the whole move is 30.6 across and -42 in y, measured
    // from the press.
    drag(from, {{from.x, from.y - 40}, {from.x + 10, from.y - 41}, {from.x + 30.6, from.y - 42}});
    const Point after = style->branchParentOffset();
    const double scale = view->pageScale();
    // Window distances become canvas distances by dividing by the page scale. At scale 1 the
    // expected change is floor(30.6) = 30 in x and -42 in y; the tolerance of 1 leaves room for
    // rounding.
    EXPECT_NEAR(after.x - before.x, std::floor(30.6 / scale), 1);
    EXPECT_NEAR(after.y - before.y, -42 / scale, 1);
    ASSERT_TRUE(undo->canUndo());
    undo->undo();
    EXPECT_EQ(style->branchParentOffset(), before);
    // Three drag events changed the offset, yet one undo restores it and nothing is left to undo.
    EXPECT_FALSE(undo->canUndo());
}

TEST_F(DragBranchTest, ARootDroppedIntoAnotherTreeLeavesTheRootBranches) {
    // The second root is added without registration, so the undo below takes back the move and not
    // this preparation.
    undo->disableUndoRegistration();
    auto other = std::make_shared<QXBranchNode>();
    document->addRootBranch(other);
    other->setTitle("Other");
    undo->enableUndoRegistration();
    settle();
    auto tool = std::make_shared<QXDragBranchTool>();
    tool->setContext(&context());
    // Index -1 appends. The tool is used without the tool manager, so the test sets its context
    // and clears it again.
    tool->moveBranches({other}, alpha.get(), -1, 1);
    tool->setContext(nullptr);
    EXPECT_EQ(titles(nullptr), (std::vector<std::string>{"Root"}));
    EXPECT_EQ(titles(alpha), (std::vector<std::string>{"Other"}));
    EXPECT_EQ(other->parentBranch(), alpha.get());
    // Levels count down from the root: Root 0, Alpha 1, Other 2. A former root must get its new
    // level with its new parent.
    EXPECT_EQ(other->level(), 2);
    undo->undo();
    EXPECT_EQ(titles(nullptr), (std::vector<std::string>{"Root", "Other"}));
    EXPECT_TRUE(alpha->branches().empty());
}

TEST_F(DragBranchTest, MovesTakeTheirIndexRunAndTheSideOfThePlaceholder) {
    undo->disableUndoRegistration();
    for (const char* title : {"A1", "A2", "A3"})
        add(alpha, title);
    undo->enableUndoRegistration();
    settle();
    // The moved branches go in as one run, in the order listed. Index -1 puts them at the end,
    // another index is where the first one lands: Gamma and Beta at 1 give A1, Gamma, Beta, A2,
    // A3. The placeholder decides the layout type of the moved branch: 1 gives 0, 2 gives 3 and 3
    // gives 2.
    struct Case {
        std::vector<std::string> moved;
        std::string parent;
        int64_t index;
        int32_t placeholder;
        std::vector<std::string> alphaAfter;
        int32_t layoutType;
    } cases[] = {
        {{"Gamma", "Beta"}, "Alpha", -1, 1, {"A1", "A2", "A3", "Gamma", "Beta"}, 0},
        {{"Gamma", "Beta"}, "Alpha", 1, 2, {"A1", "Gamma", "Beta", "A2", "A3"}, 3},
        {{"Beta", "Gamma"}, "Alpha", 0, 3, {"Beta", "Gamma", "A1", "A2", "A3"}, 2},
        // Within the same parent the branches are reordered.
        {{"A3"}, "Alpha", 0, 1, {"A3", "A1", "A2"}, 0},
        // The parent itself and its ancestors are left out.
        {{"Root", "Alpha", "Beta"}, "Alpha", -1, 1, {"A1", "A2", "A3", "Beta"}, 0},
    };
    // Looks branches up by title in the whole document, because a case may name Root, a main
    // branch or a child of Alpha. The first match wins; an unknown title gives null.
    auto byTitle = [&](const std::string& title) -> std::shared_ptr<QXBranchNode> {
        for (const auto& branch : document->allBranches())
            if (branch->title() == title)
                return branch;
        return nullptr;
    };
    for (const auto& c : cases) {
        std::vector<std::shared_ptr<QXBranchNode>> moved;
        for (const auto& title : c.moved)
            moved.push_back(byTitle(title));
        moved.front()->documentNode()->styleSheet();
        // A non-zero offset is stored first, so the later check for {0, 0} shows that the move
        // resets it. It is set before the undo group opens and so is a step apart from the move.
        context().styleForNode(moved.back().get())->setBranchParentOffset({40, 50});
        auto tool = std::make_shared<QXDragBranchTool>();
        tool->setContext(&context());
        // The group turns whatever the move registers into one undo step.
        undo->beginUndoGrouping();
        tool->moveBranches(moved, byTitle(c.parent).get(), c.index, c.placeholder);
        undo->endUndoGrouping();
        tool->setContext(nullptr);
        EXPECT_EQ(titles(alpha), c.alphaAfter) << c.index << "/" << c.placeholder;
        auto style = context().styleForNode(moved.back().get());
        EXPECT_EQ(style->branchParentOffset(), (Point{0, 0}));
        // The target and its ancestor are left out of a move, so they take no layout type from the
        // placeholder.
        if (moved.back().get() != alpha.get() && moved.back().get() != root.get()) {
            EXPECT_EQ(style->branchLayoutType(), c.layoutType) << c.placeholder;
        }
        // The first undo takes back the grouped move, the second the offset set before it. The
        // next case relies on the original tree, which the two checks below confirm.
        undo->undo();
        undo->undo();
        EXPECT_EQ(titles(root), (std::vector<std::string>{"Alpha", "Beta", "Gamma"}));
        EXPECT_EQ(titles(alpha), (std::vector<std::string>{"A1", "A2", "A3"}));
    }
}

namespace {

// Adds a floating picture and a floating comment to the map, both left of the root and not
// attached to a branch.
struct DragFloatingTest : DragBranchTest {
    std::shared_ptr<QXPictureNode> picture;
    std::shared_ptr<QXCommentNode> comment;

    void SetUp() override {
        DragBranchTest::SetUp();
        // Registration stays off until both objects are placed, and the stack is then emptied, so
        // each test starts with nothing to undo.
        undo->disableUndoRegistration();
        picture = std::make_shared<QXPictureNode>();
        picture->setFilePath(testsupport::fixturePath("views/logo.png"));
        picture->setTitle("Logo");
        document->addPicture(picture);
        comment = std::make_shared<QXCommentNode>();
        document->addComment(comment);
        comment->setTextString("Note");
        settle();
        // Offsets are set after settle(), because floatingSpot() measures from the root's laid-out
        // cell. The two objects share one x and lie 70 units apart in y.
        context().styleForNode(picture.get())->setFloatingTargetOffset(floatingSpot(-260, 10));
        context().styleForNode(comment.get())->setFloatingTargetOffset(floatingSpot(-260, -60));
        undo->enableUndoRegistration();
        undo->removeAllActions();
        settle();
    }
    // A canvas point left of the root's cell.
    Point floatingSpot(double dx, double dy) {
        // The layout is brought up to date before the cell is read, or its bounds could be stale.
        // Converting to a null cell gives layout coordinates, and the result is rounded down to
        // whole units.
        context().performLayoutIfNeeded();
        QXBranchCell* cell = context().branchCellForNode(root.get());
        const platform::Rect b = cell->bounds();
        const Point c = cell->convertPointToCell({b.midX(), b.midY()}, nullptr);
        return {std::floor(c.x + dx), std::floor(c.y + dy)};
    }
    // Does for a node of another kind what windowPointOf() does for a branch: the middle of its
    // cell, in window coordinates. The node must have a cell in the layout.
    Point windowPointOfNode(QXNode* node) {
        context().performLayoutIfNeeded();
        QXLayoutCell* cell = context().cellForNode(node);
        const platform::Rect r = context().convertRectFromCell(cell->bounds(), cell);
        return view->convertPointToView({r.midX(), r.midY()}, nullptr);
    }
    Point offsetOf(QXNode* node) { return context().styleForNode(node)->floatingTargetOffset(); }
};

} // namespace

TEST_F(DragFloatingTest, AFreeMoveIsOneUndoStepAndKeysDoNotEndIt) {
    const Point before = offsetOf(picture.get());
    const Point from = windowPointOfNode(picture.get());
    auto& app = platform::Application::shared();
    app.postEvent(mouse(EventType::LeftMouseDragged, {from.x - 5, from.y}));
    // A key event sits between the two drags. If it ended the gesture, the second drag would be
    // lost and the offset would show only the first 5 units.
    app.postEvent(key("a", 0));
    app.postEvent(mouse(EventType::LeftMouseDragged, {from.x - 20, from.y + 8}));
    app.postEvent(mouse(EventType::LeftMouseUp, {from.x - 20, from.y + 8}));
    app.sendEvent(mouse(EventType::LeftMouseDown, from));
    settle();
    app.discardEventsMatchingMask(platform::AnyEventMask);
    const Point after = offsetOf(picture.get());
    const double scale = view->pageScale();
    // The move is measured from the press, not added up per event: -20 in x, where summing the
    // steps of -5 and -20 would give -25.
    EXPECT_NEAR(after.x - before.x, -20 / scale, 1);
    EXPECT_NEAR(after.y - before.y, 8 / scale, 1);
    EXPECT_EQ(picture->floatingTargetNode(), nullptr);
    EXPECT_EQ(selection(), "other");
    EXPECT_EQ(currentTool(), "none");
    ASSERT_TRUE(undo->canUndo());
    undo->undo();
    EXPECT_EQ(offsetOf(picture.get()), before);
    EXPECT_FALSE(undo->canUndo());
}

TEST_F(DragFloatingTest, ObjectsDroppedOnABranchAttachWithoutMovingAndShiftIgnoresBranches) {
    // Both objects are selected, so dragging the comment takes the picture along.
    context().setSelection(QXSelection::selectionWithArray({picture, comment}));
    auto screenCentre = [&](QXNode* node) { return windowPointOfNode(node); };
    // Window positions are noted before the drag, to be compared after the undo and again after
    // attaching.
    const Point pictureAt = screenCentre(picture.get()), commentAt = screenCentre(comment.get());
    const Point from = windowPointOfNode(comment.get());
    const Point over = windowPointOf(beta);
    // With Shift the branch is ignored: both only move.
    drag(from, {over, over}, platform::ShiftKeyMask);
    EXPECT_EQ(picture->floatingTargetNode(), nullptr);
    EXPECT_EQ(comment->floatingTargetNode(), nullptr);
    undo->undo();
    settle();
    EXPECT_EQ(screenCentre(picture.get()), pictureAt);

    // Selected again, so the second drag begins with both objects whatever the undo left selected.
    context().setSelection(QXSelection::selectionWithArray({picture, comment}));
    drag(from, {{from.x - 3, from.y}, over, over});
    EXPECT_EQ(picture->floatingTargetNode(), beta.get());
    EXPECT_EQ(comment->floatingTargetNode(), beta.get());
    // Attaching changes what the offset is measured from, not the place on screen. Although the
    // pointer went to Beta, both objects must be back where they were before the drag, within 1.5
    // units.
    EXPECT_NEAR(screenCentre(picture.get()).x, pictureAt.x, 1.5);
    EXPECT_NEAR(screenCentre(comment.get()).y, commentAt.y, 1.5);
    ASSERT_TRUE(undo->canUndo());
    undo->undo();
    settle();
    EXPECT_EQ(picture->floatingTargetNode(), nullptr);
    EXPECT_EQ(comment->floatingTargetNode(), nullptr);
    EXPECT_FALSE(undo->canUndo());
}

TEST_F(DragFloatingTest, ASinglePictureLandsOnTheDropZonesOfABranch) {
    context().setSelection(QXSelection::selectionWithNode(picture));
    context().performLayoutIfNeeded();
    QXBranchCell* cell = context().branchCellForNode(gamma.get());
    // The zone's frame is derived from the body frame in the cell's own coordinates, so its middle
    // is converted to the layout and then to the window. Zone 2 corresponds to picture position 8
    // below.
    const platform::Rect z = QXBranchDropCell::frameForDropZone(cell->bodyFrame(), 2);
    const Point target = view->convertPointToView(context().convertPointFromCell({z.midX(), z.midY()}, cell), nullptr);
    drag(windowPointOfNode(picture.get()), {target, target});
    // The same picture object leaves the document's floating pictures and becomes the branch's
    // own, and the selection passes to the branch.
    EXPECT_EQ(gamma->picture(), picture);
    EXPECT_TRUE(document->pictures().empty());
    EXPECT_EQ(context().styleForNode(gamma.get())->branchPicturePosition(), 8);
    EXPECT_EQ(selection(), "Gamma");
    ASSERT_TRUE(undo->canUndo());
    // One undo must both take the picture from the branch and give it back to the document.
    undo->undo();
    settle();
    EXPECT_EQ(gamma->picture(), nullptr);
    ASSERT_EQ(document->pictures().size(), 1u);
    EXPECT_FALSE(undo->canUndo());
}
