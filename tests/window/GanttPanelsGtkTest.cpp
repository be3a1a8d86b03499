// The Gantt chart, its task information sheet and its task menu in a real document window on a virtual X display
// under a window manager (run by run-under-xvfb.sh with PLEXMORA_WM=openbox), the chart shown from the menu bar: its
// bars show on the screen where the chart lays them out, a click selects a task and the wheel scrolls the chart
// sideways with its time scale; a double click on a bar opens the sheet, a duration typed with real keys reaches the
// saved file, and a right click on a bar offers the task menu, whose first entry opens the sheet.
#ifdef PLEXMORA_HAS_GTK

#include "WindowTestSupport.h"
#include "support/TestSupport.h"

#include "gantt/QXGanttScrollView.h"
#include "gantt/QXGanttTaskBarCell.h"
#include "gantt/QXGanttView.h"
#include "model/QXBranchNode.h"
#include "model/QXDocumentNode.h"
#include "platform/foundation/Error.h"
#include "platform/graphics/BitmapImageRep.h"
#include "platform/ui/Button.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "platform/ui/gtk/GtkBackend.h"
#include "project/QXProjectNode.h"
#include "project/QXTaskNode.h"
#include "window/QXGanttChartPane.h"
#include "window/QXWindowController.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>

using namespace platform;

namespace {

void collectViews(View& view, std::vector<View*>& views) {
    views.push_back(&view);
    for (const auto& subview : view.subviews())
        collectViews(*subview, views);
}

// The editable field on the row of the label with that text, in the shown section of the sheet.
TextField* fieldLabelled(Window& sheet, const std::string& label) {
    std::vector<View*> views;
    collectViews(*sheet.contentView(), views);
    for (View* view : views) {
        auto* text = dynamic_cast<TextField*>(view);
        if (!text || text->isEditable() || text->stringValue() != label || text->isHiddenOrHasHiddenAncestor())
            continue;
        for (const auto& sibling : view->superview()->subviews()) {
            auto* field = dynamic_cast<TextField*>(sibling.get());
            if (field && field->isEditable() && field->frame().minX() > view->frame().minX() &&
                std::abs(field->frame().midY() - view->frame().midY()) < 8)
                return field;
        }
    }
    return nullptr;
}

class GanttPanelsGtkTest : public windowtest::DocumentWindowGtkTest {
protected:
    // Opens the example project and shows its Gantt layout from the menu bar (View > Layout > Gantt); the chart
    // shows its first standard task's bar.
    void openProject() {
        controller = open(folder.path().string(), "examples/project.zvd");
        ASSERT_TRUE(controller);
        window = controller->window();
        for (const char* entry : {"View", "Layout", "Gantt"})
            ASSERT_TRUE(chooseOpenMenuEntry(*window, entry)) << "no \"" << entry << "\" in the menu bar's menus";
        QXGanttChartPane* pane = nullptr;
        ASSERT_TRUE(gtk->runUntil(
            [&] {
                pane = dynamic_cast<QXGanttChartPane*>(controller->ganttMapView().get());
                return pane && pane->window() == window.get() && pane->ganttView().isReloaded();
            },
            10))
            << "View > Layout > Gantt did not show the chart";
        // The menu gives the keys back to the window, to the layout's task outline or its chart.
        ASSERT_TRUE(gtk->runUntil(
            [&] {
                auto* focused = dynamic_cast<View*>(window->firstResponder());
                auto outline = controller->ganttOutlineMapView();
                return focused && (focused->isDescendantOf(pane) || focused->isDescendantOf(outline.get())) &&
                       window->isKeyWindow() && gtk->hasInputFocus(*window);
            },
            10))
            << "after the menu the keyboard is not in the Gantt layout";
        chart = &pane->ganttView();
        for (int64_t r = 0; r < chart->numberOfRows() && row < 0; ++r)
            if (auto* cell = chart->cellAtRow(r);
                cell && cell->task() && cell->task()->isStandard() && !cell->task()->hidden())
                row = r;
        ASSERT_GE(row, 0);
        task = chart->cellAtRow(row)->task();
        title = chart->itemAtRow(row)->title();
        // The chart opens where the user sees the bar, without scrolling.
        ASSERT_TRUE(windowtest::waitUntilRepainted(*gtk, *window));
        const Rect bar = chart->convertBoundsForRow(chart->cellAtRow(row)->taskFrame(), row);
        ASSERT_TRUE(chart->visibleRect().contains({bar.midX(), bar.midY()}))
            << "the bar of \"" << title << "\" is not in the chart's visible part";
    }

    // The middle of the task's bar on the screen.
    Point barOnScreen() {
        const Rect bar = chart->convertBoundsForRow(chart->cellAtRow(row)->taskFrame(), row);
        auto point = gtk->screenPointOfWindowPoint(*window, chart->convertPointToView({bar.midX(), bar.midY()}, nullptr));
        return point.value_or(Point{});
    }

    testsupport::TemporaryFolder folder;
    std::string path = folder.file("project.zvd");
    QXWindowController* controller = nullptr;
    std::shared_ptr<Window> window;
    QXGanttView* chart = nullptr;
    int64_t row = -1;
    QXTaskNode* task = nullptr;
    std::string title;
};

} // namespace

TEST_F(GanttPanelsGtkTest, TheChartShowsItsBarsTakesAClickAndScrollsSidewaysWithTheWheel) {
    openProject();
    ASSERT_FALSE(HasFatalFailure());
    // The bar's fill on the screen just inside its top edge: as the chart painted it, and apart from the row's
    // background just above the bar.
    const Rect bar = chart->convertBoundsForRow(chart->cellAtRow(row)->taskFrame(), row);
    auto pixelOf = [&](const BitmapImageRep& picture, Point inChart) {
        const Point inWindow = chart->convertPointToView(inChart, nullptr);
        return picture.colorAtPixel(int(inWindow.x), int(window->frame().size.height - inWindow.y));
    };
    auto apart = [](const Color& a, const Color& b) {
        return std::abs(a.redComponent() - b.redComponent()) + std::abs(a.greenComponent() - b.greenComponent()) +
               std::abs(a.blueComponent() - b.blueComponent());
    };
    const Point fill{bar.midX(), bar.minY() + 2}, above{bar.midX(), bar.minY() - 2};
    std::shared_ptr<BitmapImageRep> shot;
    EXPECT_TRUE(gtk->runUntil(
        [&] {
            auto painted = window->backingBitmap();
            shot = gtk->captureContent(*window);
            return painted && shot && apart(pixelOf(*shot, fill), pixelOf(*painted, fill)) < 0.06;
        },
        10))
        << "the screen does not show the bar's fill where the chart painted it";
    ASSERT_TRUE(shot);
    EXPECT_GT(apart(pixelOf(*shot, fill), pixelOf(*shot, above)), 0.1) << "the bar does not stand out of its row";

    // A click on the bar selects its task.
    ASSERT_TRUE(clickOnScreen(barOnScreen()));
    EXPECT_TRUE(gtk->runUntil(
        [&] {
            auto selection = controller->selection();
            return selection && selection->allBranches().size() == 1 &&
                   selection->allBranches().front().get() == chart->itemAtRow(row);
        },
        5))
        << "the click did not select the bar's task";

    // The wheel turned to the right over the chart scrolls it, and the time scale follows sideways only.
    auto* scroll = dynamic_cast<QXGanttScrollView*>(chart->enclosingScrollView());
    ASSERT_TRUE(scroll);
    const double before = scroll->contentView().bounds().origin.x;
    ASSERT_TRUE(testsupport::xdotool("click --repeat 6 --delay 60 7"));
    EXPECT_TRUE(gtk->runUntil([&] { return scroll->contentView().bounds().origin.x > before; }, uitest::hangBound))
        << "the wheel did not scroll the chart";
    EXPECT_EQ(scroll->headerGanttClipView()->bounds().origin.x, scroll->contentView().bounds().origin.x);
    EXPECT_EQ(scroll->headerGanttClipView()->bounds().origin.y, 0);
}

TEST_F(GanttPanelsGtkTest, DoubleClickOpensTheTaskSheetWhoseDurationReachesTheSavedFile) {
    openProject();
    ASSERT_FALSE(HasFatalFailure());
    const Point bar = barOnScreen();
    char arguments[120];
    std::snprintf(arguments, sizeof arguments, "mousemove --sync %d %d click --repeat 2 --delay 80 1", int(bar.x),
                  int(bar.y));
    ASSERT_TRUE(testsupport::xdotool(arguments));
    ASSERT_TRUE(gtk->runUntil([&] { return window->attachedSheet() != nullptr; }, uitest::hangBound))
        << "a double click on the bar did not open the task sheet";
    Window& sheet = *window->attachedSheet();
    ASSERT_TRUE(windowtest::waitUntilShown(*gtk, sheet));

    // Three days typed into the duration field with real keys.
    TextField* duration = fieldLabelled(sheet, "Duration");
    ASSERT_TRUE(duration);
    ASSERT_TRUE(clickView(*duration));
    ASSERT_TRUE(gtk->runUntil([&] { return duration->currentEditor() != nullptr; }, uitest::hangBound));
    ASSERT_TRUE(testsupport::xdotool("key --clearmodifiers ctrl+a"));
    ASSERT_TRUE(testsupport::xdotool("type --delay 60 3d"));
    ASSERT_TRUE(testsupport::xdotool("key Return"));
    const double threeDays = 3.0 * 60.0 * double(chart->documentNode()->project()->workingTimePerDay());
    ASSERT_TRUE(gtk->runUntil([&] { return task->durationSeconds() == threeDays; }, uitest::hangBound))
        << "the typed duration did not reach the task (" << task->durationSeconds() << " s)";

    // Done ends the sheet; Ctrl+S saves the document in place.
    Button* done = windowtest::shownButton(sheet, "Done");
    ASSERT_TRUE(done);
    ASSERT_TRUE(clickView(*done));
    ASSERT_TRUE(gtk->runUntil([&] { return window->attachedSheet() == nullptr; }, uitest::hangBound)) << "Done left the sheet open";
    const auto before = std::filesystem::last_write_time(path);
    ASSERT_TRUE(uitest::waitUntilKeysReach(*gtk, *window)) << "the window did not get the keys back from the sheet";
    ASSERT_TRUE(testsupport::xdotool("key --clearmodifiers ctrl+s"));
    ASSERT_TRUE(gtk->runUntil([&] { return std::filesystem::last_write_time(path) != before; }, uitest::hangBound))
        << "Ctrl+S did not save";

    Error error;
    auto saved = QXDocumentNode::withFilePath(path, &error);
    ASSERT_TRUE(saved) << error.localizedDescription();
    bool found = false;
    for (const auto& branch : saved->allBranches())
        if (branch->title() == title) {
            auto savedTask = std::dynamic_pointer_cast<QXTaskNode>(branch->task());
            ASSERT_TRUE(savedTask);
            EXPECT_EQ(savedTask->durationSeconds(), threeDays);
            found = true;
            break;
        }
    EXPECT_TRUE(found) << "the saved file has no branch \"" << title << "\"";
}

TEST_F(GanttPanelsGtkTest, RightClickOnABarOffersTheTaskMenu) {
    openProject();
    ASSERT_FALSE(HasFatalFailure());
    // The bar's branch is not selected yet, so the selection after the click is the click's.
    const auto selectedTitles = [&] {
        std::vector<std::string> titles;
        if (auto selection = controller->selection())
            for (const auto& branch : selection->allBranches())
                titles.push_back(branch->title());
        return titles;
    };
    ASSERT_NE(selectedTitles(), std::vector<std::string>{title});
    const Point bar = barOnScreen();
    // Its first entry, "Task Info...", clicked once the menu is up.
    windowtest::MenuEntryClick taskInfo(*gtk, *window, "Task Info...");
    char arguments[120];
    std::snprintf(arguments, sizeof arguments, "mousemove --sync %d %d click 3", int(bar.x), int(bar.y));
    ASSERT_TRUE(testsupport::xdotool(arguments));
    ASSERT_TRUE(gtk->runUntil([&] { return taskInfo.clicked() && window->attachedSheet() != nullptr; }, uitest::hangBound))
        << "the task menu's first entry did not open the task sheet";
    // The click selected the bar's branch, which the sheet shows.
    EXPECT_EQ(selectedTitles(), std::vector<std::string>{title});
    Window& sheet = *window->attachedSheet();
    ASSERT_TRUE(windowtest::waitUntilShown(*gtk, sheet));
    TextField* titleField = fieldLabelled(sheet, "Title");
    ASSERT_TRUE(titleField);
    EXPECT_EQ(titleField->stringValue(), title);
    Button* done = windowtest::shownButton(sheet, "Done");
    ASSERT_TRUE(done);
    ASSERT_TRUE(clickView(*done));
    EXPECT_TRUE(gtk->runUntil([&] { return window->attachedSheet() == nullptr; }, uitest::hangBound)) << "Done left the sheet open";
}

#endif
