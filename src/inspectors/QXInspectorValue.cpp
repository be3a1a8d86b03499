/*
 * Converts the one value an inspector key carries into the type a caller asks for, and to and from
 * property-list values. Each conversion first deals with the markers, which stand for no value,
 * and then picks its result by the type held in the variant. The numeric conversions share one
 * template, while truth, text and colour have rules of their own. None of the conversions changes
 * the value, and a type that has no sensible reading gives zero, an empty result or none.
 */
#include "inspectors/QXInspectorValue.h"

#include "utilities/ColorValue.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

// Reads whatever is held as a number; nil and colours give 0. Strings are parsed according to the
// result type, so "1e3" is 1000 as a double but 1 as an integer, and text without a leading number
// gives 0.
template <typename Result> Result numberOf(const QXInspectorValue::Storage& value) {
    return std::visit(
        [](const auto& held) -> Result {
            using T = std::decay_t<decltype(held)>;
            if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, int64_t>)
                return Result(held);
            else if constexpr (std::is_same_v<T, float> || std::is_same_v<T, double>) {
                // Converting a floating-point number that does not fit into an integer is
                // undefined in C++, so those cases are settled before the cast. NaN and both
                // infinities give 0, while finite values beyond the range stop at its ends: 1e19
                // gives the largest int64_t.
                if constexpr (std::is_integral_v<Result>) {
                    if (!std::isfinite(held))
                        return 0;
                    // The largest int64_t rounds up to 2^63 as a double, which itself no longer
                    // fits, so the comparison has to include equality.
                    if (held >= double(std::numeric_limits<int64_t>::max()))
                        return std::numeric_limits<int64_t>::max();
                    if (held <= double(std::numeric_limits<int64_t>::min()))
                        return std::numeric_limits<int64_t>::min();
                }
                return Result(held);
            } else if constexpr (std::is_same_v<T, std::string>) {
                if constexpr (std::is_integral_v<Result>)
                    return Result(std::strtoll(held.c_str(), nullptr, 10));
                else
                    return Result(std::strtod(held.c_str(), nullptr));
            } else if constexpr (std::is_same_v<T, platform::PropertyValue>) {
                if constexpr (std::is_integral_v<Result>)
                    return Result(held.integerValue());
                else
                    return Result(held.realValue());
            } else
                return Result(0);
        },
        value);
}

} // namespace

bool QXInspectorValue::boolValue() const {
    if (isMarker())
        return false;
    if (auto* text = std::get_if<std::string>(&m_value)) {
        // As a string's boolValue: "Y", "y", "T", "t" or a non-zero number.
        size_t start = text->find_first_not_of(" \t\n");
        if (start == std::string::npos)
            return false;
        char first = (*text)[start];
        if (first == 'Y' || first == 'y' || first == 'T' || first == 't')
            return true;
        // Only the leading integer counts, so "0.5" is false and "-1" is true.
        return std::strtol(text->c_str() + start, nullptr, 10) != 0;
    }
    // Fractions are tested here because the integer path below would cut 0.5 down to 0 and call it
    // false. NaN differs from 0 and so counts as true.
    if (auto* number = std::get_if<double>(&m_value))
        return *number != 0;
    if (auto* number = std::get_if<float>(&m_value))
        return *number != 0;
    if (auto* plist = std::get_if<platform::PropertyValue>(&m_value))
        return plist->boolValue();
    return numberOf<int64_t>(m_value) != 0;
}

int64_t QXInspectorValue::integerValue() const {
    return isMarker() ? 0 : numberOf<int64_t>(m_value);
}

float QXInspectorValue::floatValue() const {
    return isMarker() ? 0.0f : numberOf<float>(m_value);
}

double QXInspectorValue::doubleValue() const {
    return isMarker() ? 0.0 : numberOf<double>(m_value);
}

std::string QXInspectorValue::stringValue() const {
    if (isMarker())
        return {};
    return std::visit(
        [](const auto& held) -> std::string {
            using T = std::decay_t<decltype(held)>;
            if constexpr (std::is_same_v<T, std::string>)
                return held;
            else if constexpr (std::is_same_v<T, bool>)
                return held ? "1" : "0";
            else if constexpr (std::is_same_v<T, int64_t>)
                return std::to_string(held);
            else if constexpr (std::is_same_v<T, float> || std::is_same_v<T, double>) {
                char text[32];
                // This format keeps six significant digits, so 0.1 gives "0.1" but 1234567.0 gives
                // "1.23457e+06". Integers take the branch above and keep all their digits.
                std::snprintf(text, sizeof text, "%g", double(held));
                return text;
            } else if constexpr (std::is_same_v<T, platform::Color>)
                return stringWithColor(held);
            else if constexpr (std::is_same_v<T, platform::PropertyValue>)
                return held.stringValue();
            else
                return {};
        },
        m_value);
}

// Text is parsed anew on each call. The leading :: is needed because this method's name hides the
// free function that does the parsing.
std::optional<platform::Color> QXInspectorValue::colorValue() const {
    if (isMarker())
        return std::nullopt;
    if (auto* color = std::get_if<platform::Color>(&m_value))
        return *color;
    if (auto* text = std::get_if<std::string>(&m_value))
        return ::colorValue(*text);
    if (auto* plist = std::get_if<platform::PropertyValue>(&m_value); plist && plist->isString())
        return ::colorValue(plist->stringValue());
    return std::nullopt;
}

// The type is not fully kept: a float becomes a double, a colour becomes text and a marker becomes
// null. A value sent through here and back through fromPropertyValue can therefore compare unequal
// to the one it came from.
platform::PropertyValue QXInspectorValue::propertyValue() const {
    if (isMarker())
        return {};
    return std::visit(
        [](const auto& held) -> platform::PropertyValue {
            using T = std::decay_t<decltype(held)>;
            if constexpr (std::is_same_v<T, std::monostate>)
                return {};
            else if constexpr (std::is_same_v<T, float>)
                return double(held);
            else if constexpr (std::is_same_v<T, platform::Color>)
                return stringWithColor(held);
            else
                return platform::PropertyValue(held);
        },
        m_value);
}

// Simple values are unpacked into their own variant types, so that holds and the comparison see
// them as such. Other types, such as arrays, stay wrapped as property-list values.
QXInspectorValue QXInspectorValue::fromPropertyValue(const platform::PropertyValue& value) {
    switch (value.type()) {
    case platform::PropertyValue::Type::Null:
        return {};
    case platform::PropertyValue::Type::Bool:
        return value.boolValue();
    case platform::PropertyValue::Type::Integer:
        return value.integerValue();
    case platform::PropertyValue::Type::Real:
        return value.realValue();
    case platform::PropertyValue::Type::String:
        return value.stringValue();
    default:
        return QXInspectorValue(value);
    }
}

// The variant compares equal only when both sides hold the same type, so the integer 1 differs
// from the double 1.0 and from true.
bool operator==(const QXInspectorValue& a, const QXInspectorValue& b) {
    if (a.m_marker != b.m_marker)
        return false;
    if (a.isMarker())
        return true;
    return a.m_value == b.m_value;
}
