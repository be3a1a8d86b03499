#include "core/CLString.h"

#include "core/CLAssertionHandler.h"
#include "core/CLConstString.h"
#include "core/CLException.h"
#include "core/CLFileManager.h"
#include "core/CLMutableData.h"
#include "core/CLPropertyListSerialization.h"
#include "core/CLUTF8String.h"
#include "core/cl_exception.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iconv.h>
#include <string>

namespace {

// printf-style formatting without a length limit.
std::string _format(const char* format, va_list arguments) {
    va_list copy;
    va_copy(copy, arguments);
    char small[256];
    int needed = vsnprintf(small, sizeof(small), format, copy);
    va_end(copy);
    if (needed < 0)
        return std::string();
    if (static_cast<size_t>(needed) < sizeof(small))
        return std::string(small, static_cast<size_t>(needed));
    std::string text(static_cast<size_t>(needed), '\0');
    vsnprintf(text.data(), text.size() + 1, format, arguments);
    return text;
}

const char* _iconvName(CLStringEncoding encoding) {
    switch (encoding) {
    case CLUTF32LEStringEncoding:
        return "UTF-32LE";
    case CLWindowsCP1252StringEncoding:
        return "CP1252";
    case CLMacOSRomanStringEncoding:
        return "macintosh";
    default:
        return nullptr;
    }
}

} // namespace

CLString* CLString::alloc() {
    // The immutable placeholder, made once and never released.
    static CLString* placeholder = new CLString();
    return placeholder;
}

CLStringEncoding CLString::defaultCStringEncoding() {
    return CLISOLatin1StringEncoding;
}

bool CLString::_isPlaceholderString() {
    return this == CLString::alloc() || this == CLMutableString::alloc();
}

bool CLString::_makesMutable() {
    return this == CLMutableString::alloc();
}

CLString* CLString::string() {
    return CLString::alloc()->init()->autorelease();
}

CLString* CLString::stringWithCharactersLength(const CLUnichar* characters, uint64_t length) {
    return CLString::alloc()->initWithCharactersLength(characters, length)->autorelease();
}

CLString* CLString::stringWithCStringLength(const char* bytes, uint64_t length) {
    return CLString::alloc()->initWithCStringLength(bytes, length)->autorelease();
}

CLString* CLString::stringWithCString(const char* text) {
    return CLString::alloc()->initWithCString(text)->autorelease();
}

CLString* CLString::stringWithUTF8String(const char* text) {
    return CLString::alloc()->initWithUTF8String(text)->autorelease();
}

CLString* CLString::stringWithUTF8StringLength(const char* bytes, uint64_t length) {
    return CLString::alloc()->initWithUTF8StringLength(bytes, length)->autorelease();
}

CLString* CLString::stringWithFormat(cl_string format, ...) {
    va_list arguments;
    va_start(arguments, format);
    CLString* string = CLString::alloc()->initWithFormatArguments(format, arguments);
    va_end(arguments);
    return string->autorelease();
}

CLString* CLString::stringWithContentsOfFile(cl_string path) {
    CLString* string = CLString::alloc()->initWithContentsOfFile(path);
    return string ? string->autorelease() : nullptr;
}

CLString* CLString::stringWithString(cl_string string) {
    CL_PARAMETER_ASSERT(!string.isNull(), "string");
    return string.clString()->copy()->autorelease();
}

CLMutableData* CLString::_convertBytesLengthEncodingToEncoding(const void* bytes, uint64_t length, const char* encoding,
                                                               const char* target) {
    CL_PARAMETER_ASSERT(bytes, "bytes");
    CL_PARAMETER_ASSERT(encoding, "encoding");
    CL_PARAMETER_ASSERT(target, "target");
    CLMutableData* output = CLMutableData::alloc()->init()->autorelease();
    if (length == 0)
        return output;
    iconv_t converter = iconv_open(target, encoding);
    if (converter == reinterpret_cast<iconv_t>(-1)) {
        CL_ASSERTION_FAILURE("failed to initialize iconv with encodings '%s' => '%s'", encoding, target);
        return nullptr;
    }
    uint64_t step = length / 100 + 16;
    if (step > 1024)
        step = 1024;
    char* input = const_cast<char*>(static_cast<const char*>(bytes));
    size_t inputLeft = length;
    uint64_t room = length + step;
    bool failed = false;
    while (inputLeft > 0) {
        uint64_t written = output->length();
        output->increaseLengthBy(room);
        char* out = static_cast<char*>(output->mutableBytes()) + written;
        size_t outLeft = room;
        size_t result = iconv(converter, &input, &inputLeft, &out, &outLeft);
        output->setLength(written + (room - outLeft));
        // An error with room left over is bad input rather than a full buffer.
        if (result == static_cast<size_t>(-1) && errno != E2BIG && outLeft >= 8 && inputLeft > 0) {
            failed = true;
            break;
        }
        room = step;
    }
    iconv_close(converter);
    return failed ? nullptr : output;
}

CLString* CLString::init() {
    CL_PARAMETER_ASSERT(_isPlaceholderString(), "_isPlaceholderString()");
    if (_makesMutable())
        return new CLUTF8String("");
    return new CLConstString("", 0);
}

void CLString::dealloc() {
    CLObject::dealloc();
}

CLString* CLString::description() {
    return this;
}

bool CLString::isEqual(CLObject* object) {
    auto* string = dynamic_cast<CLString*>(object);
    CL_PARAMETER_ASSERT(string, "s");
    return isEqualToString(string);
}

CLComparisonResult CLString::compare(CLObject* object) {
    auto* string = dynamic_cast<CLString*>(object);
    CL_PARAMETER_ASSERT(string, "s");
    return compareToString(string);
}

CLString* CLString::copy() {
    if (!isMutable())
        return retain();
    return CLString::alloc()->initWithString(this);
}

CLString* CLString::retain() {
    return static_cast<CLString*>(CLObject::retain());
}

CLString* CLString::autorelease() {
    return static_cast<CLString*>(CLObject::autorelease());
}

CLMutableString* CLString::mutableCopy() {
    return CLMutableString::alloc()->initWithString(this);
}

uint64_t CLString::length() {
    return 0;
}

CLUnichar CLString::characterAtIndex(uint64_t index) {
    CLException::raiseFormat(CLRangeException, "Index %d is out of range (%d, %d)", static_cast<int>(index), 0, 0);
    return 0;
}

const CLUnichar* CLString::characters() {
    CLData* data = dataUsingEncoding(CLUTF32LEStringEncoding);
    if (!data)
        return nullptr;
    CLMutableData* terminated = data->mutableCopy()->autorelease();
    terminated->increaseLengthBy(sizeof(CLUnichar));
    return static_cast<const CLUnichar*>(terminated->bytes());
}

void CLString::getCharacters(CLUnichar* buffer) {
    getCharactersRange(buffer, CLRange{0, length()});
}

void CLString::getCharactersRange(CLUnichar* buffer, CLRange range) {
    CLData* data = dataUsingEncoding(CLUTF32LEStringEncoding);
    CL_PARAMETER_ASSERT(data, "data");
    uint64_t available = data->length() / sizeof(CLUnichar);
    if (range.location >= available)
        return;
    uint64_t count = range.length < available - range.location ? range.length : available - range.location;
    memcpy(buffer, static_cast<const CLUnichar*>(data->bytes()) + range.location, count * sizeof(CLUnichar));
}

uint64_t CLString::hash() {
    CL_NOT_IMPLEMENTED();
    return 0;
}

CLData* CLString::dataUsingEncoding(CLStringEncoding encoding) {
    switch (encoding) {
    case CLASCIIStringEncoding:
    case CLISOLatin1StringEncoding:
        return CLData::dataWithBytesLength(cString(), strlen(cString()));
    case CLUTF8StringEncoding:
        return CLData::dataWithBytesLength(UTF8String(), strlen(UTF8String()));
    case CLUTF32LEStringEncoding:
    case CLWindowsCP1252StringEncoding:
    case CLMacOSRomanStringEncoding:
        return _convertBytesLengthEncodingToEncoding(UTF8String(), strlen(UTF8String()), "UTF-8", _iconvName(encoding));
    default:
        CL_ASSERTION_FAILURE("Unsupported string encoding");
        return nullptr;
    }
}

const char* CLString::UTF8String() {
    return "";
}

const char* CLString::cString() {
    return "";
}

const char* CLString::lossyCString() {
    return cString();
}

uint32_t CLString::cStringLength() {
    return static_cast<uint32_t>(strlen(cString()));
}

void CLString::getCString(char* buffer) {
    strcpy(buffer, cString());
}

void CLString::getCStringMaxLength(char* buffer, uint64_t maxLength) {
    strncpy(buffer, cString(), maxLength);
}

const char* CLString::cStringUsingEncoding(CLStringEncoding encoding) {
    CLData* data = dataUsingEncoding(encoding);
    if (!data)
        return nullptr;
    CLMutableData* terminated = data->mutableCopy()->autorelease();
    terminated->increaseLengthBy(encoding == CLUTF32LEStringEncoding ? 4 : 1);
    return static_cast<const char*>(terminated->bytes());
}

bool CLString::writeToFileAtomically(cl_string path, bool atomically) {
    CL_PARAMETER_ASSERT(!path.isNull(), "path");
    const char* text = isUnicode() ? UTF8String() : cString();
    CLData* data = CLData::alloc()->initWithBytesNoCopyLengthFreeWhenDone(const_cast<char*>(text), strlen(text), false);
    if (!data)
        return false;
    data->autorelease();
    return data->writeToFileAtomically(path, atomically);
}

CLString* CLString::initWithCharactersNoCopyLengthFreeWhenDone(CLUnichar*, uint64_t, bool) {
    CL_PARAMETER_ASSERT(_isPlaceholderString(), "_isPlaceholderString()");
    CL_NOT_IMPLEMENTED();
    return nullptr;
}

CLString* CLString::initWithCharactersLength(const CLUnichar* characters, uint64_t length) {
    return initWithBytesLengthEncoding(characters, length * sizeof(CLUnichar), CLUTF32LEStringEncoding);
}

CLString* CLString::initWithBytesLengthEncoding(const void* bytes, uint64_t length, CLStringEncoding encoding) {
    CL_PARAMETER_ASSERT(_isPlaceholderString(), "_isPlaceholderString()");
    if (!_makesMutable() && encoding == CLISOLatin1StringEncoding)
        return new CLConstString(static_cast<const char*>(bytes), length);
    try {
        return CLUTF8String::withBytesLengthEncoding(bytes, length, encoding);
    } catch (...) {
        return new CLUTF8String("");
    }
}

CLString* CLString::initWithBytesNoCopyLengthEncodingFreeWhenDone(void* bytes, uint64_t length,
                                                                  CLStringEncoding encoding, bool freeBuffer) {
    CL_PARAMETER_ASSERT(freeBuffer == false, "freeBuffer == false");
    return initWithBytesLengthEncoding(bytes, length, encoding);
}

CLString* CLString::initWithUTF8String(const char* bytes) {
    CL_PARAMETER_ASSERT(_isPlaceholderString() && bytes, "_isPlaceholderString() && bytes");
    return new CLUTF8String(bytes);
}

CLString* CLString::initWithUTF8StringLength(const char* bytes, uint64_t length) {
    CL_PARAMETER_ASSERT(_isPlaceholderString() && bytes, "_isPlaceholderString() && bytes");
    return new CLUTF8String(bytes, length);
}

CLString* CLString::initWithString(cl_string string) {
    CL_PARAMETER_ASSERT(_isPlaceholderString(), "_isPlaceholderString()");
    CLString* object = string.clString();
    CL_PARAMETER_ASSERT(object, "string");
    if (!_makesMutable() && !object->isMutable())
        return object->retain();
    return new CLUTF8String(object->UTF8String());
}

CLString* CLString::initWithFormat(cl_string format, ...) {
    va_list arguments;
    va_start(arguments, format);
    CLString* string = initWithFormatArguments(format, arguments);
    va_end(arguments);
    return string;
}

CLString* CLString::initWithFormatArguments(cl_string format, va_list arguments) {
    CL_PARAMETER_ASSERT(_isPlaceholderString(), "_isPlaceholderString()");
    CL_PARAMETER_ASSERT(!format.isNull(), "format");
    // A check refused while an exception is being built returns here instead of raising.
    if (format.isNull())
        return nullptr;
    std::string text = _format(format.cstr(), arguments);
    return initWithCString(text.c_str());
}

CLString* CLString::initWithDataEncoding(CLData* data, CLStringEncoding encoding) {
    CL_PARAMETER_ASSERT(data, "data");
    return initWithBytesLengthEncoding(data->bytes(), data->length(), encoding);
}

CLString* CLString::initWithContentsOfFile(cl_string path) {
    CL_PARAMETER_ASSERT(_isPlaceholderString(), "_isPlaceholderString()");
    CLData* data = nullptr;
    try {
        data = CLData::dataWithContentsOfFile(path);
    } catch (const cl_exception&) {
        return nullptr;
    }
    return initWithDataEncoding(data, CLUTF8StringEncoding);
}

CLString* CLString::initWithCStringNoCopyLengthFreeWhenDone(char* bytes, uint64_t length, bool freeWhenDone) {
    CL_PARAMETER_ASSERT(_isPlaceholderString(), "_isPlaceholderString()");
    CL_PARAMETER_ASSERT(bytes, "bytes");
    if (!_makesMutable() && length == strlen(bytes))
        return new CLConstString(bytes, length, freeWhenDone);
    CLString* string = new CLUTF8String(bytes, length);
    if (freeWhenDone)
        free(bytes);
    return string;
}

CLString* CLString::initWithCStringLength(const char* bytes, uint64_t length) {
    CL_PARAMETER_ASSERT(_isPlaceholderString(), "_isPlaceholderString()");
    if (_makesMutable()) {
        CL_PARAMETER_ASSERT(bytes, "bytes");
        return new CLUTF8String(bytes, length);
    }
    return new CLConstString(bytes, length);
}

CLString* CLString::initWithCString(const char* text) {
    CL_PARAMETER_ASSERT(_isPlaceholderString(), "_isPlaceholderString()");
    CL_PARAMETER_ASSERT(text, "ptr");
    if (_makesMutable())
        return new CLUTF8String(text);
    return new CLConstString(text, strlen(text));
}

bool CLString::getFileSystemRepresentationMaxLength(char*, uint64_t) {
    CL_NOT_IMPLEMENTED();
    return false;
}

const char* CLString::fileSystemRepresentation() {
    return CLFileManager::defaultManager()->fileSystemRepresentationWithPath(this);
}

const wchar_t* CLString::fileSystemRepresentationUnicode() {
    return CLFileManager::defaultManager()->fileSystemRepresentationWithPathUnicode(this);
}

bool CLString::isMutable() {
    return false;
}

bool CLString::isUnicode() {
    return false;
}

CLObject* CLString::propertyList() {
    return CLPropertyListSerialization::_parsePlist(UTF8String());
}

CLObject* CLString::propertyListFromStringsFileFormat() {
    CL_NOT_IMPLEMENTED();
    return nullptr;
}
