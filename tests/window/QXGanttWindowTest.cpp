// The Gantt layout of a headless document window: the chart's context menus and their commands, the chart and
// the task outline scrolling together, and the chart going to the selected task when the layout is shown.
#include "WindowTestSupport.h"

#include "canvas/QXLayoutContext.h"
#include "gantt/QXGanttTaskBarCell.h"
#include "gantt/QXGanttView.h"
#include "gantt/QXTaskInfoManager.h"
#include "model/QXBranchNode.h"
#include "model/QXDocumentNode.h"
#include "model/QXStyleNode.h"
#include "platform/ui/ClipView.h"
#include "platform/ui/Event.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/ScrollView.h"
#include "project/QXProjectNode.h"
#include "project/QXTaskNode.h"
#include "views/QXOutlineMapView.h"
#include "views/QXOutlineScrollView.h"
#include "window/QXGanttChartPane.h"

using windowtest::OpenWindow;

namespace {

// A project of week-long tasks, each after the one before, on a new document: many rows and a long chart.
std::vector<std::shared_ptr<QXBranchNode>> addChainOfTasks(QXDocumentNode& node, int count) {
    // The scale is set and the run loop drained before the first branch is added, so work queued
    // by the setting is done by the time tasks are created.
    node.setTimeScaleType(6);
    platform::RunLoop::main().runUntilIdle();
    std::vector<std::shared_ptr<QXBranchNode>> branches;
    std::shared_ptr<QXTaskNode> previous;
    for (int i = 0; i < count; ++i) {
        auto branch = std::make_shared<QXBranchNode>();
        branch->setTitle("Task " + std::to_string(i + 1));
        // The branch joins the document before its task is asked for. The cast result is used
        // straight away below, so the document must already give the branch a QXTaskNode here.
        node.addRootBranch(branch);
        auto task = std::dynamic_pointer_cast<QXTaskNode>(branch->task());
        // Five days of eight hours in seconds, 5 * 8 * 3600 = 144000: one working week.
        task->setDuration(HSTimeSpanTask(5 * 8 * 3600));
        // The first task has nothing to follow, so a chain of 60 tasks gets 59 links.
        if (previous) {
            platform::Error error;
            task->addPredecessorTask(previous, &error);
        }
        previous = task;
        branches.push_back(branch);
    }
    // Callers read rows and begin dates next, so whatever the edits queued has to run first.
    platform::RunLoop::main().runUntilIdle();
    return branches;
}

// Opens the sample project in the Gantt layout and stands in for the user at context menus. The
// application's menu responder records what a menu offers and answers with menuChoice, so a test
// sets menuChoice, calls rightClick and then looks at the recorded titles or the result. pane is
// null if the layout's view is of another type, hence the assertion on it at the start of the
// tests.
struct GanttWindow : OpenWindow {
    QXGanttChartPane* pane = nullptr;
    // Index of the item to choose in the next menu shown; -1 dismisses the menu with nothing
    // chosen.
    int64_t menuChoice = -1;
    // Filled together with shownEnabled from the latest menu, so one index serves both vectors and
    // menuChoice.
    std::vector<std::string> shownTitles;
    std::vector<bool> shownEnabled;

    GanttWindow() : OpenWindow("examples/project.zvd") {
        platform::Application::shared().setMenuResponder([this](const platform::Menu& menu) {
            shownTitles.clear();
            shownEnabled.clear();
            for (const auto& item : menu.itemArray()) {
                shownTitles.push_back(item->title());
                shownEnabled.push_back(item->isEnabled());
            }
            // Read when the menu comes up, not when the responder is installed, so a test can
            // change its answer between clicks.
            return menuChoice;
        });
        // The pane is fetched after the layout switch has settled, since it is the view of that
        // layout.
        controller->setDocumentLayout(QXLayoutGantt);
        platform::RunLoop::main().runUntilIdle();
        pane = dynamic_cast<QXGanttChartPane*>(controller->ganttMapView().get());
    }
    ~GanttWindow() {
        // The responder captured this and the application outlives the fixture, so it must be
        // removed here. The base class is destroyed after this body, which leaves the controller
        // usable for ending a sheet that a test left open.
        platform::Application::shared().setMenuResponder(nullptr);
        if (auto* sheet = controller->window()->attachedSheet())
            controller->window()->endSheet(*sheet, 0);
    }
    QXGanttView& chart() { return pane->ganttView(); }
    // Rows without a cell or a task are passed over, as are tasks that are not standard. The
    // result is -1 if no row qualifies, so callers check it before using it as a row.
    int64_t firstStandardRow() {
        for (int64_t row = 0; row < chart().numberOfRows(); ++row)
            if (auto* cell = chart().cellAtRow(row); cell && cell->task() && cell->task()->isStandard())
                return row;
        return -1;
    }
    // Takes a point in chart coordinates and converts it to window coordinates, which mouse events
    // carry. The loop is drained after the button goes up, so the effects of a chosen command are
    // visible on return.
    void rightClick(platform::Point inChart) {
        auto* window = controller->window().get();
        const platform::Point point = chart().convertPointToView(inChart, nullptr);
        window->sendEvent(platform::Event::mouseEvent(platform::EventType::RightMouseDown, point, 0, 0, window));
        window->sendEvent(platform::Event::mouseEvent(platform::EventType::RightMouseUp, point, 0, 0, window));
        platform::RunLoop::main().runUntilIdle();
    }
    // Searches the latest menu shown. The -1 for a missing title would also mean "choose nothing"
    // as a menuChoice, so tests assert that the index is not negative.
    int64_t indexOf(const std::string& title) const {
        for (size_t i = 0; i < shownTitles.size(); ++i)
            if (shownTitles[i] == title)
                return int64_t(i);
        return -1;
    }
};

} // namespace

TEST(QXGanttWindowTest, TheTaskMenuOpensTheTaskSheetOnTheClickedBar) {
    GanttWindow w;
    ASSERT_TRUE(w.pane);
    ASSERT_TRUE(w.chart().taskMenu());
    ASSERT_TRUE(w.chart().canvasMenu());
    const int64_t row = w.firstStandardRow();
    ASSERT_GE(row, 0);
    // The chart goes to the task before the bar's frame is worked out, so both clicks aim at the
    // place where the bar stands after any scrolling.
    w.chart().gotoTask(w.chart().cellAtRow(row)->task());
    // The cell's task frame is turned into chart coordinates for its row, the form rightClick
    // expects.
    const platform::Rect bar = w.chart().convertBoundsForRow(w.chart().cellAtRow(row)->taskFrame(), row);
    // Showing the menu: "Task Info..." is offered for the bar's branch, which the click selected.
    w.menuChoice = -1;
    w.rightClick({bar.midX(), bar.midY()});
    const int64_t info = w.indexOf("Task Info...");
    // Stops here on -1, which the cast to size_t below would turn into a huge index.
    ASSERT_GE(info, 0) << "the task menu was not shown";
    EXPECT_TRUE(w.shownEnabled[size_t(info)]);
    auto selection = w.controller->selection();
    ASSERT_TRUE(selection && selection->allBranches().size() == 1);
    EXPECT_EQ(selection->allBranches()[0].get(), w.chart().itemAtRow(row));
    // Dismissing the menu opens nothing, so the sheet found after the second click comes from the
    // chosen command.
    EXPECT_FALSE(w.controller->window()->attachedSheet());
    // Choosing it opens the sheet.
    w.menuChoice = info;
    w.rightClick({bar.midX(), bar.midY()});
    EXPECT_TRUE(w.controller->window()->attachedSheet());
}

TEST(QXGanttWindowTest, TheCanvasMenuTogglesWhatTheChartShowsWithItsCheckMarks) {
    GanttWindow w;
    ASSERT_TRUE(w.pane);
    auto project = w.controller->documentNode()->project();
    // The starting value is read from the project rather than assumed, and the later checks are
    // relative to it.
    const bool before = project->showCriticalPath();
    // Below the last row is the chart's background.
    const platform::Point empty{10, w.chart().rectOfRow(w.chart().numberOfRows()).maxY() + 5};
    w.menuChoice = -1;
    w.rightClick(empty);
    const int64_t critical = w.indexOf("Critical Path");
    ASSERT_GE(critical, 0) << "the canvas menu was not shown";
    EXPECT_EQ(w.chart().canvasMenu()->itemAtIndex(critical)->state() == platform::ControlStateValue::On, before);
    w.menuChoice = critical;
    w.rightClick(empty);
    EXPECT_EQ(project->showCriticalPath(), !before);
    // Showing the menu again without choosing leaves the setting as it is while giving the check
    // mark a chance to catch up with it.
    w.menuChoice = -1;
    w.rightClick(empty);
    EXPECT_EQ(w.chart().canvasMenu()->itemAtIndex(critical)->state() == platform::ControlStateValue::On, !before);
    // The project's panels from the same menu.
    w.menuChoice = w.indexOf("Project Info...");
    ASSERT_GE(w.menuChoice, 0);
    w.rightClick(empty);
    EXPECT_TRUE(w.controller->window()->attachedSheet());
}

// The main menu's chart commands reach the window's chart through the one handler the window registers.
TEST(QXGanttWindowTest, TheWindowsChartCommandsToggleWhatTheChartShows) {
    GanttWindow w;
    ASSERT_TRUE(w.pane);
    auto project = w.controller->documentNode()->project();
    auto style = w.chart().style();
    ASSERT_TRUE(project && style);
    // Pairs an action with a closure that reads the current setting. The critical path is kept by
    // the project, the other five by the chart's style.
    const std::pair<const char*, std::function<bool()>> commands[] = {
        {"toggleCriticalPath:", [&] { return project->showCriticalPath(); }},
        {"toggleToday:", [&] { return style->documentGanttShowToday(); }},
        {"toggleTaskName:", [&] { return style->taskShowTaskName(); }},
        {"toggleResourceName:", [&] { return style->taskShowResources(); }},
        {"toggleGanttHorizontalLine:", [&] { return style->documentGanttHorizontalLines(); }},
        {"toggleGanttVerticalLine:", [&] { return style->documentGanttVerticalLines(); }}};
    for (const auto& [action, shown] : commands) {
        const bool before = shown();
        EXPECT_TRUE(w.controller->performAction(action, nullptr)) << action;
        EXPECT_EQ(shown(), !before) << action;
        // A new item with a neutral title carries no earlier state, so its check mark has to be
        // worked out from the action.
        platform::MenuItem item("Item", action);
        EXPECT_TRUE(w.controller->validateMenuItem(item)) << action;
        EXPECT_EQ(item.state() == platform::ControlStateValue::On, !before) << action;
    }
}

TEST(QXGanttWindowTest, TheChartAndTheTaskOutlineScrollTogether) {
    OpenWindow open("");
    auto& controller = *open.controller;
    addChainOfTasks(*controller.documentNode(), 60);
    controller.setDocumentLayout(QXLayoutGantt);
    platform::RunLoop::main().runUntilIdle();
    auto* pane = dynamic_cast<QXGanttChartPane*>(controller.ganttMapView().get());
    ASSERT_TRUE(pane);
    auto* outline = dynamic_cast<QXOutlineScrollView*>(controller.ganttOutlineMapView().get());
    ASSERT_TRUE(outline);
    QXGanttView& chart = pane->ganttView();
    auto& chartClip = pane->contentView();
    auto& outlineClip = outline->scrollView().contentView();
    auto& table = outline->outlineView();
    const int64_t row = 40;
    // Rows count from 0, so row 40 needs at least 41 rows; the chain of 60 tasks provides them.
    ASSERT_GT(chart.numberOfRows(), row);
    // The row's top in the window, in the chart and in the outline.
    auto level = [&] {
        // Both tops are converted to window coordinates because the two views have scroll offsets
        // of their own. The distance is measured afresh at each call and is near 0 when the row
        // lines up.
        const double inChart = chart.convertPointToView({0, chart.rectOfRow(row).minY()}, nullptr).y;
        const double inOutline = table.convertPointToView({0, table.rectOfRow(row).minY()}, nullptr).y;
        return std::abs(inChart - inOutline);
    };
    EXPECT_LT(level(), 1.0);
    // The chart scrolled: the outline follows.
    chartClip.scrollToPoint({chartClip.bounds().origin.x, 300});
    pane->reflectScrolledClipView(chartClip);
    platform::RunLoop::main().runUntilIdle();
    // The offset shows that the outline moved at all; the level check then shows that it moved by
    // the right amount.
    EXPECT_GT(outlineClip.bounds().origin.y, 0);
    EXPECT_LT(level(), 1.0);
    // The outline scrolled back: the chart follows.
    outlineClip.scrollToPoint({0, 20});
    outline->scrollView().reflectScrolledClipView(outlineClip);
    platform::RunLoop::main().runUntilIdle();
    EXPECT_LT(chartClip.bounds().origin.y, 300);
    EXPECT_LT(level(), 1.0);
}

TEST(QXGanttWindowTest, ShowingTheGanttLayoutGoesToTheSelectedTask) {
    OpenWindow open("");
    auto& controller = *open.controller;
    // With each week-long task waiting for the one before, the thirtieth begins some 29 working
    // weeks after the first, far along the time axis.
    auto branches = addChainOfTasks(*controller.documentNode(), 30);
    auto latest = branches.back();
    ASSERT_TRUE(latest->beginDate());
    controller.setDocumentLayout(QXLayoutGantt);
    platform::RunLoop::main().runUntilIdle();
    auto* pane = dynamic_cast<QXGanttChartPane*>(controller.ganttMapView().get());
    ASSERT_TRUE(pane);
    QXGanttView& chart = pane->ganttView();
    EXPECT_EQ(chart.visibleRect().minX(), 0) << "nothing selected: the earliest task is at the start";
    // The last task selected in the chart; the map shown, then the chart again.
    controller.setSelection(QXSelection::selectionWithNode(latest));
    // Leaving for the map and coming back makes the layout be shown anew with a selection in
    // place, which is the case under test.
    controller.setDocumentLayout(QXLayoutMindMap);
    platform::RunLoop::main().runUntilIdle();
    controller.setDocumentLayout(QXLayoutGantt);
    platform::RunLoop::main().runUntilIdle();
    const int64_t row = chart.rowForItem(latest.get());
    ASSERT_GE(row, 0);
    // The left edge of the task's bar and labels stands at the left edge of the visible area.
    const platform::Rect area = chart.cellAtRow(row)->drawingRectForBounds(chart.rectOfRow(row));
    const platform::Rect visible = chart.visibleRect();
    // Rules out a match at the very start of the chart: without scrolling, the visible area would
    // still begin at 0, as checked earlier.
    EXPECT_GT(visible.minX(), 0) << "the chart did not scroll to the task";
    EXPECT_NEAR(area.minX(), visible.minX(), 1.0);
}
