#pragma once

#include "platform/foundation/PropertyValue.h"
#include "platform/graphics/Color.h"

#include <cstdint>
#include <string>
#include <variant>

// What an inspector key reads and writes: nil, a boolean, an integer, a single or double precision number, a
// string, a colour or a property-list value; or, in place of a value, one of the markers a read over several
// objects can answer (no selection, several different values, nothing applicable).
class QXInspectorValue {
public:
    enum class Marker { None, NoSelection, MultipleValues, NotApplicable };
    using Storage = std::variant<std::monostate, bool, int64_t, float, double, std::string, platform::Color,
                                 platform::PropertyValue>;

    QXInspectorValue() = default;
    QXInspectorValue(std::nullptr_t) {}
    QXInspectorValue(bool value) : m_value(value) {}
    template <typename T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, bool>) QXInspectorValue(T value)
        : m_value(static_cast<int64_t>(value)) {}
    QXInspectorValue(float value) : m_value(value) {}
    QXInspectorValue(double value) : m_value(value) {}
    QXInspectorValue(const char* value) : m_value(std::string(value)) {}
    QXInspectorValue(std::string value) : m_value(std::move(value)) {}
    QXInspectorValue(const platform::Color& value) : m_value(value) {}
    QXInspectorValue(platform::PropertyValue value) : m_value(std::move(value)) {}

    static QXInspectorValue noSelection() { return QXInspectorValue(Marker::NoSelection); }
    static QXInspectorValue multipleValues() { return QXInspectorValue(Marker::MultipleValues); }
    static QXInspectorValue notApplicable() { return QXInspectorValue(Marker::NotApplicable); }

    Marker marker() const { return m_marker; }
    bool isMarker() const { return m_marker != Marker::None; }
    // Nil: neither a value nor a marker.
    bool isNil() const { return !isMarker() && std::holds_alternative<std::monostate>(m_value); }
    const Storage& storage() const { return m_value; }
    template <typename T> bool holds() const { return !isMarker() && std::holds_alternative<T>(m_value); }

    // Conversions as a key-value setter takes its argument: nil and markers give NO, 0 or an empty string;
    // strings are read as numbers from their start ("12.7" is 12 as an integer), colours from their text form.
    bool boolValue() const;
    int64_t integerValue() const;
    float floatValue() const;
    double doubleValue() const;
    // Numbers in their shortest text; colours in their text form.
    std::string stringValue() const;
    // The colour, or the colour a string names; none for anything else.
    std::optional<platform::Color> colorValue() const;
    // The value as bindings carry it: colours as their text form, nil and markers as null.
    platform::PropertyValue propertyValue() const;
    static QXInspectorValue fromPropertyValue(const platform::PropertyValue& value);

    // Equal kinds and values; markers equal markers of their kind. A float NaN is never equal.
    friend bool operator==(const QXInspectorValue& a, const QXInspectorValue& b);

private:
    explicit QXInspectorValue(Marker marker) : m_marker(marker) {}

    Storage m_value;
    Marker m_marker = Marker::None;
};
