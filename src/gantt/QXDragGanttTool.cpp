/*
 * Runs one mouse drag on a task bar in the chart, from press to release, and turns it into a link,
 * a new begin date, completion, duration or deadline. startWithEvent works out which zone was
 * pressed and then reads events in its own loop: dragTo moves a preview overlay, commitAt changes
 * the model once on release, and discardTool ends the tool. zoneAtPoint also stores the start
 * values that later steps measure against, so it must run before either of them. Until release the
 * model stays untouched, which is why Escape needs no undoing.
 */
#include "gantt/QXDragGanttTool.h"

#include "canvas/QXLayoutContext.h"
#include "canvas/QXToolManager.h"
#include "gantt/QXGanttDragItemView.h"
#include "gantt/QXGanttTaskBarCell.h"
#include "gantt/QXGanttTierHolderCell.h"
#include "gantt/QXGanttView.h"
#include "model/QXBranchNode.h"
#include "model/QXDocumentNode.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Exception.h"
#include "platform/foundation/UndoManager.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/Event.h"
#include "platform/ui/Window.h"
#include "project/QXProjectNode.h"
#include "project/QXTaskHelper.h"
#include "project/QXTaskNode.h"
#include "project/QXTaskRelationNode.h"
#include "project/QXTimeSpanFormatter.h"

#include <algorithm>
#include <cmath>

using platform::Event;
using platform::EventType;
using platform::Point;
using platform::Rect;

namespace {

// Vertical distance, in view points, beyond which a move turns into a link.
constexpr double LinkThreshold = 20;
// Completion changes in steps of this many percent.
constexpr int CompletionStep = 5;

// Splits the amount between top and bottom: y 10 and height 8 grown by 2 give y 9 and height 10.
Rect grownVertically(const Rect& rect, double amount) {
    return {rect.minX(), rect.minY() - amount / 2, rect.width(), rect.height() + amount};
}

// A missing image falls back to the arrow, so a cursor is returned either way.
platform::Cursor imageCursor(const char* name, Point hotSpot) {
    if (auto image = platform::Image::named(name))
        return platform::Cursor(*image, hotSpot);
    return platform::Cursor::arrowCursor();
}

} // namespace

QXDragGanttTool::QXDragGanttTool() : QXTool("QXDragGanttTool") {}

// Covers a tool destroyed without discardTool, whose overlay would otherwise stay in the chart.
// After discardTool the pointer is already null.
QXDragGanttTool::~QXDragGanttTool() {
    if (m_dragItemView)
        m_dragItemView->removeFromSuperview();
}

// The flag makes repeated calls harmless. The factory ignores both its arguments, so the tool
// starts without a cell and needs setEditedObject before it can be activated.
void QXDragGanttTool::registerTool() {
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    QXToolManager::sharedManager().registerTool(
        "QXDragGanttTool", [](std::shared_ptr<void>, QXLayoutContext*) { return std::make_shared<QXDragGanttTool>(); });
}

std::shared_ptr<void> QXDragGanttTool::editedObject() const {
    return m_cell;
}

// A tool takes one cell only; a second call before discardTool trips the assertion. The cast from
// a void pointer checks nothing, so passing another type is undefined behaviour.
void QXDragGanttTool::setEditedObject(std::shared_ptr<void> object) {
    PLATFORM_PARAMETER_ASSERT(object);
    PLATFORM_PARAMETER_ASSERT(!m_cell);
    // Only a task bar cell starts this tool.
    m_cell = std::static_pointer_cast<QXGanttTaskBarCell>(object);
    QXTool::setEditedObject(std::move(object));
}

QXGanttView* QXDragGanttTool::ganttView() const {
    return QXGanttView::viewForContext(context());
}

// The overlay is created on first use, which is the first drag step in a real zone, so a mere
// click never adds a subview.
QXGanttDragItemView* QXDragGanttTool::itemView() {
    if (!m_dragItemView) {
        m_dragItemView = std::make_shared<QXGanttDragItemView>();
        if (auto* view = ganttView())
            view->addSubview(m_dragItemView);
    }
    return m_dragItemView.get();
}

// Zones without a cursor of their own, such as the deadline, give no value, and the current cursor
// then stays.
std::optional<platform::Cursor> QXDragGanttTool::cursorForZone(int zone) {
    switch (zone) {
    case ZoneLink:
        return imageCursor("gantt_link_result_cursor", {7, 7});
    case ZoneMove:
        return imageCursor("gantt_move_result_cursor", {7, 7});
    case ZoneCompletion:
        return imageCursor("gantt_completion_result_cursor", {13, 13});
    case ZoneDuration:
        return platform::Cursor::resizeLeftRightCursor();
    default:
        return std::nullopt;
    }
}

void QXDragGanttTool::updateCursorForZone(int zone) {
    if (auto cursor = cursorForZone(zone))
        cursor->set();
}

bool QXDragGanttTool::shouldBeActivateInContext(QXLayoutContext* context) {
    return context && context->documentNode() && !context->documentNode()->isStyleTemplate();
}

bool QXDragGanttTool::activateTool() {
    if (!m_cell || !ganttView())
        return false;
    if (auto* document = context()->documentNode(); !document || document->isStyleTemplate())
        return false;
    return QXTool::activateTool();
}

void QXDragGanttTool::discardTool() {
    // Holds a reference to the tool, since the steps below may release the last one elsewhere
    // while this method is still running.
    auto keep = shared_from_this();
    // Moving the pointer out leaves the member null, so neither a second call nor the destructor
    // removes the overlay again. The area it covered is marked for redrawing first, because the
    // superview is no longer reachable after removal.
    if (auto overlay = std::move(m_dragItemView)) {
        if (auto* superview = overlay->superview())
            superview->setNeedsDisplayInRect(overlay->frame());
        overlay->removeFromSuperview();
    }
    platform::Cursor::arrowCursor().set();
    m_cell.reset();
    QXTool::discardTool();
}

// The order of the tests settles overlaps: the deadline wins over the completion handle, which
// wins over the duration handle, and the bar itself comes last. Besides returning the zone it
// records the start values for it, and it reads m_rowRect, which must already belong to this row.
int QXDragGanttTool::zoneAtPoint(Point p, int64_t row) {
    QXGanttView* view = ganttView();
    QXGanttTaskBarCell* cell = view->cellAtRow(row);
    QXTaskNode* task = cell ? cell->task() : nullptr;
    auto* branch = cell ? dynamic_cast<QXBranchNode*>(cell->node()) : nullptr;
    if (!task || !branch)
        return ZoneNone;
    auto inView = [&](const Rect& r) { return view->convertBoundsForRow(r, row); };
    const Rect bar = inView(cell->taskFrame());
    if (cell->showDeadline() && task->deadline()) {
        const Rect deadline = inView(cell->deadlineFrame());
        // The deadline can be grabbed over the full height of the row, not just on its mark.
        if (Rect{deadline.minX(), m_rowRect.minY(), deadline.width(), m_rowRect.height()}.contains(p))
            return ZoneDeadline;
    }
    if (cell->showPercent() && inView(cell->completeDragFrame()).contains(p)) {
        // The completion at the press and the width that stands for 100 percent, both needed by
        // completionSteps and its callers.
        m_c0 = branch->complete();
        m_pw = cell->percentFrame().width();
        return ZoneCompletion;
    }
    // A standard task can be moved by its bar or resized by its handle. A summary only starts
    // links, and a milestone only moves, though a move may still turn into a link.
    if (task->isStandard()) {
        if (task->beginDate())
            m_x0 = view->positionForTime(*task->beginDate());
        if (inView(cell->durationDragFrame()).contains(p)) {
            m_d0 = task->durationSeconds();
            return ZoneDuration;
        }
        return bar.contains(p) ? ZoneMove : ZoneNone;
    }
    if (task->isSummary())
        return grownVertically(bar, 2).contains(p) ? ZoneLink : ZoneNone;
    if (task->isMilestone() && grownVertically(bar, 2).contains(p)) {
        if (task->beginDate())
            m_x0 = view->positionForTime(*task->beginDate());
        return ZoneMove;
    }
    return ZoneNone;
}

// Turns a horizontal distance into whole steps, cut towards zero. With a width of 200, a drag of
// 33 is 16.5 percent, so 3 steps or 15 percent; a drag of -33 gives -3. Only the upper side is
// capped here, so callers clamp the final value. A width of zero gives no steps and avoids a
// division by zero.
int QXDragGanttTool::completionSteps(double dx) const {
    if (m_pw <= 0)
        return 0;
    const double percent = std::min(dx / m_pw * 100, 100.0);
    return int(std::trunc(percent / CompletionStep));
}

// Returns only when the drag is over. It keeps a reference to itself because discardTool may drop
// the last one, and members are still read after that.
void QXDragGanttTool::startWithEvent(const Event& event) {
    PLATFORM_PARAMETER_ASSERT(m_cell);
    auto keep = shared_from_this();
    QXGanttView* view = ganttView();
    if (!view) {
        discardTool();
        return;
    }
    m_start = view->convertPointFromView(event.locationInWindow(), nullptr);
    m_row = view->rowAtPoint(m_start);
    // Row and row rectangle are set before zoneAtPoint, which uses them.
    m_rowRect = view->rectOfRow(m_row);
    m_dragged = false;
    m_zone = zoneAtPoint(m_start, m_row);
    updateCursorForZone(m_zone);

    platform::Window* window = event.window() ? event.window() : view->window();
    const platform::EventMask mask = platform::eventMaskFromType(EventType::LeftMouseUp) |
                                     platform::eventMaskFromType(EventType::LeftMouseDragged) |
                                     platform::eventMaskFromType(EventType::KeyDown);
    // The loop also runs when no zone was hit, taking events up to the release, but then m_dragged
    // stays false and nothing is committed. Keys other than Escape are swallowed.
    while (window && isActive()) {
        auto next = window->nextEventMatchingMask(mask);
        if (!next)
            break;
        if (next->type() == EventType::KeyDown) {
            if (next->keyCode() == platform::keycode::Escape) {
                discardTool();
                return;
            }
            continue;
        }
        // Converted anew for each event, so that after a scroll the point is still in the same
        // view coordinates as m_start and the distances include the scrolled part.
        const Point point = view->convertPointFromView(next->locationInWindow(), nullptr);
        if (next->type() == EventType::LeftMouseUp) {
            if (m_dragged)
                commitAt(point);
            break;
        }
        dragTo(point);
        if (m_zone != ZoneNone) {
            m_dragged = true;
            view->scrollRectToVisible({point.x - 1, point.y - 1, 2, 2}); // follow the mouse past the edge
        }
    }
    // A drag that was committed, or that ended because no event came, is cleaned up here; the test
    // skips a tool that was already discarded in the meantime.
    if (isActive())
        discardTool();
}

void QXDragGanttTool::dragTo(Point point) {
    QXGanttView* view = ganttView();
    const double dx = point.x - m_start.x, dy = point.y - m_start.y;
    // The switch goes one way: after moving 21 points up or down the drag stays a link, even when
    // the mouse returns to the row.
    if (m_zone == ZoneMove && std::abs(dy) > LinkThreshold) {
        m_zone = ZoneLink;
        updateCursorForZone(m_zone);
    }
    QXGanttTaskBarCell* cell = view->cellAtRow(m_row);
    if (!cell || m_zone == ZoneNone)
        return;
    auto inView = [&](const Rect& r) { return view->convertBoundsForRow(r, m_row); };
    QXGanttDragItemView* overlay = itemView();
    const Rect before = overlay->frame();
    auto showFrame = [&](Rect frame) {
        overlay->setFrame(frame);
        overlay->setObjectFrame({0, 0, frame.width(), frame.height()});
    };
    switch (m_zone) {
    case ZoneLink: {
        // The overlay spans the box between press and mouse, at least 2 points each way so that a
        // straight line still has an area. The end points are relative to that box: from (100, 50)
        // to (160, 90) they are (60, 40) and (0, 0).
        const Rect frame{std::min(point.x, m_start.x), std::min(point.y, m_start.y), std::max(std::abs(dx), 2.0),
                         std::max(std::abs(dy), 2.0)};
        overlay->setFrame(frame);
        overlay->setLinkPoint1Point2({point.x - frame.minX(), point.y - frame.minY()},
                                     {m_start.x - frame.minX(), m_start.y - frame.minY()});
        break;
    }
    case ZoneMove: {
        Rect bar = inView(cell->taskFrame());
        if (cell->task() && cell->task()->isMilestone())
            bar = grownVertically(bar, 2);
        bar.origin.x += dx;
        showFrame(bar);
        break;
    }
    case ZoneCompletion: {
        const int steps = completionSteps(dx);
        if (steps == 0)
            return;
        // Starting at 30 percent, 3 steps give 45, which on a width of 200 draws a bar 90 wide.
        const int64_t value = m_c0 + CompletionStep * steps;
        Rect frame = inView(cell->completeFrame());
        frame.size.width = double(std::clamp<int64_t>(value, 0, 100)) * m_pw / 100;
        showFrame(frame);
        break;
    }
    case ZoneDuration: {
        Rect frame = inView(cell->taskFrame());
        frame.size.width = std::max(0.0, frame.width() + dx);
        showFrame(frame);
        break;
    }
    case ZoneDeadline: {
        Rect frame = inView(cell->deadlineFrame());
        frame.origin.x += dx;
        showFrame(frame);
        overlay->setType(QXGanttDragItemView::Deadline);
        break;
    }
    default:
        return;
    }
    // Covers both the old and the new place of the overlay, so that no trace of the former
    // position remains.
    view->setNeedsDisplayInRect(before.united(overlay->frame()));
}

// Looks the cell up again by row and applies the zone's change. Each early return leaves the model
// as it was, and startWithEvent still discards the tool afterwards.
void QXDragGanttTool::commitAt(Point point) {
    QXGanttView* view = ganttView();
    QXGanttTaskBarCell* cell = view->cellAtRow(m_row);
    QXTaskNode* task = cell ? cell->task() : nullptr;
    auto* branch = cell ? dynamic_cast<QXBranchNode*>(cell->node()) : nullptr;
    if (!task || !branch)
        return;
    QXDocumentNode* document = view->documentNode();
    auto project = document ? document->project() : nullptr;
    const std::string span = view->tierHolder() ? view->tierHolder()->timeSpan() : std::string();
    // Length of one unit of the chart's tier, or 0 without a tier, which turns off the rounding
    // below.
    const int64_t spanSeconds = span.empty() ? 0 : QXTaskHelper::asSeconds(span);
    const double dx = point.x - m_start.x;
    switch (m_zone) {
    case ZoneLink: {
        const int64_t row = view->rowAtPoint(point);
        QXGanttTaskBarCell* target = view->cellAtRow(row);
        if (!target)
            return;
        const Rect rowRect = view->rectOfRow(row);
        // The hit test wants a point relative to the row, so releasing on an empty part of the row
        // makes no link.
        const Point inCell{point.x - rowRect.minX(), point.y - rowRect.minY()};
        auto* targetBranch = dynamic_cast<QXBranchNode*>(target->node());
        if (!target->hitTest(inCell) || !targetBranch || !target->task())
            return;
        // The dragged task becomes the predecessor of the one it is dropped on.
        QXTaskNode* successor = target->task();
        auto predecessor = std::static_pointer_cast<QXTaskNode>(task->shared_from_this());
        for (const auto& relation : successor->relations())
            if (relation->predecessorTask().get() == task)
                return; // already linked: nothing changes
        platform::Error error;
        auto link = successor->addPredecessorTask(predecessor, &error);
        if (!link || error.code != 0)
            platform::Alert::alertWithError(error)->runModal();
        break;
    }
    case ZoneMove: {
        // Adds the mouse's travel to the bar's own start, so the place where the bar was grabbed
        // doesn't matter: a bar at 100, pressed at 130 and released at 170, begins at the time for
        // 140.
        auto t = view->timeForX(m_x0 + dx);
        if (!t)
            return;
        // Units up to a day snap to the unit; for longer units, or none, the project picks a
        // working day instead.
        if (spanSeconds > 0 && spanSeconds <= 86400)
            t = QXTaskHelper::floorSpan(*t, span);
        else if (project)
            t = project->findNearestWorkingDay(*t, true, 2);
        branch->setBeginDate(t);
        break;
    }
    case ZoneCompletion: {
        const int steps = completionSteps(dx);
        // With 30 percent at the press, -8 steps would give -10, which is clamped to 0.
        if (steps != 0)
            branch->setComplete(std::clamp<int64_t>(m_c0 + CompletionStep * steps, 0, 100));
        break;
    }
    case ZoneDuration: {
        auto t = view->timeForX(point.x);
        if (!t || !task->beginDate() || !project)
            return;
        // Adding a unit before rounding down makes the unit under the mouse count in full. With a
        // unit of one day, a release at 15:00 on the 10th becomes 15:00 on the 11th, then the
        // start of the 11th, so the 10th is included.
        auto finish = spanSeconds > 0 ? t->timeByIncreasingOnSeconds(spanSeconds) : t;
        if (!finish)
            return;
        if (spanSeconds > 0)
            finish = QXTaskHelper::floorSpan(*finish, span);
        // Keeps the task's kind of duration, elapsed or not, when the span is measured again.
        const bool elapsed = QXTimeSpanFormatter::isElapsed(task->durationFormat());
        const HSTimeSpanTask duration = project->timeSpanStartDate(*task->beginDate(), *finish, elapsed);
        // A finish at or before the begin is refused, and a duration equal to the one at the press
        // causes no edit.
        if (duration.duration() > 0 && std::abs(duration.duration() - m_d0) >= 1e-6)
            task->setDuration(duration);
        break;
    }
    case ZoneDeadline: {
        auto t = view->timeForX(point.x);
        if (t)
            task->setDeadline(HSDateTime::withYearsMonthDay(t->year(), t->month(), t->day()));
        break;
    }
    default:
        break;
    }
}
