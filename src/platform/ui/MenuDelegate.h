#pragma once

#include <cstdint>
#include <memory>

namespace platform {

class Menu;
class MenuItem;

// Asked before a menu is shown or revalidated; it may change the menu's items.
class MenuDelegate {
public:
    virtual ~MenuDelegate() = default;
    virtual void menuNeedsUpdate(Menu&) {}
};

// A menu's delegate (not owned; null for none). It is forgotten when the menu goes.
void setMenuDelegate(Menu& menu, MenuDelegate* delegate);
MenuDelegate* menuDelegate(const Menu& menu);
// Lets the delegates of a menu and of its submenus update them, the menu's own first.
void updateMenuFromDelegates(Menu& menu);

// The first item with that tag in the menu or any submenu, depth first in menu order; null when none.
std::shared_ptr<MenuItem> itemWithTagInSubmenus(const Menu& menu, int64_t tag);
// The menu holding that item: this one or a submenu; null when none does.
Menu* menuHoldingItemWithTag(Menu& menu, int64_t tag);

} // namespace platform
