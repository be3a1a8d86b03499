/*
 * Hands the strip's bounds to the chart's tier holder for painting and passes a right click to the
 * chart; without a chart neither does anything.
 */
#include "gantt/QXGanttHeaderView.h"

#include "gantt/QXGanttTierHolderCell.h"
#include "gantt/QXGanttView.h"
#include "platform/ui/ClipView.h"

bool QXGanttHeaderView::neededForPrinting() const {
    return m_ganttView && m_ganttView->neededForPrinting();
}

void QXGanttHeaderView::drawRect(const platform::Rect&) {
    if (!m_ganttView)
        return;
    if (auto* tiers = m_ganttView->tierHolder())
        tiers->drawWithFrameInView(bounds(), this);
}

// The enclosing clip view has to post its bounds changes, or nobody could follow its scrolling.
void QXGanttHeaderView::viewDidMoveToSuperview() {
    if (auto* clip = dynamic_cast<platform::ClipView*>(superview()))
        clip->setPostsBoundsChangedNotifications(true);
}

void QXGanttHeaderView::rightMouseDown(const platform::Event&) {
    if (m_ganttView)
        m_ganttView->showScaleInspector(this);
}
