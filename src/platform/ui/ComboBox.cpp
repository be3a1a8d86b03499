/*
 * Extends a text field with a pop-up list. Counting, reading and completing items go to the data
 * source when one is set and to the box's own items otherwise. A press on the button builds a menu
 * from those items, and the chosen index runs through selectItemAtIndex into the field's value,
 * then into any open editor, and finally out as the action.
 */
#include "platform/ui/ComboBox.h"

#include "platform/graphics/BezierPath.h"
#include "platform/ui/Application.h"
#include "platform/ui/ControlDrawing.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <cctype>

namespace platform {

ComboBox::ComboBox(Rect frame) : TextField(frame) {
    setEditable(true);
}

int64_t ComboBox::numberOfItems() {
    return m_dataSource ? m_dataSource->numberOfItemsInComboBox(*this) : static_cast<int64_t>(m_items.size());
}

PropertyValue ComboBox::itemObjectValueAtIndex(int64_t index) {
    if (index < 0 || index >= numberOfItems())
        return {};
    return m_dataSource ? m_dataSource->objectValueForItemAtIndex(*this, index) : m_items[index];
}

// An index out of range leaves both selection and value as they were. No action is sent here;
// mouseDown does that itself.
void ComboBox::selectItemAtIndex(int64_t index) {
    if (index < 0 || index >= numberOfItems())
        return;
    m_selected = index;
    setObjectValue(itemObjectValueAtIndex(index));
    setNeedsDisplay(true);
}

std::string ComboBox::completedString(const std::string& prefix) {
    if (m_dataSource)
        return m_dataSource->completedString(*this, prefix);
    // Without this test an empty prefix would match the first item, since every text starts with
    // nothing.
    if (prefix.empty())
        return {};
    auto lower = [](std::string s) {
        // The unsigned char matters: tolower is undefined for negative values, which bytes above
        // 127 can be as plain char.
        std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
        return s;
    };
    std::string wanted = lower(prefix);
    for (auto& item : m_items) {
        std::string text = item.isString() ? item.stringValue() : std::string();
        // With "gr" typed, "Green" matches and is returned in its own spelling. An item that isn't
        // a string counts as empty text and can't match.
        if (lower(text.substr(0, wanted.size())) == wanted)
            return text;
    }
    return {};
}

Rect ComboBox::buttonRect() const {
    return {bounds().maxX() - buttonWidth(), bounds().minY(), buttonWidth(), bounds().height()};
}

void ComboBox::mouseDown(const Event& event) {
    Point point = convertPointFromView(event.locationInWindow(), nullptr);
    if (!buttonRect().contains(point) || !isEnabled() || !window()) {
        TextField::mouseDown(event);
        return;
    }
    Menu menu;
    // One menu entry per item, in order, so the menu's answer serves directly as an item index.
    for (int64_t i = 0; i < numberOfItems(); ++i) {
        Cell cell;
        cell.setObjectValue(itemObjectValueAtIndex(i));
        menu.addItemWithTitle(cell.stringValue());
    }
    int64_t chosen = Application::shared().popUpMenu(menu, *window(), event.locationInWindow());
    if (chosen < 0 || chosen >= numberOfItems())
        return;
    selectItemAtIndex(chosen);
    // An editor in progress gets the new text before the action goes out, so field and editor
    // agree by then.
    if (TextView* editor = currentEditor()) {
        editor->setString(stringValue());
        editor->selectAll();
    }
    sendAction();
}

void ComboBox::drawRect(const Rect& dirtyRect) {
    TextField::drawRect(dirtyRect);
    Rect button = buttonRect();
    controlLook::drawBezel(button.insetBy(1, 1), controlLook::face(false, isEnabled()),
                           controlLook::border(isEnabled()));
    double cx = button.midX(), cy = button.midY();
    BezierPath arrow;
    arrow.moveTo({cx - 4, cy - 2});
    arrow.lineTo({cx + 4, cy - 2});
    arrow.lineTo({cx, cy + 3});
    arrow.closePath();
    controlLook::text(isEnabled()).setFill();
    arrow.fill();
}

} // namespace platform
