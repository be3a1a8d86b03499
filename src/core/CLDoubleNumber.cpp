#include "core/CLDoubleNumber.h"

#include "core/CLAssertionHandler.h"

#include <cstring>

void CLDoubleNumber::dealloc() {
    CLNumber::dealloc();
}

CLDoubleNumber* CLDoubleNumber::copy() {
    return static_cast<CLDoubleNumber*>(retain());
}

CLDoubleNumber* CLDoubleNumber::autorelease() {
    return static_cast<CLDoubleNumber*>(CLObject::autorelease());
}

CLDoubleNumber* CLDoubleNumber::initWithBytesObjCType(const void* bytes, const char* type) {
    CLObject::init();
    _type = type;
    if (*type == 'd') {
        memcpy(&_value, bytes, sizeof(double));
    } else if (*type == 'f') {
        float value;
        memcpy(&value, bytes, sizeof(float));
        _value = value;
    } else {
        CL_ASSERTION_FAILURE("Error: Unexpected type");
    }
    return this;
}

void CLDoubleNumber::getValue(void* destination) {
    if (*objCType() == 'd') {
        memcpy(destination, &_value, sizeof(double));
    } else if (*objCType() == 'f') {
        auto value = static_cast<float>(_value);
        memcpy(destination, &value, sizeof(float));
    } else {
        CL_ASSERTION_FAILURE("Error: Unexpected type");
    }
}

CLString* CLDoubleNumber::descriptionWithLocale(CLDictionary*) {
    CL_NOT_IMPLEMENTED();
    return nullptr;
}
