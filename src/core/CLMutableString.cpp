#include "core/CLMutableString.h"

#include "core/CLAssertionHandler.h"
#include "core/CLException.h"
#include "core/CLUTF8Utilities.h"

namespace {

// A path result in this class's type: a mutable copy when the operation gave an immutable string.
CLMutableString* _mutable(CLString* string) {
    if (!string)
        return nullptr;
    if (auto* result = dynamic_cast<CLMutableString*>(string))
        return result;
    return CLMutableString::stringWithString(string);
}

} // namespace

CLMutableString* CLMutableString::alloc() {
    // The mutable placeholder, made once and never released.
    static CLMutableString* placeholder = new CLMutableString();
    return placeholder;
}

CLMutableString* CLMutableString::stringWithCapacity(uint64_t capacity) {
    return CLMutableString::alloc()->initWithCapacity(capacity)->autorelease();
}

CLMutableString* CLMutableString::stringWithString(cl_string string) {
    CL_PARAMETER_ASSERT(!string.isNull(), "string");
    return string.clString()->mutableCopy()->autorelease();
}

CLMutableString* CLMutableString::stringWithCharactersLength(const CLUnichar* characters, uint64_t length) {
    return CLMutableString::alloc()->initWithCharactersLength(characters, length)->autorelease();
}

CLMutableString* CLMutableString::stringWithCStringLength(const char* bytes, uint64_t length) {
    return CLMutableString::alloc()->initWithCStringLength(bytes, length)->autorelease();
}

CLMutableString* CLMutableString::stringWithCString(const char* text) {
    return CLMutableString::alloc()->initWithCString(text)->autorelease();
}

CLMutableString* CLMutableString::stringWithUTF8String(const char* text) {
    return CLMutableString::alloc()->initWithUTF8String(text)->autorelease();
}

CLMutableString* CLMutableString::stringWithFormat(cl_string format, ...) {
    va_list arguments;
    va_start(arguments, format);
    CLMutableString* string = CLMutableString::alloc()->initWithFormatArguments(format, arguments);
    va_end(arguments);
    return string->autorelease();
}

CLMutableString* CLMutableString::stringWithContentsOfFile(cl_string path) {
    CLMutableString* string = CLMutableString::alloc()->initWithContentsOfFile(path);
    return string ? string->autorelease() : nullptr;
}

CLMutableString* CLMutableString::init() {
    return static_cast<CLMutableString*>(CLString::init());
}

void CLMutableString::dealloc() {
    CLString::dealloc();
}

CLMutableString* CLMutableString::retain() {
    return static_cast<CLMutableString*>(CLObject::retain());
}

CLMutableString* CLMutableString::autorelease() {
    return static_cast<CLMutableString*>(CLObject::autorelease());
}

CLMutableString* CLMutableString::initWithCharactersNoCopyLengthFreeWhenDone(CLUnichar* characters, uint64_t length,
                                                                             bool freeWhenDone) {
    return static_cast<CLMutableString*>(
        CLString::initWithCharactersNoCopyLengthFreeWhenDone(characters, length, freeWhenDone));
}

CLMutableString* CLMutableString::initWithCharactersLength(const CLUnichar* characters, uint64_t length) {
    return static_cast<CLMutableString*>(CLString::initWithCharactersLength(characters, length));
}

CLMutableString* CLMutableString::initWithBytesLengthEncoding(const void* bytes, uint64_t length,
                                                              CLStringEncoding encoding) {
    return static_cast<CLMutableString*>(CLString::initWithBytesLengthEncoding(bytes, length, encoding));
}

CLMutableString* CLMutableString::initWithBytesNoCopyLengthEncodingFreeWhenDone(void* bytes, uint64_t length,
                                                                                CLStringEncoding encoding,
                                                                                bool freeBuffer) {
    return static_cast<CLMutableString*>(
        CLString::initWithBytesNoCopyLengthEncodingFreeWhenDone(bytes, length, encoding, freeBuffer));
}

CLMutableString* CLMutableString::initWithUTF8String(const char* bytes) {
    return static_cast<CLMutableString*>(CLString::initWithUTF8String(bytes));
}

CLMutableString* CLMutableString::initWithUTF8StringLength(const char* bytes, uint64_t length) {
    return static_cast<CLMutableString*>(CLString::initWithUTF8StringLength(bytes, length));
}

CLMutableString* CLMutableString::initWithString(cl_string string) {
    return static_cast<CLMutableString*>(CLString::initWithString(string));
}

CLMutableString* CLMutableString::initWithFormat(cl_string format, ...) {
    va_list arguments;
    va_start(arguments, format);
    CLMutableString* string = initWithFormatArguments(format, arguments);
    va_end(arguments);
    return string;
}

CLMutableString* CLMutableString::initWithFormatArguments(cl_string format, va_list arguments) {
    return static_cast<CLMutableString*>(CLString::initWithFormatArguments(format, arguments));
}

CLMutableString* CLMutableString::initWithDataEncoding(CLData* data, CLStringEncoding encoding) {
    return static_cast<CLMutableString*>(CLString::initWithDataEncoding(data, encoding));
}

CLMutableString* CLMutableString::initWithContentsOfFile(cl_string path) {
    return static_cast<CLMutableString*>(CLString::initWithContentsOfFile(path));
}

CLMutableString* CLMutableString::initWithCStringNoCopyLengthFreeWhenDone(char* bytes, uint64_t length,
                                                                          bool freeWhenDone) {
    return static_cast<CLMutableString*>(
        CLString::initWithCStringNoCopyLengthFreeWhenDone(bytes, length, freeWhenDone));
}

CLMutableString* CLMutableString::initWithCStringLength(const char* bytes, uint64_t length) {
    return static_cast<CLMutableString*>(CLString::initWithCStringLength(bytes, length));
}

CLMutableString* CLMutableString::initWithCString(const char* text) {
    return static_cast<CLMutableString*>(CLString::initWithCString(text));
}

CLMutableString* CLMutableString::initWithCapacity(uint64_t) {
    return init();
}

CLMutableString* CLMutableString::stringByExpandingTildeInPath() {
    return _mutable(CLString::stringByExpandingTildeInPath());
}

CLMutableString* CLMutableString::stringByStandardizingPath() {
    return _mutable(CLString::stringByStandardizingPath());
}

CLMutableString* CLMutableString::absolutePathWithLocation(cl_string location) {
    return _mutable(CLString::absolutePathWithLocation(location));
}

CLMutableString* CLMutableString::relativePathWithLocation(cl_string location) {
    return _mutable(CLString::relativePathWithLocation(location));
}

void CLMutableString::replaceCharactersInRangeWithString(CLRange, cl_string) {
    CL_NOT_IMPLEMENTED();
}

void CLMutableString::insertStringAtIndex(cl_string string, uint64_t index) {
    replaceCharactersInRangeWithString(CLRange{index, 0}, string);
}

void CLMutableString::deleteCharactersInRange(CLRange range) {
    replaceCharactersInRangeWithString(range, "");
}

void CLMutableString::appendString(cl_string string) {
    replaceCharactersInRangeWithString(CLRange{length(), 0}, string);
}

void CLMutableString::appendFormat(cl_string format, ...) {
    va_list arguments;
    va_start(arguments, format);
    CLMutableString* text = CLMutableString::alloc()->initWithFormatArguments(format, arguments);
    va_end(arguments);
    appendString(text);
    text->release();
}

void CLMutableString::setString(cl_string string) {
    replaceCharactersInRangeWithString(CLRange{0, length()}, string);
}

uint32_t CLMutableString::replaceOccurrencesOfStringWithString(cl_string target, cl_string replacement) {
    return replaceOccurrencesOfStringWithStringOptionsRange(target, replacement, 0, CLRange{0, length()});
}

uint32_t CLMutableString::replaceOccurrencesOfStringWithStringOptions(cl_string target, cl_string replacement,
                                                                      CLStringCompareOptions options) {
    return replaceOccurrencesOfStringWithStringOptionsRange(target, replacement, options, CLRange{0, length()});
}

uint32_t CLMutableString::replaceOccurrencesOfStringWithStringOptionsRange(cl_string target, cl_string replacement,
                                                                           CLStringCompareOptions options,
                                                                           CLRange range) {
    if (range.end() > length() || range.end() < range.location) {
        CLException::raiseFormat(CLRangeException, "Range (%d,%d) overlaps range (%d, %d)",
                                 static_cast<int>(range.location), static_cast<int>(range.length), 0,
                                 static_cast<int>(length()));
        return 0;
    }
    if (range.length == 0)
        return 0;
    // Lengths in characters of this UTF-8 text, whatever form the arguments come in.
    uint64_t inserted = clutf8::count(replacement.cstr());
    int64_t delta = static_cast<int64_t>(inserted) - static_cast<int64_t>(clutf8::count(target.cstr()));
    uint64_t position = range.location;
    uint32_t replacements = 0;
    while (position < range.end()) {
        CLRange found = rangeOfStringOptionsRange(target, options, CLRange{position, range.end() - position});
        if (found.location == CLNotFound)
            break;
        replaceCharactersInRangeWithString(found, replacement);
        position = found.location + inserted;
        range.length = static_cast<uint64_t>(static_cast<int64_t>(range.length) + delta);
        ++replacements;
    }
    return replacements;
}
