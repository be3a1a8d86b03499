#pragma once

#include "utilities/HSDateTimeCell.h"

#include "platform/ui/TextField.h"

class HSDateTimePickerDelegate;

// A date field: a text field whose value is an HSDateTimeCell's. It shows the cell's display text, edits
// its editing text with the date-time picker attached, and on Return or leaving the field stores what the
// picker read back and sends its action (leaving only when the text changed).
class HSDateTimeField : public platform::TextField {
public:
    explicit HSDateTimeField(platform::Rect frame = {});
    // A field that goes away while edited first lets the picker go, keeping what was typed.
    ~HSDateTimeField() override;

    HSDateTimeCell& dateCell() { return m_dateCell; }
    // Shows a new value.
    void setDateValue(HSFormatterValue value);
    // The editing delegate handed to the picker (not owned).
    void setPickerDelegate(HSDateTimePickerDelegate* delegate) { m_pickerDelegate = delegate; }

    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    void keyDown(const platform::Event& event) override;

private:
    void commit();
    void showValue() { setStringValue(m_dateCell.stringValue()); }

    HSDateTimeCell m_dateCell;
    HSDateTimePickerDelegate* m_pickerDelegate = nullptr;
    // The editing text when the field took the keyboard.
    std::string m_editingStartText;
};
