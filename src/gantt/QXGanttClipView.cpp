/*
 * Finds the chart among the clip view's subviews and requests a deferred reload when the clip
 * becomes wider than the chart.
 */
#include "gantt/QXGanttClipView.h"

#include "gantt/QXGanttView.h"

QXGanttView* QXGanttClipView::ganttView() const {
    for (const auto& view : subviews())
        if (auto* gantt = dynamic_cast<QXGanttView*>(view.get()))
            return gantt;
    return nullptr;
}

void QXGanttClipView::setFrame(const platform::Rect& frame) {
    ClipView::setFrame(frame);
    if (auto* gantt = ganttView(); gantt && frame.size.width > gantt->frame().size.width)
        gantt->reloadDataDeferred(true);
}
