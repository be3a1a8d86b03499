#include "core/cl_string.h"

#include "core/CLString.h"
#include "core/CLStringConst.h"

#include <cstring>

cl_string::cl_string(const CLStringConst& constant)
    : _literal(constant.literal),
      _string(constant.encoding != 0 ? constant.clString() : constant.cached.load(std::memory_order_acquire)) {}

CLString* cl_string::clString() const {
    if (_string)
        return _string;
    if (_literal)
        _string = _stringWithPtr(_literal, 0);
    else if (_cstr)
        _string = CLString::stringWithCString(_cstr);
    return _string;
}

const char* cl_string::cstr() const {
    if (_cstr)
        return _cstr;
    if (_literal)
        _cstr = _literal;
    else if (_string)
        _cstr = _string->UTF8String();
    return _cstr;
}

uint64_t cl_string::length() const {
    if (_string)
        return _string->length();
    if (_cstr)
        return strlen(_cstr);
    if (_literal)
        return strlen(_literal);
    return 0;
}
