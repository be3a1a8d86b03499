#include "core/CLLongLongNumber.h"

#include "core/CLAssertionHandler.h"
#include "core/CLString.h"

#include <cstring>

namespace {

template <typename T> int64_t _read(const void* bytes) {
    T value;
    memcpy(&value, bytes, sizeof(value));
    return static_cast<int64_t>(value);
}

template <typename T> void _write(void* destination, T value) {
    memcpy(destination, &value, sizeof(value));
}

} // namespace

void CLLongLongNumber::dealloc() {
    CLNumber::dealloc();
}

CLLongLongNumber* CLLongLongNumber::copy() {
    return static_cast<CLLongLongNumber*>(retain());
}

CLLongLongNumber* CLLongLongNumber::autorelease() {
    return static_cast<CLLongLongNumber*>(CLObject::autorelease());
}

bool CLLongLongNumber::isSigned() {
    char type = *objCType();
    return type == 'c' || type == 'i' || type == 'l' || type == 'q' || type == 's';
}

CLLongLongNumber* CLLongLongNumber::initWithBytesObjCType(const void* bytes, const char* type) {
    CLObject::init();
    _type = type;
    switch (*type) {
    case 'B':
    case 'C':
        _value = _read<uint8_t>(bytes);
        break;
    case 'c':
        _value = _read<int8_t>(bytes);
        break;
    case 'S':
        _value = _read<uint16_t>(bytes);
        break;
    case 's':
        _value = _read<int16_t>(bytes);
        break;
    case 'I':
        _value = _read<uint32_t>(bytes);
        break;
    case 'i':
        _value = _read<int32_t>(bytes);
        break;
    case 'L':
    case 'Q':
    case 'l':
    case 'q':
        _value = _read<int64_t>(bytes);
        break;
    default:
        CL_ASSERTION_FAILURE("Error: Unexpected type");
    }
    return this;
}

double CLLongLongNumber::doubleValue() {
    return isSigned() ? static_cast<double>(_value) : static_cast<double>(static_cast<uint64_t>(_value));
}

void CLLongLongNumber::getValue(void* destination) {
    switch (*objCType()) {
    case 'B':
        _write<uint8_t>(destination, _value != 0 ? 1 : 0);
        break;
    case 'C':
    case 'c':
        _write(destination, static_cast<uint8_t>(_value));
        break;
    case 'S':
    case 's':
        _write(destination, static_cast<uint16_t>(_value));
        break;
    case 'I':
    case 'i':
        _write(destination, static_cast<uint32_t>(_value));
        break;
    case 'L':
        _write(destination, static_cast<uint64_t>(static_cast<uint32_t>(_value)));
        break;
    case 'l':
        _write(destination, static_cast<int64_t>(static_cast<int32_t>(_value)));
        break;
    case 'Q':
    case 'q':
        _write(destination, _value);
        break;
    default:
        CL_ASSERTION_FAILURE("Error: Unexpected type");
    }
}

CLString* CLLongLongNumber::stringValue() {
    char letter = printFormatForCType(*objCType());
    if (letter == 'c')
        return CLString::stringWithFormat("%c", static_cast<int>(static_cast<char>(_value)));
    if (letter == 'u')
        return CLString::stringWithFormat("%llu", static_cast<unsigned long long>(_value));
    return CLString::stringWithFormat("%lld", static_cast<long long>(_value));
}

CLString* CLLongLongNumber::descriptionWithLocale(CLDictionary*) {
    CL_NOT_IMPLEMENTED();
    return nullptr;
}
