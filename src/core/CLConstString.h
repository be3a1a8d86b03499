#pragma once

#include "core/CLString.h"

// A byte string: length and characters are bytes. May refer to text it does not own.
class CLConstString : public CLString {
public:
    // Refers to the zero-terminated text without copying it.
    explicit CLConstString(const char* text);
    // Copies the bytes (an empty string for none or a length of 0).
    CLConstString(const char* bytes, uint64_t length);
    // Refers to the bytes; frees them with the string when `owned`.
    CLConstString(char* bytes, uint64_t length, bool owned);
    ~CLConstString() override;

    uint64_t length() override { return _length; }
    CLUnichar characterAtIndex(uint64_t index) override;
    const char* cString() override { return _text; }
    const char* UTF8String() override { return _text; }

private:
    const char* _text = "";
    uint64_t _length = 0;
    char* _owned = nullptr;
};
