#include "platform/ui/MenuItem.h"

#include "platform/ui/Menu.h"

namespace platform {

MenuItem::MenuItem(std::string title, std::string action) : m_title(std::move(title)), m_action(std::move(action)) {}

MenuItem::~MenuItem() = default;

std::shared_ptr<MenuItem> MenuItem::separatorItem() {
    auto item = std::make_shared<MenuItem>();
    item->m_separator = true;
    item->m_enabled = false;
    return item;
}

void MenuItem::setTitle(std::string title) {
    m_title = std::move(title);
    m_titleFont.reset();
}

void MenuItem::setAttributedTitle(std::string title, Font font) {
    m_title = std::move(title);
    m_titleFont = std::move(font);
}

void MenuItem::setSubmenu(std::shared_ptr<Menu> submenu) {
    m_submenu = std::move(submenu);
}

std::shared_ptr<MenuItem> MenuItem::copy() const {
    auto item = std::make_shared<MenuItem>(m_title, m_action);
    item->m_titleFont = m_titleFont;
    item->m_target = m_target;
    item->m_tag = m_tag;
    item->m_representedObject = m_representedObject;
    item->m_state = m_state;
    item->m_enabled = m_enabled;
    item->m_separator = m_separator;
    if (m_submenu)
        item->m_submenu = m_submenu->copy();
    return item;
}

} // namespace platform
