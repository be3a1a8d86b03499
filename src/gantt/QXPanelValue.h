#pragma once

#include "platform/foundation/PropertyValue.h"
#include "utilities/HSDateTime.h"

#include <optional>
#include <string>

// What a key of a project panel reads and writes: nil, a property value (number, boolean, string), a date, or a
// marker in place of a value (no selection, several different values, nothing applicable).
class QXPanelValue {
public:
    enum class Marker { None, NoSelection, MultipleValues, NotApplicable };

    QXPanelValue() = default;
    QXPanelValue(platform::PropertyValue value) : m_value(std::move(value)) {}
    template <typename T>
    requires(std::is_arithmetic_v<T>) QXPanelValue(T value) : m_value(platform::PropertyValue(value)) {}
    QXPanelValue(const char* value) : m_value(platform::PropertyValue(value)) {}
    QXPanelValue(std::string value) : m_value(platform::PropertyValue(std::move(value))) {}
    QXPanelValue(const HSDateTime& date) : m_date(date) {}
    QXPanelValue(const std::optional<HSDateTime>& date) : m_date(date) {}

    static QXPanelValue noSelection() { return withMarker(Marker::NoSelection); }
    static QXPanelValue multipleValues() { return withMarker(Marker::MultipleValues); }
    static QXPanelValue notApplicable() { return withMarker(Marker::NotApplicable); }

    Marker marker() const { return m_marker; }
    bool isMarker() const { return m_marker != Marker::None; }
    bool isNil() const { return !isMarker() && !m_date && m_value.isNull(); }
    const std::optional<HSDateTime>& dateValue() const { return m_date; }
    const platform::PropertyValue& propertyValue() const { return m_value; }
    // Conversions as a setter takes its argument: nil and markers give NO, 0 or an empty string; strings are
    // read as numbers from their start.
    bool boolValue() const;
    int64_t integerValue() const;
    double doubleValue() const;
    std::string stringValue() const;

    friend bool operator==(const QXPanelValue& a, const QXPanelValue& b);

private:
    static QXPanelValue withMarker(Marker marker) {
        QXPanelValue value;
        value.m_marker = marker;
        return value;
    }

    platform::PropertyValue m_value;
    std::optional<HSDateTime> m_date;
    Marker m_marker = Marker::None;
};
