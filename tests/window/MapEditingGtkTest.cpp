// Editing a map with the mouse in a real GTK window on a virtual X display under a window manager (run by
// run-under-xvfb.sh with PLEXMORA_WM=openbox): a branch dragged onto another becomes its sub-branch, and a file
// dragged from another program onto a branch becomes its attachment; Ctrl+Z undoes each, the second once a click has
// brought the window back from the other program. A double-click on the empty map adds a root branch; single clicks
// there in a row add none.
#ifdef PLEXMORA_HAS_GTK

#include "WindowTestSupport.h"
#include "support/TestSupport.h"

#include "canvas/QXBranchCell.h"
#include "canvas/QXLayoutContext.h"
#include "canvas/QXSelection.h"
#include "model/QXBranchNode.h"
#include "model/QXDocumentNode.h"
#include "model/QXReferenceNode.h"
#include "platform/foundation/Bundle.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/gtk/GtkBackend.h"
#include "views/QXMindMapView.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

using namespace platform;

namespace {

using windowtest::dragOnScreen;
using testsupport::xdotool;

// Offers file names as a drag, as a file manager does.
class FileDragSource : public View {
public:
    using View::View;
    std::string file;
    std::optional<uint64_t> operation;
    void mouseDown(const Event& event) override {
        auto& pasteboard = Pasteboard::pasteboardWithName(PasteboardNameDrag);
        pasteboard.declareTypes({PasteboardTypeFileNames}, nullptr);
        pasteboard.writeFileNames({file});
        operation = dragPasteboard(pasteboard, event, DragOperationCopy | DragOperationLink);
    }
};

class MapEditingGtkTest : public windowtest::DocumentWindowGtkTest {
protected:
    // The middle of a branch's title on the screen.
    std::optional<Point> screenPointOf(Window& window, QXMindMapView& view, QXBranchNode* branch) {
        QXLayoutContext* context = view.layoutContext();
        context->performLayoutIfNeeded();
        QXBranchCell* cell = context->branchCellForNode(branch);
        if (!cell)
            return std::nullopt;
        const Rect r = context->convertRectFromCell(cell->bounds(), cell);
        return gtk->screenPointOfWindowPoint(window, view.convertPointToView({r.midX(), r.midY()}, nullptr));
    }
    // Ctrl+Z typed once the window has the keys and the change can be undone there.
    bool undoByKeyboard(Window& window, QXDocument& document) {
        return windowtest::waitUntilKeysReach(*gtk, window, document) && xdotool("key --clearmodifiers ctrl+z");
    }
};

TEST_F(MapEditingGtkTest, FileDragHelper) {
    const char* file = std::getenv("PLEXMORA_MAP_DRAG_FILE");
    if (!file)
        GTEST_SKIP() << "run by AFileFromAnotherProgramBecomesAnAttachment";
    auto window = std::make_shared<Window>(Rect{0, 0, 200, 120}, Window::Titled);
    window->setTitle("File drag helper");
    auto source = std::make_shared<FileDragSource>(Rect{0, 0, 200, 120});
    source->file = file;
    window->contentView()->addSubview(source);
    window->makeKeyAndOrderFront();
    // The point is written once the window is on the screen, painted and still.
    ASSERT_TRUE(windowtest::waitUntilShown(*gtk, *window));
    auto centre = gtk->screenPointOfWindowPoint(*window, {100, 60});
    const std::string written = std::getenv("PLEXMORA_MAP_DRAG_POINT");
    std::FILE* out = std::fopen((written + ".part").c_str(), "w");
    ASSERT_TRUE(out);
    std::fprintf(out, "%d %d\n", int(centre->x), int(centre->y));
    std::fclose(out);
    std::rename((written + ".part").c_str(), written.c_str());
    ASSERT_TRUE(gtk->runUntil([&] { return source->operation.has_value(); }, uitest::hangBound));
}

TEST_F(MapEditingGtkTest, ABranchDraggedOntoAnotherBecomesItsSubbranchUntilCtrlZ) {
    windowtest::installUndoMenu();
    windowtest::OpenWindow open;
    ASSERT_TRUE(open.controller);
    auto window = open.controller->window();
    // Wide enough for the whole map beside the sidebar, so both branches are on the screen.
    window->setFrame({0, 0, 1240, 800});
    QXLayoutContext* context = open.controller->layoutContext();
    ASSERT_TRUE(context);
    auto* view = dynamic_cast<QXMindMapView*>(context->view());
    ASSERT_TRUE(view);
    ASSERT_TRUE(windowtest::waitUntilShown(*gtk, *window));
    auto root = open.controller->documentNode()->rootBranches().front();
    ASSERT_GE(root->branches().size(), 2u);
    auto moved = root->branches()[0], target = root->branches()[1];
    const size_t count = root->branches().size();
    auto from = screenPointOf(*window, *view, moved.get()), to = screenPointOf(*window, *view, target.get());
    ASSERT_TRUE(from && to);
    dragOnScreen(*from, *to);
    ASSERT_TRUE(gtk->runUntil([&] { return moved->parentBranch() == target.get(); }, uitest::hangBound))
        << "the dragged branch did not move under the other";
    EXPECT_EQ(root->branches().size(), count - 1);
    EXPECT_EQ(target->branches().back(), moved);
    ASSERT_TRUE(undoByKeyboard(*window, *open.document));
    EXPECT_TRUE(gtk->runUntil([&] { return moved->parentBranch() == root.get(); }, uitest::hangBound)) << "Ctrl+Z did not undo";
    EXPECT_EQ(root->branches().front(), moved);
}

TEST_F(MapEditingGtkTest, AFileFromAnotherProgramBecomesAnAttachmentUntilCtrlZ) {
    if (std::getenv("PLEXMORA_MAP_DRAG_FILE"))
        GTEST_SKIP();
    testsupport::TemporaryFolder folder;
    const std::string file = folder.file("Meeting notes.txt"), pointFile = folder.file("helper.point");
    std::FILE* notes = std::fopen(file.c_str(), "w");
    ASSERT_TRUE(notes);
    std::fputs("agenda\n", notes);
    std::fclose(notes);

    windowtest::installUndoMenu();
    windowtest::OpenWindow open;
    ASSERT_TRUE(open.controller);
    auto window = open.controller->window();
    auto* view = dynamic_cast<QXMindMapView*>(open.controller->layoutContext()->view());
    ASSERT_TRUE(view);
    ASSERT_TRUE(windowtest::waitUntilShown(*gtk, *window));
    auto root = open.controller->documentNode()->rootBranches().front();
    auto branch = root->branches().back();
    const size_t attachments = branch->attachments().size();

    // The other program: this test program again, showing a window that drags the file.
    std::vector<std::string> variables = {"PLEXMORA_MAP_DRAG_FILE=" + file, "PLEXMORA_MAP_DRAG_POINT=" + pointFile};
    std::vector<char*> environment;
    for (char** e = environ; *e; ++e)
        environment.push_back(*e);
    for (auto& variable : variables)
        environment.push_back(variable.data());
    environment.push_back(nullptr);
    std::string filter = "--gtest_filter=MapEditingGtkTest.FileDragHelper";
    char exe[] = "/proc/self/exe";
    char* argv[] = {exe, filter.data(), nullptr};
    pid_t helper = -1;
    ASSERT_EQ(posix_spawn(&helper, exe, nullptr, nullptr, argv, environment.data()), 0);
    ASSERT_TRUE(gtk->runUntil([&] { return std::filesystem::exists(pointFile); }, uitest::hangBound));
    int x = 0, y = 0;
    std::FILE* point = std::fopen(pointFile.c_str(), "r");
    ASSERT_TRUE(point && std::fscanf(point, "%d %d", &x, &y) == 2);
    std::fclose(point);

    auto to = screenPointOf(*window, *view, branch.get());
    ASSERT_TRUE(to);
    dragOnScreen({double(x), double(y)}, *to);
    EXPECT_TRUE(gtk->runUntil([&] { return branch->attachments().size() == attachments + 1; }, uitest::hangBound))
        << "the dropped file did not become an attachment";
    int status = -1;
    gtk->runUntil([&] { return waitpid(helper, &status, WNOHANG) == helper; }, 30);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_EQ(branch->attachments().size(), attachments + 1);
    EXPECT_EQ(branch->attachments().back()->title(), "Meeting notes");
    EXPECT_NE(branch->attachments().back()->targetRef().find("Meeting"), std::string::npos);

    // A click on the branch brings the document window back to the front with the keys.
    to = screenPointOf(*window, *view, branch.get());
    ASSERT_TRUE(to);
    ASSERT_TRUE(windowtest::clickOnScreen(*to));
    ASSERT_TRUE(undoByKeyboard(*window, *open.document));
    EXPECT_TRUE(gtk->runUntil([&] { return branch->attachments().size() == attachments; }, uitest::hangBound))
        << "Ctrl+Z did not undo the drop";
}

// Clicks on the empty map one after the other, each as soon as the one before has emptied the selection, are single
// clicks: none adds a branch. Two there within the double-click interval add a root branch at that place, titled
// "Subject" and selected.
TEST_F(MapEditingGtkTest, ClicksOnTheEmptyMapInARowAddNothingADoubleClickAddsARootBranch) {
    testsupport::TemporaryFolder folder;
    auto* controller = open(folder.path().string(), "examples/welcome.zvd");
    ASSERT_TRUE(controller);
    auto* document = controller->documentNode();
    const size_t roots = document->rootBranches().size();
    for (int click = 1; click <= 3; ++click) {
        SCOPED_TRACE("click " + std::to_string(click));
        ASSERT_TRUE(clickEmptyMap(*controller));
        ASSERT_EQ(document->rootBranches().size(), roots);
    }
    // The pointer stays on the empty map where the last click left it.
    ASSERT_TRUE(xdotool("click --repeat 2 --delay 80 1"));
    ASSERT_TRUE(gtk->runUntil([&] { return document->rootBranches().size() == roots + 1; }, uitest::hangBound))
        << "a double-click on the empty map added no root branch";
    auto added = document->rootBranches().back();
    EXPECT_EQ(added->title(), localizedString("Subject"));
    EXPECT_TRUE(gtk->runUntil(
        [&] {
            auto selection = controller->selection();
            return selection && selection->allBranches().size() == 1 && selection->allBranches().front() == added;
        },
        uitest::hangBound))
        << "the added root branch is not selected";
}

} // namespace

#endif
