/*
 * Exercises the document window's controller on open windows: layouts, selection, undo, menu and
 * toolbar validation, toolbar contents and customization, popovers, the note pane and packing. A
 * typical test opens a window, calls the controller or sends an action or event as a user would,
 * then reads the result from the controller, the document node or the views manager. Tables run
 * row after row on one window, so a row starts from the state the row before it left. Showing or
 * hiding the note pane takes effect on a later pass of the run loop, which is why those calls are
 * followed by a drain. State shared between tests, such as the modal responder and the saved
 * toolbar, is cleared again at the end.
 */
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
#include "platform/ui/PopUpButton.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/Button.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/ToolbarCustomizationSheet.h"
#include "window/QXViewsLayoutManager.h"
#include "utilities/HSToolbarItem.h"
#include "media/QXAttachToolsController.h"
#include "media/QXCaptureToolsController.h"
#include "platform/ui/Popover.h"
#include "platform/ui/Alert.h"
#include "support/TestSupport.h"
#include "platform/ui/Application.h"
#include "document/QXDocument.h"

using windowtest::OpenWindow;

// Opened without a path, the window shows the welcome document. The test follows it from the
// stored layout through the view tree to the drawn pixels, so a view that exists but draws nothing
// still fails.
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
    // Every fourth pixel in both directions is sampled, one in sixteen, which keeps the scan short
    // and still finds shapes of a branch's size.
    for (int y = 0; y < bitmap->pixelsHigh(); y += 4)
        for (int x = 0; x < bitmap->pixelsWide(); x += 4) {
            auto colour = bitmap->colorAtPixel(x, y);
            // White, grey and black have equal components and give differences of 0, so they don't
            // count. A pixel of 0.9, 0.9, 0.6 differs by 0.3 and does.
            if (std::abs(colour.redComponent() - colour.blueComponent()) > 0.15 ||
                std::abs(colour.greenComponent() - colour.blueComponent()) > 0.15)
                ++coloured;
        }
    // More than 20 samples are asked for, so a few tinted pixels at the edge of something are not
    // enough.
    EXPECT_GT(coloured, 20);
}

// Print layout and back: focus, filter target and inspector come back; 9 is never stored.
TEST(QXWindowControllerTest, PrintLayoutRoundTripRestoresFocusAndInspector) {
    OpenWindow open;
    auto& controller = *open.controller;
    auto* node = controller.documentNode();
    controller.setDocumentLayout(QXLayoutMindMap);
    auto root = node->rootBranches().front();
    // A root without children stands in for its own child, so there is a valid branch to focus
    // whatever the document holds.
    auto branch = root->branches().empty() ? root : root->branches().front();
    controller.layoutContext()->setFocusedBranch(branch.get());
    controller.inspectorManager().setActiveInspectorType(2);

    controller.setDocumentLayout(QXLayoutPrint);
    // The controller's layout and the stored one part here: the controller reports the print
    // layout while the node keeps the mind map, which is what the way back relies on.
    EXPECT_EQ(controller.documentLayout(), QXLayoutPrint);
    EXPECT_EQ(node->documentLayout(), QXLayoutMindMap);
    // Entering the print layout replaces inspector 2 with 3. The 2 has to be remembered, because
    // leaving the print layout must show it again.
    EXPECT_EQ(controller.inspectorManager().activeInspectorType(), 3);
    // The context is asked for again after each switch and not kept in a variable, since the check
    // is about the context in use now.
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
    // The two are compared as pointers, so it must be the document's own mind map layout node; a
    // copy with equal settings would fail, and edits to it would be lost to the map.
    EXPECT_EQ(printed, controller.documentNode()->layoutForName("mindmap"));
}

// Goes through the layouts in one window and checks what the document stores for each. The
// horizontal pair also has to set the orientation in the layout's style.
TEST(QXWindowControllerTest, LayoutSwitchesStoreTheLayoutAndFlipOrientation) {
    OpenWindow open;
    auto& controller = *open.controller;
    auto* node = controller.documentNode();
    // The order of the rows matters. None and Print are not stored, so both expect the 4 that the
    // Timeline row before them left; moved elsewhere they would need another number.
    struct Case {
        int layout;
        int stored;
    } cases[] = {{QXLayoutTopDown, 1}, {QXLayoutRightLeft, 6}, {QXLayoutLeftRight, 2}, {QXLayoutTimeline, 4},
                 {QXLayoutNone, 4},    {QXLayoutPrint, 4},     {QXLayoutMindMap, 0}};
    for (const auto& c : cases) {
        controller.setDocumentLayout(c.layout);
        EXPECT_EQ(node->documentLayout(), c.stored) << c.layout;
        // Left-Right and Right-Left are told apart in the style by orientation 0 and 1. The other
        // layouts make no claim about it here.
        if (c.layout == QXLayoutRightLeft || c.layout == QXLayoutLeftRight) {
            EXPECT_EQ(controller.layoutNode()->style()->documentLayoutOrientation(),
                      c.layout == QXLayoutLeftRight ? 0 : 1);
        }
    }
    // Showing another layout is a change to save, but no edit to undo.
    EXPECT_TRUE(open.document->isDocumentEdited());
    // The switches must leave the undo stack empty even though the document now counts as edited,
    // so the two states can't be derived from each other.
    EXPECT_FALSE(open.document->undoManager().canUndo());
}

// The branches selected before a layout switch are selected after it, in every layout that shows branches, so a
// key typed next acts on them (a new map's centre, just shown Top-Down, is renamed by typing).
TEST(QXWindowControllerTest, TheSelectedBranchesStaySelectedAcrossLayouts) {
    OpenWindow open;
    auto& controller = *open.controller;
    auto* node = controller.documentNode();
    controller.setDocumentLayout(QXLayoutMindMap);
    auto root = node->rootBranches().front();
    // Two children are needed, because the child at index 1 is selected below and the one at index
    // 0 is removed later.
    ASSERT_GE(root->branches().size(), 2u);
    // The child comes before the root on purpose: the selection has to keep this order across
    // layouts, while the selected branch must be the root although it is second.
    const QXSelection::Nodes chosen{root->branches()[1], root};
    controller.setSelection(QXSelection::selectionWithArray(chosen));
    // Top-Down appears twice, reached from the mind map both times, the second time after the
    // other layouts have been shown.
    for (int layout : {QXLayoutTopDown, QXLayoutOutline, QXLayoutRightLeft, QXLayoutMindMap, QXLayoutTopDown}) {
        controller.setDocumentLayout(layout);
        ASSERT_EQ(controller.documentLayout(), layout);
        EXPECT_EQ(controller.selection()->nodes(), chosen) << layout;
        EXPECT_EQ(controller.selectedBranch(), root.get()) << layout;
    }
    // A branch removed meanwhile is not selected again; with no branch selected, the document is.
    controller.setSelection(QXSelection::selectionWithNode(root->branches()[0]));
    // Goes back to the mind map so that the later change to Top-Down is a real switch, which is
    // when the selection is carried over.
    controller.setDocumentLayout(QXLayoutMindMap);
    // This copy is taken before the removal. It keeps the branch alive, so that the selection
    // below can still name a node that is no longer in the map.
    auto removed = root->branches()[0];
    root->removeBranch(removed);
    controller.setSelection(QXSelection::selectionWithArray({removed, root}));
    controller.setDocumentLayout(QXLayoutTopDown);
    // The removed branch is dropped and the root beside it is kept: one stale node does not empty
    // the whole selection.
    EXPECT_EQ(controller.selection()->nodes(), QXSelection::Nodes{root});
    controller.setSelection(nullptr);
    controller.setDocumentLayout(QXLayoutMindMap);
    EXPECT_TRUE(controller.selection()->isDocument());
}

// The selection is never left empty: null stands for the document node. The document and a branch
// don't stay selected together either, since the branch pushes the document out.
TEST(QXWindowControllerTest, SelectingNothingSelectsTheDocument) {
    OpenWindow open;
    auto& controller = *open.controller;
    auto* node = controller.documentNode();
    controller.setSelection(nullptr);
    ASSERT_EQ(controller.selection()->count(), 1u);
    EXPECT_EQ(controller.selection()->nodes()[0].get(), node);
    auto root = node->rootBranches().front();
    // Selections hold shared pointers, so the raw document pointer is turned into one first. Of
    // the two nodes given, one is left.
    controller.setSelection(QXSelection::selectionWithArray({node->shared_from_this(), root}));
    ASSERT_EQ(controller.selection()->count(), 1u);
    EXPECT_EQ(controller.selection()->nodes()[0], root);
    EXPECT_EQ(controller.selectedBranch(), root.get());
}

// Follows a relayout through its steps and the heights the note pane takes. The steps are read by
// name from the manager, so both their order and their absence can be checked.
TEST(QXWindowControllerTest, RelayoutRunsViewNoteAndSidebarInOrder) {
    OpenWindow open;
    auto& controller = *open.controller;
    auto& manager = controller.viewsManager();
    EXPECT_TRUE(manager.isInspectorVisible());
    EXPECT_EQ(manager.sidebar()->frame().width(), QXViewsLayoutManager::SidebarWidth);
    controller.setTextNoteVisible(true);
    // Called with true, the relayout has run all three steps by the time the call returns, so the
    // list can be read without draining the run loop.
    controller.layoutDocumentViews(true);
    EXPECT_EQ(manager.lastSteps(), (std::vector<std::string>{"view", "note", "inspector"}));
    EXPECT_TRUE(manager.isTextNoteVisible());
    // Closing the pane at 180 and reopening opens it at 180; a remembered 40 reopens at 230.
    manager.setTextNoteHeight(180);
    controller.layoutDocumentViews(true);
    EXPECT_EQ(manager.textNotePane()->frame().height(), 180);
    controller.hideTextEditor();
    // Hiding and showing leave their relayout to the run loop. Without a drain after each, the
    // pane's frame would still be the one from before the request.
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
    // Nothing has changed since the last relayout, so the call with false must run no step at all,
    // even with animations allowed.
    controller.layoutDocumentViews(false);
    EXPECT_TRUE(manager.lastSteps().empty());
    // Both limits work as lower bounds on a proposed position: 120 is raised to 200 for the Gantt
    // split and 12 to 30 for the note split.
    EXPECT_EQ(QXViewsLayoutManager::constrainGanttSplitPosition(120), 200);
    EXPECT_EQ(QXViewsLayoutManager::constrainNoteSplitPosition(12), 30);
}

// The lists are compared as whole vectors, so order and repeated separators or spaces count as
// much as the identifiers. Passing true gives the shorter lists, which leave out items for editing
// branches such as QXAddBranch.
TEST(QXWindowControllerTest, ToolbarListsPerDocumentKind) {
    const std::string sep = platform::Toolbar::SeparatorItemIdentifier,
                      flex = platform::Toolbar::FlexibleSpaceItemIdentifier, space = platform::Toolbar::SpaceItemIdentifier;
    using List = std::vector<std::string>;
    EXPECT_EQ(QXWindowController::toolbarDefaultItemIdentifiers(false),
              (List{"QXViews",     sep,           "QXAddBranch",   "QXAddSubBranch",  flex,          "QXTextEditor",
                    "QXAddPicture", "QXIcons",     "QXBranchCnct",  "QXSuggestions",  "QXCaptureItem", "QXAttachItem", flex,
                    "QXNarration", "QXShareDocument", "QXFocusMode", "QXFitToScreen", "QXFilter",    "QXNumbering",
                    "QXLevels",    flex,          "QXInspector"}));
    EXPECT_EQ(QXWindowController::toolbarDefaultItemIdentifiers(true),
              (List{"QXViews", "QXRootShapes", "QXBranchShape", "QXStyles", "QXBackgrounds", "QXColorStyles", sep,
                    "QXFitToScreen", sep, flex, "QXInspector"}));
    // Whatever stands in the default list for false also has to be allowed here. There are 37
    // entries; without the separator and the two kinds of space, 34 are left, the number the
    // customization sheet offers.
    EXPECT_EQ(QXWindowController::toolbarAllowedItemIdentifiers(false),
              (List{sep,           flex,           space,          "QXBranchCnct",   "QXRootShapes",   "QXBranchShape",
                    "QXStyles",    "QXColorStyles", "QXAddPicture", "QXNumbering",    "QXIcons",        "QXSuggestions",
                    "QXCaptureItem", "QXAttachItem", "QXNarration", "QXPrintPreview", "QXViews",        "QXOverview",
                    "QXFitToScreen", "QXCompactMap", "QXInspector", "QXTextEditor",   "QXFocusMode",    "QXFilter",
                    "QXShareDocument", "QXLegend",   "QXBibliography", "QXIndentItem", "QXOutdentItem", "QXMoveupItem",
                    "QXMovedownItem", "QXLevels",    "QXAddBranch",  "QXAddRootBranch", "QXAddPreBranch", "QXAddSubBranch",
                    "QXPresentationMode"}));
    EXPECT_EQ(QXWindowController::toolbarAllowedItemIdentifiers(true),
              (List{sep, flex, space, "QXRootShapes", "QXBranchShape", "QXStyles", "QXColorStyles", "QXViews",
                    "QXOverview", "QXFitToScreen", "QXInspector"}));
    EXPECT_EQ(QXWindowController::toolbarSelectableItemIdentifiers(false),
              (std::vector<std::string>{"QXPrintPreview", "QXBranchCnct"}));
    EXPECT_TRUE(QXWindowController::toolbarSelectableItemIdentifiers(true).empty());
    EXPECT_EQ(QXWindowController::viewsTypes(true).size(), 4u);
    EXPECT_EQ(QXWindowController::viewsTypes(false)[2], (std::pair<std::string, int>{"mapview_topdownright", 5}));
    // The inspector control has segments 0 to 3, so 4 and -1 lie outside it. They fall back to
    // type 0, the same type that segment 0 has.
    for (int64_t segment : {0, 4, -1})
        EXPECT_EQ(QXWindowController::typeForSegment(segment), 0);
    // A type without a segment gives -1, which selects nothing. The numbers of types and segments
    // differ: type 1 sits at segment 3.
    EXPECT_EQ(QXWindowController::segmentForType(100), -1);
    EXPECT_EQ(QXWindowController::segmentForType(1), 3);
    // The key is not simply the layout's number: layout 5 gives "0", while 7 gives "7".
    EXPECT_EQ(QXWindowController::keyForDocumentLayout(5), "0");
    EXPECT_EQ(QXWindowController::keyForDocumentLayout(7), "7");
}

// Toolbar validation per layout: which items are enabled and how the Gantt layout relabels them.
TEST(QXWindowControllerTest, ToolbarValidationPerLayout) {
    OpenWindow open;
    auto& controller = *open.controller;
    controller.documentNode()->setTimeScaleType(6);
    // Each call asks the controller for the item by identifier, so the table can also test items
    // that the default toolbar does not contain.
    auto item = [&](const std::string& identifier) { return controller.toolbarItemForIdentifier(identifier, true); };
    // An identifier the controller doesn't know gives null and not an empty item, so callers have
    // to check the result.
    EXPECT_FALSE(item("QXNoSuchItem"));
    EXPECT_FALSE(item("QXPrintItem"));
    // A null label means that the label is not checked in that row, so rows about enabling alone
    // don't depend on wording.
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
        // The layout is switched before the item is fetched and validated, because the answer
        // depends on the layout shown at that moment.
        controller.setDocumentLayout(c.layout);
        auto toolbarItem = item(c.identifier);
        ASSERT_TRUE(toolbarItem) << c.identifier;
        // Validation does two things: it returns whether the item is enabled and it sets the
        // label. The label is therefore read after this call; in the Gantt layout QXAddBranch then
        // says "Task".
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
    // Calling front() on an empty list is undefined, so a childless root gives null here and the
    // assertion below stops the test before the rows that select a child.
    std::shared_ptr<QXBranchNode> child = root->branches().empty() ? nullptr : root->branches().front();
    ASSERT_TRUE(child);
    // Nothing means the document is selected, since a null selection becomes that. Both is the
    // root with its child, which the rows for linking tasks and for pasting need.
    enum Selection { Nothing, Root, Child, Both };
    using State = platform::ControlStateValue;
    // An empty state or a null title is not checked. The tag picks the entry within an action:
    // with Right-Left shown, switchToView: is on for tag 6 and off for tag 2.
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
    // The undo stack is emptied after the setup and the drained run loop, because one row expects
    // undo: to be disabled and any step registered so far would enable it.
    open.document->undoManager().removeAllActions();
    for (const auto& c : cases) {
        // The layout comes first and the selection second, since a layout switch carries the
        // earlier branches over and would mix them with this row's selection.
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
        // A new item with a neutral title is made for each row, so the state and title read below
        // come from this validation and not from an earlier one.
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

// Changes a title while the root is selected, selects something else, then undoes. Both the title
// and the selection that went with it have to return.
TEST(QXWindowControllerTest, UndoBringsBackTheSelectionOfItsTime) {
    OpenWindow open;
    auto& controller = *open.controller;
    auto* node = controller.documentNode();
    auto root = node->rootBranches().front();
    controller.setSelection(QXSelection::selectionWithNode(root));
    auto& undo = open.document->undoManager();
    // The group is opened by hand so that the title change is one closed step, which a single undo
    // takes back completely.
    undo.beginUndoGrouping();
    root->setTitle("Changed title");
    undo.endUndoGrouping();
    // Moves the selection away after the group is closed. Without this the root would still be
    // selected and the check after the undo would prove nothing.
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

// Opens the library by its action with the controller as target, as a menu would, and checks that
// it shows this window's document and goes away with it.
TEST(QXWindowControllerTest, TheMediaLibraryOpensForTheWindowsDocument) {
    windowtest::OpenWindow open;
    ASSERT_TRUE(open.controller);
    EXPECT_TRUE(platform::Application::shared().sendAction("showMediaLibrary:", open.controller.get(), nullptr));
    auto& media = open.controller->mediaController();
    EXPECT_TRUE(media.window()->isVisible());
    EXPECT_EQ(media.documentNode(), open.controller->documentNode());
    EXPECT_GE(media.mediaOutline().numberOfRows(), 1);
    // The library window is taken before the document window closes, so the last check need not
    // ask the controller for it again.
    auto library = media.window();
    open.controller->window()->close();
    EXPECT_FALSE(library->isVisible());
}

// The item kinds of the window's toolbar as the strings table makes them: the inspector a segmented control of four,
// five pop-ups, plain buttons otherwise, each with its action, tag and a tool tip in words.
TEST(QXWindowControllerTest, ToolbarItemKindsFromTheStringsTable) {
    OpenWindow open;
    auto& controller = *open.controller;
    // The kind is told by the class of the item's view: a segmented control, a pop-up button, or
    // neither for a plain item.
    enum Kind { Plain, PopUp, Segmented };
    struct Case {
        const char* identifier;
        Kind kind;
        const char* action;
        int64_t tag;
    } cases[] = {
        {"QXInspector", Segmented, "toggleInspector:", 0},     {"QXViews", PopUp, "switchToView:", 0},
        {"QXLevels", PopUp, "changeLevel:", 0},                {"QXFocusMode", PopUp, "toggleFocusMode:", 0},
        {"QXNumbering", PopUp, "switchDocumentNumbering:", 0}, {"QXShareDocument", PopUp, "shareDocument:", 0},
        {"QXAddRootBranch", Plain, "addRootBranch:", 1},       {"QXPrintPreview", Plain, "togglePrintView:", 9},
        {"QXStyles", Plain, "showDocumentStyles:", -1},        {"QXAttachItem", Plain, "showAttachTools:", 0},
        {"QXOverview", Plain, "toggleOverview:", 0},           {"QXLegend", Plain, "toggleLegend:", 0},
        {"QXLevel3", Plain, "changeLevel:", 3},                {"QXFullScreen", Plain, "toggleFullScreenMode:", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.identifier);
        auto item = controller.toolbarItemForIdentifier(c.identifier, true);
        ASSERT_TRUE(item);
        EXPECT_EQ(item->action(), c.action);
        EXPECT_EQ(item->tag(), c.tag);
        auto* view = item->view().get();
        // A dynamic_cast of a null view gives null, so a plain item passes both checks even when
        // it has no view. Comparing with the kind also makes sure that no other item has such a
        // control.
        EXPECT_EQ(dynamic_cast<platform::SegmentedControl*>(view) != nullptr, c.kind == Segmented);
        EXPECT_EQ(dynamic_cast<platform::PopUpButton*>(view) != nullptr, c.kind == PopUp);
        // Words, not the identifier.
        EXPECT_NE(item->toolTip(), c.identifier);
        EXPECT_NE(item->label(), c.identifier);
        // The levels' own items only name the pop-up's entries.
        EXPECT_EQ(item->iconName().empty(), std::string(c.identifier) == "QXLevel3");
    }
    auto inspector = controller.toolbarItemForIdentifier("QXInspector", true);
    auto* segments = dynamic_cast<platform::SegmentedControl*>(inspector->view().get());
    // The count is asserted, not just expected, because the next lines ask for segments 1 and 2.
    ASSERT_EQ(segments->segmentCount(), 4);
    EXPECT_EQ(segments->toolTipForSegment(1), "Format Inspector");
    EXPECT_EQ(segments->labelForSegment(2), "Document");
}

// The pop-ups' entries: every layout with its tag (Gantt last), six levels, four focus scales, eight numberings.
TEST(QXWindowControllerTest, ToolbarPopUpsListTheirChoices) {
    OpenWindow open("examples/project.zvd");
    auto& controller = *open.controller;
    // Counting starts at 1, so the item at index 0 is left out of the lists. The n-th listed entry
    // is therefore item n of the button. A null button gives an empty list, which fails the
    // comparison without a crash.
    auto entries = [](platform::PopUpButton* button) {
        std::vector<std::pair<std::string, int64_t>> out;
        for (int64_t i = 1; button && i < button->numberOfItems(); ++i)
            out.emplace_back(button->itemAtIndex(i)->title(), button->itemAtIndex(i)->tag());
        return out;
    };
    using Entries = std::vector<std::pair<std::string, int64_t>>;
    // Asserted because the tag and an item are read through this pointer further down.
    ASSERT_TRUE(controller.toolbarMapViewPopUpButton());
    EXPECT_EQ(entries(controller.toolbarMapViewPopUpButton()),
              (Entries{{"Mind Map", 0}, {"Top-Down", 1}, {"Top-Down Right", 5}, {"Left-Right", 2},
                       {"Right-Left", 6}, {"Outline", 3}, {"Timeline", 4}, {"Gantt", 7}}));
    EXPECT_EQ(controller.toolbarMapViewPopUpButton()->tag(), -1); // filled
    EXPECT_EQ(entries(controller.toolbarLevelsPopUpButton()),
              (Entries{{"All Levels", 0}, {"Level 1", 1}, {"Level 2", 2}, {"Level 3", 3}, {"Level 4", 4},
                       {"All Levels", 0}}));
    EXPECT_EQ(entries(controller.toolbarFocusModePopUpButton()),
              (Entries{{"Off", -1}, {"100%", 100}, {"200%", 200}, {"400%", 400}}));
    auto numbering = entries(controller.toolbarNumberingPopUpButton());
    // Asserted before the entries 0 and 7 are read, since a shorter list would be read past its
    // end.
    ASSERT_EQ(numbering.size(), 8u);
    EXPECT_EQ(numbering[0], (std::pair<std::string, int64_t>{"No numbering scheme", 0}));
    EXPECT_EQ(numbering[7].second, 7);
    // The text-only form of the levels lists five.
    auto levels = controller.toolbar()->items();
    // The toolbar's own items are searched here, because the text form belongs to the item in the
    // window. Its menu has five entries where the pop-up lists six.
    for (const auto& item : levels)
        if (item->itemIdentifier() == "QXLevels") {
            // The cast is to a reference, so an item of another class throws and fails the test at
            // once.
            auto form = dynamic_cast<HSToolbarItem&>(*item).menuFormRepresentation();
            ASSERT_TRUE(form && form->submenu());
            EXPECT_EQ(form->submenu()->numberOfItems(), 5);
        }

    // Choosing Gantt from the pop-up switches the layout; a numbering entry numbers the document.
    auto gantt = controller.toolbarMapViewPopUpButton()->itemAtIndex(8);
    // Gantt is the eighth listed entry and so item 8. It has to be enabled first, because the
    // action below is sent directly.
    ASSERT_TRUE(platform::Application::shared().isMenuItemEnabled(*gantt));
    platform::Application::shared().sendAction(gantt->action(), gantt->target().get(), gantt.get());
    EXPECT_EQ(controller.documentLayout(), QXLayoutGantt);
    // Item 3 is the third entry. The first entry has tag 0, so this one stands for numbering 2,
    // which the document must then hold.
    auto scheme = controller.toolbarNumberingPopUpButton()->itemAtIndex(3);
    platform::Application::shared().sendAction(scheme->action(), scheme->target().get(), scheme.get());
    EXPECT_EQ(controller.documentNode()->documentNumbering(), 2);
}

// The inspector's segments: each asks for its type, the shown one again hides it; another sender hides it too.
TEST(QXWindowControllerTest, InspectorSegmentsToggleTheirTypes) {
    OpenWindow open;
    auto& controller = *open.controller;
    // The item already in the window's toolbar is looked up, since its control and target are the
    // ones a click would use.
    std::shared_ptr<platform::ToolbarItem> item;
    for (const auto& candidate : controller.toolbar()->items())
        if (candidate->itemIdentifier() == "QXInspector")
            item = candidate;
    ASSERT_TRUE(item);
    auto* segments = dynamic_cast<platform::SegmentedControl*>(item->view().get());
    ASSERT_TRUE(segments);
    auto& manager = controller.inspectorManager();
    // Neighbouring segments differ in this order, because asking for the type already shown would
    // hide the inspector and not switch it.
    for (int64_t segment : {1, 2, 0}) {
        segments->setSelectedSegment(segment);
        platform::Application::shared().sendAction("toggleInspector:", item->target().get(), segments);
        EXPECT_EQ(manager.activeInspectorType(), QXWindowController::typeForSegment(segment));
        // Validation sets the control from the inspector that is shown, so afterwards it must
        // still stand at the chosen segment.
        controller.validateToolbarItem(*item);
        EXPECT_EQ(segments->selectedSegment(), segment);
    }
    // Segment 0 is still selected and its type is shown, so the same request now hides the
    // inspector; -1 means that none is active.
    platform::Application::shared().sendAction("toggleInspector:", item->target().get(), segments);
    EXPECT_EQ(manager.activeInspectorType(), -1);
    segments->setSelectedSegment(1);
    platform::Application::shared().sendAction("toggleInspector:", item->target().get(), segments);
    // Segment 1 asks for type 2, so the action has to translate the segment and can't use its
    // index as the type.
    EXPECT_EQ(manager.activeInspectorType(), 2);
    // Here the sender is the toolbar item and not the segmented control, so no segment is asked
    // for and the inspector shown is simply hidden.
    platform::Application::shared().sendAction("toggleInspector:", item->target().get(), item.get());
    EXPECT_EQ(manager.activeInspectorType(), -1);
}

// The customization sheet: a check box adds an item before the last flexible space, the choice is saved per user
// and the next window's toolbar starts with it; Restore Defaults puts the defaults back.
TEST(QXWindowControllerTest, CustomizedToolbarIsKeptForTheNextWindow) {
    // The choice lives in the user defaults, which outlast a window. The key is removed at the
    // start so the first window has the default toolbar, and again at the end so later tests do
    // too.
    auto& defaults = platform::UserDefaults::standardUserDefaults();
    const std::string key = "NSToolbar Configuration QXToolbar";
    defaults.removeObjectForKey(key);
    {
        OpenWindow open;
        auto window = open.controller->window();
        auto* toolbar = open.controller->toolbar();
        ASSERT_TRUE(platform::Application::shared().sendAction("runToolbarCustomizationPalette:", window.get(), nullptr));
        // The sheet is found through the window it is attached to; the cast also proves that it is
        // the customization sheet and not some other one.
        auto* sheet = dynamic_cast<platform::ToolbarCustomizationSheet*>(window->attachedSheet());
        ASSERT_TRUE(sheet);
        // Every allowed item but the spaces, each once.
        EXPECT_EQ(sheet->offeredIdentifiers().size(), 34u);
        auto* legend = sheet->checkboxForIdentifier("QXLegend");
        ASSERT_TRUE(legend);
        EXPECT_EQ(legend->state(), platform::ControlStateValue::Off);
        EXPECT_EQ(sheet->checkboxForIdentifier("QXViews")->state(), platform::ControlStateValue::On);
        // The two clicks test both directions: the legend's box is off, so this adds the item,
        // while the narration's item is in the default toolbar and is removed by the next click.
        legend->performClick();
        sheet->checkboxForIdentifier("QXNarration")->performClick();
        auto ids = toolbar->itemIdentifiers();
        // The size is checked first because it is unsigned: with fewer than three items, the
        // subtraction below would wrap to a huge index.
        ASSERT_GE(ids.size(), 3u);
        // The default toolbar ends with a flexible space and the inspector, so a new item put
        // before that space is third from the end.
        EXPECT_EQ(ids[ids.size() - 3], "QXLegend");
        EXPECT_EQ(ids[ids.size() - 2], platform::Toolbar::FlexibleSpaceItemIdentifier);
        EXPECT_EQ(std::count(ids.begin(), ids.end(), "QXNarration"), 0);
        sheet->doneButton().performClick();
        EXPECT_EQ(window->attachedSheet(), nullptr);
    }
    {
        OpenWindow next;
        // The first window is gone by now, so its choice can reach this toolbar through the saved
        // configuration alone.
        auto ids = next.controller->toolbar()->itemIdentifiers();
        EXPECT_EQ(std::count(ids.begin(), ids.end(), "QXLegend"), 1);
        EXPECT_EQ(std::count(ids.begin(), ids.end(), "QXNarration"), 0);
        // A style template keeps its own toolbar.
        auto window = next.controller->window();
        platform::Application::shared().sendAction("runToolbarCustomizationPalette:", window.get(), nullptr);
        auto* sheet = dynamic_cast<platform::ToolbarCustomizationSheet*>(window->attachedSheet());
        ASSERT_TRUE(sheet);
        sheet->restoreDefaultsButton().performClick();
        EXPECT_EQ(next.controller->toolbar()->itemIdentifiers(), QXWindowController::toolbarDefaultItemIdentifiers(false));
        sheet->doneButton().performClick();
    }
    auto saved = defaults.dictionaryForKey(key);
    ASSERT_TRUE(saved.count("TB Item Identifiers"));
    // Restoring the defaults saves them as a list and doesn't delete the entry, so the stored
    // configuration is still there with the default number of items.
    EXPECT_EQ(saved["TB Item Identifiers"].arrayValue().size(), QXWindowController::toolbarDefaultItemIdentifiers(false).size());
    defaults.removeObjectForKey(key);
}

// A popover opened from a toolbar item points at the item: the attach tools sit under it.
TEST(QXWindowControllerTest, ToolbarPopoversOpenUnderTheirItem) {
    OpenWindow open;
    auto& controller = *open.controller;
    auto window = controller.window();
    // Off the screen's edge, where a popover would slide along it.
    window->setFrame({300, 200, 1000, 700});
    auto root = controller.documentNode()->rootBranches().front();
    controller.setSelection(QXSelection::selectionWithNode(root));
    auto* toolbar = controller.toolbar();
    for (const char* identifier : {"QXCaptureItem", "QXAttachItem"}) {
        SCOPED_TRACE(identifier);
        std::shared_ptr<platform::ToolbarItem> item;
        for (const auto& candidate : toolbar->items())
            if (candidate->itemIdentifier() == identifier)
                item = candidate;
        if (!item) {
            // An item missing from the toolbar is added in front for this test. The list is built
            // in place from the current identifiers, which leaves the other items as they were,
            // and the new one is then the first item.
            toolbar->setItemIdentifiers([&] {
                auto ids = toolbar->itemIdentifiers();
                ids.insert(ids.begin(), identifier);
                return ids;
            }());
            item = toolbar->items().front();
        }
        const platform::Rect at = window->rectOfToolbarItem(*item);
        ASSERT_FALSE(at.isEmpty());
        // In window coordinates y grows upwards and the toolbar lies above the frame's height, so
        // an item's lower edge is at least that high.
        EXPECT_GE(at.minY(), window->frame().height());
        platform::Application::shared().sendAction(item->action(), item->target().get(), item.get());
        platform::RunLoop::main().runUntilIdle();
        // The two controllers have different classes; casting one to their common base lets both
        // arms of the choice give a reference to the controller itself.
        QXPopoverController& popover = std::string(identifier) == "QXCaptureItem"
                                           ? static_cast<QXPopoverController&>(controller.capturePopoverController())
                                           : controller.attachPopoverController();
        ASSERT_TRUE(popover.popover() && popover.popover()->isShown() && popover.popover()->window());
        const platform::Rect shown = popover.popover()->window()->frame();
        // The middle of the item's lower edge, moved to screen coordinates, because the popover is
        // a window of its own and its frame is given in those.
        const platform::Point middle = window->convertPointToScreen({at.midX(), at.minY()});
        EXPECT_NEAR(shown.midX(), middle.x, 2);
        // With y growing upwards, a popover under the item has its top edge at or below the item's
        // lower edge.
        EXPECT_LE(shown.maxY(), middle.y);
        // Closed before the next item, so that the second popover is not checked while the first
        // is still open.
        popover.close();
    }
}

// The note pane's divider: dragged to 30 points or less it shuts the pane for the window controller (whole, once
// let go of), dragged up again it opens it at the height the drag ends; the canvas keeps at least 30 points.
TEST(QXWindowControllerTest, TheNoteDividerDraggedShutsAndOpensThePane) {
    OpenWindow open;
    auto& controller = *open.controller;
    auto& manager = controller.viewsManager();
    controller.showTextEditor();
    platform::RunLoop::main().runUntilIdle();
    ASSERT_TRUE(manager.isTextNoteVisible());
    // Everything below goes through this split view and its window with real mouse events, not
    // through the manager's setters, so the controller has to learn of the change from the drag.
    auto& split = *manager.textNoteSplit();
    auto& window = *split.window();
    auto& app = platform::Application::shared();
    // Drags divider 0 to a height of the pane above the split's bottom edge.
    auto drag = [&](double paneHeight) {
        // Converting to a null view gives window coordinates, which mouse events use.
        const platform::Rect divider = split.convertRectToView(split.dividerRectAtIndex(0), nullptr);
        const platform::Rect whole = split.convertRectToView(split.bounds(), nullptr);
        // The split view is flipped: its bottom edge is the window's lowest y.
        const double y = whole.minY() + paneHeight + split.dividerThickness() / 2;
        // The press is at the divider's middle, and the target includes half its thickness, so
        // that the pane below it gets the wanted height. For 150 points and a divider of 10, the
        // target is 155 above the split's bottom edge.
        const platform::Point from{divider.midX(), divider.midY()}, to{divider.midX(), y};
        // The drag and the release are queued before the press is sent, so they are already
        // waiting when the press starts the drag.
        app.postEvent(platform::Event::mouseEvent(platform::EventType::LeftMouseDragged, to, 0, 0, &window, 1));
        app.postEvent(platform::Event::mouseEvent(platform::EventType::LeftMouseUp, to, 0, 0, &window, 1));
        app.sendEvent(platform::Event::mouseEvent(platform::EventType::LeftMouseDown, from, 0, 0, &window, 1));
        // Events the drag did not use are thrown away, so that a leftover release can't end the
        // next drag early.
        app.discardEventsMatchingMask(platform::AnyEventMask);
        platform::RunLoop::main().runUntilIdle();
    };
    // The rows run on one window in this order, so 120 also tests opening a pane that is shut. 31
    // and 30 mark the border: at 31 the pane stays open, at 30 it shuts.
    struct Case {
        double dragTo;
        bool visible;
        double paneHeight;
    };
    const Case cases[] = {
        {150, true, 150},
        {20, false, 0}, // shut whole once let go of
        {-5, false, 0},
        {120, true, 120},
        {31, true, 31},
        {30, false, 0},
        {200, true, 200},
    };
    for (const Case& c : cases) {
        drag(c.dragTo);
        // The controller and the manager are asked separately, because a drag changes the frames
        // in the split view and both have to agree with the result.
        EXPECT_EQ(controller.isTextNoteVisible(), c.visible) << c.dragTo;
        EXPECT_EQ(manager.isTextNoteVisible(), c.visible) << c.dragTo;
        EXPECT_NEAR(manager.textNotePane()->frame().height(), c.paneHeight, 1) << c.dragTo;
    }
    // The canvas above keeps its 30 points however far up the divider goes.
    drag(split.bounds().height());
    // Dragging over the split's whole height would leave the canvas nothing, so the divider must
    // stop early and keep the canvas at its smallest height.
    EXPECT_EQ(manager.canvasArea()->frame().height(), QXViewsLayoutManager::SmallestUpperPaneHeight);
    // The menu's toggle closes and reopens at the height the pane had.
    drag(180);
    // The height to come back to is the 180 of the last drag; it was never set through the
    // manager, so the drag itself must have stored it.
    controller.hideTextEditor();
    platform::RunLoop::main().runUntilIdle();
    EXPECT_TRUE(manager.textNotePane()->isHidden());
    controller.showTextEditor();
    platform::RunLoop::main().runUntilIdle();
    EXPECT_EQ(manager.textNotePane()->frame().height(), 180);
}

// Pack... asks first and Unpack... says why it cannot: each alert's heading is a sentence, its window is titled
// after the command. Cancel leaves the map unpacked; OK packs it.
TEST(QXWindowControllerTest, PackAndUnpackAlertsAreTitledAfterTheCommand) {
    // An empty path gives a document without a file of its own, which is then saved into a
    // temporary folder, so no sample document is changed by packing.
    OpenWindow open("");
    ASSERT_TRUE(open.controller);
    testsupport::TemporaryFolder folder;
    platform::Error error;
    ASSERT_TRUE(open.document->saveToURL(folder.file("map.zvd"), QXPlexmoraDocumentType,
                                         platform::SaveOperationType::SaveAs, &error))
        << error.failureReason;
    std::vector<std::string> shown;
    // The number of the button to press, counted from 0. The responder holds it by reference, so
    // changing it between two commands changes the answer without installing the responder again.
    int64_t answer = 1;
    platform::Application::shared().setModalResponder([&](platform::Window& window) -> std::optional<int64_t> {
        auto* alert = platform::Alert::alertOfWindow(window);
        // Windows that are not alerts get no answer and are not recorded, so the list compared at
        // the end holds alerts alone.
        if (!alert)
            return std::nullopt;
        shown.push_back(window.title() + " / " + alert->messageText());
        return platform::AlertFirstButtonReturn + answer;
    });
    // The command counts as performed even when its question is cancelled, so the packed state has
    // to be checked separately.
    EXPECT_TRUE(open.controller->tryToPerform("togglePack:", nullptr));
    EXPECT_FALSE(open.document->isDocumentPacked());
    answer = 0;
    EXPECT_TRUE(open.controller->tryToPerform("togglePack:", nullptr));
    EXPECT_TRUE(open.document->isDocumentPacked());
    // The document is packed now, so the same action takes the unpacking path and brings up the
    // third alert.
    EXPECT_TRUE(open.controller->tryToPerform("togglePack:", nullptr));
    // Removed before the test ends, because the responder refers to local variables of this test.
    platform::Application::shared().setModalResponder(nullptr);
    // The list fixes the order as well as the wording: a cancelled pack, an accepted pack and a
    // refused unpack, one alert each.
    EXPECT_EQ(shown, (std::vector<std::string>{"Pack Document / Pack the document.",
                                               "Pack Document / Pack the document.",
                                               "Unpack Document / Unpacking of resources is impossible."}));
}
