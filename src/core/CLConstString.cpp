#include "core/CLConstString.h"

#include "core/CLException.h"

#include <cstdlib>
#include <cstring>

CLConstString::CLConstString(const char* text) : _text(text), _length(strlen(text)) {}

CLConstString::CLConstString(const char* bytes, uint64_t length) {
    if (!bytes || length == 0)
        return;
    _owned = static_cast<char*>(malloc(length + 1));
    memcpy(_owned, bytes, length);
    _owned[length] = '\0';
    _text = _owned;
    _length = length;
}

CLConstString::CLConstString(char* bytes, uint64_t length, bool owned)
    : _text(bytes), _length(length), _owned(owned ? bytes : nullptr) {}

CLConstString::~CLConstString() {
    free(_owned);
}

CLUnichar CLConstString::characterAtIndex(uint64_t index) {
    if (index >= _length) {
        CLException::raiseFormat(CLRangeException, "Index %d is out of range (%d, %d)", static_cast<int>(index), 0,
                                 static_cast<int>(_length));
        return 0;
    }
    return static_cast<signed char>(_text[index]);
}
