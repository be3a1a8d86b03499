#include "core/CLUTF8String.h"

#include "core/CLAssertionHandler.h"
#include "core/CLException.h"
#include "core/CLMutableData.h"
#include "core/CLUTF8Utilities.h"

#include <cstdlib>
#include <cstring>
#include <string>

CLUTF8String::CLUTF8String(const char* text) : CLUTF8String(text, strlen(text)) {}

CLUTF8String::CLUTF8String(const char* bytes, uint64_t length) {
    char* text = static_cast<char*>(malloc(length + 1));
    memcpy(text, bytes, length);
    text[length] = '\0';
    adopt(text);
    _cutAtZeroByte = memchr(bytes, 0, length) != nullptr;
}

CLUTF8String::~CLUTF8String() {
    free(_text);
}

void CLUTF8String::adopt(char* text) {
    if (_text != text)
        free(_text);
    _text = text;
    _length = clutf8::count(_text);
    _cutAtZeroByte = false;
}

CLUTF8String* CLUTF8String::withBytesLengthEncoding(const void* bytes, uint64_t length, CLStringEncoding encoding) {
    CL_PARAMETER_ASSERT(bytes, "bytes");
    CLData* converted = nullptr;
    if (static_cast<uint32_t>(encoding) > CLMacOSRomanStringEncoding) {
        CL_ASSERTION_FAILURE("Unsupported string encoding");
    } else if (encoding == CLUTF32LEStringEncoding) {
        converted = CLString::_convertBytesLengthEncodingToEncoding(bytes, length, "UTF-32LE", "UTF-8");
    } else if (encoding == CLWindowsCP1252StringEncoding) {
        converted = CLString::_convertBytesLengthEncodingToEncoding(bytes, length, "CP1252", "UTF-8");
        if (!converted)
            CL_ASSERTION_FAILURE("Failed to convert WindowsCP1252 into UTF8");
    } else if (encoding == CLMacOSRomanStringEncoding) {
        converted = CLString::_convertBytesLengthEncodingToEncoding(bytes, length, "macintosh", "UTF-8");
        if (!converted)
            CL_ASSERTION_FAILURE("Failed to convert MacOSRoman into UTF8");
    }
    if (converted)
        return new CLUTF8String(static_cast<const char*>(converted->bytes()), converted->length());
    return new CLUTF8String(static_cast<const char*>(bytes), length);
}

CLUnichar CLUTF8String::characterAtIndex(uint64_t index) {
    if (index >= _length) {
        CLException::raiseFormat(CLRangeException, "Index %d is out of range (%d, %d)", static_cast<int>(index), 0,
                                 static_cast<int>(_length));
        return 0;
    }
    const char* position = clutf8::skip(_text, index);
    return clutf8::nextUnichar(position);
}

void CLUTF8String::replaceCharactersInRangeWithString(CLRange range, cl_string string) {
    CL_PARAMETER_ASSERT(!string.isNull(), "aString");
    if (range.end() > _length || range.end() < range.location) {
        CLException::raiseFormat(CLRangeException, "Range (%d,%d) overlaps range (%d, %d)",
                                 static_cast<int>(range.location), static_cast<int>(range.length), 0,
                                 static_cast<int>(_length));
        return;
    }
    CL_PARAMETER_ASSERT(string.cstr(), "str");
    // A copy, since the replacement may be this very string.
    std::string replacementText(string.cstr());
    const char* replacement = replacementText.c_str();
    size_t replacementLength = replacementText.size();
    size_t oldLength = strlen(_text);
    if (range.location == _length) {
        char* text = static_cast<char*>(realloc(_text, oldLength + replacementLength + 1));
        memcpy(text + oldLength, replacement, replacementLength + 1);
        _text = text;
        _length = clutf8::count(_text);
        return;
    }
    const char* first = clutf8::skip(_text, range.location);
    const char* second = first ? clutf8::skip(first, range.length) : nullptr;
    CL_PARAMETER_ASSERT(first && second, "p1 && p2");
    size_t before = static_cast<size_t>(first - _text);
    size_t after = oldLength - static_cast<size_t>(second - _text);
    char* text = static_cast<char*>(malloc(before + replacementLength + after + 1));
    memcpy(text, _text, before);
    memcpy(text + before, replacement, replacementLength);
    memcpy(text + before + replacementLength, second, after + 1);
    adopt(text);
}
