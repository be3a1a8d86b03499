#include "views/QXAttachmentsMatrix.h"

#include "platform/ui/Event.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Window.h"

#include <algorithm>

void QXAttachmentsMatrix::selectCellAtPoint(platform::Point point) {
    const int64_t rows = numberOfRows();
    if (rows <= 0 || frame().height() <= 0)
        return;
    const int64_t row = std::clamp<int64_t>(int64_t(point.y / (frame().height() / double(rows))), 0, rows - 1);
    if (selectedRow() != row || selectedColumn() != 0)
        selectCellAtRowColumn(row, 0);
}

std::shared_ptr<platform::Menu> QXAttachmentsMatrix::menuForEvent(const platform::Event& event) {
    selectCellAtPoint(convertPointFromView(event.locationInWindow(), nullptr));
    return m_menu;
}

void QXAttachmentsMatrix::mouseDown(const platform::Event& event) {
    if (event.modifierFlags() & platform::ControlKeyMask) {
        rightMouseDown(event);
        return;
    }
    int64_t row = -1, column = -1;
    if (!isEnabled() || !window() ||
        !getRowColumnForPoint(convertPointFromView(event.locationInWindow(), nullptr), row, column))
        return;
    auto keep = shared_from_this();
    selectCellAtRowColumn(row, 0);
    // The click opens the row it was let go on; events left over from other windows do not end it.
    while (auto next = window()->nextEventMatchingMask(platform::eventMaskFromType(platform::EventType::LeftMouseUp))) {
        if (next->window() != window())
            continue;
        int64_t upRow = -1, upColumn = -1;
        if (getRowColumnForPoint(convertPointFromView(next->locationInWindow(), nullptr), upRow, upColumn) &&
            upRow == row)
            sendAction();
        return;
    }
}

void QXAttachmentsMatrix::rightMouseDown(const platform::Event& event) {
    auto keep = shared_from_this();
    auto menu = menuForEvent(event);
    if (menu && window())
        platform::popUpContextMenu(*menu, *window(), event.locationInWindow());
}
