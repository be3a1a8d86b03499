// The root-shape picker in a real GTK window on a virtual X display (run by run-under-xvfb.sh): a click on its
// toolbar button opens the grid, a click on a shape reshapes the root branch on the screen, and Ctrl+Z takes it back.
#ifdef PLEXMORA_HAS_GTK

#include "WindowTestSupport.h"

#include "canvas/QXLayoutContext.h"
#include "model/QXBranchNode.h"
#include "model/QXDocumentNode.h"
#include "model/QXStyleNode.h"
#include "platform/graphics/BitmapImageRep.h"
#include "platform/ui/Matrix.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/Popover.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/gtk/GtkBackend.h"
#include "utilities/QXPopoverController.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace platform;

namespace {

bool pickersGtkXdotool(const std::string& arguments) {
    return std::system(("xdotool " + arguments + " >/dev/null 2>&1").c_str()) == 0;
}

bool clickOnScreen(Point at) {
    return pickersGtkXdotool("mousemove --sync " + std::to_string(int(at.x)) + " " + std::to_string(int(at.y)) + " click 1");
}

// How many of the sampled pixels of two captures differ.
int differingPixels(const BitmapImageRep& a, const BitmapImageRep& b) {
    int count = 0;
    for (int y = 0; y < std::min(a.pixelsHigh(), b.pixelsHigh()); y += 2)
        for (int x = 0; x < std::min(a.pixelsWide(), b.pixelsWide()); x += 2)
            if (!(a.colorAtPixel(x, y) == b.colorAtPixel(x, y)))
                ++count;
    return count;
}

} // namespace

class PickersGtkTest : public windowtest::GtkWindowTest {};

TEST_F(PickersGtkTest, ARootShapeChosenFromTheToolbarShowsAndCtrlZTakesItBack) {
    windowtest::installMenuItem("Edit", "Undo", "undo:", "z");

    windowtest::OpenWindow open;
    ASSERT_TRUE(open.controller);
    auto& controller = *open.controller;
    auto window = controller.window();
    // The root-shape item, as a user adds it to the toolbar.
    auto* toolbar = controller.toolbar();
    toolbar->insertItem(controller.toolbarItemForIdentifier("QXRootShapes", true), 0);
    window->setToolbar(window->toolbar());
    ASSERT_TRUE(gtk->runUntil([&] { return gtk->screenPointOfToolbarItem(*window, "QXRootShapes").has_value(); }, 10));
    gtk->runUntil([] { return false; }, 1.0);
    auto before = gtk->captureContent(*window);
    ASSERT_TRUE(before);

    auto root = controller.documentNode()->rootBranches().front();
    auto* context = controller.layoutContext();
    const int32_t shape = context->styleForNode(root.get())->branchFrameType();
    ASSERT_TRUE(clickOnScreen(*gtk->screenPointOfToolbarItem(*window, "QXRootShapes")));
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
    gtk->runUntil([] { return false; }, 0.5);
    // A shape other than the root's own.
    int64_t row = 0, column = 0;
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
    const int64_t chosen = grid->cellAtRowColumn(row, column)->tag();
    ASSERT_TRUE(gtk->runUntil([&] { return context->styleForNode(root.get())->branchFrameType() == chosen; }, 10))
        << "the click on the shape did not reshape the root";
    controller.rootShapeController()->close();
    gtk->runUntil([] { return false; }, 1.0);
    auto after = gtk->captureContent(*window);
    ASSERT_TRUE(after);
    EXPECT_GT(differingPixels(*before, *after), 20) << "the map did not repaint";

    ASSERT_TRUE(pickersGtkXdotool("search --sync --onlyvisible --name '" + window->title() + "' windowfocus --sync key ctrl+z"));
    EXPECT_TRUE(gtk->runUntil([&] { return context->styleForNode(root.get())->branchFrameType() == shape; }, 10))
        << "Ctrl+Z did not take the shape back";
    gtk->runUntil([] { return false; }, 1.0);
    auto undone = gtk->captureContent(*window);
    ASSERT_TRUE(undone);
    EXPECT_LT(differingPixels(*before, *undone), differingPixels(*before, *after));
}

#endif
