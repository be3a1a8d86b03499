#include "utilities/HSTableHeaderView.h"

#include "platform/ui/Application.h"
#include "platform/ui/Event.h"
#include "platform/ui/KeyCodes.h"
#include "platform/ui/Menu.h"
#include "platform/ui/TableColumn.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"
#include "utilities/HSTableHeaderCell.h"

using namespace platform;

int64_t HSTableHeaderView::columnAtPoint(Point point) const {
    if (!tableView())
        return -1;
    for (int64_t column = 0; column < tableView()->numberOfColumns(); ++column)
        if (headerRectOfColumn(column).contains(point))
            return column;
    return -1;
}

void HSTableHeaderView::rightMouseDown(const Event& event) {
    int64_t column = columnAtPoint(convertPointFromView(event.locationInWindow(), nullptr));
    if (column < 0 || column >= tableView()->numberOfColumns() || !window())
        return;
    auto cell = std::dynamic_pointer_cast<HSTableHeaderCell>(tableView()->tableColumns()[size_t(column)]->headerCell());
    if (!cell || !cell->menu())
        return;
    // Validated first, so that the items show their state; the chosen item's action is sent.
    Application::shared().updateMenu(*cell->menu());
    popUpContextMenu(*cell->menu(), *window(), event.locationInWindow());
}

void HSTableHeaderView::mouseDown(const Event& event) {
    if (event.modifierFlags() & ControlKeyMask)
        rightMouseDown(event);
    else
        TableHeaderView::mouseDown(event);
}

void HSTableHeaderView::drawRect(const Rect& dirtyRect) {
    TableHeaderView::drawRect(dirtyRect);
    if (!tableView())
        return;
    for (int64_t column = 0; column < tableView()->numberOfColumns(); ++column) {
        const auto& cell = tableView()->tableColumns()[size_t(column)]->headerCell();
        Rect rect = headerRectOfColumn(column);
        if (cell && rect.intersects(dirtyRect))
            cell->drawWithFrame(rect, *this);
    }
}
