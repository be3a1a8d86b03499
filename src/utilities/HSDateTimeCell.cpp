/*
 * Holds a date value and turns it into display or editing text, and typed text back into a value,
 * through a formatter made on first need. Editing is not done here: the calls pass the cell itself
 * to the one shared picker, which commits into this object, so the cell must stay alive and in
 * place until endEditing.
 */
#include "utilities/HSDateTimeCell.h"

#include "utilities/HSDateTimePicker.h"

#include "platform/foundation/Exception.h"
#include "platform/ui/ControlDrawing.h"

const std::shared_ptr<HSDateTimeFormatter>& HSDateTimeCell::dateFormatter() {
    if (!m_formatter)
        m_formatter = std::make_shared<HSDateTimeFormatter>();
    return m_formatter;
}

void HSDateTimeCell::setFormatter(std::shared_ptr<HSDateTimeFormatter> formatter) {
    if (!formatter)
        platform::assertionFailure("Invalid parameter not satisfying: formatter && [formatter "
                                   "isKindOfClass:[HSDateTimeFormatter class]]");
    m_formatter = std::move(formatter);
}

HSDateTimeCell HSDateTimeCell::copy() const {
    HSDateTimeCell cell;
    cell.m_value = m_value;
    // A cell that never needed a formatter is copied without one, and each then makes its own. The
    // formatter's copy carries over only the format type.
    if (m_formatter)
        cell.m_formatter = std::make_shared<HSDateTimeFormatter>(m_formatter->copy());
    return cell;
}

std::string HSDateTimeCell::stringValue() {
    return dateFormatter()->stringForObjectValue(m_value);
}

std::string HSDateTimeCell::editingString() {
    return dateFormatter()->editingStringForObjectValue(m_value);
}

bool HSDateTimeCell::setStringValue(const std::string& text, std::string* errorDescription) {
    HSFormatterValue value;
    // The text is read into a local first, so a refusal leaves m_value as it was. Empty text is
    // accepted and clears the value.
    if (!dateFormatter()->getObjectValueForString(&value, text, errorDescription))
        return false;
    m_value = std::move(value);
    return true;
}

void HSDateTimeCell::editWithFrame(const platform::Rect& frame, platform::TextField& view,
                                   platform::TextView* editor, HSDateTimePickerDelegate* delegate) {
    HSDateTimePicker::sharedPicker().editCell(*this, frame, view, editor, delegate);
}

void HSDateTimeCell::selectWithFrame(const platform::Rect& frame, platform::TextField& view,
                                     platform::TextView* editor, HSDateTimePickerDelegate* delegate) {
    HSDateTimePicker::sharedPicker().selectCell(*this, frame, view, editor, delegate);
}

void HSDateTimeCell::endEditing(platform::TextView*) {
    HSDateTimePicker::sharedPicker().endEditing();
}

void HSDateTimeCell::drawWithFrame(const platform::Rect& frame, platform::View&, bool enabled) {
    platform::controlLook::drawLabel(stringValue(), frame.insetBy(2, 0), platform::Font::systemFont(),
                                     platform::controlLook::text(enabled), platform::TextAlignment::Left);
}
