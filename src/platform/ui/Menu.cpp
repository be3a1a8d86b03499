/*
 * Holds menu items in order, finds them by several keys, and turns a key press or a pop-up choice
 * into an action sent through the application. Each item has a back pointer to its menu, set on
 * insertion and cleared on removal or destruction, which keeps an item in one menu at a time.
 * Delegates live in a table beside the menus, keyed by menu address. Searches, updates and key
 * handling recurse into submenus.
 */
#include "platform/ui/Menu.h"

#include "platform/foundation/Exception.h"
#include "platform/foundation/Format.h"
#include "platform/ui/Application.h"
#include "platform/ui/Event.h"
#include "platform/ui/KeyCodes.h"
#include "platform/ui/MenuDelegate.h"

#include <algorithm>
#include <cctype>
#include <map>

namespace platform {

namespace {

// Neither menus nor delegates are owned here. A delegate must be unregistered before it is
// destroyed, while a menu's entry goes with the menu.
std::map<const Menu*, MenuDelegate*>& delegates() {
    static std::map<const Menu*, MenuDelegate*> table;
    return table;
}

} // namespace

Menu::~Menu() {
    // Items are shared and may outlive the menu, so their back pointers must not be left dangling.
    for (const auto& item : m_items)
        item->m_menu = nullptr;
    // A later menu could be allocated at the same address and would otherwise inherit this
    // delegate.
    delegates().erase(this);
}

void setMenuDelegate(Menu& menu, MenuDelegate* delegate) {
    if (delegate)
        delegates()[&menu] = delegate;
    else
        delegates().erase(&menu);
}

MenuDelegate* menuDelegate(const Menu& menu) {
    auto found = delegates().find(&menu);
    return found == delegates().end() ? nullptr : found->second;
}

// Updates a menu before its submenus, so submenus the delegate has just put in are visited as
// well.
void updateMenuFromDelegates(Menu& menu) {
    if (MenuDelegate* delegate = menuDelegate(menu))
        delegate->menuNeedsUpdate(menu);
    // A copy: the delegate may replace submenus.
    auto items = menu.itemArray();
    // Iterating over the copy stays valid, and its items stay alive, even if a nested delegate
    // changes this menu.
    for (const auto& item : items)
        if (auto submenu = item->submenu())
            updateMenuFromDelegates(*submenu);
}

// Searches depth first: an item's submenu is searched before the items after it, which decides the
// result when tags repeat.
std::shared_ptr<MenuItem> itemWithTagInSubmenus(const Menu& menu, int64_t tag) {
    for (const auto& item : menu.itemArray()) {
        if (item->tag() == tag)
            return item;
        if (item->hasSubmenu())
            if (auto found = itemWithTagInSubmenus(*item->submenu(), tag))
                return found;
    }
    return nullptr;
}

// Looks at all of a menu's own items before any submenu. If a tag is in the first item's submenu
// and also on the second item, this returns the outer menu, while itemWithTagInSubmenus() returns
// the nested item.
Menu* menuHoldingItemWithTag(Menu& menu, int64_t tag) {
    if (menu.indexOfItemWithTag(tag) >= 0)
        return &menu;
    for (const auto& item : menu.itemArray())
        if (item->hasSubmenu())
            if (Menu* found = menuHoldingItemWithTag(*item->submenu(), tag))
                return found;
    return nullptr;
}

// The limit is inclusive. Access passes the count minus one, which is -1 for an empty menu and so
// refuses every index; insertion passes the count, which allows appending.
void Menu::checkIndex(int64_t index, int64_t limit) const {
    if (index < 0 || index > limit)
        assertionFailure(format("Menu index %lld out of range (%lld items)", static_cast<long long>(index),
                                static_cast<long long>(m_items.size())));
}

std::shared_ptr<MenuItem> Menu::itemAtIndex(int64_t index) const {
    checkIndex(index, numberOfItems() - 1);
    return m_items[static_cast<size_t>(index)];
}

void Menu::addItem(std::shared_ptr<MenuItem> item) {
    insertItemAtIndex(std::move(item), numberOfItems());
}

std::shared_ptr<MenuItem> Menu::addItemWithTitle(std::string title, std::string action) {
    auto item = std::make_shared<MenuItem>(std::move(title), std::move(action));
    addItem(item);
    return item;
}

// All checks come before the first change, so a refused item stays unattached and the menu stays
// as it was. To move an item, remove it from its old menu first.
void Menu::insertItemAtIndex(std::shared_ptr<MenuItem> item, int64_t index) {
    PLATFORM_PARAMETER_ASSERT(item != nullptr);
    if (item->m_menu)
        assertionFailure("Item to be inserted into menu already is in another menu");
    checkIndex(index, numberOfItems());
    item->m_menu = this;
    m_items.insert(m_items.begin() + index, std::move(item));
}

void Menu::removeItem(const std::shared_ptr<MenuItem>& item) {
    int64_t index = indexOfItem(item);
    if (index >= 0)
        removeItemAtIndex(index);
}

void Menu::removeItemAtIndex(int64_t index) {
    checkIndex(index, numberOfItems() - 1);
    // Must come before the erase, which may release the last reference to the item. Clearing it
    // also lets the item be inserted again.
    m_items[static_cast<size_t>(index)]->m_menu = nullptr;
    m_items.erase(m_items.begin() + index);
}

void Menu::removeAllItems() {
    for (const auto& item : m_items)
        item->m_menu = nullptr;
    m_items.clear();
}

namespace {

// Gives the first match, so with duplicate titles or tags the earliest item wins.
template <typename Predicate>
int64_t indexWhere(const std::vector<std::shared_ptr<MenuItem>>& items, Predicate predicate) {
    auto it = std::find_if(items.begin(), items.end(), [&](const auto& item) { return predicate(*item); });
    return it == items.end() ? -1 : static_cast<int64_t>(it - items.begin());
}

} // namespace

int64_t Menu::indexOfItem(const std::shared_ptr<MenuItem>& item) const {
    // Compares identity, not content; a null item matches nothing and gives -1.
    return indexWhere(m_items, [&](const MenuItem& candidate) { return &candidate == item.get(); });
}

int64_t Menu::indexOfItemWithTitle(const std::string& title) const {
    return indexWhere(m_items, [&](const MenuItem& item) { return item.title() == title; });
}

int64_t Menu::indexOfItemWithTag(int64_t tag) const {
    return indexWhere(m_items, [&](const MenuItem& item) { return item.tag() == tag; });
}

int64_t Menu::indexOfItemWithRepresentedObject(const PropertyValue& object) const {
    return indexWhere(m_items, [&](const MenuItem& item) { return item.representedObject() == object; });
}

std::shared_ptr<MenuItem> Menu::itemWithTitle(const std::string& title) const {
    int64_t index = indexOfItemWithTitle(title);
    return index < 0 ? nullptr : m_items[static_cast<size_t>(index)];
}

std::shared_ptr<MenuItem> Menu::itemWithTag(int64_t tag) const {
    int64_t index = indexOfItemWithTag(tag);
    return index < 0 ? nullptr : m_items[static_cast<size_t>(index)];
}

std::shared_ptr<Menu> Menu::copy() const {
    auto menu = std::make_shared<Menu>(m_title);
    // Going through addItem() points each copied item back at the new menu. The delegate table is
    // not touched here, so the copy's delegate has to be set separately.
    for (const auto& item : m_items)
        menu->addItem(item->copy());
    return menu;
}

} // namespace platform

namespace platform {

bool Menu::performKeyEquivalent(const Event& event) {
    if (event.type() != EventType::KeyDown)
        return false;
    std::string key = event.charactersIgnoringModifiers();
    // Letter case is dropped from the typed key; Shift counts through the modifier mask instead.
    std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    const uint64_t relevant = CommandKeyMask | AlternateKeyMask | ControlKeyMask | ShiftKeyMask;
    // The four modifiers must match exactly: an item with Command alone does not answer
    // Command-Shift. Other flags are ignored.
    const uint64_t held = event.modifierFlags() & relevant;
    for (const auto& item : m_items) {
        // An item with a submenu stands for its contents, so its own key equivalent is not
        // considered.
        if (item->hasSubmenu()) {
            if (item->submenu()->performKeyEquivalent(event))
                return true;
            continue;
        }
        if (item->keyEquivalent().empty() || item->keyEquivalent() != key ||
            (item->keyEquivalentModifierMask() & relevant) != held)
            continue;
        auto& application = Application::shared();
        if (!application.isMenuItemEnabled(*item))
            return false;
        application.sendAction(item->action(), item->target().get(), item.get());
        return true;
    }
    return false;
}

// Runs one menu level at a time, calling itself for a chosen submenu. A negative choice means that
// nothing was picked, and nothing is sent.
void popUpContextMenu(const Menu& menu, Window& window, Point location) {
    auto& app = Application::shared();
    const int64_t chosen = app.popUpMenu(menu, window, location);
    auto item = chosen >= 0 ? menu.itemAtIndex(chosen) : nullptr;
    if (item && item->hasSubmenu()) {
        // A submenu opens where its menu was.
        auto submenu = item->submenu();
        // Brings the submenu up to date before it is shown at the same location.
        app.updateMenu(*submenu);
        popUpContextMenu(*submenu, window, location);
        return;
    }
    if (!item || item->action().empty())
        return;
    // Validation is asked of an explicit target only; without one the action is sent with a null
    // target.
    if (auto target = item->target(); target && !target->validateMenuItem(*item))
        return;
    app.sendAction(item->action(), item->target().get(), item.get());
}

} // namespace platform
