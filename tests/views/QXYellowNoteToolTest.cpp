/*
 * Drives the note editor and the in-place outline on a live mind map. Each test opens its tool
 * through the shared tool manager, acts on it with keys, mouse events or model changes, and then
 * reads the comment node, the undo stack or the current tool. Typed text stays in the note's text
 * view and reaches the comment when the note closes, so the order of typing, closing and checking
 * matters. The fixture rebuilds the map view on a host that also answers as the window controller,
 * because these tools need both roles.
 */
#include "views/MapViewFixture.h"
#include "views/ViewsTestSupport.h"

#include "model/QXCommentNode.h"
#include "model/QXStyleNode.h"
#include "platform/ui/KeyCodes.h"
#include "platform/ui/Menu.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextView.h"
#include "views/QXInplaceOutlineTool.h"
#include "views/QXOutlineMapView.h"
#include "views/QXOutlineScrollView.h"
#include "views/QXYellowNoteTool.h"
#include "views/QXYellowNoteView.h"

#include <functional>

using platform::EventType;
using platform::Rect;
namespace keycode = platform::keycode;

namespace {

// The window as the map view and the views laid on it see it.
struct NoteHost : RecordingHost, TestWindow {
    // Both bases have a member called document, so the access has to name one. SetUp points both
    // at the same document.
    QXDocumentNode* documentNode() const override { return RecordingHost::document.get(); }
    void setSelection(QXSelection::Ptr selection) override { RecordingHost::setSelection(selection); }
    // Read from the map view's layout context and not from TestWindow's current, which the
    // setSelection override above never fills. The view has to be set before this is called.
    QXSelection::Ptr selection() override { return view->layoutContext()->selection(); }
    QXWindowControlling* windowControlling() override { return this; }
    int documentLayout() const override { return 4; }
};

struct NoteTest : MapViewTest {
    NoteHost noteHost;

    void SetUp() override {
        // The base fixture comes first: it makes the document handed to the host below, and the
        // view and window that are then replaced.
        MapViewTest::SetUp();
        noteHost.RecordingHost::document = document;
        noteHost.TestWindow::document = document;
        // The fixture's view talks to the plain host; reopen it on the one that also answers for the views.
        view->detachFromController();
        window->close();
        view = std::make_shared<QXMindMapView>(&noteHost);
        noteHost.view = view.get();
        view->setLayoutName("topdown");
        scroll = std::make_shared<QXScalingScrollView>(Rect{0, 0, 900, 700});
        scroll->setDocumentView(view);
        window = std::make_shared<platform::Window>(Rect{0, 0, 900, 700}, platform::Window::Titled);
        window->setContentView(scroll);
        window->makeKeyAndOrderFront();
        settle();
    }

    // Opens the note on the branch, first adding a comment if it has none, and gives null when the
    // manager did not activate a note tool. The selection is set before the tool starts, since a
    // selection change would close an open note. The text view is made first responder so that the
    // keys sent by type() land in it.
    QXYellowNoteTool* openNote(const std::shared_ptr<QXBranchNode>& branch) {
        auto comment = branch->comment() ? branch->comment() : branch->addComment();
        context().setSelection(QXSelection::selectionWithNode(branch));
        auto* tool = QXToolManager::sharedManager().activateToolNamed("QXYellowNoteTool", comment, &context(),
                                                                       platform::Event());
        settle();
        auto* note = dynamic_cast<QXYellowNoteTool*>(tool);
        if (note)
            window->makeFirstResponder(note->textView());
        return note;
    }
    // Sends one key press per byte with key code 0, so it suits plain ASCII text; a multi-byte
    // character would be split over several presses.
    void type(const std::string& text) {
        for (char c : text)
            press(key(std::string(1, c), 0));
    }
};

} // namespace

TEST_F(NoteTest, EscapeAndAClickElsewhereStoreTheTextAsOneUndoStep) {
    // Registration is off while the old text is set, so the undo stack holds nothing but the
    // note's own step. That is what lets the test demand that canUndo is false after a single
    // undo.
    undo->disableUndoRegistration();
    alpha->setCommentText("Old");
    undo->enableUndoRegistration();
    auto* tool = openNote(alpha);
    ASSERT_NE(tool, nullptr);
    ASSERT_NE(tool->frameView(), nullptr);
    EXPECT_EQ(tool->frameView()->superview(), scroll.get());
    EXPECT_EQ(tool->textView()->string(), "Old");
    EXPECT_EQ(tool->frameView()->headerText(), "Alpha");
    tool->textView()->selectAll();
    type("New text");
    // Return is a line break in a note.
    press(key("\r", keycode::Return));
    type("x");
    // The comment keeps its old text while the note is open; closing the note writes the new one.
    EXPECT_EQ(alpha->comment()->title(), "Old");
    press(key("\x1b", keycode::Escape));
    EXPECT_EQ(currentTool(), "none");
    EXPECT_EQ(alpha->comment()->title(), "New text\nx");
    ASSERT_TRUE(undo->canUndo());
    EXPECT_EQ(undo->undoActionName(), "Title");
    undo->undo();
    EXPECT_EQ(alpha->comment()->title(), "Old");
    EXPECT_FALSE(undo->canUndo());

    // A click on another branch changes the selection, which stores the text and closes the note.
    tool = openNote(alpha);
    ASSERT_NE(tool, nullptr);
    // Without selectAll the typing continues after the stored text, so "Old" becomes "Old more".
    type(" more");
    click(windowPointOf(gamma));
    EXPECT_EQ(currentTool(), "none");
    EXPECT_EQ(alpha->comment()->title(), "Old more");
    EXPECT_EQ(selection(), "Gamma");
}

TEST_F(NoteTest, ScrollingLeavingTheWindowAndTitleChangesKeepWhatWasTyped) {
    struct Case {
        const char* what;
        std::function<void(NoteTest&)> close;
    } cases[] = {
        {"scrolling", [](NoteTest& t) { t.scroll->reflectScrolledClipView(t.scroll->contentView()); }},
        {"branch renamed", [](NoteTest& t) { t.beta->setTitle("Renamed"); }},
        {"another tool", [](NoteTest& t) { t.click(t.windowPointOf(t.gamma)); }},
        // Last: the map leaves its window with the note.
        {"window closed", [](NoteTest& t) { t.window->setContentView(std::make_shared<platform::View>()); }},
    };
    // Each round types its own name over whatever the round before left, so a close that stored
    // nothing would show the earlier text and fail.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto* tool = openNote(beta);
        ASSERT_NE(tool, nullptr);
        tool->textView()->selectAll();
        type(c.what);
        c.close(*this);
        settle();
        EXPECT_EQ(currentTool(), "none");
        ASSERT_NE(beta->comment(), nullptr);
        EXPECT_EQ(beta->comment()->title(), c.what);
    }
}

TEST_F(NoteTest, AnEmptyNoteLeavesItsBranchOnlyWhenNothingIsTyped) {
    // A new note closed without typing takes the new comment away again.
    auto* tool = openNote(gamma);
    ASSERT_NE(tool, nullptr);
    press(key("\x1b", keycode::Escape));
    EXPECT_EQ(gamma->comment(), nullptr);

    // Emptied and closed: the comment goes.
    gamma->setCommentText("Keep?");
    tool = openNote(gamma);
    tool->textView()->selectAll();
    tool->textView()->deleteBackward();
    press(key("\x1b", keycode::Escape));
    EXPECT_EQ(gamma->comment(), nullptr);

    // Typed into a new note and closed by scrolling: the comment stays with its text.
    tool = openNote(gamma);
    type("Hello");
    scroll->reflectScrolledClipView(scroll->contentView());
    settle();
    ASSERT_NE(gamma->comment(), nullptr);
    EXPECT_EQ(gamma->comment()->title(), "Hello");
}

TEST_F(NoteTest, TheHeaderMenuDeletesTheCommentAndTheNoteSizesFromTheStyle) {
    auto* tool = openNote(alpha);
    ASSERT_NE(tool, nullptr);
    // Without a stored width the text is 160 wide; a width under 100 counts as none.
    EXPECT_DOUBLE_EQ(tool->frameView()->scrollView()->contentSize().width, 160);
    // The frame is 28 points wider than the text: 160 + 28 = 188.
    EXPECT_DOUBLE_EQ(tool->frameView()->frame().width(), 188);
    EXPECT_DOUBLE_EQ(tool->frameView()->frame().height(), 116);
    press(key("\x1b", keycode::Escape));
    // The values sit on both sides of the limit: 99 falls back to 160, while 100 and 250 are used
    // as stored.
    for (auto [stored, width] : {std::pair{99.0f, 160.0}, {100.0f, 100.0}, {250.0f, 250.0}}) {
        // The empty note closed above took its comment with it, so a text is set first to have a
        // comment node whose style can hold the width.
        alpha->setCommentText("Note");
        alpha->comment()->style()->setCommentTextWidth(stored);
        tool = openNote(alpha);
        ASSERT_NE(tool, nullptr);
        EXPECT_DOUBLE_EQ(tool->frameView()->scrollView()->contentSize().width, width) << stored;
        press(key("\x1b", keycode::Escape));
    }

    tool = openNote(alpha);
    std::vector<std::string> offered;
    // Answers the menu in place of a user. The returned 0 picks the first entry, here Delete,
    // which is why the comment is gone after the second click.
    platform::Application::shared().setMenuResponder([&](const platform::Menu& menu) {
        for (const auto& item : menu.itemArray())
            offered.push_back(item->title());
        return int64_t(0);
    });
    // A right click on the text opens no header menu.
    QXYellowNoteView* note = tool->frameView();
    const Rect b = note->bounds();
    press(mouse(EventType::RightMouseDown, note->convertPointToView({b.midX(), b.midY() - 20}, nullptr)));
    EXPECT_TRUE(offered.empty());
    EXPECT_EQ(currentTool(), "QXYellowNoteTool");
    // The header lies along the maxY edge: 8 points in from it hits the header, while 20 below the
    // middle hits the text.
    press(mouse(EventType::RightMouseDown, note->convertPointToView({b.midX(), b.maxY() - 8}, nullptr)));
    // The application is shared between tests and the responder refers to the local list, so it is
    // taken away before the list goes out of scope.
    platform::Application::shared().setMenuResponder(nullptr);
    EXPECT_EQ(offered, std::vector<std::string>{"Delete"});
    EXPECT_EQ(alpha->comment(), nullptr);
    EXPECT_EQ(currentTool(), "none");
}

TEST_F(NoteTest, WideningStopsAtItsLimitsAndIsStoredAsTheTextWidth) {
    alpha->setCommentText("Note");
    context().performLayoutIfNeeded();
    auto* tool = openNote(alpha);
    ASSERT_NE(tool, nullptr);
    QXYellowNoteView* note = tool->frameView();
    // Drags the resizing edge sideways and returns the resulting text width. The drag and the
    // release are queued before mouseDown is called, so they are already waiting while it runs.
    // The starting point is worked out anew on each call because the edge moves with the width.
    auto drag = [&](double by) {
        const Rect edge = note->resizingRect();
        const platform::Point from = note->convertPointToView({edge.midX(), edge.midY()}, nullptr);
        auto& app = platform::Application::shared();
        app.postEvent(mouse(EventType::LeftMouseDragged, {from.x + by, from.y}));
        app.postEvent(mouse(EventType::LeftMouseUp, {from.x + by, from.y}));
        note->mouseDown(mouse(EventType::LeftMouseDown, from));
        settle();
        return note->scrollView()->contentSize().width;
    };
    // The drags build on each other: 160 + 1000 stops at 400, 400 - 1000 stops at 132, and 132 +
    // 30 gives 162.
    EXPECT_DOUBLE_EQ(drag(1000), 400);
    EXPECT_FLOAT_EQ(context().styleForNode(alpha->comment().get())->commentTextWidth(), 400);
    // The lower limit of a drag, 132, lies above the 100 under which a stored width is ignored, so
    // even the narrowest dragged width still counts when the note is reopened.
    EXPECT_DOUBLE_EQ(drag(-1000), 132);
    EXPECT_DOUBLE_EQ(drag(30), 162);
    EXPECT_FLOAT_EQ(context().styleForNode(alpha->comment().get())->commentTextWidth(), 162);
    press(key("\x1b", keycode::Escape));
    tool = openNote(alpha);
    EXPECT_DOUBLE_EQ(tool->frameView()->scrollView()->contentSize().width, 162);
    press(key("\x1b", keycode::Escape));
}

TEST_F(NoteTest, TheInPlaceOutlineShowsASubtreeAndLeavesTheDocumentsFocusAlone) {
    // Layout is brought up to date first, because the press handed to the tool is placed by where
    // the branch lies on the map. The result is null when no in-place outline opened.
    auto popUp = [&](const std::shared_ptr<QXBranchNode>& branch) {
        context().performLayoutIfNeeded();
        return dynamic_cast<QXInplaceOutlineTool*>(QXToolManager::sharedManager().activateToolNamed(
            "QXInplaceOutlineTool", branch, &context(), mouse(EventType::LeftMouseDown, windowPointOf(branch))));
    };
    // Without sub-branches nothing opens.
    EXPECT_EQ(popUp(gamma), nullptr);
    EXPECT_EQ(currentTool(), "none");

    auto* tool = popUp(root);
    ASSERT_NE(tool, nullptr);
    settle();
    QXOutlineMapView* outline = tool->outlineView();
    ASSERT_NE(outline, nullptr);
    ASSERT_NE(outline->layoutContext(), nullptr);
    // The shown branch takes row 0 itself and its three sub-branches follow, which makes four
    // rows.
    EXPECT_EQ(outline->numberOfRows(), 4);
    EXPECT_EQ(outline->branchAtRow(0), root.get());
    EXPECT_EQ(document->focusedBranch(), nullptr);
    const Rect frame = tool->scrollView()->frame();
    EXPECT_DOUBLE_EQ(frame.width(), 500);
    // When the outline reports no header height, 28 is counted in its place. The expected height
    // is then four rows with their spacing, the header, 1 more point and the width of a scroller.
    const double header = outline->headerHeight() > 0 ? outline->headerHeight() : 28;
    EXPECT_NEAR(frame.height(),
                4 * (outline->rowHeight() + outline->intercellSpacing().height) + header + 1 +
                    platform::ScrollView::scrollerWidth(),
                0.01);
    EXPECT_EQ(window->firstResponder(), outline);

    // Moving the selection and renaming do not close it; a click inside keeps it open.
    context().setSelection(QXSelection::selectionWithNode(beta));
    alpha->setTitle("Alpha 2");
    settle();
    const Rect inside = tool->scrollView()->bounds();
    click(tool->scrollView()->convertPointToView({inside.midX(), inside.midY()}, nullptr));
    EXPECT_EQ(currentTool(), "QXInplaceOutlineTool");
    // Escape closes it, whatever modifiers are held.
    press(key("\x1b", keycode::Escape, platform::ShiftKeyMask | platform::CommandKeyMask));
    EXPECT_EQ(currentTool(), "none");
    EXPECT_EQ(document->focusedBranch(), nullptr);
    // No current tool does not yet prove that the outline left the map, so the map's subviews are
    // searched for its scroll view.
    for (const auto& subview : view->subviews())
        EXPECT_EQ(dynamic_cast<QXOutlineScrollView*>(subview.get()), nullptr);

    // A click on the canvas closes it and still selects.
    tool = popUp(root);
    ASSERT_NE(tool, nullptr);
    click(windowPointOf(gamma));
    EXPECT_EQ(currentTool(), "none");
    EXPECT_EQ(selection(), "Gamma");

    // Deleting the shown branch closes it on the next pass.
    auto inner = add(beta, "Inner");
    // The leaf is needed because a branch without sub-branches opens no outline.
    add(inner, "Leaf");
    tool = popUp(inner);
    ASSERT_NE(tool, nullptr);
    beta->removeBranch(inner);
    EXPECT_EQ(currentTool(), "QXInplaceOutlineTool");
    settle();
    EXPECT_EQ(currentTool(), "none");
}
