#include "core/CLNumber.h"

#include "core/CLAssertionHandler.h"
#include "core/CLDoubleNumber.h"
#include "core/CLException.h"
#include "core/CLLongLongNumber.h"
#include "core/CLString.h"

namespace {

template <typename Concrete> CLNumber* _make(CLNumber* receiver, const void* bytes, const char& type) {
    CL_PARAMETER_ASSERT(receiver->_isPlaceholderNumber(), "_isPlaceholderNumber()");
    return (new Concrete())->initWithBytesObjCType(bytes, &type);
}

} // namespace

CLNumber* CLNumber::alloc() {
    // The placeholder, made once and never released.
    static CLNumber* placeholder = new CLNumber();
    return placeholder;
}

bool CLNumber::_isPlaceholderNumber() {
    return this == CLNumber::alloc();
}

CLNumber* CLNumber::numberWithChar(char value) {
    return alloc()->initWithChar(value)->autorelease();
}
CLNumber* CLNumber::numberWithUnsignedChar(unsigned char value) {
    return alloc()->initWithUnsignedChar(value)->autorelease();
}
CLNumber* CLNumber::numberWithShort(short value) {
    return alloc()->initWithShort(value)->autorelease();
}
CLNumber* CLNumber::numberWithUnsignedShort(unsigned short value) {
    return alloc()->initWithUnsignedShort(value)->autorelease();
}
CLNumber* CLNumber::numberWithInt(int value) {
    return alloc()->initWithInt(value)->autorelease();
}
CLNumber* CLNumber::numberWithUnsignedInt(unsigned int value) {
    return alloc()->initWithUnsignedInt(value)->autorelease();
}
CLNumber* CLNumber::numberWithLong(long value) {
    return alloc()->initWithLong(value)->autorelease();
}
CLNumber* CLNumber::numberWithUnsignedLong(unsigned long value) {
    return alloc()->initWithUnsignedLong(value)->autorelease();
}
CLNumber* CLNumber::numberWithLongLong(long long value) {
    return alloc()->initWithLongLong(value)->autorelease();
}
CLNumber* CLNumber::numberWithUnsignedLongLong(unsigned long long value) {
    return alloc()->initWithUnsignedLongLong(value)->autorelease();
}
CLNumber* CLNumber::numberWithFloat(float value) {
    return alloc()->initWithFloat(value)->autorelease();
}
CLNumber* CLNumber::numberWithDouble(double value) {
    return alloc()->initWithDouble(value)->autorelease();
}
CLNumber* CLNumber::numberWithBool(bool value) {
    return alloc()->initWithBool(value)->autorelease();
}

CLNumber* CLNumber::init() {
    return nullptr;
}

void CLNumber::dealloc() {
    CLValue::dealloc();
}

CLString* CLNumber::description() {
    return CLString::stringWithFormat("%d", intValue());
}

CLNumber* CLNumber::copy() {
    return static_cast<CLNumber*>(retain());
}

CLNumber* CLNumber::autorelease() {
    return static_cast<CLNumber*>(CLObject::autorelease());
}

void CLNumber::getValue(void*) {}

CLString* CLNumber::stringValue() {
    char format[4] = {'%', printFormatForCType(objCType() ? *objCType() : 'd'), '\0', '\0'};
    return CLString::stringWithFormat(format, doubleValue());
}

CLComparisonResult CLNumber::compare(CLNumber* other) {
    double mine = doubleValue();
    double theirs = other ? other->doubleValue() : 0;
    if (other && mine == theirs)
        return CLOrderedSame;
    return other && mine < theirs ? CLOrderedAscending : CLOrderedDescending;
}

bool CLNumber::isEqualToNumber(CLNumber* other) {
    return compare(other) == CLOrderedSame;
}

CLString* CLNumber::descriptionWithLocale(CLDictionary*) {
    CL_NOT_IMPLEMENTED();
    return nullptr;
}

CLNumber* CLNumber::initWithChar(char value) {
    return _make<CLLongLongNumber>(this, &value, _C_CHR);
}
CLNumber* CLNumber::initWithUnsignedChar(unsigned char value) {
    return _make<CLLongLongNumber>(this, &value, _C_UCHR);
}
CLNumber* CLNumber::initWithShort(short value) {
    return _make<CLLongLongNumber>(this, &value, _C_SHT);
}
CLNumber* CLNumber::initWithUnsignedShort(unsigned short value) {
    return _make<CLLongLongNumber>(this, &value, _C_USHT);
}
CLNumber* CLNumber::initWithInt(int value) {
    return _make<CLLongLongNumber>(this, &value, _C_INT);
}
CLNumber* CLNumber::initWithUnsignedInt(unsigned int value) {
    return _make<CLLongLongNumber>(this, &value, _C_UINT);
}
CLNumber* CLNumber::initWithLong(long value) {
    return _make<CLLongLongNumber>(this, &value, _C_LNG);
}
CLNumber* CLNumber::initWithUnsignedLong(unsigned long value) {
    return _make<CLLongLongNumber>(this, &value, _C_ULNG);
}
CLNumber* CLNumber::initWithLongLong(long long value) {
    return _make<CLLongLongNumber>(this, &value, _C_LNG_LNG);
}
CLNumber* CLNumber::initWithUnsignedLongLong(unsigned long long value) {
    return _make<CLLongLongNumber>(this, &value, _C_ULNG_LNG);
}
CLNumber* CLNumber::initWithFloat(float value) {
    return _make<CLDoubleNumber>(this, &value, _C_FLT);
}
CLNumber* CLNumber::initWithDouble(double value) {
    return _make<CLDoubleNumber>(this, &value, _C_DBL);
}
CLNumber* CLNumber::initWithBool(bool value) {
    return _make<CLLongLongNumber>(this, &value, _C_BOOL);
}
