#pragma once

#include "platform/foundation/Data.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/Error.h"

#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

namespace platform {

// A value of a property list or dictionary: null, bool, 64-bit integer, real, UTF-8 string, data, date, array
// or dictionary. Dictionaries keep their keys sorted (std::map), which is also the order plists are written in.
class PropertyValue {
public:
    enum class Type { Null, Bool, Integer, Real, String, Data, Date, Array, Dictionary };
    using Array = std::vector<PropertyValue>;
    using Dictionary = std::map<std::string, PropertyValue>;

    PropertyValue() = default;
    PropertyValue(std::nullptr_t) {}
    PropertyValue(bool value) : m_value(value) {}
    // Any integer type; values are kept as int64_t, and unsigned ones above its range as uint64_t.
    template <typename T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, bool>) PropertyValue(T value)
        : m_value(static_cast<int64_t>(value)) {
        if constexpr (std::is_unsigned_v<T>) {
            if (static_cast<uint64_t>(value) > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
                m_value = static_cast<uint64_t>(value);
        }
    }
    PropertyValue(double value) : m_value(value) {}
    PropertyValue(const char* value) : m_value(std::string(value)) {}
    PropertyValue(std::string value) : m_value(std::move(value)) {}
    PropertyValue(std::string_view value) : m_value(std::string(value)) {}
    PropertyValue(platform::Data value) : m_value(std::move(value)) {}
    PropertyValue(platform::Date value) : m_value(value) {}
    PropertyValue(Array value) : m_value(std::move(value)) {}
    PropertyValue(Dictionary value) : m_value(std::move(value)) {}

    Type type() const { return m_value.index() == UnsignedIndex ? Type::Integer : static_cast<Type>(m_value.index()); }
    bool isNull() const { return type() == Type::Null; }
    bool isBool() const { return type() == Type::Bool; }
    bool isInteger() const { return type() == Type::Integer; }
    bool isReal() const { return type() == Type::Real; }
    bool isNumber() const { return isBool() || isInteger() || isReal(); }
    bool isString() const { return type() == Type::String; }
    bool isData() const { return type() == Type::Data; }
    bool isDate() const { return type() == Type::Date; }
    bool isArray() const { return type() == Type::Array; }
    bool isDictionary() const { return type() == Type::Dictionary; }

    // Numbers convert among themselves (reals truncate toward zero, saturating); other kinds give 0 or false.
    bool boolValue() const;
    // An integer above the signed range saturates in integerValue and is exact in unsignedIntegerValue.
    int64_t integerValue() const;
    uint64_t unsignedIntegerValue() const;
    double realValue() const;
    // The value of its kind, or an empty one for a value of another kind.
    const std::string& stringValue() const;
    const platform::Data& dataValue() const;
    platform::Date dateValue() const;
    const Array& arrayValue() const;
    const Dictionary& dictionaryValue() const;

    // The container for changing in place; a null value becomes an empty container first. Asking a value of
    // another kind raises InternalInconsistencyException.
    Array& mutableArray();
    Dictionary& mutableDictionary();

    // Dictionary lookup: the value under `key`, or null when absent or when this is not a dictionary.
    const PropertyValue* find(const std::string& key) const;
    const PropertyValue& operator[](const std::string& key) const;

    friend bool operator==(const PropertyValue&, const PropertyValue&) = default;

    // XML property lists (`<plist version="1.0">`). Reading never loads a DTD or anything from the network and
    // does not expand entities; malformed input gives false and an error. Writing a null value fails, since
    // property lists have no null.
    static bool fromXMLPropertyList(const platform::Data& data, PropertyValue& out, Error* error = nullptr);
    static bool fromXMLPropertyListFile(const std::string& path, PropertyValue& out, Error* error = nullptr);
    bool toXMLPropertyList(platform::Data& out, Error* error = nullptr) const;
    bool writeXMLPropertyListFile(const std::string& path, Error* error = nullptr) const;

private:
    static constexpr size_t UnsignedIndex = 9;
    std::variant<std::monostate, bool, int64_t, double, std::string, platform::Data, platform::Date, Array, Dictionary,
                 uint64_t>
        m_value;
};

} // namespace platform
