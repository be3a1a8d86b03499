#pragma once

#include "platform/ui/MenuItem.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class Event;

// A titled list of menu items. Indices run from 0; lookups that find nothing give -1 or null. Inserting an
// item that is already in a menu raises InternalInconsistencyException, as does an index out of range.
class Menu {
public:
    explicit Menu(std::string title = {}) : m_title(std::move(title)) {}
    Menu(const Menu&) = delete;
    Menu& operator=(const Menu&) = delete;
    ~Menu();

    const std::string& title() const { return m_title; }
    void setTitle(std::string title) { m_title = std::move(title); }

    const std::vector<std::shared_ptr<MenuItem>>& itemArray() const { return m_items; }
    int64_t numberOfItems() const { return static_cast<int64_t>(m_items.size()); }
    std::shared_ptr<MenuItem> itemAtIndex(int64_t index) const;

    void addItem(std::shared_ptr<MenuItem> item);
    // A new item with that title and action, added at the end.
    std::shared_ptr<MenuItem> addItemWithTitle(std::string title, std::string action = {});
    void insertItemAtIndex(std::shared_ptr<MenuItem> item, int64_t index);
    void removeItem(const std::shared_ptr<MenuItem>& item);
    void removeItemAtIndex(int64_t index);
    void removeAllItems();

    int64_t indexOfItem(const std::shared_ptr<MenuItem>& item) const;
    int64_t indexOfItemWithTitle(const std::string& title) const;
    int64_t indexOfItemWithTag(int64_t tag) const;
    int64_t indexOfItemWithRepresentedObject(const PropertyValue& object) const;
    std::shared_ptr<MenuItem> itemWithTitle(const std::string& title) const;
    std::shared_ptr<MenuItem> itemWithTag(int64_t tag) const;

    // The enabled item (submenus searched too) whose key equivalent the key event types, after validating
    // it; its action is sent. Whether one was found.
    bool performKeyEquivalent(const Event& event);

    // A deep copy: every item and submenu is copied.
    std::shared_ptr<Menu> copy() const;

private:
    void checkIndex(int64_t index, int64_t limit) const;

    std::string m_title;
    std::vector<std::shared_ptr<MenuItem>> m_items;
};

class Window;
// Pops the menu up at a window location and sends the chosen item's action to its target (or along the
// responder chain); only an item its target enables is sent.
void popUpContextMenu(const Menu& menu, Window& window, Point location);

} // namespace platform
