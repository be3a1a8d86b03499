#pragma once

#include "platform/ui/Control.h"
#include "platform/ui/Menu.h"

namespace platform {

// A button that shows one item of its menu and lets the user choose another (or, pulling down, a command
// under a fixed title). Choosing an item selects it and sends the item's own action, else the button's.
class PopUpButton : public Control {
public:
    explicit PopUpButton(Rect frame = {}, bool pullsDown = false);

    const std::shared_ptr<Menu>& menu() const { return m_menu; }
    void setMenu(std::shared_ptr<Menu> menu);
    bool pullsDown() const { return m_pullsDown; }
    void setPullsDown(bool pullsDown);

    void addItemWithTitle(const std::string& title);
    void addItemsWithTitles(const std::vector<std::string>& titles);
    void insertItemWithTitle(const std::string& title, int64_t index);
    void removeItemAtIndex(int64_t index);
    void removeAllItems();
    int64_t numberOfItems() const { return m_menu->numberOfItems(); }
    std::shared_ptr<MenuItem> itemAtIndex(int64_t index) const;
    std::vector<std::string> itemTitles() const;
    std::shared_ptr<MenuItem> lastItem() const;

    // -1 when nothing is selected.
    int64_t indexOfSelectedItem() const { return m_selected; }
    std::shared_ptr<MenuItem> selectedItem() const { return itemAtIndex(m_selected); }
    std::string titleOfSelectedItem() const;
    int64_t selectedTag() const;
    void selectItemAtIndex(int64_t index);
    bool selectItemWithTitle(const std::string& title);
    bool selectItemWithTag(int64_t tag);
    void selectItem(const std::shared_ptr<MenuItem>& item);
    int64_t indexOfItemWithTitle(const std::string& title) const { return m_menu->indexOfItemWithTitle(title); }
    int64_t indexOfItemWithTag(int64_t tag) const { return m_menu->indexOfItemWithTag(tag); }
    int64_t indexOfItemWithRepresentedObject(const PropertyValue& object) const {
        return m_menu->indexOfItemWithRepresentedObject(object);
    }
    // The title shown when pulling down.
    void setTitle(std::string title);

    void mouseDown(const Event& event) override;
    void keyDown(const Event& event) override;
    void drawRect(const Rect& dirtyRect) override;

private:
    void choose(int64_t index);
    void clampSelection();

    std::shared_ptr<Menu> m_menu = std::make_shared<Menu>();
    bool m_pullsDown = false;
    int64_t m_selected = -1;
    std::string m_pullDownTitle;
};

} // namespace platform
