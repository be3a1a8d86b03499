/*
 * Tests the pickers of the document window: grids of shapes, styles and colours, the popovers and
 * inspector choosers that show them, and also the icons and note panels, the zoom commands, the
 * legend part and the Gantt tasks. Tests of a choice select branches by title, send the command
 * through the application, let the run loop go idle and then read the node's style from the layout
 * context. Comparing the saved text from before and after shows that a choice changed the document
 * and that a single undo took all of it back.
 */
#include "window/WindowTestSupport.h"

#include "canvas/QXBranchCell.h"
#include "canvas/QXLayoutContext.h"
#include "canvas/QXLayoutContextOwner.h"
#include "inspectors/QXBackgroundInspector.h"
#include "inspectors/QXCollectionInspector.h"
#include "inspectors/QXIconsInspector.h"
#include "inspectors/QXTextNoteInspector.h"
#include "model/QXBranchNode.h"
#include "model/QXDocumentNode.h"
#include "model/QXStyleNode.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/ButtonCell.h"
#include "platform/ui/ClipView.h"
#include "platform/ui/Event.h"
#include "platform/ui/KeyCodes.h"
#include "platform/ui/Matrix.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/Popover.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/ToolbarItem.h"
#include "project/QXTaskNode.h"
#include "utilities/ConvenientSaving.h"
#include "utilities/HSZipArchive.h"
#include "utilities/QXPopoverController.h"
#include "views/QXDocumentView.h"
#include "views/QXPrintingView.h"

using windowtest::OpenWindow;

namespace {

// Gives the first branch with exactly this title in the order of allBranches, or null when there
// is none.
std::shared_ptr<QXBranchNode> pickersBranchTitled(QXDocumentNode& document, const std::string& title) {
    for (const auto& branch : document.allBranches())
        if (branch->title() == title)
            return branch;
    return nullptr;
}

// An empty list clears the selection by passing null instead of an empty selection object. The
// loop is drained so that updates queued by the change are done before the caller goes on.
void pickersSelect(QXWindowController& controller, const std::vector<std::shared_ptr<QXNode>>& nodes) {
    controller.setSelection(nodes.empty() ? nullptr : QXSelection::selectionWithArray(nodes));
    platform::RunLoop::main().runUntilIdle();
}

// The map, the legend and the sheets of the document and the mind map as saved, without the time of saving (styles
// applied make the other layouts' sheets, which undo leaves at their defaults).
std::string pickersSaved(QXWindowController& controller) {
    // The parts are read back from the archive bytes, so the comparison covers the written form
    // and not the model in memory.
    auto archive = HSZipArchive::withData(*controller.documentNode()->zipData());
    std::string text;
    for (const char* name : {"contents.xml", "document.styles.xml", "mindmap.styles.xml", "shared.styles.xml",
                             "legend.xml"}) {
        // A part the archive lacks counts as empty text, so a sheet that exists only after a
        // choice shows up as a difference.
        auto data = archive->dataByPath(name);
        std::string part = data ? data->string() : std::string();
        // The search text has 11 characters, so the value starts at at + 11, and the erased length
        // runs through the closing quote. For a two-character value with at = 0, the quote is at
        // 13 and 14 characters go. Only the first such attribute of each part is removed; a later
        // one stays in the comparison.
        if (size_t at = part.find(" modified=\""); at != std::string::npos)
            part.erase(at, part.find('"', at + 11) + 1 - at);
        text += std::string(name) + "\n" + part;
    }
    return text;
}

// The grid a picker's popover shows.
platform::Matrix* gridOf(QXPopoverController* popover) {
    if (!popover || !popover->view())
        return nullptr;
    // Only direct subviews are searched and the first matrix wins; a grid nested deeper, for
    // instance inside a scroll view, gives null.
    for (const auto& view : popover->view()->subviews())
        if (auto* grid = dynamic_cast<platform::Matrix*>(view.get()))
            return grid;
    return nullptr;
}

// A real click (down, then up) on a cell of a grid shown in its popover window.
void clickCell(platform::Matrix& grid, int64_t row, int64_t column) {
    using platform::EventType;
    auto* window = grid.window();
    // A failed assertion leaves this helper only. The calling test goes on, without the click
    // having happened.
    ASSERT_TRUE(window);
    // The middle of the cell, converted to window coordinates (a null view stands for the window),
    // which is what mouse events carry.
    const platform::Rect frame = grid.cellFrameAtRowColumn(row, column);
    const platform::Point at = grid.convertPointToView({frame.midX(), frame.midY()}, nullptr);
    auto& app = platform::Application::shared();
    // The release is queued before the press is sent. A press can start a tracking loop that takes
    // events until the button comes up, and that loop must find the release already waiting.
    app.postEvent(platform::Event::mouseEvent(EventType::LeftMouseUp, at, 0, 0, window));
    app.sendEvent(platform::Event::mouseEvent(EventType::LeftMouseDown, at, 0, 0, window));
    platform::RunLoop::main().runUntilIdle();
}

// The characters are left empty, so the key code alone tells the receiver which key it was. That
// does for arrows and Return, but not for typing text.
void pressKey(platform::Window& window, uint16_t keyCode) {
    platform::Application::shared().sendEvent(platform::Event::keyEvent(platform::EventType::KeyDown, {}, 0, 0,
                                                                        &window, "", "", false, keyCode));
    platform::RunLoop::main().runUntilIdle();
}

// Puts the new item at the end of the window's toolbar, the index being the count before the
// insertion, so that the sender of a later action is an item the toolbar really holds.
std::shared_ptr<platform::ToolbarItem> toolbarItem(QXWindowController& controller, const std::string& identifier) {
    auto item = controller.toolbarItemForIdentifier(identifier, true);
    controller.toolbar()->insertItem(item, int64_t(controller.toolbar()->items().size()));
    return item;
}

size_t imageCount(const platform::Matrix& grid) {
    size_t count = 0;
    // Adds 1 for a cell with a picture and 0 for one without, so cells that only fill up the last
    // row are not counted.
    for (const auto& cell : grid.cells())
        count += cell->image().has_value();
    return count;
}

} // namespace

// The grids hold the shipped lists in the shapes the variants ask for; cells past a list's end stay empty.
TEST(QXPickersTest, GridsTakeTheirShapeFromTheListAndTheVariant) {
    OpenWindow open;
    auto& controller = *open.controller;
    // One grid with the rows, columns, cell size, gap and number of pictures expected of it. A
    // list that does not fill its grid has fewer pictures than cells: the colour styles make 2 x 7
    // = 14 cells, of which 10 have a picture.
    struct Case {
        const char* name;
        std::shared_ptr<platform::Matrix> grid;
        int64_t rows, columns;
        platform::Size cell;
        double spacing;
        size_t pictures;
    } cases[] = {
        {"document styles", controller.documentStylesView(), 1, 5, {64, 48}, 6, 5},
        {"document styles, inspector", controller.documentStylesInspectorView(), 2, 3, {64, 48}, 14, 5},
        {"branch shapes", controller.branchShapesView(), 4, 2, {48, 32}, 6, 8},
        {"root shapes", controller.rootShapesView(), 5, 2, {48, 32}, 6, 10},
        {"root shapes, inspector", controller.branchShapesInspectorView(true), 2, 5, {64, 48}, 14, 10},
        {"standard tasks", controller.standardTaskShapesView(), 2, 2, {48, 32}, 6, 4},
        {"summary tasks, inspector", controller.taskShapesInspectorView(true), 2, 2, {64, 48}, 14, 4},
        {"connections", controller.connectionStylesInspectorView(), 2, 3, {64, 48}, 14, 6},
        {"colour styles", controller.colorStylesView(), 2, 7, {54, 40}, 6, 10},
        {"asked 3 x -1 of 5", controller.documentStylesViewColRowSpacingIconSize(3, -1, -1, {}), 2, 3, {64, 48}, 6, 5},
        {"asked -1 x 9 of 5", controller.documentStylesViewColRowSpacingIconSize(-1, 9, 2, {}), 5, 1, {64, 48}, 2, 5},
    };
    // The last two cases ask for a shape themselves. Three columns with -1 for the rows make 2
    // rows for 5 styles, leaving one cell empty, and a spacing of -1 comes out as 6. Nine rows
    // with -1 for the columns make a single column that stops at 5 rows, as there are no more
    // styles.
    for (const auto& c : cases) {
        ASSERT_TRUE(c.grid) << c.name;
        EXPECT_EQ(c.grid->numberOfRows(), c.rows) << c.name;
        EXPECT_EQ(c.grid->numberOfColumns(), c.columns) << c.name;
        EXPECT_EQ(c.grid->cellSize(), c.cell) << c.name;
        EXPECT_EQ(c.grid->intercellSpacing(), (platform::Size{c.spacing, c.spacing})) << c.name;
        EXPECT_EQ(imageCount(*c.grid), c.pictures) << c.name;
        EXPECT_EQ(c.grid->mode(), platform::MatrixMode::Highlight) << c.name;
        // Cells without a picture have to be enabled as well; only the size check is limited to
        // those that have one.
        for (const auto& cell : c.grid->cells()) {
            EXPECT_TRUE(cell->isEnabled()) << c.name;
            if (cell->image()) {
                EXPECT_EQ(cell->image()->size(), c.cell) << c.name;
            }
        }
    }
    // The cells carry what their command needs: frame types, positions, style values.
    auto roots = controller.rootShapesView();
    // The tag in the root shapes is a frame type and not the place in the grid: the second cell
    // has place 1 but tag 2.
    EXPECT_EQ(roots->cellAtRowColumn(0, 1)->tag(), 2);
    auto colours = controller.colorStylesView();
    EXPECT_EQ(colours, controller.colorStylesView()) << "made once";
    // With seven columns, row 1, column 2 is place 1 * 7 + 2 = 9, the last of the ten styles
    // counted from 0. Column 3 is therefore the first empty cell, and the tag checked next is that
    // place.
    EXPECT_FALSE(colours->cellAtRowColumn(1, 3)->image());
    EXPECT_EQ(colours->cellAtRowColumn(1, 2)->tag(), 9);
    auto connections = controller.connectionStylesInspectorView();
    // Asserted first, because the next check reads the object as a dictionary.
    ASSERT_TRUE(connections->cellAtRowColumn(0, 1)->representedObject().isDictionary());
    EXPECT_EQ(connections->cellAtRowColumn(0, 1)->representedObject().dictionaryValue().count("connection.line.width"),
              1u);
    // Different shapes draw differently.
    EXPECT_NE(PNGRepresentation(*roots->cellAtRowColumn(0, 0)->image()).string(),
              PNGRepresentation(*roots->cellAtRowColumn(0, 1)->image()).string());
}

// A click in a picker opened from its toolbar item applies the choice to the selection, and one undo takes it back.
TEST(QXPickersTest, AChoiceFromAToolbarPickerIsOneUndoStep) {
    OpenWindow open;
    auto& controller = *open.controller;
    auto& document = *controller.documentNode();
    // The result is not needed. Saving once up front means that anything a first save adds to the
    // document is already there when the text to compare with is taken.
    pickersSaved(controller);
    auto ideas = pickersBranchTitled(document, "Ideas");
    auto resources = pickersBranchTitled(document, "Resources");
    // Two branches are selected, so the test also shows that the choice reaches the whole
    // selection and that one undo covers both.
    pickersSelect(controller, {ideas, resources});
    const std::string before = pickersSaved(controller);

    auto item = toolbarItem(controller, "QXBranchShape");
    ASSERT_TRUE(platform::Application::shared().isToolbarItemEnabled(*item));
    platform::Application::shared().sendAction(item->action(), item->target().get(), item.get());
    platform::RunLoop::main().runUntilIdle();
    auto* popover = controller.branchShapeController();
    ASSERT_TRUE(popover && popover->popover() && popover->popover()->isShown());
    auto* grid = gridOf(popover);
    ASSERT_TRUE(grid);
    // The grid has two columns, so row 1, column 1 is place 1 * 2 + 1 = 3, counted from 0.
    clickCell(*grid, 1, 1); // the fourth shape
    const int64_t frameType = grid->cellAtRowColumn(1, 1)->tag();
    auto* context = controller.layoutContext();
    EXPECT_EQ(context->styleForNode(ideas.get())->branchFrameType(), frameType);
    EXPECT_EQ(context->styleForNode(resources.get())->branchFrameType(), frameType);
    // Compared inside EXPECT_TRUE, so a failure does not print two whole documents.
    EXPECT_TRUE(pickersSaved(controller) != before);

    auto& undo = controller.qxDocument()->undoManager();
    undo.undo();
    platform::RunLoop::main().runUntilIdle();
    EXPECT_TRUE(pickersSaved(controller) == before);
    // Nothing else is left to undo: the change to both branches was a single step, and neither
    // selecting them nor opening the picker added one.
    EXPECT_FALSE(undo.canUndo());

    // The keyboard: the grid has it while shown; an arrow moves on and Return takes the choice.
    platform::Application::shared().sendAction(item->action(), item->target().get(), item.get());
    platform::RunLoop::main().runUntilIdle();
    auto* window = popover->popover()->window();
    ASSERT_TRUE(window);
    // The grid found at the first opening is expected again, as the popover is kept and shown a
    // second time. The pointers taken above rely on that.
    EXPECT_EQ(window->firstResponder(), grid);
    // The start is set by hand because the earlier click chose another cell. Right leads to (0, 1)
    // and Down to (1, 1), the cell that was clicked before.
    grid->selectCellAtRowColumn(0, 0);
    pressKey(*window, platform::keycode::RightArrow);
    pressKey(*window, platform::keycode::DownArrow);
    pressKey(*window, platform::keycode::Return);
    // The undo above had taken this shape away again, so it can only have come back through the
    // keys.
    EXPECT_EQ(context->styleForNode(ideas.get())->branchFrameType(), grid->cellAtRowColumn(1, 1)->tag());
}

TEST(QXPickersTest, ColourAndDocumentStylesApplyAsOneStep) {
    OpenWindow open;
    auto& controller = *open.controller;
    auto& document = *controller.documentNode();
    pickersSaved(controller);
    auto root = document.rootBranches().front();
    auto ideas = pickersBranchTitled(document, "Ideas");
    auto& undo = controller.qxDocument()->undoManager();

    // Only the root selected: the scheme colours the whole map.
    pickersSelect(controller, {root});
    // Serves for the rest of the test: each change below is undone before the next one is made, so
    // all of them are compared with the same text.
    std::string before = pickersSaved(controller);
    auto colours = controller.colorStylesView();
    // The grid is sent along as the sender with this cell selected. The cell stays selected for
    // the branch case below, which sends the same grid again.
    colours->selectCellAtRowColumn(0, 1);
    platform::Application::shared().sendAction("switchColorStyle:", &controller, colours.get());
    platform::RunLoop::main().runUntilIdle();
    const std::string coloured = pickersSaved(controller);
    EXPECT_TRUE(coloured != before);
    undo.undo();
    platform::RunLoop::main().runUntilIdle();
    EXPECT_TRUE(pickersSaved(controller) == before);

    // A main branch selected: only its part of the map.
    pickersSelect(controller, {ideas});
    platform::Application::shared().sendAction("switchColorStyle:", &controller, colours.get());
    platform::RunLoop::main().runUntilIdle();
    EXPECT_TRUE(pickersSaved(controller) != before);
    // The same scheme has to give a third text here, equal neither to the untouched map nor to the
    // wholly coloured one.
    EXPECT_TRUE(pickersSaved(controller) != coloured);
    undo.undo();
    platform::RunLoop::main().runUntilIdle();

    // A document style from the window's picker; a position outside the list does nothing.
    controller.showDocumentStyles(nullptr);
    auto grid = controller.documentStylesView();
    grid->selectCellAtRowColumn(0, 3);
    platform::Application::shared().sendAction("switchDocumentStyle:", &controller, grid.get());
    platform::RunLoop::main().runUntilIdle();
    EXPECT_TRUE(pickersSaved(controller) != before);
    undo.undo();
    platform::RunLoop::main().runUntilIdle();
    EXPECT_TRUE(pickersSaved(controller) == before);
    controller.switchDocumentStyle(99);
    controller.switchDocumentStyle(-1);
    // The colour grid has ten styles at positions 0 to 9, so 10 is the first position past the
    // end.
    controller.switchColorStyle(10);
    platform::RunLoop::main().runUntilIdle();
    EXPECT_TRUE(pickersSaved(controller) == before);
}

// Document-style popovers are kept per layout, each with its own list; shape popovers follow the Gantt layout.
TEST(QXPickersTest, PopoversAreMadeOncePerLayoutAndAnchoredToTheirSender) {
    OpenWindow open;
    auto& controller = *open.controller;
    auto styles = toolbarItem(controller, "QXStyles");
    platform::Application::shared().sendAction(styles->action(), styles->target().get(), styles.get());
    auto* mindMap = controller.documentStylesController(QXLayoutMindMap);
    ASSERT_TRUE(mindMap);
    controller.switchToView(QXLayoutOutline);
    platform::RunLoop::main().runUntilIdle();
    platform::Application::shared().sendAction(styles->action(), styles->target().get(), styles.get());
    auto* outline = controller.documentStylesController(QXLayoutOutline);
    ASSERT_TRUE(outline);
    EXPECT_NE(outline, mindMap);
    // Asked for by the map's layout while the outline shows: the switch has neither replaced nor
    // dropped the first popover.
    EXPECT_EQ(controller.documentStylesController(QXLayoutMindMap), mindMap);
    mindMap->close();
    outline->close();

    // Menu items and keys point at the selected branch; the icons popover opens there too.
    controller.switchToView(QXLayoutMindMap);
    auto ideas = pickersBranchTitled(*controller.documentNode(), "Ideas");
    pickersSelect(controller, {ideas});
    controller.showRootShape(nullptr);
    ASSERT_TRUE(controller.rootShapeController());
    EXPECT_TRUE(controller.rootShapeController()->popover()->isShown());
    controller.rootShapeController()->close();
    controller.showIcons(nullptr);
    ASSERT_TRUE(controller.iconsController());
    EXPECT_TRUE(controller.iconsController()->popover()->isShown());
    controller.iconsController()->close();
    controller.fillBackgroundPattern(nullptr);
    ASSERT_TRUE(controller.backgroundInspector());
    EXPECT_TRUE(controller.backgroundInspector()->popover()->isShown());
    controller.backgroundInspector()->close();
}

// The icons picker opened from a menu stands beside the selected branch, at any zoom that shows the branch.
TEST(QXPickersTest, TheIconsPickerFromAMenuStandsBesideTheSelectedBranch) {
    OpenWindow open;
    auto& controller = *open.controller;
    auto ideas = pickersBranchTitled(*controller.documentNode(), "Ideas");
    pickersSelect(controller, {ideas});
    for (double percent : {100.0, 87.0, 60.0, 150.0}) {
        // The factor is a fraction, so 87 percent is passed as 0.87.
        controller.documentViewInterface()->setScaleFactor(percent / 100);
        platform::RunLoop::main().runUntilIdle();
        // The context, the map and the cell are asked for again at each zoom, so no pointer is
        // carried over from the layout before it.
        auto* context = controller.layoutContext();
        auto* map = context ? dynamic_cast<platform::View*>(context->view()) : nullptr;
        ASSERT_TRUE(map);
        auto* cell = context->branchCellForNode(ideas.get());
        ASSERT_TRUE(cell);
        // A menu item has no place in the window to anchor to, so the position has to come from
        // the selected branch.
        auto item = std::make_shared<platform::MenuItem>("Add Icon…", "showIcons:");
        controller.showIcons(item.get());
        // The cell's bounds go to the map view and from there to the window. Standardizing makes
        // width and height positive, so the origin is the corner with the smallest x and y; this
        // corner is then converted to the screen, because the picker's window frame is in screen
        // coordinates.
        const platform::Rect branch =
            map->convertRectToView(context->convertRectFromCell(cell->bounds(), cell), nullptr).standardized();
        const platform::Rect shown{controller.window()->convertPointToScreen(branch.origin), branch.size};
        ASSERT_TRUE(controller.iconsController()) << percent;
        auto* window = controller.iconsController()->popover()->window();
        ASSERT_TRUE(window) << percent;
        // The side check allows less than 30 points of gap or overlap. A picker ending at x 190
        // beside a branch starting at 210 is 20 away and passes.
        const platform::Rect frame = window->frame();
        // Beside the branch: touching its left or right side, level with it.
        EXPECT_TRUE(std::abs(frame.maxX() - shown.minX()) < 30 || std::abs(frame.minX() - shown.maxX()) < 30)
            << percent << ": picker x " << frame.minX() << ".." << frame.maxX() << ", branch x " << shown.minX()
            << ".." << shown.maxX();
        // Two ranges meet when each begins no later than the other ends. A picker at 100..300 and
        // a branch at 280..310 pass, since 100 <= 310 and 300 >= 280.
        EXPECT_TRUE(frame.minY() <= shown.maxY() && frame.maxY() >= shown.minY())
            << percent << ": picker y " << frame.minY() << ".." << frame.maxY() << ", branch y " << shown.minY()
            << ".." << shown.maxY();
        // Closed before the next zoom, so each round measures a picker that was placed for that
        // zoom.
        controller.iconsController()->close();
    }
}

// The zoom commands follow the layout: none in the outline, steps only in the map layouts and the Gantt chart.
TEST(QXPickersTest, ZoomCommandsFollowTheLayout) {
    OpenWindow open;
    auto& controller = *open.controller;
    auto* view = controller.documentViewInterface();
    ASSERT_TRUE(view);
    controller.actualSize();
    // The scale that counts as actual size is read from the view, not taken to be 1.
    const double actual = view->scaleFactor();
    controller.zoomIn();
    EXPECT_GT(view->scaleFactor(), actual);
    // Two steps out: one to take back the step in, and one more to get below the starting scale.
    controller.zoomOut();
    controller.zoomOut();
    EXPECT_LT(view->scaleFactor(), actual);
    controller.actualSize();
    EXPECT_DOUBLE_EQ(view->scaleFactor(), actual);

    controller.togglePrintView();
    platform::RunLoop::main().runUntilIdle();
    ASSERT_EQ(controller.documentLayout(), QXLayoutPrint);
    auto printing = controller.qxPrintingView();
    ASSERT_TRUE(printing);
    controller.fitToScreen();
    const auto fitted = printing->frame();
    controller.zoomIn();
    controller.zoomOut();
    EXPECT_EQ(printing->frame(), fitted) << "no steps in the print layout";
    controller.togglePrintView();

    controller.switchToView(QXLayoutOutline);
    platform::RunLoop::main().runUntilIdle();
    // The four commands have the same signature, so one loop can call them through member
    // pointers. What is checked is that they return and leave the outline as the layout.
    for (auto command : {&QXWindowController::zoomIn, &QXWindowController::zoomOut, &QXWindowController::fitToScreen,
                         &QXWindowController::actualSize})
        (controller.*command)();
    EXPECT_EQ(controller.documentLayout(), QXLayoutOutline);
}

// A new text note is opened in the note pane, its text taking the keyboard.
TEST(QXPickersTest, ANewTextNoteOpensTheNoteEditor) {
    // The maker belongs to the class and not to one window. It is set before the window opens, and
    // the inner block ends first, so the window is gone by the time the maker is cleared.
    QXWindowController::setTextNoteEditorMaker(
        [](QXWindowController& controller) { return QXTextNoteInspector::editorForWindow(controller); });
    {
        OpenWindow open;
        auto& controller = *open.controller;
        controller.setDocumentLayout(QXLayoutMindMap);
        // The pane has to be hidden at the start, or the check after adding the note would not
        // show that the note opened it.
        ASSERT_FALSE(controller.isTextNoteVisible());
        auto resources = pickersBranchTitled(*controller.documentNode(), "Resources");
        pickersSelect(controller, {resources});
        auto note = controller.addTextNoteWithString("Remember the milk");
        ASSERT_TRUE(note);
        platform::RunLoop::main().runUntilIdle();
        EXPECT_TRUE(controller.isTextNoteVisible());
        auto* text = controller.textNoteEditor().textView();
        ASSERT_TRUE(text);
        EXPECT_EQ(text->string(), "Remember the milk");
        EXPECT_EQ(controller.window()->firstResponder(), text);
    }
    QXWindowController::setTextNoteEditorMaker(nullptr);
}

// Saving twice writes the same legend part, and a read part keeps its container id.
TEST(QXPickersTest, TheLegendPartKeepsItsFrameIdAcrossSaves) {
    OpenWindow open;
    auto& document = *open.controller->documentNode();
    ASSERT_FALSE(document.legend().empty());
    // Saves the whole document on each call, so two calls compare two separate saves.
    auto legendOf = [](QXDocumentNode& node) {
        return HSZipArchive::withData(*node.zipData())->dataByPath("legend.xml")->string();
    };
    const std::string first = legendOf(document);
    EXPECT_EQ(legendOf(document), first);
    const size_t at = first.find("OId=\"");
    ASSERT_NE(at, std::string::npos);
    // The search text has 5 characters, so the value starts at at + 5. The piece kept is the
    // attribute's name, the opening quote and the value, without the closing quote, so the last
    // check looks for the value under that name and not for the bare value.
    const std::string id = first.substr(at, first.find('"', at + 5) - at);
    platform::Error error;
    auto reopened = QXDocumentNode::withZipData(*document.zipData(), &error);
    ASSERT_TRUE(reopened) << error.failureReason;
    // The returned legend is not needed. Asking for it makes the save below follow a reading of
    // the part.
    reopened->legend();
    EXPECT_NE(legendOf(*reopened).find(id), std::string::npos);
}

// A branch added while the Gantt table shows gets its task once, without the table asking for it again and again.
TEST(QXPickersTest, ABranchAddedInTheGanttLayoutGetsOneTask) {
    OpenWindow open("examples/project.zvd");
    auto& controller = *open.controller;
    auto& document = *controller.documentNode();
    controller.switchToView(QXLayoutGantt);
    platform::RunLoop::main().runUntilIdle();
    ASSERT_EQ(controller.documentLayout(), QXLayoutGantt);
    auto target = document.rootBranches().front()->branches().front();
    pickersSelect(controller, {target});
    const size_t count = target->branches().size();
    controller.addSubbranch();
    // Returns once nothing is queued any more, so a table that kept queuing requests for the task
    // would hold the test here.
    platform::RunLoop::main().runUntilIdle();
    ASSERT_EQ(target->branches().size(), count + 1);
    auto added = target->branches().back();
    auto task = added->task();
    ASSERT_TRUE(task);
    // A second request has to give the same task back; one made afresh on each call would differ.
    EXPECT_EQ(added->task(), task);
    EXPECT_EQ(task->parentNode(), added.get());
}

// The Format inspector's choosers: made once per key with their first title, one style chooser for every map
// layout; a shape taken from the branch chooser frames the selected branch, and the page button shows the next page.
TEST(QXPickersTest, FormatInspectorChoosersAreMadeOncePerKeyAndApplyTheShape) {
    OpenWindow open;
    auto& controller = *open.controller;
    auto* branch = controller.branchStylesControllerForRoot(false, "Shapes");
    ASSERT_TRUE(branch);
    EXPECT_EQ(branch->titleInspector(), "Shapes");
    EXPECT_EQ(controller.branchStylesControllerForRoot(false, "Other"), branch);
    EXPECT_NE(controller.branchStylesControllerForRoot(true, "Shapes"), branch);
    ASSERT_TRUE(controller.connectionStylesController());
    EXPECT_EQ(controller.connectionStylesController()->titleInspector(), "Styles");
    ASSERT_TRUE(controller.taskShapesControllerForSum(true, {}));
    EXPECT_EQ(controller.taskShapesControllerForSum(true, {})->titleInspector(), "Shapes");
    auto* mapStyles = controller.stylesController();
    ASSERT_TRUE(mapStyles);
    controller.switchToView(QXLayoutTopDown);
    platform::RunLoop::main().runUntilIdle();
    // Top-down is another map layout and shares the chooser; the outline, next, has one of its
    // own.
    EXPECT_EQ(controller.stylesController(), mapStyles);
    controller.switchToView(QXLayoutOutline);
    platform::RunLoop::main().runUntilIdle();
    EXPECT_NE(controller.stylesController(), mapStyles);
    // The shape check below reads the style through the map's layout context, so the map has to be
    // showing again.
    controller.switchToView(QXLayoutMindMap);
    platform::RunLoop::main().runUntilIdle();

    auto ideas = pickersBranchTitled(*controller.documentNode(), "Ideas");
    ASSERT_TRUE(ideas);
    pickersSelect(controller, {ideas});
    // In this chooser the grid is the document of a scroll view and not a direct subview of a
    // popover's view, so gridOf would not find it.
    auto* grid = dynamic_cast<platform::Matrix*>(branch->document().get());
    ASSERT_TRUE(grid);
    // The second row's second cell: the cloud of the shipped list.
    const int64_t frameType = grid->cellAtRowColumn(1, 1)->tag();
    // Without this check, a branch that already had the frame would pass the last one even if the
    // action did nothing.
    EXPECT_NE(controller.layoutContext()->styleForNode(ideas.get())->branchFrameType(), frameType);
    grid->selectCellAtRowColumn(1, 1);
    // The test does not put the chooser on screen, so the grid's own action is sent to its target
    // in place of a click.
    platform::Application::shared().sendAction(grid->action(), grid->target().get(), grid);
    EXPECT_EQ(controller.layoutContext()->styleForNode(ideas.get())->branchFrameType(), frameType);

    auto& clip = branch->scrollView().contentView();
    // A page is as wide as the visible part. Starting from x 0, a visible width of 200, for
    // instance, has to end up with its left edge at 200.
    const double page = clip.documentVisibleRect().width();
    platform::Application::shared().sendAction(branch->rightButton().action(), branch->rightButton().target().get(),
                                               &branch->rightButton());
    EXPECT_EQ(clip.documentVisibleRect().origin.x, page);
}
