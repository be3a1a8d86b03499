#include "core/CLValue.h"

#include "core/CLAssertionHandler.h"
#include "core/CLString.h"

const char _C_CHR = 'c';
const char _C_UCHR = 'C';
const char _C_SHT = 's';
const char _C_USHT = 'S';
const char _C_INT = 'i';
const char _C_UINT = 'I';
const char _C_LNG = 'l';
const char _C_ULNG = 'L';
const char _C_LNG_LNG = 'q';
const char _C_ULNG_LNG = 'Q';
const char _C_BOOL = 'B';
const char _C_FLT = 'f';
const char _C_DBL = 'd';

char printFormatForCType(char type) {
    switch (type) {
    case 'B':
    case 'i':
    case 'l':
    case 'q':
    case 's':
        return 'd';
    case 'I':
    case 'L':
    case 'Q':
    case 'S':
        return 'u';
    case 'c':
    case 'C':
        return 'c';
    case 'd':
    case 'f':
        return 'g';
    default:
        return 'i';
    }
}

CLValue* CLValue::alloc() {
    return new CLValue();
}

CLValue* CLValue::valueWithBytesObjCType(const void* bytes, const char* type) {
    return CLValue::alloc()->initWithBytesObjCType(bytes, type)->autorelease();
}

CLValue* CLValue::valueWithObjCType(const void* bytes, const char* type) {
    return valueWithBytesObjCType(bytes, type);
}

CLValue* CLValue::valueWithNonretainedObject(CLObject*) {
    CL_NOT_IMPLEMENTED();
    return nullptr;
}

CLValue* CLValue::valueWithPointer(const void*) {
    CL_NOT_IMPLEMENTED();
    return nullptr;
}

CLValue* CLValue::init() {
    CLObject::init();
    return this;
}

void CLValue::dealloc() {
    CLObject::dealloc();
}

CLString* CLValue::description() {
    return CLString::stringWithFormat("%s", _type ? _type : "");
}

CLValue* CLValue::autorelease() {
    return static_cast<CLValue*>(CLObject::autorelease());
}

void CLValue::getValue(void*) {
    CL_NOT_IMPLEMENTED();
}

CLValue* CLValue::initWithBytesObjCType(const void*, const char* type) {
    init();
    _type = type;
    return this;
}

CLObject* CLValue::nonretainedObjectValue() {
    CL_NOT_IMPLEMENTED();
    return nullptr;
}

void* CLValue::pointerValue() {
    CL_NOT_IMPLEMENTED();
    return nullptr;
}

bool CLValue::isEqualToValue(CLValue*) {
    CL_NOT_IMPLEMENTED();
    return false;
}
