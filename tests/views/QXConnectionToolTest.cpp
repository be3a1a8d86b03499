/*
 * Plays the connection tool through mouse and key events: one press picks the start branch, a
 * second picks the end, and the branch, the selection, the highlights and the undo stack are then
 * checked. start() toggles the tool on the fixture's context, and pressAt() sends presses through
 * the shared application, with settle() after each so that pending work is done before anything is
 * read. The current tool lives in a shared manager, so each test brings it back to "none". The
 * last test adds a second document and window to see a connection between documents refused.
 */
#include "views/MapViewFixture.h"
#include "views/ViewsTestSupport.h"

#include "model/QXConnectionNode.h"
#include "views/QXConnectionTool.h"

using platform::EventType;
using platform::Point;

namespace {

struct ConnectionToolTest : MapViewTest {
    // This is a toggle: it begins a connection when the tool is off and ends the tool when it is
    // on. Call it with no tool current to begin.
    void start() {
        QXConnectionTool::toggleInContext(&context());
        settle();
    }
    // A press as the application dispatches it (the tool sees it first).
    void pressAt(Point at, uint64_t flags = 0) {
        platform::Application::shared().sendEvent(mouse(EventType::LeftMouseDown, at, flags));
        settle();
    }
    // Joins the titles in stored order, or gives "none" without connections, so one comparison
    // checks both count and names.
    std::string connections(const std::shared_ptr<QXBranchNode>& branch) {
        std::string text;
        for (const auto& connection : branch->connections())
            text += (text.empty() ? "" : ",") + connection->title();
        return text.empty() ? "none" : text;
    }
};

} // namespace

TEST_F(ConnectionToolTest, TwoClicksMakeAConnectionNamedAfterItsEnd) {
    // The second case uses one branch as start and end: a branch may be connected to itself.
    struct Case {
        std::shared_ptr<QXBranchNode>* from;
        std::shared_ptr<QXBranchNode>* to;
        std::string made;
    } cases[] = {{&alpha, &gamma, "Gamma"}, {&beta, &beta, "Beta"}};
    // The passes share one tool manager and one document, so each must end with no current tool
    // and its connection undone; otherwise the next start() would switch the tool off instead of
    // on.
    for (const auto& c : cases) {
        start();
        EXPECT_EQ(currentTool(), "QXConnectionTool");
        pressAt(windowPointOf(*c.from));
        EXPECT_EQ(currentTool(), "QXConnectionTool");
        EXPECT_TRUE(context().highlights()->containsNode(c.from->get()));
        pressAt(windowPointOf(*c.to));
        EXPECT_EQ(connections(*c.from), c.made);
        auto connection = (*c.from)->connections().back();
        EXPECT_EQ(connection->targetNode().get(), c.to->get());
        EXPECT_EQ(context().selection()->firstNode(), connection);
        EXPECT_EQ(currentTool(), "none");
        EXPECT_TRUE(context().highlights()->isEmpty());
        undo->undo();
        EXPECT_EQ(connections(*c.from), "none");
    }
}

TEST_F(ConnectionToolTest, EscapeTheToggleAndEmptyCanvasChangeNothing) {
    start();
    const platform::Rect visible = view->visibleRect();
    pressAt(view->convertPointToView({visible.minX() + 5, visible.maxY() - 5}, nullptr));
    EXPECT_EQ(currentTool(), "QXConnectionTool");
    pressAt(windowPointOf(alpha));
    // Another tool cannot take over before the end is chosen.
    EXPECT_EQ(QXToolManager::sharedManager().activateToolNamed("QXSelectionTool", &context(), platform::Event()),
              nullptr);
    EXPECT_EQ(currentTool(), "QXConnectionTool");
    // Escape comes after the start was picked, so the half-made connection must vanish without
    // leaving an undo step.
    platform::Application::shared().sendEvent(key("\x1b", platform::keycode::Escape));
    settle();
    EXPECT_EQ(currentTool(), "none");
    EXPECT_EQ(connections(alpha), "none");
    EXPECT_FALSE(undo->canUndo());
    start();
    start(); // the toggle ends it
    EXPECT_EQ(currentTool(), "none");
}

TEST_F(ConnectionToolTest, OptionStartsTheNextConnectionAndAnotherDocumentIsRefused) {
    start();
    pressAt(windowPointOf(alpha));
    pressAt(windowPointOf(beta), platform::AlternateKeyMask);
    EXPECT_EQ(connections(alpha), "Beta");
    EXPECT_EQ(currentTool(), "QXConnectionTool");

    // A second document in its own window: the tool follows the pointer there and refuses the connection.
    RecordingHost otherHost;
    otherHost.document = std::make_shared<QXDocumentNode>();
    auto otherRoot = std::make_shared<QXBranchNode>();
    otherHost.document->addRootBranch(otherRoot);
    otherRoot->setTitle("Elsewhere");
    auto otherWindow = std::make_shared<platform::Window>(platform::Rect{0, 0, 600, 500}, platform::Window::Titled);
    auto otherScroll = std::make_shared<QXScalingScrollView>(platform::Rect{0, 0, 600, 500});
    // The view is given the host's address and the host a raw pointer to the view. otherHost is
    // declared before the view so that it is destroyed after it.
    auto otherView = std::make_shared<QXMindMapView>(&otherHost);
    otherHost.view = otherView.get();
    otherView->setLayoutName("topdown");
    otherScroll->setDocumentView(otherView);
    otherWindow->setContentView(otherScroll);
    otherWindow->makeKeyAndOrderFront();
    settle();
    // With the tool kept on by Option, this press picks Gamma as the start of the next connection.
    pressAt(windowPointOf(gamma));
    QXLayoutContext& other = *otherView->layoutContext();
    other.performLayoutIfNeeded();
    QXBranchCell* cell = other.branchCellForNode(otherRoot.get());
    // Mouse events carry window points, so the cell's middle goes from cell to layout coordinates
    // and then to the window.
    const platform::Rect r = other.convertRectFromCell(cell->bounds(), cell);
    const Point there = otherView->convertPointToView({r.midX(), r.midY()}, nullptr);
    auto& app = platform::Application::shared();
    // The move names the other window and comes before the press, so the tool is already there
    // when the end is clicked.
    app.sendEvent(platform::Event::mouseEvent(EventType::MouseMoved, there, 0, 0, otherWindow.get(), 0));
    EXPECT_EQ(currentTool(), "QXConnectionTool");
    // Must exist before the press, as it records the alert that the refusal raises.
    AlertRecorder alerts;
    app.sendEvent(platform::Event::mouseEvent(EventType::LeftMouseDown, there, 0, 0, otherWindow.get(), 1));
    settle();
    ASSERT_EQ(alerts.messages.size(), 1u);
    EXPECT_EQ(connections(gamma), "none");
    EXPECT_TRUE(otherRoot->connections().empty());
    EXPECT_EQ(currentTool(), "none");
    // Taken down while otherHost is still alive, with a settle() to run what closing has left
    // pending.
    otherWindow->close();
    otherView->detachFromController();
    settle();
}
