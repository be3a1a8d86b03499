/*
 * Switches a text field between display text and editing text, with a picker session in between.
 * Taking the keyboard loads the editing text and attaches the picker; leaving or Return commits
 * the session into the cell, shows the display text again and may send the action.
 */
#include "utilities/HSDateTimeField.h"

#include "utilities/HSDateTimePicker.h"

#include "platform/ui/Window.h"

using namespace platform;

HSDateTimeField::HSDateTimeField(Rect frame) : TextField(frame) {
    setEditable(true);
    showValue();
}

HSDateTimeField::~HSDateTimeField() {
    commit();
}

void HSDateTimeField::setDateValue(HSFormatterValue value) {
    m_dateCell.setObjectValue(std::move(value));
    showValue();
}

bool HSDateTimeField::becomeFirstResponder() {
    if (!isSelectable())
        return false;
    m_editingStartText = m_dateCell.editingString();
    setStringValue(m_editingStartText);
    if (!TextField::becomeFirstResponder())
        return false;
    bool click = window() && window()->currentEvent() && window()->currentEvent()->type() == EventType::LeftMouseDown;
    if (click)
        m_dateCell.editWithFrame(bounds(), *this, currentEditor(), m_pickerDelegate);
    else
        m_dateCell.selectWithFrame(bounds(), *this, currentEditor(), m_pickerDelegate);
    return true;
}

void HSDateTimeField::commit() {
    // The picker is shared, so its session is ended only when it belongs to this field's cell.
    if (currentEditor() && HSDateTimePicker::sharedPicker().currentCell() == &m_dateCell)
        m_dateCell.endEditing(currentEditor());
}

bool HSDateTimeField::resignFirstResponder() {
    // Read before committing and resigning, after which the editor may be gone.
    const bool wasEditing = currentEditor() != nullptr;
    commit();
    TextField::resignFirstResponder();
    showValue();
    // Leaving the field ends the editing: a date typed or picked reaches the target as on Return. A field only
    // passed through sends nothing, so its target's selection keeps what it had.
    if (wasEditing && m_dateCell.editingString() != m_editingStartText)
        sendAction();
    return true;
}

void HSDateTimeField::keyDown(const Event& event) {
    bool enter =
        event.keyCode() == keycode::Return || event.keyCode() == keycode::KeypadEnter || event.characters() == "\r";
    if (!enter || !currentEditor()) {
        TextField::keyDown(event);
        return;
    }
    // Committed while the editor still exists. Return sends the action even for unchanged text.
    commit();
    endEditing();
    showValue();
    sendAction();
    // Starting again renews m_editingStartText, so leaving later sends nothing unless the text
    // changes again.
    if (window() && window()->firstResponder() == this)
        becomeFirstResponder();
}
