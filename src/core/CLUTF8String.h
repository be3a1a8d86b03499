#pragma once

#include "core/CLMutableString.h"

// An owned, zero-terminated UTF-8 buffer that counts its characters (code points).
class CLUTF8String : public CLMutableString {
public:
    // Copies the zero-terminated text.
    explicit CLUTF8String(const char* text);
    // Copies exactly `length` bytes.
    CLUTF8String(const char* bytes, uint64_t length);
    ~CLUTF8String() override;
    // Converts `length` bytes from `encoding` to UTF-8; raises for missing bytes and failed conversions.
    static CLUTF8String* withBytesLengthEncoding(const void* bytes, uint64_t length, CLStringEncoding encoding);

    uint64_t length() override { return _length; }
    CLUnichar characterAtIndex(uint64_t index) override;
    const char* UTF8String() override { return _text; }
    // The C-string form of a UTF-8 string is its UTF-8 bytes.
    const char* cString() override { return _text; }
    const char* fileSystemRepresentation() override { return _text; }
    bool isUnicode() override { return true; }
    void replaceCharactersInRangeWithString(CLRange range, cl_string string) override;
    bool _wasCutAtZeroByte() override { return _cutAtZeroByte; }

private:
    void adopt(char* text);

    char* _text = nullptr;
    uint32_t _length = 0;
    bool _cutAtZeroByte = false;
};
