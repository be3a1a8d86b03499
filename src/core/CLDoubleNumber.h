#pragma once

#include "core/CLNumber.h"

#include <cmath>

// A float or a double, held as a double.
class CLDoubleNumber : public CLNumber {
public:
    CLDoubleNumber() = default;

    CLDoubleNumber* init() override { return nullptr; }
    void dealloc() override;
    CLDoubleNumber* copy() override;
    CLDoubleNumber* autorelease() override;
    void getValue(void* destination) override;
    char charValue() override { return static_cast<char>(static_cast<int>(_value)); }
    unsigned char unsignedCharValue() override { return static_cast<unsigned char>(static_cast<int>(_value)); }
    short shortValue() override { return static_cast<short>(lrint(_value)); }
    unsigned short unsignedShortValue() override { return static_cast<unsigned short>(lrint(_value)); }
    int intValue() override { return static_cast<int>(lrint(_value)); }
    unsigned int unsignedIntValue() override { return static_cast<unsigned int>(lrint(_value)); }
    long longValue() override { return static_cast<int32_t>(lrint(_value)); }
    unsigned long unsignedLongValue() override { return static_cast<uint32_t>(lrint(_value)); }
    long long longLongValue() override { return llrint(_value); }
    unsigned long long unsignedLongLongValue() override { return static_cast<unsigned long long>(llrint(_value)); }
    float floatValue() override { return static_cast<float>(_value); }
    double doubleValue() override { return _value; }
    bool boolValue() override { return rint(_value) != 0; }
    CLString* descriptionWithLocale(CLDictionary* locale) override;

    virtual CLDoubleNumber* initWithBytesObjCType(const void* bytes, const char* type);

private:
    double _value = 0;
};
