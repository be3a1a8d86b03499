/*
 * Shows one item of a menu as a button, opens the menu on a click and steps through it with the
 * arrow keys. Both kinds of input end in choose, which selects the item unless the button pulls
 * down, then sends a single action. The selection is an index into the menu, with -1 for none, so
 * methods that add or remove single items finish in clampSelection to bring it back into range.
 * Selecting by title, tag or item first finds an index and then uses selectItemAtIndex, which also
 * sets the items' check marks.
 */
#include "platform/ui/PopUpButton.h"

#include "platform/graphics/BezierPath.h"
#include "platform/graphics/Graphics.h"
#include "platform/ui/Application.h"
#include "platform/ui/ControlDrawing.h"

namespace platform {

PopUpButton::PopUpButton(Rect frame, bool pullsDown) : Control(frame), m_pullsDown(pullsDown) {}

void PopUpButton::setMenu(std::shared_ptr<Menu> menu) {
    // A null menu becomes an empty one, since the other methods use m_menu without testing it.
    m_menu = menu ? std::move(menu) : std::make_shared<Menu>();
    m_selected = m_menu->numberOfItems() > 0 ? 0 : -1;
    setNeedsDisplay(true);
}

void PopUpButton::setPullsDown(bool pullsDown) {
    m_pullsDown = pullsDown;
    setNeedsDisplay(true);
}

void PopUpButton::clampSelection() {
    // For an empty menu this gives 0 - 1 = -1, which the next test leaves alone. With items
    // present, -1 becomes 0, so the first item added to an empty button is selected at once.
    if (m_selected >= numberOfItems())
        m_selected = numberOfItems() - 1;
    if (m_selected < 0 && numberOfItems() > 0)
        m_selected = 0;
    setNeedsDisplay(true);
}

void PopUpButton::addItemWithTitle(const std::string& title) {
    // A title already present moves rather than repeating.
    if (int64_t existing = m_menu->indexOfItemWithTitle(title); existing >= 0)
        m_menu->removeItemAtIndex(existing);
    m_menu->addItemWithTitle(title);
    clampSelection();
}

void PopUpButton::addItemsWithTitles(const std::vector<std::string>& titles) {
    for (auto& title : titles)
        addItemWithTitle(title);
}

void PopUpButton::insertItemWithTitle(const std::string& title, int64_t index) {
    if (int64_t existing = m_menu->indexOfItemWithTitle(title); existing >= 0)
        m_menu->removeItemAtIndex(existing);
    // Clamped after the removal above, because the count may have dropped: moving an existing
    // title to index 3 of a three-item menu ends at index 2.
    index = std::clamp<int64_t>(index, 0, numberOfItems());
    m_menu->insertItemAtIndex(std::make_shared<MenuItem>(title), index);
    // An insertion at or before the selected item pushes it down one place, so the index follows
    // it: inserting a new title at 1 with 1 selected gives 2.
    if (m_selected >= index)
        ++m_selected;
    clampSelection();
}

void PopUpButton::removeItemAtIndex(int64_t index) {
    if (index < 0 || index >= numberOfItems())
        return;
    m_menu->removeItemAtIndex(index);
    // Keeps the same item selected when an earlier one goes: with 2 selected, removing 0 gives 1.
    // If the selected item itself goes, the index stays and so names the next item, or the new
    // last one after clamping.
    if (m_selected > index)
        --m_selected;
    clampSelection();
}

void PopUpButton::removeAllItems() {
    m_menu->removeAllItems();
    m_selected = -1;
    setNeedsDisplay(true);
}

std::shared_ptr<MenuItem> PopUpButton::itemAtIndex(int64_t index) const {
    // Callers rely on this check: selectedItem passes -1 for no selection, and lastItem passes -1
    // for an empty menu. Both get null.
    if (index < 0 || index >= numberOfItems())
        return nullptr;
    return m_menu->itemAtIndex(index);
}

std::vector<std::string> PopUpButton::itemTitles() const {
    std::vector<std::string> titles;
    for (auto& item : m_menu->itemArray())
        titles.push_back(item->title());
    return titles;
}

std::shared_ptr<MenuItem> PopUpButton::lastItem() const {
    return itemAtIndex(numberOfItems() - 1);
}

std::string PopUpButton::titleOfSelectedItem() const {
    auto item = selectedItem();
    return item ? item->title() : std::string();
}

int64_t PopUpButton::selectedTag() const {
    auto item = selectedItem();
    return item ? item->tag() : -1;
}

void PopUpButton::selectItemAtIndex(int64_t index) {
    // An index out of range clears the selection: with three items, 3 and -5 both become -1.
    if (index < -1 || index >= numberOfItems())
        index = -1;
    if (index == m_selected)
        return;
    m_selected = index;
    // Every item is rewritten, so no earlier mark survives. A button that pulls down shows no
    // marks at all.
    for (int64_t i = 0; i < numberOfItems(); ++i)
        m_menu->itemAtIndex(i)->setState(i == index && !m_pullsDown ? ControlStateValue::On : ControlStateValue::Off);
    setNeedsDisplay(true);
}

bool PopUpButton::selectItemWithTitle(const std::string& title) {
    int64_t index = indexOfItemWithTitle(title);
    if (index >= 0)
        selectItemAtIndex(index);
    return index >= 0;
}

bool PopUpButton::selectItemWithTag(int64_t tag) {
    int64_t index = indexOfItemWithTag(tag);
    if (index >= 0)
        selectItemAtIndex(index);
    return index >= 0;
}

void PopUpButton::selectItem(const std::shared_ptr<MenuItem>& item) {
    selectItemAtIndex(m_menu->indexOfItem(item));
}

void PopUpButton::setTitle(std::string title) {
    m_pullDownTitle = std::move(title);
    setNeedsDisplay(true);
}

void PopUpButton::choose(int64_t index) {
    auto item = itemAtIndex(index);
    if (!item || !item->isEnabled() || item->isSeparatorItem())
        return;
    // Selecting comes before sending, so an action handler that reads the button finds the new
    // item. Choosing the item already selected still sends the action.
    if (!m_pullsDown)
        selectItemAtIndex(index);
    if (!item->action().empty())
        Application::shared().sendAction(item->action(), item->target().get(), item.get());
    else
        sendAction();
}

void PopUpButton::mouseDown(const Event& event) {
    if (!isEnabled() || !window() || numberOfItems() == 0)
        return;
    // Refreshed before the menu opens, because choose refuses disabled items. An item without an
    // action stays enabled, as choosing it sends the button's own action.
    for (auto& item : m_menu->itemArray())
        item->setEnabled(item->action().empty() || Application::shared().isMenuItemEnabled(*item));
    int64_t index = Application::shared().popUpMenu(*m_menu, *window(), event.locationInWindow());
    choose(index);
}

void PopUpButton::keyDown(const Event& event) {
    if (m_pullsDown) {
        Control::keyDown(event);
        return;
    }
    int64_t step = event.keyCode() == keycode::DownArrow ? 1 : event.keyCode() == keycode::UpArrow ? -1 : 0;
    if (step == 0) {
        Control::keyDown(event);
        return;
    }
    // Passes over separators and disabled items: from 0 in "A, separator, B", Down skips 1 and
    // chooses 2. There is no wrap; at either end the key is consumed without effect.
    for (int64_t i = m_selected + step; i >= 0 && i < numberOfItems(); i += step) {
        auto item = itemAtIndex(i);
        if (!item->isSeparatorItem() && item->isEnabled()) {
            choose(i);
            return;
        }
    }
}

void PopUpButton::drawRect(const Rect&) {
    bool enabled = isEnabled();
    Rect frame = bounds().insetBy(1, 1);
    controlLook::drawBezel(frame, controlLook::face(false, enabled), controlLook::border(enabled), 5);
    std::string title = m_pullsDown ? m_pullDownTitle : titleOfSelectedItem();
    // The 30 points are 8 of left inset plus 22 kept free for the chevrons, which are centred 11
    // from the right edge.
    controlLook::drawLabel(title, {frame.minX() + 8, frame.minY(), frame.width() - 30, frame.height()}, font(),
                           controlLook::text(enabled), TextAlignment::Left);
    // Up and down chevrons (one down arrow when pulling down).
    bool flipped = Graphics::current() && Graphics::current()->isFlipped();
    double cx = frame.maxX() - 11, cy = frame.midY();
    auto chevron = [&](double dy, bool up) {
        double tip = up ? 3 : -3;
        // Offsets are written for y up. The upper chevron has its arms at cy + 2 and its tip at cy
        // + 5; in a flipped context these become cy - 2 and cy - 5, which looks the same on
        // screen.
        if (flipped) {
            dy = -dy;
            tip = -tip;
        }
        BezierPath path;
        path.setLineWidth(1.5);
        path.moveTo({cx - 3.5, cy + dy});
        path.lineTo({cx, cy + dy + tip});
        path.lineTo({cx + 3.5, cy + dy});
        controlLook::text(enabled).setStroke();
        path.stroke();
    };
    if (m_pullsDown) {
        chevron(1.5, false);
    } else {
        chevron(2, true);
        chevron(-2, false);
    }
}

} // namespace platform
