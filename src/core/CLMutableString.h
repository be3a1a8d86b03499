#pragma once

#include "core/CLString.h"

// The mutable branch of the string cluster; every mutable string is a CLUTF8String.
class CLMutableString : public CLString {
public:
    static CLMutableString* alloc();
    static CLMutableString* stringWithCapacity(uint64_t capacity);
    static CLMutableString* stringWithString(cl_string string);
    static CLMutableString* stringWithCharactersLength(const CLUnichar* characters, uint64_t length);
    static CLMutableString* stringWithCStringLength(const char* bytes, uint64_t length);
    static CLMutableString* stringWithCString(const char* text);
    static CLMutableString* stringWithUTF8String(const char* text);
    static CLMutableString* stringWithFormat(cl_string format, ...);
    static CLMutableString* stringWithContentsOfFile(cl_string path);

    CLMutableString* init() override;
    void dealloc() override;
    CLMutableString* retain() override;
    CLMutableString* autorelease() override;

    CLMutableString* initWithCharactersNoCopyLengthFreeWhenDone(CLUnichar* characters, uint64_t length,
                                                                bool freeWhenDone) override;
    CLMutableString* initWithCharactersLength(const CLUnichar* characters, uint64_t length) override;
    CLMutableString* initWithBytesLengthEncoding(const void* bytes, uint64_t length,
                                                 CLStringEncoding encoding) override;
    CLMutableString* initWithBytesNoCopyLengthEncodingFreeWhenDone(void* bytes, uint64_t length,
                                                                   CLStringEncoding encoding, bool freeBuffer) override;
    CLMutableString* initWithUTF8String(const char* bytes) override;
    CLMutableString* initWithUTF8StringLength(const char* bytes, uint64_t length) override;
    CLMutableString* initWithString(cl_string string) override;
    CLMutableString* initWithFormat(cl_string format, ...) override;
    CLMutableString* initWithFormatArguments(cl_string format, va_list arguments) override;
    CLMutableString* initWithDataEncoding(CLData* data, CLStringEncoding encoding) override;
    CLMutableString* initWithContentsOfFile(cl_string path) override;
    CLMutableString* initWithCStringNoCopyLengthFreeWhenDone(char* bytes, uint64_t length, bool freeWhenDone) override;
    CLMutableString* initWithCStringLength(const char* bytes, uint64_t length) override;
    CLMutableString* initWithCString(const char* text) override;

    CLMutableString* stringByExpandingTildeInPath() override;
    CLMutableString* stringByStandardizingPath() override;
    CLMutableString* absolutePathWithLocation(cl_string location) override;
    CLMutableString* relativePathWithLocation(cl_string location) override;
    bool isMutable() override { return true; }
    bool isUnicode() override { return true; }

    virtual void replaceCharactersInRangeWithString(CLRange range, cl_string string);
    virtual void insertStringAtIndex(cl_string string, uint64_t index);
    virtual void deleteCharactersInRange(CLRange range);
    virtual void appendString(cl_string string);
    virtual void appendFormat(cl_string format, ...);
    virtual void setString(cl_string string);
    virtual uint32_t replaceOccurrencesOfStringWithString(cl_string target, cl_string replacement);
    virtual uint32_t replaceOccurrencesOfStringWithStringOptions(cl_string target, cl_string replacement,
                                                                 CLStringCompareOptions options);
    virtual uint32_t replaceOccurrencesOfStringWithStringOptionsRange(cl_string target, cl_string replacement,
                                                                      CLStringCompareOptions options, CLRange range);
    virtual CLMutableString* initWithCapacity(uint64_t capacity);

protected:
    CLMutableString() = default;
};
