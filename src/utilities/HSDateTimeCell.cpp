#include "utilities/HSDateTimeCell.h"

#include "platform/foundation/Exception.h"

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
    if (!dateFormatter()->getObjectValueForString(&value, text, errorDescription))
        return false;
    m_value = std::move(value);
    return true;
}
