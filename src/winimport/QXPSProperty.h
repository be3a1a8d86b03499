#pragma once

#include "platform/foundation/Data.h"

#include <cstdint>
#include <memory>
#include <string>
#include <variant>

class QXBinPersistentStorageManager;

// One typed value of the object stream. Type codes: 0 long (32-bit), 1 double, 2 bool, 3 and 6 string
// (UTF-16 with a NUL), 4 variant (not supported), 5 binary, 7 float, 8 64-bit integer.
class QXPSProperty {
public:
    enum Type : int32_t {
        Long = 0,
        Double = 1,
        Bool = 2,
        String = 3,
        Variant = 4,
        Binary = 5,
        String2 = 6,
        Float = 7,
        Int64 = 8,
    };
    // Numbers as a 64-bit integer (long, bool, 64-bit integer) or a double (double, float).
    using Value = std::variant<int64_t, double, std::string, platform::Data>;

    QXPSProperty(int32_t type, Value&& value) : m_propType(type), m_value(std::move(value)) {}
    static std::shared_ptr<QXPSProperty> propertyWithPropertyType(int32_t type, Value value) {
        return std::make_shared<QXPSProperty>(type, std::move(value));
    }
    // A property whose value is read from the stream at the manager's position; none when it cannot be read
    // (the reason in *failure).
    static std::shared_ptr<QXPSProperty> propertyWithPropertyType(int32_t type, QXBinPersistentStorageManager& manager,
                                                                  std::string* failure = nullptr);

    int32_t propertyType() const { return m_propType; }
    const Value& value() const { return m_value; }
    bool isNumber() const { return m_value.index() <= 1; }
    double doubleValue() const;
    int64_t integerValue() const;

    // Writes the type's encoding of the value.
    void saveToBinStorageManager(QXBinPersistentStorageManager& manager) const;

private:
    int32_t m_propType;
    Value m_value;
};
