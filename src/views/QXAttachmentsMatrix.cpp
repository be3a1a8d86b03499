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
    HSMatrix::mouseDown(event);
}

void QXAttachmentsMatrix::rightMouseDown(const platform::Event& event) {
    auto keep = shared_from_this();
    auto menu = menuForEvent(event);
    if (menu && window())
        platform::popUpContextMenu(*menu, *window(), event.locationInWindow());
}
