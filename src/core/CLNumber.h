#pragma once

#include "core/CLValue.h"

#include <cstdint>

class CLDictionary;

// The number class cluster: the placeholder's initialisers make a CLLongLongNumber (integers and
// booleans) or a CLDoubleNumber (floats and doubles).
class CLNumber : public CLValue {
public:
    static CLNumber* alloc();
    static CLNumber* numberWithChar(char value);
    static CLNumber* numberWithUnsignedChar(unsigned char value);
    static CLNumber* numberWithShort(short value);
    static CLNumber* numberWithUnsignedShort(unsigned short value);
    static CLNumber* numberWithInt(int value);
    static CLNumber* numberWithUnsignedInt(unsigned int value);
    static CLNumber* numberWithLong(long value);
    static CLNumber* numberWithUnsignedLong(unsigned long value);
    static CLNumber* numberWithLongLong(long long value);
    static CLNumber* numberWithUnsignedLongLong(unsigned long long value);
    static CLNumber* numberWithFloat(float value);
    static CLNumber* numberWithDouble(double value);
    static CLNumber* numberWithBool(bool value);

    CLNumber* init() override;
    void dealloc() override;
    CLString* description() override;
    CLNumber* copy() override;
    CLNumber* autorelease() override;
    void getValue(void* destination) override;

    virtual char charValue() { return 0; }
    virtual unsigned char unsignedCharValue() { return 0; }
    virtual short shortValue() { return 0; }
    virtual unsigned short unsignedShortValue() { return 0; }
    virtual int intValue() { return 0; }
    virtual unsigned int unsignedIntValue() { return 0; }
    virtual long longValue() { return 0; }
    virtual unsigned long unsignedLongValue() { return 0; }
    virtual long long longLongValue() { return 0; }
    virtual unsigned long long unsignedLongLongValue() { return 0; }
    virtual float floatValue() { return 0; }
    virtual double doubleValue() { return 0; }
    virtual bool boolValue() { return false; }
    virtual CLString* stringValue();
    using CLObject::compare;
    virtual CLComparisonResult compare(CLNumber* other);
    virtual bool isEqualToNumber(CLNumber* other);
    virtual CLString* descriptionWithLocale(CLDictionary* locale);
    virtual CLNumber* initWithChar(char value);
    virtual CLNumber* initWithUnsignedChar(unsigned char value);
    virtual CLNumber* initWithShort(short value);
    virtual CLNumber* initWithUnsignedShort(unsigned short value);
    virtual CLNumber* initWithInt(int value);
    virtual CLNumber* initWithUnsignedInt(unsigned int value);
    virtual CLNumber* initWithLong(long value);
    virtual CLNumber* initWithUnsignedLong(unsigned long value);
    virtual CLNumber* initWithLongLong(long long value);
    virtual CLNumber* initWithUnsignedLongLong(unsigned long long value);
    virtual CLNumber* initWithFloat(float value);
    virtual CLNumber* initWithDouble(double value);
    virtual CLNumber* initWithBool(bool value);

    bool _isPlaceholderNumber();

protected:
    CLNumber() = default;
};
