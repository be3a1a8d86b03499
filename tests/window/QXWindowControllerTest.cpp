#include "window/WindowTestSupport.h"

#include "canvas/QXLayoutContext.h"
#include "model/QXBranchNode.h"
#include "model/QXDocumentNode.h"
#include "model/QXLayoutNode.h"
#include "model/QXStyleNode.h"
#include "media/QXMCMediaController.h"
#include "media/QXMCOutlineView.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/Window.h"
#include "window/QXViewsLayoutManager.h"

using windowtest::OpenWindow;

TEST(QXWindowControllerTest, OpensInTheStoredLayoutWithTheMapShown) {
    OpenWindow open;
    auto& controller = *open.controller;
    EXPECT_EQ(controller.documentLayout(), int(open.document->documentNode()->documentLayout()));
    ASSERT_NE(controller.layoutContext(), nullptr);
    auto view = controller.documentView();
    ASSERT_TRUE(view);
    EXPECT_TRUE(view->isDescendantOf(controller.viewsManager().canvasArea().get()));
    EXPECT_EQ(controller.window()->title(), "welcome.zvd");
    // The window's pixels hold the map: something other than the white page is drawn.
    controller.window()->displayIfNeeded();
    auto bitmap = controller.window()->backingBitmap();
    ASSERT_TRUE(bitmap);
    int coloured = 0;
    for (int y = 0; y < bitmap->pixelsHigh(); y += 4)
        for (int x = 0; x < bitmap->pixelsWide(); x += 4) {
            auto colour = bitmap->colorAtPixel(x, y);
            if (std::abs(colour.redComponent() - colour.blueComponent()) > 0.15 ||
                std::abs(colour.greenComponent() - colour.blueComponent()) > 0.15)
                ++coloured;
        }
    EXPECT_GT(coloured, 20);
}

// Print layout and back: focus, filter target and inspector come back; 9 is never stored.
TEST(QXWindowControllerTest, PrintLayoutRoundTripRestoresFocusAndInspector) {
    OpenWindow open;
    auto& controller = *open.controller;
    auto* node = controller.documentNode();
    controller.setDocumentLayout(QXLayoutMindMap);
    auto root = node->rootBranches().front();
    auto branch = root->branches().empty() ? root : root->branches().front();
    controller.layoutContext()->setFocusedBranch(branch.get());
    controller.inspectorManager().setActiveInspectorType(2);

    controller.setDocumentLayout(QXLayoutPrint);
    EXPECT_EQ(controller.documentLayout(), QXLayoutPrint);
    EXPECT_EQ(node->documentLayout(), QXLayoutMindMap);
    EXPECT_EQ(controller.inspectorManager().activeInspectorType(), 3);
    EXPECT_EQ(controller.layoutContext()->focusedBranch(), branch.get());

    controller.setDocumentLayout(QXLayoutMindMap);
    EXPECT_EQ(controller.documentLayout(), QXLayoutMindMap);
    EXPECT_EQ(controller.layoutContext()->focusedBranch(), branch.get());
    EXPECT_EQ(controller.inspectorManager().activeInspectorType(), 2);
    EXPECT_EQ(node->documentLayout(), QXLayoutMindMap);
}

// The print layout's inspector edits the layout it prints; outside the print layout there is none.
TEST(QXWindowControllerTest, ThePrintLayoutNamesTheLayoutItPrints) {
    OpenWindow open;
    auto& controller = *open.controller;
    controller.setDocumentLayout(QXLayoutMindMap);
    EXPECT_EQ(controller.printedLayoutNode(), nullptr);
    controller.setDocumentLayout(QXLayoutPrint);
    auto printed = controller.printedLayoutNode();
    ASSERT_TRUE(printed);
    EXPECT_EQ(printed, controller.documentNode()->layoutForName("mindmap"));
}

TEST(QXWindowControllerTest, LayoutSwitchesStoreTheLayoutAndFlipOrientation) {
    OpenWindow open;
    auto& controller = *open.controller;
    auto* node = controller.documentNode();
    struct Case {
        int layout;
        int stored;
    } cases[] = {{QXLayoutTopDown, 1}, {QXLayoutRightLeft, 6}, {QXLayoutLeftRight, 2}, {QXLayoutTimeline, 4},
                 {QXLayoutNone, 4},    {QXLayoutPrint, 4},     {QXLayoutMindMap, 0}};
    for (const auto& c : cases) {
        controller.setDocumentLayout(c.layout);
        EXPECT_EQ(node->documentLayout(), c.stored) << c.layout;
        if (c.layout == QXLayoutRightLeft || c.layout == QXLayoutLeftRight) {
            EXPECT_EQ(controller.layoutNode()->style()->documentLayoutOrientation(),
                      c.layout == QXLayoutLeftRight ? 0 : 1);
        }
    }
    // Showing another layout is a change to save, but no edit to undo.
    EXPECT_TRUE(open.document->isDocumentEdited());
    EXPECT_FALSE(open.document->undoManager().canUndo());
}

TEST(QXWindowControllerTest, SelectingNothingSelectsTheDocument) {
    OpenWindow open;
    auto& controller = *open.controller;
    auto* node = controller.documentNode();
    controller.setSelection(nullptr);
    ASSERT_EQ(controller.selection()->count(), 1u);
    EXPECT_EQ(controller.selection()->nodes()[0].get(), node);
    auto root = node->rootBranches().front();
    controller.setSelection(QXSelection::selectionWithArray({node->shared_from_this(), root}));
    ASSERT_EQ(controller.selection()->count(), 1u);
    EXPECT_EQ(controller.selection()->nodes()[0], root);
    EXPECT_EQ(controller.selectedBranch(), root.get());
}

TEST(QXWindowControllerTest, RelayoutRunsViewNoteAndSidebarInOrder) {
    OpenWindow open;
    auto& controller = *open.controller;
    auto& manager = controller.viewsManager();
    EXPECT_TRUE(manager.isInspectorVisible());
    EXPECT_EQ(manager.sidebar()->frame().width(), QXViewsLayoutManager::SidebarWidth);
    controller.setTextNoteVisible(true);
    controller.layoutDocumentViews(true);
    EXPECT_EQ(manager.lastSteps(), (std::vector<std::string>{"view", "note", "inspector"}));
    EXPECT_TRUE(manager.isTextNoteVisible());
    // Closing the pane at 180 and reopening opens it at 180; a remembered 40 reopens at 230.
    manager.setTextNoteHeight(180);
    controller.layoutDocumentViews(true);
    EXPECT_EQ(manager.textNotePane()->frame().height(), 180);
    controller.hideTextEditor();
    platform::RunLoop::main().runUntilIdle();
    controller.showTextEditor();
    platform::RunLoop::main().runUntilIdle();
    EXPECT_EQ(manager.textNotePane()->frame().height(), 180);
    controller.hideTextEditor();
    platform::RunLoop::main().runUntilIdle();
    manager.setTextNoteHeight(40);
    controller.showTextEditor();
    platform::RunLoop::main().runUntilIdle();
    EXPECT_EQ(manager.textNoteHeight(), QXViewsLayoutManager::DefaultTextNoteHeight);
    // Only a changed layout switches the view.
    manager.setAnimationsAllowed(true);
    controller.layoutDocumentViews(false);
    EXPECT_TRUE(manager.lastSteps().empty());
    EXPECT_EQ(QXViewsLayoutManager::constrainGanttSplitPosition(120), 200);
    EXPECT_EQ(QXViewsLayoutManager::constrainNoteSplitPosition(12), 30);
}

TEST(QXWindowControllerTest, ToolbarListsPerDocumentKind) {
    auto ordinary = QXWindowController::toolbarDefaultItemIdentifiers(false);
    auto style = QXWindowController::toolbarDefaultItemIdentifiers(true);
    EXPECT_EQ(ordinary.size(), 20u);
    EXPECT_EQ(ordinary.front(), "QXViews");
    EXPECT_EQ(ordinary.back(), "QXInspector");
    EXPECT_EQ(style.size(), 11u);
    EXPECT_EQ(QXWindowController::toolbarAllowedItemIdentifiers(false).size(), 37u);
    EXPECT_EQ(QXWindowController::toolbarAllowedItemIdentifiers(true).size(), 11u);
    EXPECT_EQ(QXWindowController::toolbarSelectableItemIdentifiers(false),
              (std::vector<std::string>{"QXPrintPreview", "QXBranchCnct"}));
    EXPECT_TRUE(QXWindowController::toolbarSelectableItemIdentifiers(true).empty());
    EXPECT_EQ(QXWindowController::viewsTypes(true).size(), 4u);
    EXPECT_EQ(QXWindowController::viewsTypes(false)[2], (std::pair<std::string, int>{"mapview_topdownright", 5}));
    for (int64_t segment : {0, 4, -1})
        EXPECT_EQ(QXWindowController::typeForSegment(segment), 0);
    EXPECT_EQ(QXWindowController::segmentForType(100), -1);
    EXPECT_EQ(QXWindowController::segmentForType(1), 3);
    EXPECT_EQ(QXWindowController::keyForDocumentLayout(5), "0");
    EXPECT_EQ(QXWindowController::keyForDocumentLayout(7), "7");
}

// Toolbar validation per layout: which items are enabled and how the Gantt layout relabels them.
TEST(QXWindowControllerTest, ToolbarValidationPerLayout) {
    OpenWindow open;
    auto& controller = *open.controller;
    controller.documentNode()->setTimeScaleType(6);
    auto item = [&](const std::string& identifier) { return controller.toolbarItemForIdentifier(identifier, true); };
    EXPECT_FALSE(item("QXNoSuchItem"));
    EXPECT_FALSE(item("QXPrintItem"));
    struct Case {
        int layout;
        const char* identifier;
        bool enabled;
        const char* label;
    } cases[] = {
        {QXLayoutMindMap, "QXAddBranch", true, "Branch"},      {QXLayoutGantt, "QXAddBranch", true, "Task"},
        {QXLayoutGantt, "QXAddPreBranch", true, "Summary-Task"}, {QXLayoutGantt, "QXAddSubBranch", true, "Sub-Task"},
        {QXLayoutPrint, "QXAddBranch", false, "Branch"},       {QXLayoutPrint, "QXViews", false, nullptr},
        {QXLayoutPrint, "QXFitToScreen", false, nullptr},      {QXLayoutOutline, "QXFitToScreen", false, nullptr},
        {QXLayoutTimeline, "QXLevels", false, nullptr},        {QXLayoutMindMap, "QXCompactMap", true, nullptr},
        {QXLayoutTimeline, "QXCompactMap", false, nullptr},    {QXLayoutPrint, "QXPrintPreview", true, nullptr},
        {QXLayoutMindMap, "QXFocusMode", true, nullptr},       {QXLayoutGantt, "QXFocusMode", false, nullptr},
        {QXLayoutOutline, "QXOverview", false, nullptr},       {QXLayoutPrint, "QXShareDocument", false, nullptr},
    };
    for (const auto& c : cases) {
        controller.setDocumentLayout(c.layout);
        auto toolbarItem = item(c.identifier);
        ASSERT_TRUE(toolbarItem) << c.identifier;
        EXPECT_EQ(controller.validateToolbarItem(*toolbarItem), c.enabled) << c.layout << " " << c.identifier;
        if (c.label) {
            EXPECT_EQ(toolbarItem->label(), c.label) << c.layout << " " << c.identifier;
        }
    }
}

// Menu validation as a table: layout x selection x action -> enabled, state, title.
TEST(QXWindowControllerTest, MenuValidationTable) {
    OpenWindow open;
    auto& controller = *open.controller;
    auto* node = controller.documentNode();
    auto root = node->rootBranches().front();
    std::shared_ptr<QXBranchNode> child = root->branches().empty() ? nullptr : root->branches().front();
    ASSERT_TRUE(child);
    enum Selection { Nothing, Root, Child, Both };
    using State = platform::ControlStateValue;
    struct Case {
        int layout;
        Selection selection;
        const char* action;
        int64_t tag;
        bool enabled;
        std::optional<State> state;
        const char* title;
    } cases[] = {
        {QXLayoutMindMap, Nothing, "switchToView:", 0, true, State::On, nullptr},
        {QXLayoutMindMap, Nothing, "switchToView:", 3, true, State::Off, nullptr},
        {QXLayoutPrint, Nothing, "switchToView:", 0, false, State::Off, nullptr},
        {QXLayoutPrint, Nothing, "togglePrintView:", 0, true, {}, "Hide Print View"},
        {QXLayoutMindMap, Nothing, "togglePrintView:", 0, true, {}, "Show Print View"},
        {QXLayoutRightLeft, Nothing, "switchToView:", 6, true, State::On, nullptr},
        {QXLayoutRightLeft, Nothing, "switchToView:", 2, true, State::Off, nullptr},
        {QXLayoutMindMap, Child, "addPrebranch:", 0, true, {}, nullptr},
        {QXLayoutMindMap, Root, "addPrebranch:", 0, false, {}, nullptr}, // a root branch has no parent
        {QXLayoutMindMap, Root, "detachBranch:", 0, false, {}, nullptr},
        {QXLayoutMindMap, Nothing, "resetInspectors:", 0, false, {}, nullptr},
        {QXLayoutMindMap, Nothing, "toggleInspector:", 2, true, State::Off, nullptr},
        {QXLayoutMindMap, Nothing, "toggleInspector:", 0, true, State::On, nullptr},
        {QXLayoutMindMap, Nothing, "toggleInspector:", 7, false, State::Off, nullptr},
        {QXLayoutOutline, Nothing, "toggleCompactMap:", 0, false, State::Off, nullptr},
        {QXLayoutMindMap, Nothing, "toggleCompactMap:", 0, true, State::Off, nullptr},
        {QXLayoutTimeline, Nothing, "toggleFocusMode:", 0, false, State::Off, nullptr},
        {QXLayoutOutline, Nothing, "fitToScreen:", 0, false, {}, nullptr},
        {QXLayoutGantt, Nothing, "actualSize:", 0, false, {}, nullptr},
        {QXLayoutMindMap, Nothing, "gotoToday:", 0, false, {}, nullptr},
        {QXLayoutGantt, Nothing, "gotoToday:", 0, true, {}, nullptr},
        {QXLayoutGantt, Child, "linkSelectedTask:", 0, false, {}, nullptr},
        {QXLayoutGantt, Both, "linkSelectedTask:", 0, true, {}, nullptr},
        {QXLayoutMindMap, Both, "paste:", 0, false, {}, nullptr},
        {QXLayoutMindMap, Nothing, "toggleFormatBar:", 0, true, {}, "Show Format Bar"},
        {QXLayoutMindMap, Child, "toggleFilter:", 0, true, State::Off, nullptr},
        {QXLayoutPrint, Child, "toggleFilter:", 0, false, State::Off, nullptr},
        {QXLayoutMindMap, Nothing, "undo:", 0, false, {}, nullptr},
        {QXLayoutMindMap, Nothing, "export:", 0, true, {}, nullptr},
        {QXLayoutMindMap, Nothing, "export:", 2, false, {}, nullptr},
        {QXLayoutMindMap, Nothing, "export:", 7, true, {}, nullptr},
        {QXLayoutPrint, Nothing, "export:", 0, false, {}, nullptr},
        {QXLayoutMindMap, Nothing, "noSuchAction:", 0, false, {}, nullptr},
        {QXLayoutMindMap, Nothing, "zoomIn:", 0, true, {}, nullptr},
    };
    node->setTimeScaleType(6);
    platform::RunLoop::main().runUntilIdle();
    open.document->undoManager().removeAllActions();
    for (const auto& c : cases) {
        controller.setDocumentLayout(c.layout);
        switch (c.selection) {
        case Nothing:
            controller.setSelection(nullptr);
            break;
        case Root:
            controller.setSelection(QXSelection::selectionWithNode(root));
            break;
        case Child:
            controller.setSelection(QXSelection::selectionWithNode(child));
            break;
        case Both:
            controller.setSelection(QXSelection::selectionWithArray({root, child}));
            break;
        }
        platform::MenuItem item("Item", c.action);
        item.setTag(c.tag);
        EXPECT_EQ(controller.validateMenuItem(item), c.enabled) << c.layout << " " << c.action << " " << c.tag;
        if (c.state) {
            EXPECT_EQ(item.state(), *c.state) << c.layout << " " << c.action << " " << c.tag;
        }
        if (c.title) {
            EXPECT_EQ(item.title(), c.title) << c.layout << " " << c.action;
        }
    }
}

TEST(QXWindowControllerTest, UndoBringsBackTheSelectionOfItsTime) {
    OpenWindow open;
    auto& controller = *open.controller;
    auto* node = controller.documentNode();
    auto root = node->rootBranches().front();
    controller.setSelection(QXSelection::selectionWithNode(root));
    auto& undo = open.document->undoManager();
    undo.beginUndoGrouping();
    root->setTitle("Changed title");
    undo.endUndoGrouping();
    controller.setSelection(nullptr);
    ASSERT_TRUE(undo.canUndo());
    undo.undo();
    EXPECT_NE(root->title(), "Changed title");
    ASSERT_EQ(controller.selection()->count(), 1u);
    EXPECT_EQ(controller.selection()->nodes()[0], root);
    // A group that holds nothing but the selection step is no edit.
    undo.beginUndoGrouping();
    undo.endUndoGrouping();
    EXPECT_FALSE(undo.canUndo());
}

TEST(QXWindowControllerTest, TheMediaLibraryOpensForTheWindowsDocument) {
    windowtest::OpenWindow open;
    ASSERT_TRUE(open.controller);
    EXPECT_TRUE(platform::Application::shared().sendAction("showMediaLibrary:", open.controller.get(), nullptr));
    auto& media = open.controller->mediaController();
    EXPECT_TRUE(media.window()->isVisible());
    EXPECT_EQ(media.documentNode(), open.controller->documentNode());
    EXPECT_GE(media.mediaOutline().numberOfRows(), 1);
    auto library = media.window();
    open.controller->window()->close();
    EXPECT_FALSE(library->isVisible());
}
