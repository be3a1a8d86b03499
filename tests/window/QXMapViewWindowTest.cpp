/*
 * Sends key events to the map view of a document window and checks the resulting branches, titles,
 * selection and undo steps. The first four tests go through MapWindow, which puts the view in
 * focus, drains the run loop after a key or a selection, and leaves the document model ready to be
 * read. The last test builds its windows by hand around a map laid out on another thread. The
 * current tool and the modal responder belong to shared objects, so the tests that type titles
 * finish with Return and the one that installs a responder removes it again.
 */
#include "window/WindowTestSupport.h"

#include "canvas/QXLayoutContext.h"
#include "canvas/QXToolManager.h"
#include "model/QXBranchNode.h"
#include "model/QXDocumentNode.h"
#include "platform/ui/Event.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Window.h"
#include "views/QXMindMapView.h"
#include "window/QXShareManager.h"

#include <algorithm>
#include <functional>
#include <thread>

using windowtest::OpenWindow;
namespace keycode = platform::keycode;

namespace {

// The map view of a window in a layout, first responder, with helpers for keys.
struct MapWindow {
    // Must stay the first member: the references below are bound from it in order of declaration,
    // and they are valid as long as it lives.
    OpenWindow open;
    QXWindowController& controller = *open.controller;
    QXDocumentNode& node = *controller.documentNode();
    QXMindMapView* view = nullptr;

    explicit MapWindow(int layout) {
        controller.setDocumentLayout(layout);
        platform::RunLoop::main().runUntilIdle();
        auto* scroll = dynamic_cast<platform::ScrollView*>(controller.documentView().get());
        // The layout's document view is a scroll view with the map inside it. If either cast
        // fails, view stays null and the test stops at its own assertion.
        view = scroll ? dynamic_cast<QXMindMapView*>(scroll->documentView()) : nullptr;
        // An EXPECT, because a fatal googletest assertion returns from its function and cannot be
        // used in a constructor.
        EXPECT_TRUE(view);
        if (view)
            controller.window()->makeFirstResponder(view);
    }
    // Goes through the application, as a real key press would, with the window named in the event.
    // Draining the loop lets a test read the outcome directly after the call.
    void key(const std::string& characters, uint16_t code, uint64_t flags = 0) {
        platform::Application::shared().sendEvent(platform::Event::keyEvent(
            platform::EventType::KeyDown, {}, flags, 0, controller.window().get(), characters, characters, false, code));
        platform::RunLoop::main().runUntilIdle();
    }
    void select(const std::shared_ptr<QXBranchNode>& branch) {
        controller.setSelection(QXSelection::selectionWithNode(branch));
        platform::RunLoop::main().runUntilIdle();
    }
    std::shared_ptr<QXBranchNode> selected() { return controller.selection()->topmostBranchNode(); }
    // Position among the parent's branches. The parent is dereferenced, so the branch must have
    // one; the calls here pass branches directly under the root.
    static int64_t indexOf(const std::shared_ptr<QXBranchNode>& branch) {
        const auto& siblings = branch->parentBranch()->branches();
        return std::find(siblings.begin(), siblings.end(), branch) - siblings.begin();
    }
};

} // namespace

TEST(QXMapViewWindowTest, ReturnAndDeleteAddAndRemoveBranchesWhereTheKeysSay) {
    MapWindow map(QXLayoutMindMap);
    ASSERT_TRUE(map.view);
    auto root = map.node.rootBranches().front();
    ASSERT_GE(root->branches().size(), 2u);
    auto child = root->branches()[1];
    const size_t count = root->branches().size();

    // Return alone and with Option add a sibling after the selected branch, Command adds a
    // sub-branch, and Shift puts a new branch between the selected one and its parent.
    struct Case {
        uint64_t flags;
        const char* what;
    } cases[] = {{0, "sibling"}, {platform::AlternateKeyMask, "sibling"}, {platform::CommandKeyMask, "sub"},
                 {platform::ShiftKeyMask, "pre"}};
    for (const auto& c : cases) {
        // Selected again for every case, since the previous one moved the selection to a branch
        // that undo has since removed.
        map.select(child);
        map.key("\r", keycode::Return, c.flags);
        auto added = map.selected();
        ASSERT_TRUE(added && added != child) << c.what;
        if (std::string(c.what) == "sibling") {
            EXPECT_EQ(added->parentBranch(), root.get());
            // The child stands at index 1, so the new sibling is expected at 2.
            EXPECT_EQ(MapWindow::indexOf(added), MapWindow::indexOf(child) + 1);
        } else if (std::string(c.what) == "sub") {
            EXPECT_EQ(added->parentBranch(), child.get());
            EXPECT_EQ(child->branches().back(), added);
        } else {
            EXPECT_EQ(added->parentBranch(), root.get());
            EXPECT_EQ(child->parentBranch(), added.get());
            // The new branch takes over the child's place at index 1 and the child moves beneath
            // it, so the root's number of branches does not change.
            EXPECT_EQ(MapWindow::indexOf(added), 1);
        }
        // A single undo has to take back the whole insertion. The count alone would not prove it
        // for the "sub" and "pre" cases, where it stays the same, so the child's parent is checked
        // as well; for "pre" that is what shows the difference.
        map.controller.qxDocument()->undoManager().undo();
        platform::RunLoop::main().runUntilIdle();
        EXPECT_EQ(root->branches().size(), count) << c.what;
        EXPECT_EQ(child->parentBranch(), root.get()) << c.what;
    }
    // A root branch gets a sub-branch.
    map.select(root);
    map.key("\r", keycode::Return);
    // The new branch is added last and becomes the selection, which makes it the one that the
    // Delete below removes.
    EXPECT_EQ(root->branches().size(), count + 1);
    EXPECT_EQ(map.selected(), root->branches().back());
    // Delete removes the selected branch and says so.
    map.key("\x7f", keycode::Delete);
    EXPECT_EQ(root->branches().size(), count);
    EXPECT_EQ(map.selected(), root); // the removed branch's parent
    EXPECT_EQ(map.view->lastAnnouncement(), "The selected branch was deleted");
}

TEST(QXMapViewWindowTest, OptionArrowsReorderSiblingsInATopDownMap) {
    MapWindow map(QXLayoutTopDown);
    ASSERT_TRUE(map.view);
    auto root = map.node.rootBranches().front();
    const auto n = int64_t(root->branches().size());
    // With a single branch the first would also be the last, and the order checks would pass
    // without anything moving.
    ASSERT_GE(n, 2);
    auto first = root->branches().front();
    auto last = root->branches().back();
    // The first sibling moves to the end; the last does not move further right.
    map.select(first);
    map.key("", keycode::LeftArrow, platform::AlternateKeyMask);
    EXPECT_EQ(root->branches().back(), first);
    // The moved branch keeps the selection, so the next key acts on it without selecting it again.
    EXPECT_EQ(map.selected(), first);
    map.key("", keycode::RightArrow, platform::AlternateKeyMask);
    EXPECT_EQ(root->branches().back(), first);
    // Plain arrows move the selection to the neighbour.
    map.key("", keycode::LeftArrow);
    EXPECT_NE(map.selected(), first);
}

TEST(QXMapViewWindowTest, TypingRenamesABranchAndUndoBringsTheTitleBack) {
    MapWindow map(QXLayoutMindMap);
    ASSERT_TRUE(map.view);
    auto child = map.node.rootBranches().front()->branches().front();
    const std::string before = child->title();
    map.select(child);
    // The first character opens the title editor and replaces the old title instead of adding to
    // it, which is why "Re" is expected below and not the old text followed by it.
    map.key("R", keycode::R, platform::ShiftKeyMask);
    map.key("e", keycode::E);
    EXPECT_EQ(QXToolManager::sharedManager().currentTool()->name(), "QXBranchTitleTool");
    // Saving commits what is typed.
    map.controller.documentWillSave(false);
    EXPECT_EQ(child->title(), "Re");
    map.key("x", keycode::X);
    map.key("\r", keycode::Return);
    EXPECT_EQ(child->title(), "Rex");
    // Return commits and also ends the editing tool, unlike the save.
    EXPECT_EQ(QXToolManager::sharedManager().currentTool(), nullptr);
    auto& undo = map.controller.qxDocument()->undoManager();
    // The save's commit and the Return are a step each.
    undo.undo();
    platform::RunLoop::main().runUntilIdle();
    EXPECT_EQ(child->title(), "Re");
    undo.undo();
    platform::RunLoop::main().runUntilIdle();
    EXPECT_EQ(child->title(), before);
}

// Printing and sharing record the title being typed and leave its editor going, so typing goes on renaming.
TEST(QXMapViewWindowTest, PrintingAndSharingRecordTheTitleBeingTypedAndTypingGoesOn) {
    // The closure receives the window because sharing is asked of its controller, while printing
    // is sent to the application without a target.
    struct Case {
        const char* command;
        std::function<void(MapWindow&)> run;
    } cases[] = {
        {"Print", [](MapWindow&) { platform::Application::shared().sendAction("printDocument:", nullptr, nullptr); }},
        {"Share", [](MapWindow& map) { map.controller.shareDocument(QXShareManager::SaveCopyService); }},
    };
    for (const auto& c : cases) {
        // A new window per case starts from an untouched title and an unedited document, so the
        // edited check further down says something about this command.
        MapWindow map(QXLayoutMindMap);
        ASSERT_TRUE(map.view);
        auto child = map.node.rootBranches().front()->branches().front();
        map.select(child);
        map.key("R", keycode::R, platform::ShiftKeyMask);
        map.key("e", keycode::E);
        // The print panel and the share sheet are cancelled.
        platform::Application::shared().setModalResponder(
            [](platform::Window&) -> std::optional<int64_t> { return platform::ModalResponseCancel; });
        c.run(map);
        platform::RunLoop::main().runUntilIdle();
        platform::Application::shared().setModalResponder(nullptr);
        EXPECT_EQ(child->title(), "Re") << c.command;
        // Cancelling the panel does not take back the recorded title, so the document counts as
        // edited.
        EXPECT_TRUE(map.controller.qxDocument()->isDocumentEdited()) << c.command;
        // Fatal, because the next line dereferences the current tool.
        ASSERT_NE(QXToolManager::sharedManager().currentTool(), nullptr) << c.command;
        EXPECT_EQ(QXToolManager::sharedManager().currentTool()->name(), "QXBranchTitleTool") << c.command;
        map.key("x", keycode::X);
        map.key("\r", keycode::Return);
        EXPECT_EQ(child->title(), "Rex") << c.command;
    }
}

// A map read and laid out on a worker thread, as a start with a file opens it, is the one the window shows: the map
// view adopts it instead of laying the map out again, and it follows edits from then on. A second window of the
// document lays out its own.
TEST(QXMapViewWindowTest, AMapLaidOutOnAWorkerIsTheOneTheWindowShows) {
    // Done on the main thread before the worker begins to read the document.
    QXProjectModelGlue::install();
    const std::string path = "examples/welcome.zvd";
    std::shared_ptr<QXDocumentNode> node;
    std::shared_ptr<QXLayoutContext> laidOut;
    // Joined at once, so the locals captured by reference outlive the thread and its results can
    // be read without a lock. What matters is that another thread does the work, not that it runs
    // alongside this one.
    std::thread([&] {
        bool native = false;
        node = QXDocument::readNativeNode(path, native, nullptr);
        // The name is empty if the file could not be read or its layout has no map. laidOut then
        // stays null and the assertion after the join reports it.
        const auto name = node ? QXWindowController::mapLayoutNameForDocumentLayout(int(node->documentLayout())) : "";
        if (!name.empty())
            laidOut = QXLayoutContext::createLaidOut(node, node->layoutForName(name));
    }).join();
    ASSERT_TRUE(node && laidOut);
    auto document = QXDocument::withReadNode(path, node, laidOut);
    std::vector<std::shared_ptr<QXWindowController>> controllers;
    // The first window is shown and settled before the second exists, so it is the one that takes
    // over the prepared layout.
    for (int i = 0; i < 2; ++i) {
        auto controller = std::make_shared<QXWindowController>();
        document->addWindowController(controller);
        controller->setQXDocument(document);
        controller->window()->setFrame({0, 0, 1000, 700});
        controller->showWindow();
        platform::RunLoop::main().runUntilIdle();
        controllers.push_back(controller);
    }
    EXPECT_EQ(controllers[0]->layoutContext(), laidOut.get());
    // Without this check a null context in the second window would pass the comparison below.
    ASSERT_NE(controllers[1]->layoutContext(), nullptr);
    EXPECT_NE(controllers[1]->layoutContext(), laidOut.get());
    // No layout is pending and a view is now attached: the context was adopted as it came from the
    // worker.
    EXPECT_FALSE(laidOut->needsLayout());
    EXPECT_NE(laidOut->view(), nullptr);

    auto root = node->rootBranches().front();
    const size_t count = root->branches().size();
    controllers[0]->setSelection(QXSelection::selectionWithNode(root->branches().front()));
    // With the first sub-branch selected, the new one lands right after it, at index 1, where its
    // cell is looked up below.
    controllers[0]->addBranch(0);
    platform::RunLoop::main().runUntilIdle();
    ASSERT_EQ(root->branches().size(), count + 1);
    EXPECT_FALSE(laidOut->needsLayout());
    // A cell for the new branch in the worker's own context shows that this context follows edits,
    // not merely that the window displays something.
    EXPECT_NE(laidOut->branchCellForNode(root->branches()[1].get()), nullptr);
    for (auto& controller : controllers) {
        controller->window()->close();
        // Detaches the controller from the document after its window has closed. The loop is
        // drained once more while the document and the layout are still in scope, so queued work
        // can finish with them alive.
        controller->setQXDocument(nullptr);
    }
    platform::RunLoop::main().runUntilIdle();
}
