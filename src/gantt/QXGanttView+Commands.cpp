// The chart's commands: the display toggles and their check marks, zooming and fitting the time scale, and
// going to a task or to today.
#include "gantt/QXGanttView.h"

#include "canvas/QXLayoutContext.h"
#include "gantt/QXGanttTaskBarCell.h"
#include "gantt/QXGanttTimeHolder.h"
#include "model/QXBranchNode.h"
#include "model/QXDocumentNode.h"
#include "model/QXStyleNode.h"
#include "platform/ui/ClipView.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/ScrollView.h"
#include "project/HSTimeSpanTask.h"
#include "project/QXProjectNode.h"
#include "project/QXTaskNode.h"

#include <algorithm>

using platform::Point;
using platform::Rect;

namespace {

// Today's line stands this far from the left edge after going to today.
constexpr double TodayMargin = 30;

} // namespace

// The names must match those compared in validateMenuItem, or a toggle would work but lose its
// check mark. Only editLink uses the sender.
void QXGanttView::registerCommands() {
    setActionHandler("toggleCriticalPath:", [this](auto*) { toggleCriticalPath(); });
    setActionHandler("toggleToday:", [this](auto*) { toggleToday(); });
    setActionHandler("toggleTaskName:", [this](auto*) { toggleTaskName(); });
    setActionHandler("toggleResourceName:", [this](auto*) { toggleResourceName(); });
    setActionHandler("toggleGanttHorizontalLine:", [this](auto*) { toggleGanttHorizontalLine(); });
    setActionHandler("toggleGanttVerticalLine:", [this](auto*) { toggleGanttVerticalLine(); });
    setActionHandler("zoomIn:", [this](auto*) { zoomIn(); });
    setActionHandler("zoomOut:", [this](auto*) { zoomOut(); });
    setActionHandler("fitToScreen:", [this](auto*) { fitToScreen(); });
    setActionHandler("gotoSelectedTask:", [this](auto*) { gotoSelectedTask(); });
    setActionHandler("gotoToday:", [this](auto*) { gotoToday(); });
    setActionHandler("editLink:", [this](platform::UserInterfaceItem* sender) { editLink(sender); });
    setActionHandler("showScaleInspector:", [this](auto*) { showScaleInspector(nullptr); });
}

bool QXGanttView::validateMenuItem(platform::MenuItem& item) {
    const std::string& action = item.action();
    if (action.empty())
        return true;
    auto chartStyle = style();
    auto project = m_documentNode ? m_documentNode->project() : nullptr;
    // Stays unset for commands that are not toggles, so their menu items keep the state they have.
    // A toggle whose project or style is missing shows as off.
    std::optional<bool> state;
    if (action == "toggleCriticalPath:")
        state = project && project->showCriticalPath();
    else if (action == "toggleToday:")
        state = chartStyle && chartStyle->documentGanttShowToday();
    else if (action == "toggleTaskName:")
        state = chartStyle && chartStyle->taskShowTaskName();
    else if (action == "toggleResourceName:")
        state = chartStyle && chartStyle->taskShowResources();
    else if (action == "toggleGanttHorizontalLine:")
        state = chartStyle && chartStyle->documentGanttHorizontalLines();
    else if (action == "toggleGanttVerticalLine:")
        state = chartStyle && chartStyle->documentGanttVerticalLines();
    if (state)
        item.setState(*state ? platform::ControlStateValue::On : platform::ControlStateValue::Off);
    // Whether the item is enabled depends on the action alone, not on the check mark set above.
    return respondsToAction(action);
}

// The flag lives in the project, while the other toggles change the chart's style; each does
// nothing when its owner is missing.
void QXGanttView::toggleCriticalPath() {
    if (auto project = m_documentNode ? m_documentNode->project() : nullptr)
        project->setShowCriticalPath(!project->showCriticalPath());
}

void QXGanttView::toggleToday() {
    if (auto s = style())
        s->setDocumentGanttShowToday(!s->documentGanttShowToday());
}

void QXGanttView::toggleTaskName() {
    if (auto s = style())
        s->setTaskShowTaskName(!s->taskShowTaskName());
}

void QXGanttView::toggleResourceName() {
    if (auto s = style())
        s->setTaskShowResources(!s->taskShowResources());
}

void QXGanttView::toggleGanttHorizontalLine() {
    if (auto s = style())
        s->setDocumentGanttHorizontalLines(!s->documentGanttHorizontalLines());
}

void QXGanttView::toggleGanttVerticalLine() {
    if (auto s = style())
        s->setDocumentGanttVerticalLines(!s->documentGanttVerticalLines());
}

void QXGanttView::zoomIn() {
    // Two tests apply: canZoomIn compares scales, and zoomIn may still decline when the last zoom
    // pair has no successor.
    if (auto* holder = timeHolder(); holder && holder->canZoomIn())
        holder->zoomIn();
}

void QXGanttView::zoomOut() {
    if (auto* holder = timeHolder(); holder && holder->canZoomOut())
        holder->zoomOut();
}

void QXGanttView::fitToScreen() {
    auto* holder = timeHolder();
    auto first = minTime(), last = maxTime();
    if (!holder || !first || !last)
        return;
    // A temporary task carries the length of the chart from first to last time, since the holder
    // needs only a duration and the width on screen.
    holder->fitToScreenWidth(HSTimeSpanTask(last->timeIntervalSinceDate(*first)), visibleRect().width());
}

namespace {

// Without a clip view there is nothing to scroll. The scroll view is told of the move so that its
// scrollers follow the new position.
void scrollClipTo(platform::View& view, Point point) {
    auto* scroll = view.enclosingScrollView();
    auto* clip = view.enclosingClipView();
    if (!clip)
        return;
    clip->scrollToPoint(point);
    if (scroll)
        scroll->reflectScrolledClipView(*clip);
}

// Both end years are included.
bool inYearRange(const HSDateTime& date) {
    return date.year() >= 1984 && date.year() <= 2049;
}

} // namespace

void QXGanttView::gotoTask(QXTaskNode* task) {
    if (!task)
        return;
    auto* branch = dynamic_cast<QXBranchNode*>(task->parentNode());
    int64_t row = branch ? rowForItem(branch) : NotFound;
    // A task whose row is collapsed away or filtered out has no cell to go to.
    if (row == NotFound || !cellAtRow(row) || !task->beginDate())
        return;
    Rect area = cellAtRow(row)->drawingRectForBounds(rectOfRow(row));
    const Rect visible = visibleRect();
    // Only the horizontal position of the bar's left edge is tested, at the top of the visible
    // area, so a bar in a row scrolled out of sight still counts as reached.
    if (visible.contains({area.minX(), visible.minY()}))
        return;
    auto last = maxTime();
    if (!last)
        return;
    const double end = positionForTime(*last);
    const double begin = positionForTime(*task->beginDate());
    // With too little chart after the task's start, the start could not be scrolled to the left
    // edge. The end is moved by the shortfall: with 800 visible, a start at 1500 and an end at
    // 1900, the time at 1900 + 400 = 2300 is requested, exactly 800 past the start.
    if (visible.width() > end - begin) {
        auto wanted = timeForX(end + (visible.width() - (end - begin)));
        if (wanted && inYearRange(*wanted))
            m_requestedTime = wanted;
        reloadData();
        // Row, cell and area are looked up again, because the values from before the reload may no
        // longer hold.
        row = rowForItem(branch);
        if (row == NotFound || !cellAtRow(row))
            return;
        area = cellAtRow(row)->drawingRectForBounds(rectOfRow(row));
    }
    // The vertical position is kept; the move is horizontal only.
    scrollClipTo(*this, {area.minX(), visible.minY()});
}

void QXGanttView::gotoSelectedTask() {
    std::vector<std::shared_ptr<QXBranchNode>> branches;
    if (m_context && m_context->selection())
        branches = m_context->selection()->allBranches();
    // With nothing selected, the root branches stand in, so the command leads to the earliest of
    // them.
    if (branches.empty() && m_documentNode)
        branches = m_documentNode->rootBranches();
    if (branches.empty())
        return;
    std::shared_ptr<QXBranchNode> earliest = branches.front();
    for (const auto& branch : branches) {
        auto date = branch->beginDate();
        auto best = earliest->beginDate();
        // A dated branch beats an undated one, and on equal dates the earlier entry in the list
        // stays.
        if (date && (!best || date->compare(best) < 0))
            earliest = branch;
    }
    // The cast gives null for another kind of task, which gotoTask accepts and ignores.
    gotoTask(dynamic_cast<QXTaskNode*>(earliest->task().get()));
}

void QXGanttView::gotoToday() {
    const HSDateTime now = HSDateTime::currentDate();
    const Rect visible = visibleRect();
    if (visible.contains({positionForTime(now), visible.minY()}))
        return;
    auto first = minTime(), last = maxTime();
    // Both ends of the chart's range count as inside it.
    if (first && last && now.compare(first) >= 0 && now.compare(last) <= 0) {
        m_requestedTime.reset();
        reloadData();
        // The position is worked out after the reload, which may shift the time axis. A line at
        // 500 scrolls to 470, and one at 20 to 0, as the margin must not push the view past the
        // left edge.
        scrollClipTo(*this, {std::max(0.0, positionForTime(now) - TodayMargin), visible.minY()});
        return;
    }
    // Today lies outside the range, or the range is unknown, so it is requested before the reload.
    m_requestedTime = now;
    const bool before = first && now.compare(first) < 0;
    reloadData();
    // An earlier date is looked for at the left end, otherwise the view goes to the right end: a
    // frame 3000 wide with 800 visible scrolls to 2200.
    scrollClipTo(*this, {before ? 0.0 : frame().size.width - visible.width(), visible.minY()});
}
