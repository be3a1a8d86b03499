// The Gantt layout of a real document window on a virtual X display under a window manager (run by
// run-under-xvfb.sh with PLEXMORA_WM=openbox), reached with its key: a real drag of a bar's finish handle changes
// the task's duration, and a real Ctrl+Z takes it back.
#ifdef PLEXMORA_HAS_GTK

#include "WindowTestSupport.h"
#include "support/TestSupport.h"

#include "gantt/QXGanttTaskBarCell.h"
#include "gantt/QXGanttView.h"
#include "model/QXBranchNode.h"
#include "platform/ui/Window.h"
#include "platform/ui/gtk/GtkBackend.h"
#include "project/QXTaskNode.h"
#include "window/QXGanttChartPane.h"
#include "window/QXWindowController.h"

#include <cstdio>
#include <gtest/gtest.h>

using namespace platform;

namespace {

class GanttDragWindowTest : public windowtest::DocumentWindowGtkTest {};

} // namespace

TEST_F(GanttDragWindowTest, DraggingABarsEndChangesTheDurationAndCtrlZTakesItBack) {
    testsupport::TemporaryFolder folder;
    auto* controller = open(folder.path().string(), "examples/project.zvd");
    ASSERT_TRUE(controller);
    auto window = controller->window();
    // The layout's key, typed in the map, shows the chart.
    ASSERT_TRUE(uitest::waitUntilKeysReach(*gtk, *window));
    ASSERT_TRUE(testsupport::xdotool("key --clearmodifiers ctrl+alt+8"));
    QXGanttChartPane* pane = nullptr;
    ASSERT_TRUE(gtk->runUntil(
        [&] {
            pane = dynamic_cast<QXGanttChartPane*>(controller->ganttMapView().get());
            return pane && pane->window() == window.get() && pane->ganttView().isReloaded();
        },
        10))
        << "Ctrl+Alt+8 did not show the Gantt chart";
    QXGanttView& chart = pane->ganttView();

    // The first standard task, whose bar the chart opens on.
    int64_t row = -1;
    for (int64_t r = 0; r < chart.numberOfRows() && row < 0; ++r)
        if (auto* cell = chart.cellAtRow(r); cell && cell->task() && cell->task()->isStandard() && !cell->task()->hidden())
            row = r;
    ASSERT_GE(row, 0);
    QXTaskNode* task = chart.cellAtRow(row)->task();
    ASSERT_TRUE(windowtest::waitUntilRepainted(*gtk, *window));
    const double before = task->durationSeconds();
    const Rect grip = chart.convertBoundsForRow(chart.cellAtRow(row)->durationDragFrame(), row);
    ASSERT_TRUE(chart.visibleRect().contains({grip.midX(), grip.midY()})) << "the bar's end is not in sight";
    const Point from{grip.midX(), grip.midY()};
    // Two days' width to the right.
    const HSDateTime begin = *task->beginDate();
    const double twoDays = chart.positionForTime(*begin.timeByIncreasingOnSeconds(2 * 86400)) - chart.positionForTime(begin);
    const Point to{from.x + std::min(twoDays, chart.visibleRect().maxX() - from.x - 4), from.y};
    auto start = gtk->screenPointOfWindowPoint(*window, chart.convertPointToView(from, nullptr));
    auto end = gtk->screenPointOfWindowPoint(*window, chart.convertPointToView(to, nullptr));
    ASSERT_TRUE(start && end);
    char arguments[200];
    std::snprintf(arguments, sizeof arguments,
                  "mousemove --sync %d %d mousedown 1 sleep 0.2 mousemove --sync %d %d sleep 0.1 mousemove --sync "
                  "%d %d sleep 0.2 mouseup 1",
                  int(start->x), int(start->y), int((start->x + end->x) / 2), int(start->y), int(end->x),
                  int(end->y));
    ASSERT_TRUE(testsupport::xdotool(arguments));
    ASSERT_TRUE(gtk->runUntil([&] { return task->durationSeconds() > before; }, uitest::hangBound))
        << "the drag did not change the duration";

    // Ctrl+Z in the document window takes the duration back: the keys are still the window's after the drag.
    ASSERT_TRUE(windowtest::waitUntilKeysReach(*gtk, *window, *controller->qxDocument()))
        << "the window did not keep the keys, or the drag left no closed undo step";
    ASSERT_TRUE(testsupport::xdotool("key --clearmodifiers ctrl+z"));
    EXPECT_TRUE(gtk->runUntil([&] { return task->durationSeconds() == before; }, uitest::hangBound)) << "Ctrl+Z did not undo";
}

#endif
