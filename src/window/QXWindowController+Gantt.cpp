// The document window's Gantt layout: the chart pane beside the task outline, the chart's commands and the
// task and project information sheets.
#include "gantt/QXGanttView.h"
#include "gantt/QXProjectInfoManager.h"
#include "gantt/QXTaskInfoManager.h"
#include "platform/foundation/Bundle.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MenuItem.h"
#include "views/QXOutlineScrollView.h"
#include "window/QXGanttChartPane.h"
#include "window/QXWindowController.h"

namespace {

// A context menu of the chart: each entry goes to the chart when the chart handles its action, else to the
// window.
class GanttMenuBuilder {
public:
    // The builder holds plain references, so it must not outlive the controller or the chart. The
    // menu itself is shared and lives on after the builder is gone.
    GanttMenuBuilder(QXWindowController& controller, QXGanttView& chart, const std::string& title)
        : m_controller(controller), m_chart(chart), m_menu(std::make_shared<platform::Menu>(title)) {}
    // The title serves as the localization key. Returning the builder lets calls chain, and
    // entries appear in the order of the calls.
    GanttMenuBuilder& add(const char* title, const char* action) {
        auto item = m_menu->addItemWithTitle(platform::localizedString(title), action);
        // The target is settled once, while the menu is being built, so the chart must already be
        // able to say which actions it handles. For the rest the window is the target, and
        // registerGanttActions below gives it handlers for the information sheets.
        if (m_chart.respondsToAction(action))
            item->setTarget(std::static_pointer_cast<platform::Responder>(m_chart.shared_from_this()));
        else
            item->setTarget(std::static_pointer_cast<platform::Responder>(m_controller.shared_from_this()));
        return *this;
    }
    GanttMenuBuilder& separator() {
        m_menu->addItem(platform::MenuItem::separatorItem());
        return *this;
    }
    std::shared_ptr<platform::Menu> menu() const { return m_menu; }

private:
    QXWindowController& m_controller;
    QXGanttView& m_chart;
    std::shared_ptr<platform::Menu> m_menu;
};

// The chart's background menu: going to today or the selection, the time scale, what the chart shows, and
// the project's panels.
std::shared_ptr<platform::Menu> ganttCanvasMenu(QXWindowController& controller, QXGanttView& chart) {
    // The builder is a temporary that lasts until the end of this statement, long enough for the
    // chain of references. menu() shares the finished menu out before that.
    return GanttMenuBuilder(controller, chart, "Gantt")
        .add("Go to Today", "gotoToday:")
        .add("Go to Selected Task", "gotoSelectedTask:")
        .separator()
        .add("Zoom In", "zoomIn:")
        .add("Zoom Out", "zoomOut:")
        .add("Fit to Screen", "fitToScreen:")
        .add("Time Scale...", "showScaleInspector:")
        .separator()
        .add("Critical Path", "toggleCriticalPath:")
        .add("Today Line", "toggleToday:")
        .add("Task Names", "toggleTaskName:")
        .add("Resource Names", "toggleResourceName:")
        .add("Horizontal Lines", "toggleGanttHorizontalLine:")
        .add("Vertical Lines", "toggleGanttVerticalLine:")
        .separator()
        .add("Project Info...", "showProjectSettings:")
        .add("Project Resources...", "showProjectResources:")
        .add("Project Calendars...", "showProjectCalendars:")
        .menu();
}

// The menu of a task bar: the task's panels, its links, and the branch commands.
std::shared_ptr<platform::Menu> tastCanvasMenu(QXWindowController& controller, QXGanttView& chart) {
    return GanttMenuBuilder(controller, chart, "Task")
        .add("Task Info...", "showTaskInfo:")
        .add("Task Resources...", "showTaskResourcesList:")
        .add("Predecessors...", "showPredecessorsInfo:")
        .separator()
        .add("Link Tasks", "linkSelectedTask:")
        .add("Unlink Tasks", "unlinkSelectedTask:")
        .add("Active Task", "activeTask:")
        .separator()
        .add("Add Branch", "addBranch:")
        .add("Add Sub-branch", "addSubbranch:")
        .add("Delete", "removeSelectedNodes:")
        .menu();
}

} // namespace

// Works in two parts: the maker of the chart pane is installed once for the whole process, while
// the action handlers are set on each call because they capture this controller.
void QXWindowController::registerGanttActions() {
    static bool registered = false;
    if (!registered) {
        registered = true;
        // The maker captures nothing and receives its controller as an argument, so it is not tied
        // to the window that happened to register it first.
        setViewMaker(ViewKind::GanttChart, [](QXWindowController& controller, ViewKind) -> std::shared_ptr<platform::View> {
            auto pane = std::make_shared<QXGanttChartPane>(controller);
            // The chart and the task outline follow each other's vertical scrolling.
            if (auto* outline = dynamic_cast<QXOutlineScrollView*>(controller.viewOfKind(ViewKind::GanttOutline).get())) {
                // The pane needs shared ownership of the outline's scroll view, hence
                // shared_from_this. If the outline is absent or of another class, the pane is
                // still made, only without linked scrolling.
                auto rows = std::static_pointer_cast<platform::ScrollView>(outline->scrollView().shared_from_this());
                pane->setSynchronizedScrollView(rows);
                pane->setFollowingScrollView(rows);
            }
            QXGanttView& chart = pane->ganttView();
            // Both menus come after the pane, since choosing the target of each entry means asking
            // the finished chart.
            chart.setCanvasMenu(ganttCanvasMenu(controller, chart));
            chart.setTaskMenu(tastCanvasMenu(controller, chart));
            return pane;
        });
    }
    // Looks the chart up anew at each action, so no handler keeps a pointer to a view. An empty
    // slot, or one holding another class, gives null and the action does nothing.
    auto chart = [this]() -> QXGanttView* {
        auto* pane = dynamic_cast<QXGanttChartPane*>(m_views[size_t(ViewKind::GanttChart)].get());
        return pane ? &pane->ganttView() : nullptr;
    };
    // The window takes these actions too and passes them to the chart by name. Each handler owns a
    // copy of its name as a string.
    for (const char* action : {"gotoToday:", "gotoSelectedTask:", "toggleCriticalPath:", "toggleToday:",
                               "toggleTaskName:", "toggleResourceName:", "toggleGanttHorizontalLine:",
                               "toggleGanttVerticalLine:"})
        setActionHandler(action, [chart, name = std::string(action)](platform::UserInterfaceItem* sender) {
            if (auto* view = chart())
                view->performAction(name, sender);
        });
    // Returns a handler bound to one section. The section is captured as a bare pointer, so its
    // text must live as long as the handler does.
    auto taskInfo = [this](const char* section) {
        return [this, section](platform::UserInterfaceItem*) {
            auto panel = QXTaskInfoManager::manager();
            // The section is set before the sheet begins, so that the sheet opens on the panel
            // that was asked for.
            panel->setSection(section);
            panel->beginSheetForWindowController(&viewsBridge(), window().get());
        };
    };
    // Three commands share one sheet and differ only in the section it opens on.
    setActionHandler("showTaskInfo:", taskInfo(QXTaskInfoManagerGeneral));
    setActionHandler("showTaskResourcesList:", taskInfo(QXTaskInfoManagerResources));
    setActionHandler("showPredecessorsInfo:", taskInfo(QXTaskInfoManagerPredecessors));
    // Built like taskInfo, for the project's sheet. The handlers carry their own copies of this
    // and the section, so they don't depend on this local factory after the function returns.
    auto projectInfo = [this](const char* section) {
        return [this, section](platform::UserInterfaceItem*) {
            auto panel = QXProjectInfoManager::manager();
            panel->setSection(section);
            panel->beginSheetForWindowController(&viewsBridge(), window().get());
        };
    };
    setActionHandler("showProjectSettings:", projectInfo(QXProjectInfoManagerGenerals));
    setActionHandler("showProjectResources:", projectInfo(QXProjectInfoManagerResources));
    setActionHandler("showProjectCalendars:", projectInfo(QXProjectInfoManagerCalendars));
}
