#pragma once

#include "platform/ui/TableView.h"

#include <memory>
#include <string>

namespace platform {
class Menu;
}

// A table whose delete keys send a delete action, whose escape key clears the selection, and whose right
// click selects the row under the mouse before showing the table's menu.
class QXTableView : public platform::TableView, public platform::UserInterfaceItem {
public:
    using TableView::TableView;

    // As the sender of its delete action.
    const std::string& action() const override { return m_deleteAction; }
    int64_t tag() const override { return View::tag(); }

    const std::string& deleteAction() const { return m_deleteAction; }
    void setDeleteAction(std::string action) { m_deleteAction = std::move(action); }
    const std::shared_ptr<platform::Responder>& deleteTarget() const { return m_deleteTarget; }
    void setDeleteTarget(std::shared_ptr<platform::Responder> target) { m_deleteTarget = std::move(target); }
    const std::shared_ptr<platform::Menu>& menu() const { return m_menu; }
    void setMenu(std::shared_ptr<platform::Menu> menu) { m_menu = std::move(menu); }

    void keyDown(const platform::Event& event) override;
    // None below the last row; otherwise that row alone is selected and the table's menu answered.
    std::shared_ptr<platform::Menu> menuForEvent(const platform::Event& event);
    void rightMouseDown(const platform::Event& event) override;

private:
    std::string m_deleteAction;
    std::shared_ptr<platform::Responder> m_deleteTarget;
    std::shared_ptr<platform::Menu> m_menu;
};
