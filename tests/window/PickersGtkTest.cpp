// The pickers in a real GTK window on a virtual X display (run by run-under-xvfb.sh under openbox): a click on the
// root-shape toolbar button opens the grid, a click on a shape reshapes the root branch on the screen, and Ctrl+Z
// takes it back; the Format inspector's chooser pages with its page buttons and its page dots.
#ifdef PLEXMORA_HAS_GTK

#include "WindowTestSupport.h"
#include "support/TestSupport.h"

#include "canvas/QXBranchCell.h"
#include "canvas/QXLayoutContext.h"
#include "canvas/QXLayoutContextOwner.h"
#include "inspectors/QXInspectorManager.h"
#include "model/QXBranchNode.h"
#include "model/QXDocumentNode.h"
#include "model/QXStyleNode.h"
#include "platform/graphics/BitmapImageRep.h"
#include "platform/ui/Button.h"
#include "platform/ui/Matrix.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/Popover.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/ToolbarCustomizationSheet.h"
#include "platform/ui/gtk/GtkBackend.h"
#include "shell/QXAppController.h"
#include "utilities/QXPopoverController.h"
#include "window/QXPagingControl.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

using namespace platform;

namespace {

// Takes screen coordinates and cuts them to whole pixels. With --sync xdotool waits until the
// pointer has arrived before it presses the left button. The result is only that of the xdotool
// call, so each caller still waits for the effect of its click.
bool clickOnScreen(Point at) {
    return testsupport::xdotool("mousemove --sync " + std::to_string(int(at.x)) + " " + std::to_string(int(at.y)) +
                                " click 1");
}

// How many of the sampled pixels of two captures differ, within `area` (pixels from the top left) when given.
int differingPixels(const BitmapImageRep& a, const BitmapImageRep& b, std::optional<Rect> area = std::nullopt) {
    // Captures of different sizes are compared over the part both have, so no pixel is read beyond
    // the smaller one.
    const Rect all{0, 0, double(std::min(a.pixelsWide(), b.pixelsWide())),
                   double(std::min(a.pixelsHigh(), b.pixelsHigh()))};
    const Rect inside = area ? area->intersection(all) : all;
    int count = 0;
    // Every second pixel of every second row is sampled, so an area of 100 by 40 gives 50 * 20 =
    // 1000 samples. The limits the tests set (10, 20) count samples, not pixels.
    for (int y = int(inside.minY()); y < int(inside.maxY()); y += 2)
        for (int x = int(inside.minX()); x < int(inside.maxX()); x += 2)
            if (!(a.colorAtPixel(x, y) == b.colorAtPixel(x, y)))
                ++count;
    return count;
}

// The first shown view of the tree that the test accepts.
View* findShown(View& view, const std::function<bool(View&)>& accept) {
    // A hidden view ends the search below it, as its subviews do not show either.
    if (view.isHiddenOrHasHiddenAncestor())
        return nullptr;
    // A view is asked before its subviews, so the outermost match of a branch wins.
    if (accept(view))
        return &view;
    for (const auto& child : view.subviews())
        if (auto* found = findShown(*child, accept))
            return found;
    return nullptr;
}

} // namespace

class PickersGtkTest : public windowtest::GtkWindowTest {};

TEST_F(PickersGtkTest, ARootShapeChosenFromTheToolbarShowsAndCtrlZTakesItBack) {
    // Installed before the window opens; the Ctrl+Z at the end of the test is meant for this
    // entry.
    windowtest::installMenuItem("Edit", "Undo", "undo:", "z");

    windowtest::OpenWindow open;
    ASSERT_TRUE(open.controller);
    auto& controller = *open.controller;
    auto window = controller.window();
    // The root-shape item added to the toolbar as a user adds it: the header bar's context menu, Customize Toolbar…,
    // its check box and Done.
    ASSERT_TRUE(windowtest::waitUntilShown(*gtk, *window));
    // The item has to be missing at first, or its appearance after the click on the check box
    // would prove nothing.
    ASSERT_FALSE(gtk->screenPointOfToolbarItem(*window, "QXRootShapes"));
    {
        // Set up before the right click that opens the menu, and asked afterwards whether it has
        // clicked its entry.
        windowtest::MenuEntryClick customize(*gtk, *window, "Customize Toolbar…");
        auto views = gtk->screenPointOfToolbarItem(*window, "QXViews");
        ASSERT_TRUE(views);
        // Button 3, the right one. The views item only serves as a spot in the header bar whose
        // position can be looked up.
        ASSERT_TRUE(windowtest::clickOnScreen(*views, 3));
        ASSERT_TRUE(gtk->runUntil([&] { return customize.clicked() && window->attachedSheet(); }, uitest::hangBound))
            << "no Customize Toolbar… in the header bar's context menu";
    }
    auto* sheet = dynamic_cast<ToolbarCustomizationSheet*>(window->attachedSheet());
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(windowtest::waitUntilShown(*gtk, *sheet));
    // Clicks 8 units in from the left edge at half height: bounds of 120 by 20 from the origin are
    // hit at (8, 10). The sheet is a window of its own, so the point goes to the screen through
    // the sheet and not through the document window.
    auto clickIn = [&](View& view) {
        auto point = gtk->screenPointOfWindowPoint(
            *sheet, view.convertPointToView({view.bounds().minX() + 8, view.bounds().midY()}, nullptr));
        return point && clickOnScreen(*point);
    };
    auto* shapes = sheet->checkboxForIdentifier("QXRootShapes");
    ASSERT_TRUE(shapes);
    ASSERT_TRUE(clickIn(*shapes));
    // The item is expected while the sheet is still open: the check box acts at once, not only
    // with Done.
    ASSERT_TRUE(gtk->runUntil([&] { return gtk->screenPointOfToolbarItem(*window, "QXRootShapes").has_value(); }, uitest::hangBound))
        << "the check box did not add the root-shape item";
    ASSERT_TRUE(clickIn(sheet->doneButton()));
    ASSERT_TRUE(gtk->runUntil([&] { return window->attachedSheet() == nullptr; }, uitest::hangBound)) << "Done left the sheet open";
    ASSERT_TRUE(windowtest::waitUntilRepainted(*gtk, *window));
    // Taken after the item has joined the toolbar and the sheet has gone, so that neither counts
    // as a difference in the comparisons below.
    auto before = gtk->captureContent(*window);
    ASSERT_TRUE(before);

    auto root = controller.documentNode()->rootBranches().front();
    auto* context = controller.layoutContext();
    // The shape the root starts with: the grid cell to click must differ from it, and undo must
    // bring it back.
    const int32_t shape = context->styleForNode(root.get())->branchFrameType();
    // The position is passed as a function rather than as a point, so it can be looked up anew if
    // the header bar still moves its items.
    ASSERT_TRUE(uitest::clickOnceSettled(*gtk, [&] { return gtk->screenPointOfToolbarItem(*window, "QXRootShapes"); }));
    // Without room in the header bar, the click opened its overflow menu, which offers the item.
    bool overflowed = false;
    // Either outcome ends the wait. The menu is looked for only while the picker is not shown, and
    // each pass sets the flag again, so it tells what the last pass saw. The controller and its
    // popover are checked for null, as they may not exist before the first click.
    ASSERT_TRUE(gtk->runUntil(
        [&] {
            auto* picker = controller.rootShapeController();
            return (picker && picker->popover() && picker->popover()->isShown()) ||
                   (overflowed = gtk->screenPointOfOpenMenuEntry(*window, "Root").has_value());
        },
        10))
        << "the toolbar item opened neither the picker nor the overflow menu";
    if (overflowed) {
        ASSERT_TRUE(uitest::clickOnceSettled(*gtk, [&] { return gtk->screenPointOfOpenMenuEntry(*window, "Root"); }));
    }
    // Already true if the click opened the picker directly; after the way through the overflow
    // menu, this is the wait for the picker.
    ASSERT_TRUE(gtk->runUntil(
        [&] {
            auto* popover = controller.rootShapeController();
            return popover && popover->popover() && popover->popover()->isShown();
        },
        10))
        << "the toolbar button did not open the picker";
    auto* popover = controller.rootShapeController()->popover();
    platform::Matrix* grid = nullptr;
    for (const auto& view : controller.rootShapeController()->view()->subviews())
        if (auto* found = dynamic_cast<platform::Matrix*>(view.get()))
            grid = found;
    ASSERT_TRUE(grid && popover->window());
    // The popover has its own window, through which the cell's position is turned into a screen
    // point below.
    ASSERT_TRUE(windowtest::waitUntilShown(*gtk, *popover->window()));
    // A shape other than the root's own.
    int64_t row = 0, column = 0;
    // The cells are stored row by row, and cells without an image are passed over. With 5 columns,
    // index 7 is row 7 / 5 = 1, column 7 % 5 = 2.
    for (int64_t i = 0; i < grid->numberOfRows() * grid->numberOfColumns(); ++i)
        if (grid->cells()[size_t(i)]->tag() != shape && grid->cells()[size_t(i)]->image()) {
            row = i / grid->numberOfColumns();
            column = i % grid->numberOfColumns();
            break;
        }
    const Rect cell = grid->cellFrameAtRowColumn(row, column);
    auto at = gtk->screenPointOfWindowPoint(*popover->window(),
                                            grid->convertPointToView({cell.midX(), cell.midY()}, nullptr));
    ASSERT_TRUE(at);
    ASSERT_TRUE(clickOnScreen(*at));
    // A cell's tag is the frame type it stands for, so it can be compared with the root's style
    // directly.
    const int64_t chosen = grid->cellAtRowColumn(row, column)->tag();
    ASSERT_TRUE(gtk->runUntil([&] { return context->styleForNode(root.get())->branchFrameType() == chosen; }, uitest::hangBound))
        << "the click on the shape did not reshape the root";
    // Escape closes the picker and gives the keys back to the window.
    ASSERT_TRUE(testsupport::xdotool("key Escape"));
    ASSERT_TRUE(gtk->runUntil([&] { return !popover->isShown(); }, uitest::hangBound)) << "Escape left the picker open";
    ASSERT_TRUE(windowtest::waitUntilRepainted(*gtk, *window));
    auto after = gtk->captureContent(*window);
    ASSERT_TRUE(after);
    EXPECT_GT(differingPixels(*before, *after), 20) << "the map did not repaint";

    // A closed popover does not yet mean that the window has the keyboard; Ctrl+Z sent too early
    // could miss it.
    ASSERT_TRUE(windowtest::waitUntilKeysReach(*gtk, *window, *open.document))
        << "the window did not take the keys back from the picker";
    ASSERT_TRUE(testsupport::xdotool("key --clearmodifiers ctrl+z"));
    EXPECT_TRUE(gtk->runUntil([&] { return context->styleForNode(root.get())->branchFrameType() == shape; }, uitest::hangBound))
        << "Ctrl+Z did not take the shape back";
    ASSERT_TRUE(windowtest::waitUntilRepainted(*gtk, *window));
    auto undone = gtk->captureContent(*window);
    ASSERT_TRUE(undone);
    // The picture after undo need not equal the first one exactly, only be closer to it than the
    // reshaped one: 30 samples against 900 pass.
    EXPECT_LT(differingPixels(*before, *undone), differingPixels(*before, *after));
}

// The Format inspector reached from its toolbar segment shows its shapes chooser with one page dot per page: ">"
// shows the next page and selects its dot, a click on a dot shows that page, "<" goes back.
TEST_F(PickersGtkTest, TheChoosersPageButtonsAndDotsTurnItsPages) {
    // The test opens a copy in a temporary folder, so the example itself stays unchanged. The
    // example's path is relative, so the test has to run in the folder that holds "examples".
    testsupport::TemporaryFolder folder;
    const std::string path = folder.file("welcome.zvd");
    std::filesystem::copy_file("examples/welcome.zvd", path);
    QXAppController::initialize();
    auto& app = QXAppController::sharedController();
    Application::shared().setMainMenu(app.editorMainMenu());
    app.openFiles({path});
    QXWindowController* controller = nullptr;
    // The window is recognised by the path of its document, as the application may have others. It
    // must also be the key window, have its layout and inspectors, and show the toolbar segment,
    // since the clicks below need them.
    ASSERT_TRUE(gtk->runUntil(
        [&] {
            for (auto& window : Application::shared().windows())
                if (auto* found = dynamic_cast<QXWindowController*>(window->windowController());
                    found && found->qxDocument() && found->qxDocument()->fileURL() == path)
                    controller = found;
            return controller && controller->layoutContext() && controller->window()->isKeyWindow() &&
                   dynamic_cast<QXInspectorManager*>(&controller->inspectorManager()) &&
                   gtk->screenPointOfToolbarItem(*controller->window(), "QXInspector_1").has_value();
        },
        10))
        << "the document window did not come up";
    auto window = controller->window();
    ASSERT_TRUE(windowtest::waitUntilShown(*gtk, *window));
    // The root branch clicked on the map: the Format inspector shows the root shapes.
    auto root = controller->documentNode()->rootBranches().front();
    auto* context = controller->layoutContext();
    auto* map = dynamic_cast<View*>(context->view());
    auto* cell = context->branchCellForNode(root.get());
    ASSERT_TRUE(map && cell);
    // The cell's bounds go from its own coordinates to those of the map, then to the window and
    // last to the screen.
    const Rect title = context->convertRectFromCell(cell->bounds(), cell).standardized();
    auto rootOnScreen =
        gtk->screenPointOfWindowPoint(*window, map->convertPointToView({title.midX(), title.midY()}, nullptr));
    ASSERT_TRUE(rootOnScreen && clickOnScreen(*rootOnScreen));
    ASSERT_TRUE(gtk->runUntil([&] { return controller->selection()->allBranches().size() == 1; }, uitest::hangBound))
        << "the click did not select the root branch";
    // The position is used without a check because the wait for the window has already seen this
    // item.
    ASSERT_TRUE(clickOnScreen(*gtk->screenPointOfToolbarItem(*window, "QXInspector_1")));
    QXPagingControl* dots = nullptr;
    // Hidden views are skipped, so only a chooser that really shows can end this wait.
    ASSERT_TRUE(gtk->runUntil(
        [&] {
            dots = dynamic_cast<QXPagingControl*>(findShown(
                *window->contentView(), [](View& view) { return dynamic_cast<QXPagingControl*>(&view) != nullptr; }));
            return dots != nullptr;
        },
        10))
        << "the Format inspector shows no chooser with page dots";
    // The chooser's pages and buttons beside its dots.
    View* chooser = dots->superview();
    ASSERT_TRUE(chooser);
    ScrollView* pages = nullptr;
    Button *left = nullptr, *right = nullptr;
    // Any button not titled "<" is taken for the right one, which holds as long as the chooser has
    // just these two.
    for (const auto& view : chooser->subviews()) {
        if (auto* scroll = dynamic_cast<ScrollView*>(view.get()))
            pages = scroll;
        if (auto* button = dynamic_cast<Button*>(view.get()))
            (button->title() == "<" ? left : right) = button;
    }
    ASSERT_TRUE(pages && left && right);
    ASSERT_GE(dots->segmentCount(), 2) << "the chooser has a single page";
    EXPECT_EQ(dots->selectedSegment(), 0);
    // The width of the visible part is the width of a page, so page n starts at n times it: with
    // 200, page 2 starts at 400.
    const double page = pages->contentView().bounds().width();
    ASSERT_TRUE(windowtest::waitUntilRepainted(*gtk, *window));
    // Where the pages show in a capture of the window's content.
    const Rect shownPages = pages->convertRectToView(pages->bounds(), nullptr);
    // Window coordinates grow upwards from the bottom, those of the capture downwards from the
    // top. In a content 600 high, pages whose upper edge is at 450 start 600 - 450 = 150 below the
    // top.
    const Rect area{shownPages.minX(), window->contentView()->bounds().height() - shownPages.maxY(), shownPages.width(),
                    shownPages.height()};
    auto first = gtk->captureContent(*window);
    ASSERT_TRUE(first);

    auto clickIn = [&](View& view, Point point) {
        auto at = gtk->screenPointOfWindowPoint(*window, view.convertPointToView(point, nullptr));
        return at && clickOnScreen(*at);
    };
    const int64_t last = dots->segmentCount() - 1;
    // What is clicked: ">" or "<", or the dot of that page; then the page shown.
    const std::vector<std::pair<std::string, int64_t>> steps{
        {">", 1}, {"0", 0}, {std::to_string(last), last}, {"<", last - 1}, {"0", 0}};
    for (const auto& [step, expected] : steps) {
        SCOPED_TRACE(step);
        if (step == ">" || step == "<") {
            Button& button = step == ">" ? *right : *left;
            ASSERT_TRUE(clickIn(button, {button.bounds().midX(), button.bounds().midY()}));
        } else {
            const Rect dot = dots->rectForSegment(std::stoll(step));
            ASSERT_TRUE(clickIn(*dots, {dot.midX(), dot.midY()}));
        }
        // The offset must match exactly, so a page still scrolling does not pass. The page is
        // captured by a copy of its own, because C++17 lambdas cannot capture a structured binding
        // by name.
        EXPECT_TRUE(gtk->runUntil(
            [&, expected = expected] {
                return dots->selectedSegment() == expected &&
                       pages->contentView().bounds().minX() == double(expected) * page;
            },
            5))
            << "shown " << pages->contentView().bounds().minX() / page << ", dot " << dots->selectedSegment();
        ASSERT_TRUE(windowtest::waitUntilRepainted(*gtk, *window));
        auto now = gtk->captureContent(*window);
        ASSERT_TRUE(now);
        // Each picture is compared with that of the first page, within the pages' area only, so
        // the changing dots do not count. A few differing samples are allowed when page 0 returns.
        if (expected == 0)
            EXPECT_LT(differingPixels(*first, *now, area), 10) << "the first page does not show again";
        else
            EXPECT_GT(differingPixels(*first, *now, area), 20) << "the pages on the screen did not turn";
    }
}

#endif
