#pragma once

#include "gantt/QXGanttScrollView.h"
#include "views/QXDocumentView.h"

#include <memory>

class QXGanttView;
class QXWindowController;

// The chart half of the document window's Gantt layout: the chart in its scroll view (with the time-scale
// header), attached to the window's document, sending its selections and commands to the window controller.
class QXGanttChartPane : public QXGanttScrollView, public QXDocumentView {
public:
    explicit QXGanttChartPane(QXWindowController& controller);
    ~QXGanttChartPane() override;

    QXGanttView& ganttView() const { return *m_ganttView; }
    QXLayoutContext* layoutContext() const override;
    void detachFromController() override;
    void fitToScreen() override;
    void zoomIn() override;
    void zoomOut() override;

private:
    std::shared_ptr<QXGanttView> m_ganttView;
};
