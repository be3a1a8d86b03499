// The Gantt layout of a headless document window: the chart's context menus and their commands, the chart and
// the task outline scrolling together, and the chart going to the selected task when the layout is shown.
#include "WindowTestSupport.h"

#include "gantt/QXGanttTaskBarCell.h"
#include "gantt/QXGanttView.h"
#include "gantt/QXTaskInfoManager.h"
#include "model/QXBranchNode.h"
#include "model/QXDocumentNode.h"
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

struct GanttWindow : OpenWindow {
    QXGanttChartPane* pane = nullptr;
    int64_t menuChoice = -1;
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
            return menuChoice;
        });
        controller->setDocumentLayout(QXLayoutGantt);
        platform::RunLoop::main().runUntilIdle();
        pane = dynamic_cast<QXGanttChartPane*>(controller->ganttMapView().get());
    }
    ~GanttWindow() {
        platform::Application::shared().setMenuResponder(nullptr);
        if (auto* sheet = controller->window()->attachedSheet())
            controller->window()->endSheet(*sheet, 0);
    }
    QXGanttView& chart() { return pane->ganttView(); }
    int64_t firstStandardRow() {
        for (int64_t row = 0; row < chart().numberOfRows(); ++row)
            if (auto* cell = chart().cellAtRow(row); cell && cell->task() && cell->task()->isStandard())
                return row;
        return -1;
    }
    void rightClick(platform::Point inChart) {
        auto* window = controller->window().get();
        const platform::Point point = chart().convertPointToView(inChart, nullptr);
        window->sendEvent(platform::Event::mouseEvent(platform::EventType::RightMouseDown, point, 0, 0, window));
        window->sendEvent(platform::Event::mouseEvent(platform::EventType::RightMouseUp, point, 0, 0, window));
        platform::RunLoop::main().runUntilIdle();
    }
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
    w.chart().gotoTask(w.chart().cellAtRow(row)->task());
    const platform::Rect bar = w.chart().convertBoundsForRow(w.chart().cellAtRow(row)->taskFrame(), row);
    // Showing the menu: "Task Info..." is offered for the bar's branch, which the click selected.
    w.menuChoice = -1;
    w.rightClick({bar.midX(), bar.midY()});
    const int64_t info = w.indexOf("Task Info...");
    ASSERT_GE(info, 0) << "the task menu was not shown";
    EXPECT_TRUE(w.shownEnabled[size_t(info)]);
    auto selection = w.controller->selection();
    ASSERT_TRUE(selection && selection->allBranches().size() == 1);
    EXPECT_EQ(selection->allBranches()[0].get(), w.chart().itemAtRow(row));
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
    w.menuChoice = -1;
    w.rightClick(empty);
    EXPECT_EQ(w.chart().canvasMenu()->itemAtIndex(critical)->state() == platform::ControlStateValue::On, !before);
    // The project's panels from the same menu.
    w.menuChoice = w.indexOf("Project Info...");
    ASSERT_GE(w.menuChoice, 0);
    w.rightClick(empty);
    EXPECT_TRUE(w.controller->window()->attachedSheet());
}

TEST(QXGanttWindowTest, TheChartAndTheTaskOutlineScrollTogether) {
    GanttWindow w;
    ASSERT_TRUE(w.pane);
    auto* outline = dynamic_cast<QXOutlineScrollView*>(w.controller->ganttOutlineMapView().get());
    ASSERT_TRUE(outline);
    // A short window, so that both scroll.
    w.controller->window()->setFrame({0, 0, 1000, 160});
    platform::RunLoop::main().runUntilIdle();
    auto& chartClip = w.pane->contentView();
    auto& outlineClip = outline->scrollView().contentView();
    auto rowTopInWindow = [&](platform::View& view, double top) {
        return view.convertPointToView({0, top}, nullptr).y;
    };
    const int64_t row = 3;
    ASSERT_GT(w.chart().numberOfRows(), row);
    auto& table = outline->outlineView();
    auto level = [&] {
        return std::abs(rowTopInWindow(w.chart(), w.chart().rectOfRow(row).minY()) -
                        rowTopInWindow(table, table.rectOfRow(row).minY()));
    };
    EXPECT_LT(level(), 1.0);
    // The chart scrolled: the outline follows.
    chartClip.scrollToPoint({chartClip.bounds().origin.x, 40});
    w.pane->reflectScrolledClipView(chartClip);
    platform::RunLoop::main().runUntilIdle();
    EXPECT_NE(outlineClip.bounds().origin.y, 0);
    EXPECT_LT(level(), 1.0);
    // The outline scrolled back: the chart follows.
    outlineClip.scrollToPoint({0, 0});
    outline->scrollView().reflectScrolledClipView(outlineClip);
    platform::RunLoop::main().runUntilIdle();
    EXPECT_LT(level(), 1.0);
}

TEST(QXGanttWindowTest, ShowingTheGanttLayoutGoesToTheSelectedTask) {
    OpenWindow open("examples/project.zvd");
    auto& controller = *open.controller;
    auto* node = controller.documentNode();
    // The latest task of the project, selected in the map.
    std::shared_ptr<QXBranchNode> latest;
    for (const auto& branch : node->allBranches())
        if (branch->branches().empty() && branch->beginDate() &&
            (!latest || branch->beginDate()->compare(latest->beginDate()) > 0))
            latest = branch;
    ASSERT_TRUE(latest);
    controller.setSelection(QXSelection::selectionWithNode(latest));
    controller.window()->setFrame({0, 0, 700, 500});
    controller.setDocumentLayout(QXLayoutGantt);
    platform::RunLoop::main().runUntilIdle();
    auto* pane = dynamic_cast<QXGanttChartPane*>(controller.ganttMapView().get());
    ASSERT_TRUE(pane);
    QXGanttView& chart = pane->ganttView();
    const int64_t row = chart.rowForItem(latest.get());
    ASSERT_GE(row, 0);
    const platform::Rect area = chart.cellAtRow(row)->drawingRectForBounds(chart.rectOfRow(row));
    const platform::Rect visible = chart.visibleRect();
    EXPECT_GE(area.minX(), visible.minX() - 1);
    EXPECT_LT(area.minX(), visible.maxX());
    EXPECT_GT(visible.minX(), 0) << "the chart did not scroll to the task";
}
