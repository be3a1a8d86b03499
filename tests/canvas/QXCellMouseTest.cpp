/*
 * Checks how canvas cells answer mouse events: trackMouse returns true when a cell has used the
 * event and false when it leaves it to others. The fixture builds a small branch tree, a context
 * lays it out, and pressAt hands made-up events straight to a cell; the effect is read back from
 * styles, cells or the selection. Layout must come before a cell is looked up. The last test needs
 * no canvas: it installs a scripted display in the shared application, whose event queue must be
 * left empty.
 */
#include "CanvasTestSupport.h"

#include "canvas/QXBranchGroupCell.h"
#include "canvas/QXLayoutContext.h"
#include "canvas/QXPictureCell.h"
#include "canvas/QXTextCell.h"
#include "model/QXPictureNode.h"
#include "model/QXStyleNode.h"
#include "platform/foundation/UndoManager.h"
#include "platform/ui/Application.h"
#include "platform/ui/Backend.h"
#include "platform/ui/Event.h"
#include "platform/ui/KeyCodes.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

namespace {

using platform::Event;
using platform::EventType;
using platform::Point;

// A press at a cell-local point; the context has no view, so window and canvas coordinates agree.
Point centre(const platform::Rect& r) {
    return {r.midX(), r.midY()};
}

bool collapsed(QXBranchNode& branch) {
    return branch.style() && branch.style()->branchCollapsed();
}

Event pressAt(QXLayoutCell* cell, Point local, uint64_t flags = 0, EventType type = EventType::LeftMouseDown) {
    return Event::mouseEvent(type, cell->convertPointToCell(local, nullptr), flags);
}

// The four branches form one chain, Root > Alpha > A1 > A2, so collapsing Alpha hides two levels.
// The fixture is declared first because members are initialised in that order and the root is made
// from it.
struct CellMouseTest : ::testing::Test {
    CanvasFixture fixture;
    std::shared_ptr<QXBranchNode> root = fixture.root("Root");
    std::shared_ptr<QXBranchNode> alpha = CanvasFixture::child(root, "Alpha");
    std::shared_ptr<QXBranchNode> a1 = CanvasFixture::child(alpha, "A1");
    std::shared_ptr<QXBranchNode> a2 = CanvasFixture::child(a1, "A2");
};

TEST_F(CellMouseTest, CollapseButtonTogglesTheBranchWithUndo) {
    auto context = fixture.context("leftright");
    context->performLayoutIfNeeded();
    CanvasFixture::runPass();
    // Undo from here goes back to the map as built.
    fixture.undo->removeAllActions();
    auto* group = context->branchGroupCellForNode(alpha.get());
    ASSERT_NE(group->collapseCell(), nullptr);
    Point button = centre(group->collapseCell()->frame());
    ASSERT_NE(context->branchCellForNode(a2.get()), nullptr);

    // Elsewhere, another button or a right press: nothing happens.
    EXPECT_FALSE(group->trackMouse(pressAt(group, {button.x + 40, button.y + 40})));
    EXPECT_FALSE(group->trackMouse(pressAt(group, button, 0, EventType::RightMouseDown)));
    EXPECT_FALSE(group->trackMouse(pressAt(group, button, 0, EventType::LeftMouseUp)));
    EXPECT_FALSE(collapsed(*alpha));

    // A plain press sets the flag on Alpha alone. A1 keeps its own flag clear and still loses its
    // cell at the next layout, because its parent is collapsed.
    ASSERT_TRUE(group->trackMouse(pressAt(group, button)));
    CanvasFixture::runPass();
    EXPECT_TRUE(collapsed(*alpha));
    EXPECT_FALSE(collapsed(*a1));
    context->performLayoutIfNeeded();
    EXPECT_EQ(context->branchCellForNode(a1.get()), nullptr);
    // The button stays and expands it again.
    group = context->branchGroupCellForNode(alpha.get());
    ASSERT_NE(group->collapseCell(), nullptr);
    ASSERT_TRUE(group->trackMouse(pressAt(group, centre(group->collapseCell()->frame()))));
    CanvasFixture::runPass();
    EXPECT_FALSE(collapsed(*alpha));
    context->performLayoutIfNeeded();
    EXPECT_NE(context->branchCellForNode(a1.get()), nullptr);
    EXPECT_NE(context->branchCellForNode(a2.get()), nullptr);

    // Option collapses the whole sub-tree in one step.
    group = context->branchGroupCellForNode(alpha.get());
    ASSERT_TRUE(group->trackMouse(pressAt(group, centre(group->collapseCell()->frame()), platform::AlternateKeyMask)));
    CanvasFixture::runPass();
    EXPECT_TRUE(collapsed(*alpha));
    EXPECT_TRUE(collapsed(*a1));
    context->performLayoutIfNeeded();
    EXPECT_EQ(context->branchCellForNode(a1.get()), nullptr);

    // Three presses changed the map since the stack was cleared, so the loop has to take back the
    // sub-tree collapse, the expansion and the first collapse. A2's cell returning shows that no
    // flag along the chain is left set.
    while (fixture.undo->canUndo())
        fixture.undo->undo();
    CanvasFixture::runPass();
    EXPECT_FALSE(collapsed(*alpha));
    EXPECT_FALSE(collapsed(*a1));
    context->performLayoutIfNeeded();
    EXPECT_NE(context->branchCellForNode(a2.get()), nullptr);
}

// The button is still laid out in a style template; it is the press that is refused and left to
// others.
TEST_F(CellMouseTest, CollapseButtonIsInertInStyleTemplates) {
    fixture.document->setStyleTemplate(true);
    auto context = fixture.context("leftright");
    context->performLayoutIfNeeded();
    auto* group = context->branchGroupCellForNode(alpha.get());
    ASSERT_NE(group->collapseCell(), nullptr);
    EXPECT_FALSE(group->trackMouse(pressAt(group, centre(group->collapseCell()->frame()))));
    EXPECT_FALSE(collapsed(*alpha));
}

TEST_F(CellMouseTest, PressesOnFloatingPicturesSelect) {
    auto picture = std::make_shared<QXPictureNode>();
    fixture.document->addFloatingNode(picture);
    auto context = fixture.context("leftright");
    for (int pass = 0; pass < 3; ++pass)
        CanvasFixture::runPass();
    context->performLayoutIfNeeded();
    auto* cell = dynamic_cast<QXPictureCell*>(context->cellForNode(picture.get()));
    ASSERT_NE(cell, nullptr);
    ASSERT_TRUE(cell->isFloating());
    Point inside = centre(cell->bounds());
    // The selection is read anew on each call, because presses change it; a context without one
    // counts as not selected.
    auto selected = [&] { return context->selection() && context->selection()->containsNode(picture.get()); };

    // Modified presses other than Shift and other buttons are left to others.
    for (uint64_t flags :
         {uint64_t(platform::ControlKeyMask), uint64_t(platform::AlternateKeyMask), uint64_t(platform::CommandKeyMask)})
        EXPECT_FALSE(cell->trackMouse(pressAt(cell, inside, flags)));
    EXPECT_FALSE(cell->trackMouse(pressAt(cell, inside, 0, EventType::RightMouseDown)));
    EXPECT_FALSE(selected());

    // A plain press selects it alone; Shift toggles it.
    context->setSelection(QXSelection::selectionWithNode(alpha));
    EXPECT_TRUE(cell->trackMouse(pressAt(cell, inside)));
    EXPECT_TRUE(selected());
    // Alpha was selected before the press, so a count of 1 shows that it was dropped and not
    // joined by the picture.
    EXPECT_EQ(context->selection()->count(), 1u);
    EXPECT_TRUE(cell->trackMouse(pressAt(cell, inside, platform::ShiftKeyMask)));
    EXPECT_FALSE(selected());
    EXPECT_TRUE(cell->trackMouse(pressAt(cell, inside, platform::ShiftKeyMask)));
    EXPECT_TRUE(selected());

    // A click (the release already queued) on the only selected node is left to others, and the release
    // stays queued for them; a click while more is selected selects the picture alone.
    auto window = std::make_shared<platform::Window>(platform::Rect{0, 0, 300, 200}, platform::Window::Titled);
    auto& app = platform::Application::shared();
    const auto ups = platform::eventMaskFromType(EventType::LeftMouseUp);
    Event press =
        Event::mouseEvent(EventType::LeftMouseDown, cell->convertPointToCell(inside, nullptr), 0, 0, window.get());
    context->setSelection(QXSelection::selectionWithNode(picture));
    // The application and its queue are shared by the whole process, so leftovers are thrown out
    // first; the release posted next is then the one the cell can find.
    app.discardEventsMatchingMask(platform::AnyEventMask);
    app.postEvent(Event::mouseEvent(EventType::LeftMouseUp, press.locationInWindow(), 0, 0, window.get()));
    EXPECT_FALSE(cell->trackMouse(press));
    // A wait of 0 returns at once, so an empty answer here would mean that the cell had taken the
    // release. Reading it also removes it, which is why the next case posts another.
    auto queued = app.nextEventMatchingMask(ups, 0);
    ASSERT_TRUE(queued);
    EXPECT_EQ(queued->type(), EventType::LeftMouseUp);
    context->setSelection(QXSelection::selectionWithArray({alpha, picture}));
    app.postEvent(Event::mouseEvent(EventType::LeftMouseUp, press.locationInWindow(), 0, 0, window.get()));
    EXPECT_TRUE(cell->trackMouse(press));
    EXPECT_EQ(context->selection()->count(), 1u);
    EXPECT_TRUE(selected());
    // The release posted for the second click may still be queued and would otherwise be read by a
    // later test.
    app.discardEventsMatchingMask(platform::AnyEventMask);

    // A branch's own picture is not floating and takes no presses.
    auto own = alpha->addPicture();
    for (int pass = 0; pass < 3; ++pass)
        CanvasFixture::runPass();
    context->performLayoutIfNeeded();
    auto* branchPicture = context->branchCellForNode(alpha.get())->pictureCell();
    ASSERT_NE(branchPicture, nullptr);
    EXPECT_FALSE(branchPicture->trackMouse(pressAt(branchPicture, centre(branchPicture->bounds()))));
}

TEST_F(CellMouseTest, PlainCellsTakeNoMouse) {
    auto context = fixture.context("leftright");
    context->performLayoutIfNeeded();
    QXLayoutCell* cell = context->branchCellForNode(alpha.get())->titleCell();
    Event move = Event::mouseEvent(EventType::MouseMoved, cell->convertPointToCell({1, 1}, nullptr));
    EXPECT_FALSE(cell->acceptsMouseMoves(move));
    EXPECT_FALSE(cell->trackMouse(pressAt(cell, {1, 1})));
}

// A display that a busy program reads late: nothing is read while the program merely waits. Asked whether the
// button is down, it answers `held`, and the input it sent before that answer is read at the next wait.
class LateDisplay : public platform::Backend {
public:
    // Input stays hidden until the button has been asked about, so the caller has to get past a
    // wait that brings nothing. The result tells whether events were handed over.
    bool waitForEvents(double) override {
        if (!asked || input.empty())
            return false;
        // The list is emptied before the first event is handled, so the same input is not
        // delivered twice if another wait follows.
        for (const Event& event : std::exchange(input, {}))
            platform::Application::shared().handleNativeEvent(event);
        return true;
    }
    std::optional<bool> isLeftMouseButtonDown(platform::Window&) override {
        // Asking is what releases the input. The answer can be ahead of the events read so far:
        // with held false and the release still in the list, the button is already up.
        asked = true;
        return held;
    }
    std::vector<Event> input;
    bool held = false;
    bool asked = false;
};

TEST(PressTest, AClickAndAHoldAreToldApartByTheDisplaysTimesNotByWhenTheReleaseIsRead) {
    auto& app = platform::Application::shared();
    auto window = std::make_shared<platform::Window>(platform::Rect{0, 0, 300, 200}, platform::Window::Titled);
    auto event = [&](EventType type, double time, int64_t clicks = 1) {
        return Event::mouseEvent(type, {10, 10}, 0, time, window.get(), clicks);
    };
    // The press is at 100, so a release at 100.1 comes 0.1 later and makes a click, while one at
    // 100.8 comes 0.8 later and gives no event, although both are read equally late. The drag
    // carries time 0 and is still reported.
    const Event press = event(EventType::LeftMouseDown, 100);
    struct Case {
        const char* what;
        bool held;
        std::vector<Event> input;
        std::optional<EventType> expected;
    };
    const Case cases[] = {
        {"a quick click", false, {event(EventType::LeftMouseUp, 100.1)}, EventType::LeftMouseUp},
        {"a drag", true, {event(EventType::LeftMouseDragged, 0)}, EventType::LeftMouseDragged},
        {"a press still held", true, {}, std::nullopt},
        {"a release later than the hold time", false, {event(EventType::LeftMouseUp, 100.8)}, std::nullopt},
        {"a double click whose second press is down",
         true,
         {event(EventType::LeftMouseUp, 100.08), event(EventType::LeftMouseDown, 100.16, 2)},
         EventType::LeftMouseUp},
    };
    for (const Case& c : cases) {
        // A fresh display is needed for each case, since asked stays set and the input is used up.
        // The input is copied, because the case's own list is compared with the queue afterwards.
        auto backend = std::make_unique<LateDisplay>();
        backend->held = c.held;
        backend->input = c.input;
        app.setBackend(std::move(backend));
        auto next = QXLayoutCell::peekMouseUpOrDrag(press);
        EXPECT_EQ(next ? std::optional(next->type()) : std::nullopt, c.expected) << c.what;
        // Whatever the answer, the input read stays queued for the loop that follows.
        std::vector<EventType> queued;
        // Draining gives the events in order and leaves the queue empty for the next case. After
        // the double click both the release and the second press must still be there, though the
        // release alone was the answer.
        while (auto left = app.nextEventMatchingMask(platform::AnyEventMask, 0))
            queued.push_back(left->type());
        std::vector<EventType> sent;
        for (const Event& e : c.input)
            sent.push_back(e.type());
        EXPECT_EQ(queued, sent) << c.what;
        app.setBackend(nullptr);
    }
}

} // namespace
