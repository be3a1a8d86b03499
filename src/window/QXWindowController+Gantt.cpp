// The document window's Gantt layout: the chart pane beside the task outline, the chart's commands and the
// task and project information sheets.
#include "gantt/QXGanttView.h"
#include "gantt/QXProjectInfoManager.h"
#include "gantt/QXTaskInfoManager.h"
#include "views/QXOutlineScrollView.h"
#include "window/QXGanttChartPane.h"
#include "window/QXWindowController.h"

void QXWindowController::registerGanttActions() {
    static bool registered = false;
    if (!registered) {
        registered = true;
        setViewMaker(ViewKind::GanttChart, [](QXWindowController& controller, ViewKind) -> std::shared_ptr<platform::View> {
            auto pane = std::make_shared<QXGanttChartPane>(controller);
            // The chart follows the task outline's vertical scrolling.
            if (auto* outline = dynamic_cast<QXOutlineScrollView*>(controller.viewOfKind(ViewKind::GanttOutline).get()))
                pane->setSynchronizedScrollView(
                    std::static_pointer_cast<platform::ScrollView>(outline->scrollView().shared_from_this()));
            return pane;
        });
    }
    auto chart = [this]() -> QXGanttView* {
        auto* pane = dynamic_cast<QXGanttChartPane*>(m_views[size_t(ViewKind::GanttChart)].get());
        return pane ? &pane->ganttView() : nullptr;
    };
    for (const char* action : {"gotoToday:", "gotoSelectedTask:", "toggleCriticalPath:", "toggleToday:",
                               "toggleTaskName:", "toggleResourceName:", "toggleGanttHorizontalLine:",
                               "toggleGanttVerticalLine:"})
        setActionHandler(action, [chart, name = std::string(action)](platform::UserInterfaceItem* sender) {
            if (auto* view = chart())
                view->performAction(name, sender);
        });
    auto taskInfo = [this](const char* section) {
        return [this, section](platform::UserInterfaceItem*) {
            auto panel = QXTaskInfoManager::manager();
            panel->setSection(section);
            panel->beginSheetForWindowController(&viewsBridge(), window().get());
        };
    };
    setActionHandler("showTaskInfo:", taskInfo(QXTaskInfoManagerGeneral));
    setActionHandler("showTaskResourcesList:", taskInfo(QXTaskInfoManagerResources));
    setActionHandler("showPredecessorsInfo:", taskInfo(QXTaskInfoManagerPredecessors));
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
