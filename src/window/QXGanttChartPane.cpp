/*
 * Puts a Gantt chart into a scroll view and connects it with one window controller. The
 * constructor attaches the chart to the document if there is one, registers the controller as an
 * observer of the chart's layout context, then installs handlers for selections, commands and
 * links. The other methods mostly hand over to the chart.
 */
#include "window/QXGanttChartPane.h"

#include "gantt/QXGanttView.h"
#include "gantt/QXTaskInfoManager.h"
#include "canvas/QXLayoutContext.h"
#include "model/QXDocumentNode.h"
#include "window/QXWindowController.h"

QXGanttChartPane::QXGanttChartPane(QXWindowController& controller) : QXGanttScrollView({0, 0, 100, 100}) {
    setAutoresizingMask(platform::View::WidthSizable | platform::View::HeightSizable);
    setHasHorizontalScroller(true);
    setHasVerticalScroller(true);
    m_ganttView = std::make_shared<QXGanttView>(platform::Rect{0, 0, 100, 100});
    setDocumentView(m_ganttView);
    // Attached before it reports selections: the window stores this pane only once it is made.
    if (auto* document = controller.documentNode())
        m_ganttView->attachToDocument(std::static_pointer_cast<QXDocumentNode>(document->shared_from_this()));
    // A plain pointer, which the handlers keep without owning the controller, so they must not run
    // once it is gone. The observer registration is built from the controller's own shared_ptr,
    // which must already exist at this point.
    QXWindowController* owner = &controller;
    // The window hears the chart's selection changes (the sidebar and the task table follow them).
    if (auto* context = m_ganttView->layoutContext())
        context->addObserver(std::shared_ptr<QXLayoutContextObserver>(
            std::static_pointer_cast<QXWindowController>(controller.shared_from_this()), owner));
    m_ganttView->setSelectionHandler([owner](QXSelection::Ptr selection) { owner->setSelection(std::move(selection)); });
    m_ganttView->setCommandHandler([owner](const std::string& action) { owner->performAction(action, nullptr); });
    m_ganttView->setLinkEditor([owner](QXTaskNode* predecessor, QXTaskNode* successor) {
        auto panel = QXTaskInfoManager::manager();
        panel->setSection(QXTaskInfoManagerPredecessors);
        panel->setItem(predecessor);
        panel->setItem2(successor);
        panel->beginSheetForWindowController(&owner->viewsBridge(), owner->window().get());
    });
}

QXGanttChartPane::~QXGanttChartPane() {
    // Runs also after an earlier detachFromController() on the pane, so the chart must accept
    // being detached twice.
    m_ganttView->detachFromController();
}

QXLayoutContext* QXGanttChartPane::layoutContext() const {
    return m_ganttView->layoutContext();
}

void QXGanttChartPane::detachFromController() {
    setFollowingScrollView(nullptr);
    m_ganttView->detachFromController();
}

void QXGanttChartPane::fitToScreen() {
    m_ganttView->fitToScreen();
}

void QXGanttChartPane::zoomIn() {
    m_ganttView->zoomIn();
}

void QXGanttChartPane::zoomOut() {
    m_ganttView->zoomOut();
}
