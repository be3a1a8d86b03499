#pragma once

#include "core/CLNumber.h"

// Every integer type and bool, held in 64 bits.
class CLLongLongNumber : public CLNumber {
public:
    CLLongLongNumber() = default;

    CLLongLongNumber* init() override { return nullptr; }
    void dealloc() override;
    CLLongLongNumber* copy() override;
    CLLongLongNumber* autorelease() override;
    void getValue(void* destination) override;
    char charValue() override { return static_cast<char>(_value); }
    unsigned char unsignedCharValue() override { return static_cast<unsigned char>(_value); }
    short shortValue() override { return static_cast<short>(_value); }
    unsigned short unsignedShortValue() override { return static_cast<unsigned short>(_value); }
    int intValue() override { return static_cast<int>(_value); }
    unsigned int unsignedIntValue() override { return static_cast<unsigned int>(_value); }
    long longValue() override { return static_cast<int32_t>(_value); }
    unsigned long unsignedLongValue() override { return static_cast<uint32_t>(_value); }
    long long longLongValue() override { return _value; }
    unsigned long long unsignedLongLongValue() override { return static_cast<unsigned long long>(_value); }
    float floatValue() override { return static_cast<float>(doubleValue()); }
    double doubleValue() override;
    bool boolValue() override { return _value != 0; }
    CLString* stringValue() override;
    CLString* descriptionWithLocale(CLDictionary* locale) override;

    virtual CLLongLongNumber* initWithBytesObjCType(const void* bytes, const char* type);
    bool isSigned();

private:
    int64_t _value = 0;
};
