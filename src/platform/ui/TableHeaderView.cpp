/*
 * Draws the column titles and turns mouse presses on them into resizing or sorting. Column
 * positions come from the table's own column rectangles, shifted by its horizontal scrolling, so
 * drawing, grip hits and clicks share one geometry. A press on a grip runs an event loop that
 * resizes until the button is released; another press waits for the release and sorts only when
 * both ends fall in the same column. Without a table the view draws just its background and bottom
 * line and ignores the mouse.
 */
#include "platform/ui/TableHeaderView.h"

#include "platform/graphics/BezierPath.h"
#include "platform/ui/Application.h"
#include "platform/ui/ControlDrawing.h"
#include "platform/ui/SystemColors.h"
#include "platform/ui/TableView.h"

#include <cmath>

namespace platform {

namespace {
constexpr double GripWidth = 3;
} // namespace

TableHeaderView::TableHeaderView(Rect frame) : View(frame) {}

void TableHeaderView::setTableView(TableView* tableView) {
    m_tableView = tableView;
    if (tableView)
        tableView->setHeaderView(this);
    setNeedsDisplay(true);
}

double TableHeaderView::scrollOffset() const {
    return m_tableView ? m_tableView->visibleRect().minX() : 0;
}

// An empty rectangle stands for a missing or hidden column as well as for no table, so callers
// test isEmpty() first. A column at x 120 in a table scrolled by 50 has its header at 70.
Rect TableHeaderView::headerRectOfColumn(int64_t column) const {
    if (!m_tableView)
        return {};
    Rect rect = m_tableView->rectOfColumn(column);
    if (rect.isEmpty())
        return {};
    return {rect.minX() - scrollOffset(), 0, rect.width(), bounds().height()};
}

int64_t TableHeaderView::columnAtResizeGrip(Point point) const {
    if (!m_tableView)
        return -1;
    for (int64_t column = 0; column < m_tableView->numberOfColumns(); ++column) {
        Rect rect = headerRectOfColumn(column);
        if (rect.isEmpty() || !(m_tableView->tableColumns()[column]->resizingMask() & TableColumn::UserResizingMask))
            continue;
        // The grip reaches to both sides of the edge: with an edge at 100, x from 97 to 103 hits.
        // Where two grips overlap, the column further left wins because it is tested first.
        if (std::abs(point.x - rect.maxX()) <= GripWidth)
            return column;
    }
    return -1;
}

void TableHeaderView::drawRect(const Rect& dirtyRect) {
    systemColor::headerBackground().setFill();
    BezierPath::fillRect(dirtyRect);
    systemColor::grid().setStroke();
    BezierPath::strokeLine({bounds().minX(), bounds().maxY() - 0.5}, {bounds().maxX(), bounds().maxY() - 0.5});
    if (!m_tableView)
        return;
    const auto& sorts = m_tableView->sortDescriptors();
    for (int64_t column = 0; column < m_tableView->numberOfColumns(); ++column) {
        Rect rect = headerRectOfColumn(column);
        if (rect.isEmpty() || !rect.intersects(dirtyRect))
            continue;
        const TableColumn& tableColumn = *m_tableView->tableColumns()[column];
        systemColor::grid().setStroke();
        BezierPath::strokeLine({rect.maxX() - 0.5, 3}, {rect.maxX() - 0.5, rect.maxY() - 3});
        Rect titleRect = rect.insetBy(4, 0);
        const auto& prototype = tableColumn.sortDescriptorPrototype();
        if (prototype && !sorts.empty() && sorts.front().key == prototype->key) {
            // A small triangle: up for ascending, down for descending.
            double x = rect.maxX() - 12, y = rect.midY();
            BezierPath arrow;
            bool up = sorts.front().ascending;
            // The view is flipped, so a smaller y is higher up: for ascending order the base lies
            // at y + 2 and the tip at y - 3.
            arrow.moveTo({x, up ? y + 2 : y - 2});
            arrow.lineTo({x + 7, up ? y + 2 : y - 2});
            arrow.lineTo({x + 3.5, up ? y - 3 : y + 3});
            arrow.closePath();
            systemColor::headerMark().setFill();
            arrow.fill();
            titleRect.size.width -= 14;
        }
        controlLook::drawLabel(tableColumn.title(), titleRect, Font::systemFont(11), controlLook::text(true),
                               TextAlignment::Left);
    }
}

void TableHeaderView::mouseDown(const Event& event) {
    if (!m_tableView)
        return;
    Point point = convertPointFromView(event.locationInWindow(), nullptr);
    int64_t grip = columnAtResizeGrip(point);
    auto& app = Application::shared();
    EventMask mask = eventMaskFromType(EventType::LeftMouseDragged) | eventMaskFromType(EventType::LeftMouseUp);
    if (grip >= 0) {
        TableColumn& column = *m_tableView->tableColumns()[grip];
        double startWidth = column.width();
        while (auto next = app.nextEventMatchingMask(mask)) {
            Point p = convertPointFromView(next->locationInWindow(), nullptr);
            // The width is worked out from the press, not from the previous event, so a drag past
            // a limit and back stays in step with the mouse. A column 80 wide pressed at x 200 and
            // dragged to 230 becomes 110.
            column.setWidth(startWidth + p.x - point.x);
            setNeedsDisplay(true);
            if (next->type() == EventType::LeftMouseUp)
                break;
        }
        // The delegate hears of a resize once, after the loop, and not at all when the width ends
        // where it began.
        if (column.width() != startWidth && m_tableView->delegate())
            m_tableView->delegate()->tableViewColumnDidResize(*m_tableView, column);
        return;
    }
    while (auto next = app.nextEventMatchingMask(mask)) {
        if (next->type() != EventType::LeftMouseUp)
            continue;
        Point up = convertPointFromView(next->locationInWindow(), nullptr);
        for (int64_t column = 0; column < m_tableView->numberOfColumns(); ++column) {
            Rect rect = headerRectOfColumn(column);
            if (rect.contains(point) && rect.contains(up))
                m_tableView->sortByColumn(*m_tableView->tableColumns()[column]);
        }
        break;
    }
}

} // namespace platform
