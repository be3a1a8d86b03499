#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

// A COM variant of the Windows edition: a VARIANT type code and a number or a string. A new variant is EMPTY.
class QXWINComVariant {
public:
    enum Type : int32_t {
        VT_EMPTY = 0,
        VT_I2 = 2,
        VT_I4 = 3,
        VT_R4 = 4,
        VT_R8 = 5,
        VT_BSTR = 8,
        VT_BOOL = 11,
        VT_UI2 = 18,
        VT_UI4 = 19,
    };

    int32_t type() const { return m_type; }

    // Getters of another type's variant are assertion failures; stringValue answers none instead.
    int16_t shortValue() const;
    int32_t intValue() const;
    float floatValue() const;
    double doubleValue() const;
    bool boolValue() const;
    uint16_t unsignedShortValue() const;
    uint32_t unsignedIntValue() const;
    std::optional<std::string> stringValue() const;

    void setShortValue(int16_t value);
    void setIntValue(int32_t value);
    void setFloatValue(float value);
    void setDoubleValue(double value);
    void setBoolValue(bool value);
    void setUnsignedShortValue(uint16_t value);
    void setUnsignedIntValue(uint32_t value);
    void setStringValue(const std::string& value);

    // Yes when the variant now has the type; on no it is unchanged.
    bool convertToType(int32_t type);

    // "[type:NAME; value:VALUE]".
    std::string description() const;
    // The name of a standard VARIANT type code without "VT_"; "" for others.
    static std::string descriptionForType(int32_t type);

private:
    using Value = std::variant<std::monostate, int64_t, double, std::string>;
    static bool isNumericType(int32_t type);
    void requireType(int32_t type) const;
    double number() const;
    int64_t integer() const;

    int32_t m_type = VT_EMPTY;
    Value m_value;
};
