#include "utilities/QXTableView.h"

#include "platform/ui/Application.h"
#include "platform/ui/Event.h"
#include "platform/ui/KeyCodes.h"
#include "platform/ui/Menu.h"

using namespace platform;

void QXTableView::keyDown(const Event& event) {
    switch (event.keyCode()) {
    case keycode::Escape:
        deselectAll();
        return;
    case keycode::Delete:
    case keycode::ForwardDelete:
        if (m_deleteTarget && !m_deleteAction.empty())
            Application::shared().sendAction(m_deleteAction, m_deleteTarget.get(), this);
        return;
    default:
        TableView::keyDown(event);
    }
}

std::shared_ptr<Menu> QXTableView::menuForEvent(const Event& event) {
    int64_t row = rowAtPoint(convertPointFromView(event.locationInWindow(), nullptr));
    if (row < 0)
        return nullptr;
    selectRowIndexes({row}, false);
    return m_menu;
}

void QXTableView::rightMouseDown(const Event& event) {
    auto menu = menuForEvent(event);
    if (menu && window())
        popUpContextMenu(*menu, *window(), event.locationInWindow());
}
