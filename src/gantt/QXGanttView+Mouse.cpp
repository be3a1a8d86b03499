// The chart's mouse handling: clicks, double clicks and context menus on rows, bars and links, cursor and
// tool-tip rectangles over the bars, the link menu and the time-scale popover.
#include "gantt/QXGanttView.h"

#include "canvas/QXLayoutContext.h"
#include "gantt/QXDragGanttTool.h"
#include "gantt/QXGanttScaleController.h"
#include "gantt/QXGanttTaskBarCell.h"
#include "gantt/QXGanttTaskRelationCell.h"
#include "model/QXBranchNode.h"
#include "model/QXDocumentNode.h"
#include "model/QXStyleNode.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Exception.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/Event.h"
#include "platform/ui/KeyCodes.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/Window.h"
#include "project/HSTimeSpanTask.h"
#include "project/QXCostFormatter.h"
#include "project/QXProjectNode.h"
#include "project/QXTaskNode.h"
#include "project/QXTimeSpanFormatter.h"
#include "utilities/HSDateTimeFormatter.h"

using platform::Event;
using platform::EventType;
using platform::Point;
using platform::Rect;

namespace {

// Hours, for the work line of the tool tip.
constexpr int32_t HoursFormat = 5;

// Widens the rect by dx on the left and right and by dy above and below: x 10, width 20 and dx 1
// give x 9, width 22. A rect of zero height becomes 2 * dy high, so it can contain a point.
Rect grown(const Rect& rect, double dx, double dy) {
    return {rect.minX() - dx, rect.minY() - dy, rect.width() + 2 * dx, rect.height() + 2 * dy};
}

} // namespace

// A row outside the list and a row without a task count as hidden too, so after a false answer the
// callers may use cellAtRow(row) without a null test.
bool QXGanttView::isHiddenRow(int64_t row) {
    auto* cell = cellAtRow(row);
    return !cell || !cell->task() || cell->task()->hidden();
}

// The cell keeps its bar's frame relative to its row, so the frame is moved to the row's place
// before it is compared with a point of the view.
bool QXGanttView::pointInBar(Point point, int64_t row) {
    auto* cell = cellAtRow(row);
    return cell && convertBoundsForRow(cell->taskFrame(), row).contains(point);
}

// A selection handler takes the place of the context's selection. For a null node the handler gets
// a null selection, while the context gets the document node.
void QXGanttView::setSelectionNode(const std::shared_ptr<QXNode>& node) {
    auto selection = node ? QXSelection::selectionWithNode(node) : nullptr;
    if (m_selectionHandler)
        m_selectionHandler(selection);
    else if (m_context)
        m_context->setSelection(selection ? selection
                                          : QXSelection::selectionWithNode(std::static_pointer_cast<QXNode>(
                                                m_documentNode->shared_from_this())));
}

// Enables the entries for the current state, shows the menu, and sends the chosen action on before
// it returns. The event's window comes first and the chart's own is the fallback; with neither, no
// menu opens.
void QXGanttView::popUpMenu(platform::Menu& menu, const Event& event) {
    platform::Window* win = event.window() ? event.window() : window();
    if (!win)
        return;
    auto& app = platform::Application::shared();
    // Entries with a receiver show whether they apply now, and the display toggles their check marks.
    for (const auto& entry : menu.itemArray())
        if (auto receiver = entry->target(); receiver && !entry->action().empty())
            entry->setEnabled(receiver->respondsToAction(entry->action()) && receiver->validateMenuItem(*entry));
    // A negative index means that nothing was chosen.
    const int64_t chosen = app.popUpMenu(menu, *win, event.locationInWindow());
    auto item = chosen >= 0 ? menu.itemAtIndex(chosen) : nullptr;
    if (!item || item->action().empty())
        return;
    // An item with a target ends here even when its validation refuses; it is not passed on to the
    // chart or the application.
    if (auto target = item->target()) {
        // Validated again, since the answer from before the menu opened may no longer hold.
        if (target->validateMenuItem(*item))
            target->tryToPerform(item->action(), item.get());
        return;
    }
    // No target: the first responder, which is the chart for its own link menu.
    if (respondsToAction(item->action()))
        performAction(item->action(), item.get());
    else
        app.sendAction(item->action(), nullptr, item.get());
}

void QXGanttView::sendDoubleAction() {
    if (m_target && !m_doubleAction.empty())
        m_target->tryToPerform(m_doubleAction, nullptr);
}

// A command handler replaces the view's own handling; without one the action is tried on the chart
// itself.
void QXGanttView::sendCommand(const std::string& action) {
    if (m_commandHandler)
        m_commandHandler(action);
    else
        tryToPerform(action, nullptr);
}

// A control click is handled like a request for a menu, a double click opens the task or sends the
// double action, and a plain click selects and then lets the cell track the drag. The order of the
// tests matters: a control double click must not reach the plain double click below.
void QXGanttView::mouseDown(const Event& event) {
    const Point p = convertPointFromView(event.locationInWindow(), nullptr);
    const int64_t row = rowAtPoint(p);
    const int64_t rows = numberOfRows();
    // rowAtPoint gives -1 at or above the top edge and has no upper limit, so both ends are tested
    // here.
    const bool inRows = row >= 0 && row < rows;
    if (event.modifierFlags() & platform::ControlKeyMask) {
        if (event.clickCount() == 2) {
            sendDoubleAction();
            return;
        }
        // The hidden test stands before the cell is used: it also rules out rows that have no cell
        // or no task.
        if (inRows && m_taskMenu && !isHiddenRow(row) && pointInBar(p, row)) {
            setSelectionNode(cellAtRow(row)->nodePtr());
            popUpMenu(*m_taskMenu, event);
        } else if (m_canvasMenu) {
            popUpMenu(*m_canvasMenu, event);
        }
        return;
    }
    // Beside the bar of an existing row a double click does nothing; the double action is sent
    // only from outside the rows.
    if (event.clickCount() == 2) {
        if (!inRows)
            sendDoubleAction();
        else if (!isHiddenRow(row) && pointInBar(p, row))
            sendCommand("showTaskInfo:");
        return;
    }
    if (inRows) {
        // The row is selected before the hidden test, so the row of a hidden task can be selected
        // but its bar can't be dragged.
        selectRow(row);
        if (isHiddenRow(row))
            return;
        // Kept alive while it tracks: a reload may drop the cells.
        std::shared_ptr<QXLayoutCell> cell = cellAtRow(row)->shared_from_this();
        cell->trackMouse(event);
    } else if (row >= rows) {
        // Only a click below the last row clears the selection. With 5 rows that is row 5 or more;
        // row -1 leaves it as it is.
        setSelectionNode(nullptr);
    }
}

// Looks for a link first, then a bar, then falls back to the canvas menu, so a link that crosses a
// bar gets the click.
void QXGanttView::rightMouseDown(const Event& event) {
    const Point p = convertPointFromView(event.locationInWindow(), nullptr);
    for (const auto& relation : relationCells()) {
        auto* successor = relation->successorTask();
        auto* predecessor = relation->predecessorTask();
        if (!successor || !predecessor || successor->hidden() || predecessor->hidden())
            continue;
        // The link is constructed before its path bounds and hit test are asked for.
        relation->constructCell();
        // The box is a quick first test before the path itself. It is grown by one because a
        // straight link has bounds without width or height.
        if (grown(relation->pathBounds(), 1, 1).contains(p) && relation->hitTest(p)) {
            platform::Menu& menu = relationMenu();
            // Set before the menu opens, because editLink runs inside popUpMenu and reads the link
            // from here.
            m_relationMenuCell = std::static_pointer_cast<QXGanttTaskRelationCell>(relation);
            popUpMenu(menu, event);
            // Leaves the loop at once: the menu's command may have led to a reload, which drops
            // the list being walked.
            return;
        }
    }
    const int64_t row = rowAtPoint(p);
    if (row >= 0 && m_taskMenu && row < numberOfRows() && !isHiddenRow(row) && pointInBar(p, row)) {
        setSelectionNode(cellAtRow(row)->nodePtr());
        popUpMenu(*m_taskMenu, event);
        return;
    }
    if (m_canvasMenu)
        popUpMenu(*m_canvasMenu, event);
}

// Built on first use and then kept. The link item must stay at index 0, where editLink looks for
// it, and it has no target, so popUpMenu offers the action to the chart.
platform::Menu& QXGanttView::relationMenu() {
    if (!m_relationMenu) {
        m_relationMenu = std::make_shared<platform::Menu>();
        m_relationMenu->addItemWithTitle(platform::localizedString("Edit Link..."), "editLink:");
    }
    return *m_relationMenu;
}

void QXGanttView::editLink(platform::UserInterfaceItem* sender) {
    // Only the link menu's item carries a link cell.
    if (!m_relationMenu || !sender || sender != m_relationMenu->itemAtIndex(0).get())
        return;
    // The link is held weakly, so a reload that dropped the cell since the click ends the command
    // here.
    auto cell = m_relationMenuCell.lock();
    if (!cell)
        return;
    QXTaskNode* successor = cell->successorTask();
    QXTaskNode* predecessor = cell->predecessorTask();
    if (!successor || !predecessor)
        return;
    // The successor's parent node is selected before the editor opens. Unlike in setSelectionNode,
    // the context and the handler are both told.
    if (auto branch = successor->parentNode() ? successor->parentNode()->shared_from_this() : nullptr) {
        if (m_context)
            m_context->setSelection(QXSelection::selectionWithNode(branch));
        if (m_selectionHandler)
            m_selectionHandler(QXSelection::selectionWithNode(branch));
    }
    if (m_linkEditor)
        m_linkEditor(predecessor, successor);
}

void QXGanttView::resetCursorRects() {
    discardCursorRects();
    removeAllToolTips();
    // An empty cover goes with the removed rects, should the method return early below.
    m_cursorRectsCover = {};
    if (!m_reloaded || !m_taskCells)
        return;
    // The cursors are copied once, on the first call that gets this far, and shared by later
    // calls.
    static const platform::Cursor link = *QXDragGanttTool::cursorForZone(QXDragGanttTool::ZoneLink);
    static const platform::Cursor move = *QXDragGanttTool::cursorForZone(QXDragGanttTool::ZoneMove);
    static const platform::Cursor percent = *QXDragGanttTool::cursorForZone(QXDragGanttTool::ZoneCompletion);
    // The rows of the visible part and of one visible height above and below it: scrolling further sets them
    // again.
    const Rect visible = visibleRect();
    // A negative inset enlarges: a visible part of 800 by 600 at (1000, 900) becomes 2400 by 1800
    // at (200, 300), then is cut to the bounds. followClipViewBounds compares the visible part
    // with this rect.
    m_cursorRectsCover = visible.insetBy(-visible.width(), -visible.height()).intersection(bounds());
    // The smaller of the two counts, so that a row has both an item and a cell.
    const int64_t rows = std::min<int64_t>(numberOfRows(), int64_t(m_taskCells->size()));
    auto [first, last] = rowsInRect(m_cursorRectsCover);
    last = std::min(last, rows - 1);
    for (int64_t row = first; row <= last; ++row) {
        auto* cell = cellAtRow(row);
        QXTaskNode* task = cell ? cell->task() : nullptr;
        if (!task || task->hidden())
            continue;
        const Rect bar = convertBoundsForRow(cell->taskFrame(), row);
        // One text for the row's rects: they all lie on its bar.
        std::optional<std::string> tip;
        // The text is made for the first rect, at its centre, and reused for the others of the
        // row.
        auto add = [&](const Rect& rect, const platform::Cursor& cursor) {
            addCursorRect(rect, cursor);
            if (!tip)
                tip = toolTipForPoint({rect.midX(), rect.midY()});
            addToolTipRect(rect, *tip);
        };
        // A summary bar gets the link cursor alone, without the move, duration and completion
        // zones.
        if (task->isSummary()) {
            add({bar.minX(), bar.minY(), bar.width(), bar.height() + 2}, link);
        } else {
            add(grown(bar, 0, 1), move);
            // A milestone gets no handles for duration or completion.
            if (!task->isMilestone()) {
                add(convertBoundsForRow(cell->durationDragFrame(), row), platform::Cursor::resizeLeftRightCursor());
                add(convertBoundsForRow(cell->completeDragFrame(), row), percent);
            }
        }
        if (task->deadline() && cell->showDeadline())
            add(grown(convertBoundsForRow(cell->deadlineFrame(), row), 0, 1), move);
    }
}

// Builds one line for the dates and one each for span, work, cost and completion, plus the
// deadline if there is one. The text is empty outside the rows and for a cell without a branch or
// task.
std::string QXGanttView::toolTipForPoint(Point point) {
    const int64_t row = rowAtPoint(point);
    if (row < 0 || row >= numberOfRows())
        return {};
    auto* cell = cellAtRow(row);
    auto* branch = cell ? dynamic_cast<QXBranchNode*>(cell->node()) : nullptr;
    QXTaskNode* task = cell ? cell->task() : nullptr;
    if (!branch || !task)
        return {};
    HSDateTimeFormatter dates;
    std::string text;
    if (auto begin = branch->beginDate()) {
        auto end = branch->endDate();
        text = end ? dates.stringForTaskDate(*begin) + " - " + dates.stringForTaskDate(*end)
                   : dates.stringForTaskDate(*begin);
    }
    auto project = m_documentNode ? m_documentNode->project() : nullptr;
    const QXProjectWorkingTime working = project ? project->workingTime() : QXProjectWorkingTime{};
    // The key is looked up in the branch_info table, and each line brings its own leading line
    // break.
    auto line = [&](const std::string& key, const std::string& value) {
        text += "\n" + platform::localizedString(key, "branch_info") + " : " + value;
    };
    // A missing span counts as zero seconds. The project's working time is passed on only when
    // there is a project.
    auto spanText = [&](const std::optional<HSTimeSpanTask>& span, int32_t format) {
        const double seconds = span ? span->duration() : 0;
        return QXTimeSpanFormatter::stringForDuration(
            QXTimeSpanFormatter::valueForDuration(seconds, format, project ? &working : nullptr), format);
    };
    // The span is shown in the branch's own duration format, the work in hours whatever that
    // format is.
    line("span", spanText(task->duration(), branch->durationFormat()));
    line("work", spanText(task->work(), HoursFormat));
    auto documentStyle = m_context && m_documentNode ? m_context->styleForNode(m_documentNode) : nullptr;
    // Without a document style the cost falls back to a dollar sign, mode 0 and two decimals.
    const std::string symbols = documentStyle ? documentStyle->documentCurrencySymbols().value_or("$") : "$";
    line("cost", QXCostFormatter::stringForCost(task->cost(), symbols,
                                                documentStyle ? documentStyle->documentCurrencyMode() : 0,
                                                int32_t(documentStyle ? documentStyle->documentCurrencyDecimals() : 2)));
    // The doubled percent sign prints one, so 40 becomes "40%".
    line("completion", platform::format("%lld%%", static_cast<long long>(branch->complete())));
    if (task->deadline())
        line("deadline", dates.stringForTaskDate(*task->deadline()));
    return text;
}

void QXGanttView::showScaleInspector(platform::View* sender) {
    if (!m_scaleController) {
        m_scaleController = std::make_shared<QXGanttScaleController>();
        m_scaleController->setGanttView(this);
    }
    // While the popover is open a second call changes nothing.
    if (m_scaleController->isActivePopover())
        return;
    platform::View* anchor = sender ? sender : this;
    // Held weakly, so that an open popover does not keep the chart alive.
    std::weak_ptr<QXGanttView> weakSelf = std::static_pointer_cast<QXGanttView>(shared_from_this());
    m_scaleController->showWithPositioningViewRectCompletionHandler(anchor, {}, [weakSelf] {
        if (auto self = weakSelf.lock()) {
            // The controller goes on the next turn: it is still closing its popover.
            auto controller = std::move(self->m_scaleController);
            // The empty block does its work by holding the controller, which is released along
            // with it. The member is already null by then, so the next call makes a new
            // controller.
            platform::RunLoop::main().performAfterDelay(nullptr, [controller] {}, 0);
        }
    });
}
