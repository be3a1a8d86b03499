// Comparison, search and derived strings of CLString.
#include "core/CLString.h"

#include "core/CLAssertionHandler.h"
#include "core/CLException.h"
#include "core/CLMutableArray.h"
#include "core/CLMutableData.h"
#include "core/CLMutableString.h"
#include "core/CLUTF8Utilities.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <uuid/uuid.h>
#include <vector>

namespace {

// Both sides are byte strings: the receiver and an argument that carries no UTF-8 string object.
bool _byteForm(CLString* receiver, const cl_string& other) {
    return !receiver->isUnicode() && !(other.stringObject() && other.stringObject()->isUnicode());
}

// Characters of an argument as the code-point form counts them.
uint64_t _codePoints(const cl_string& string) {
    if (string.stringObject() && string.stringObject()->isUnicode())
        return string.length();
    return clutf8::count(string.cstr());
}

CLComparisonResult _sign(int64_t value) {
    return value < 0 ? CLOrderedAscending : value > 0 ? CLOrderedDescending : CLOrderedSame;
}

void _checkStringRange(CLString* string, CLRange range) {
    uint64_t length = string->length();
    if (range.end() > length || range.end() < range.location)
        CLException::raiseFormat(CLRangeException, "Range (%d,%d) overlaps range (%d, %d)",
                                 static_cast<int>(range.location), static_cast<int>(range.length), 0,
                                 static_cast<int>(length));
}

bool _isHexDigit(uint8_t c) {
    return isxdigit(c) != 0;
}

int _hexValue(uint8_t c) {
    return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
}

// ASCII case mapping of one code point; others stay as they are.
CLUnichar _mapCase(CLUnichar c, int (*map)(int)) {
    return c >= 0 && c <= 255 ? static_cast<CLUnichar>(map(c)) : c;
}

CLString* _stringByMappingCase(CLString* string, int (*map)(int)) {
    if (string->isUnicode()) {
        std::vector<CLUnichar> characters;
        const char* text = string->UTF8String();
        while (*text)
            characters.push_back(_mapCase(clutf8::nextUnichar(text), map));
        return CLString::stringWithCharactersLength(characters.data(), characters.size());
    }
    std::string text(string->cString());
    for (char& c : text)
        c = static_cast<char>(map(static_cast<unsigned char>(c)));
    return CLString::stringWithCString(text.c_str());
}

CLRange _rangeOfFirstTerminator(CLString* string, CLRange range, const std::vector<const char*>& terminators) {
    _checkStringRange(string, range);
    for (const char* terminator : terminators) {
        CLRange found = string->rangeOfStringOptionsRange(terminator, 0, range);
        if (found.location != CLNotFound)
            return CLRange{range.location, found.end() - range.location};
    }
    return range;
}

} // namespace

CLComparisonResult CLString::compareToString(cl_string string) {
    CL_PARAMETER_ASSERT(!string.isNull(), "str");
    if (_byteForm(this, string))
        return _sign(strcmp(cString(), string.cstr()));
    uint64_t count = length() > _codePoints(string) ? length() : _codePoints(string);
    return _sign(clutf8::strncmp(UTF8String(), string.cstr(), count));
}

bool CLString::isEqualToString(cl_string string) {
    if (string.isNull())
        return false;
    const char* mine = _byteForm(this, string) ? cString() : UTF8String();
    const char* theirs = string.cstr();
    if (_byteForm(this, string))
        return length() == string.length() && strcmp(mine, theirs) == 0;
    size_t bytes = strlen(mine);
    return bytes == strlen(theirs) && clutf8::strncmp(mine, theirs, bytes) == 0;
}

bool CLString::hasPrefix(cl_string prefix) {
    CL_PARAMETER_ASSERT(!prefix.isNull(), "str");
    if (_byteForm(this, prefix)) {
        uint64_t count = prefix.length();
        return length() >= count && memcmp(cString(), prefix.cstr(), count) == 0;
    }
    uint64_t count = _codePoints(prefix);
    return length() >= count && clutf8::strncmp(UTF8String(), prefix.cstr(), count) == 0;
}

bool CLString::hasSuffix(cl_string suffix) {
    CL_PARAMETER_ASSERT(!suffix.isNull(), "str");
    if (_byteForm(this, suffix)) {
        uint64_t count = suffix.length();
        return length() >= count && memcmp(cString() + length() - count, suffix.cstr(), count) == 0;
    }
    uint64_t count = _codePoints(suffix);
    if (length() < count)
        return false;
    return clutf8::strncmp(clutf8::skip(UTF8String(), length() - count), suffix.cstr(), count) == 0;
}

CLString* CLString::commonPrefixWithStringOptions(cl_string string, CLStringCompareOptions) {
    CL_PARAMETER_ASSERT(!string.isNull(), "aString");
    CL_NOT_IMPLEMENTED();
    return nullptr;
}

CLRange CLString::rangeOfString(cl_string string) {
    return rangeOfStringOptionsRange(string, 0, CLRange{0, length()});
}

CLRange CLString::rangeOfStringOptions(cl_string string, CLStringCompareOptions options) {
    return rangeOfStringOptionsRange(string, options, CLRange{0, length()});
}

CLRange CLString::rangeOfStringOptionsRange(cl_string string, CLStringCompareOptions options, CLRange range) {
    const CLRange notFound{CLNotFound, 0};
    CL_PARAMETER_ASSERT(!string.isNull(), "str");
    _checkStringRange(this, range);
    bool backwards = (options & CLBackwardsSearch) != 0;
    const char* needle = string.cstr();
    if (_byteForm(this, string)) {
        uint64_t count = string.length();
        if (count == 0 || count > range.length)
            return notFound;
        const char* text = cString();
        uint64_t first = range.location;
        uint64_t last = range.end() - count;
        for (uint64_t i = 0; i <= last - first; ++i) {
            uint64_t candidate = backwards ? last - i : first + i;
            if (text[candidate] == needle[0] && memcmp(text + candidate, needle, count) == 0)
                return CLRange{candidate, count};
        }
        return notFound;
    }
    uint64_t count = _codePoints(string);
    if (count == 0 || count > range.length)
        return notFound;
    const char* candidate = clutf8::skip(UTF8String(), range.location);
    CL_PARAMETER_ASSERT(candidate, "p1 && p2");
    const char* probe = needle;
    CLUnichar firstCharacter = clutf8::nextUnichar(probe);
    CLRange found = notFound;
    for (uint64_t offset = 0; offset <= range.length - count; ++offset) {
        const char* at = candidate;
        if (clutf8::nextUnichar(at) == firstCharacter && clutf8::strncmp(candidate, needle, count) == 0) {
            found = CLRange{range.location + offset, count};
            if (!backwards)
                return found;
        }
        candidate = clutf8::next(candidate);
    }
    return found;
}

CLString* CLString::substringFromIndex(uint64_t index) {
    return substringWithRange(CLRange{index, length() - index});
}

CLString* CLString::substringToIndex(uint64_t index) {
    return substringWithRange(CLRange{0, index});
}

CLString* CLString::substringWithRange(CLRange range) {
    _checkStringRange(this, range);
    if (range.length == 0)
        return CLString::string();
    if (!isUnicode())
        return CLString::stringWithCStringLength(cString() + range.location, range.length);
    const char* first = clutf8::skip(UTF8String(), range.location);
    const char* second = first ? clutf8::skip(first, range.length) : nullptr;
    CL_PARAMETER_ASSERT(first && second, "p1 && p2");
    return CLString::alloc()
        ->initWithBytesLengthEncoding(first, static_cast<uint64_t>(second - first), CLUTF8StringEncoding)
        ->autorelease();
}

CLString* CLString::stringByAppendingString(cl_string string) {
    CL_PARAMETER_ASSERT(!string.isNull(), "aString");
    if (_byteForm(this, string))
        return CLString::stringWithFormat("%s%s", cString(), string.cstr());
    CLMutableString* result = CLMutableString::stringWithString(this);
    result->appendString(string);
    return result;
}

CLString* CLString::stringByAppendingFormat(cl_string format, ...) {
    CL_PARAMETER_ASSERT(!format.isNull(), "format");
    va_list arguments;
    va_start(arguments, format);
    CLString* text = CLString::alloc()->initWithFormatArguments(format, arguments);
    va_end(arguments);
    CLString* result = stringByAppendingString(text);
    text->release();
    return result;
}

CLMutableArray* CLString::componentsSeparatedByString(cl_string separator) {
    CL_PARAMETER_ASSERT(!separator.isNull() && separator.length() > 0, "separator && separator->length() > 0");
    CLMutableArray* components = CLMutableArray::arrayWithCapacity(4);
    const char* needle = separator.cstr();
    size_t needleLength = strlen(needle);
    if (_byteForm(this, separator)) {
        const char* text = cString();
        while (*text) {
            const char* found = strstr(text, needle);
            if (!found) {
                components->addObject(CLString::stringWithCString(text));
                break;
            }
            components->addObject(CLString::stringWithCStringLength(text, static_cast<uint64_t>(found - text)));
            text = found + needleLength;
        }
        return components;
    }
    const char* text = UTF8String();
    const char* start = text;
    for (const char* position = text; *position;) {
        if (strncmp(position, needle, needleLength) == 0) {
            components->addObject(CLString::stringWithUTF8StringLength(start, static_cast<uint64_t>(position - start)));
            position += needleLength;
            start = position;
        } else {
            ++position;
        }
    }
    components->addObject(CLString::stringWithUTF8String(start));
    return components;
}

double CLString::doubleValue() {
    return atof(cString());
}

float CLString::floatValue() {
    return static_cast<float>(atof(cString()));
}

int CLString::intValue() {
    return atoi(cString());
}

long long CLString::longLongValue() {
    return atoll(cString());
}

CLString* CLString::uppercaseString() {
    return _stringByMappingCase(this, toupper);
}

CLString* CLString::lowercaseString() {
    return _stringByMappingCase(this, tolower);
}

CLString* CLString::capitalizedString() {
    CL_NOT_IMPLEMENTED();
    return nullptr;
}

CLRange CLString::lineRangeForRange(CLRange range) {
    return _rangeOfFirstTerminator(this, range, {"\r\n", "\r", "\xE2\x80\xA8", "\n", "\xE2\x80\xA9"});
}

CLRange CLString::paragraphRangeForRange(CLRange range) {
    return _rangeOfFirstTerminator(this, range, {"\n", "\xE2\x80\xA9"});
}

CLString* CLString::stringByReplacingLineEndingsWithSpace() {
    CLMutableString* copy = CLMutableString::stringWithString(this);
    uint32_t replaced = copy->replaceOccurrencesOfStringWithString("\r\n", " ");
    replaced += copy->replaceOccurrencesOfStringWithString("\r", " ");
    replaced += copy->replaceOccurrencesOfStringWithString("\n", " ");
    if (replaced > 0)
        return copy;
    return retain()->autorelease();
}

CLString* CLString::stringByXMLEscapingEntities() {
    CLMutableString* copy = CLMutableString::stringWithString(this);
    static const char* const entities[][2] = {
        {"&", "&amp;"}, {"\"", "&quot;"}, {"'", "&apos;"}, {"<", "&lt;"}, {">", "&gt;"}};
    for (const auto& entity : entities)
        copy->replaceOccurrencesOfStringWithStringOptionsRange(entity[0], entity[1], 0, CLRange{0, copy->length()});
    return copy;
}

CLString* CLString::stringByAddingPercentEscapesUsingEncoding(CLStringEncoding encoding) {
    CLData* data = dataUsingEncoding(encoding);
    if (!data)
        return nullptr;
    static const char* const escaped = "\"#%;<>[]\\^`{}|";
    std::string text;
    const auto* bytes = static_cast<const uint8_t*>(data->bytes());
    for (uint64_t i = 0; i < data->length(); ++i) {
        uint8_t byte = bytes[i];
        if (byte < 33 || byte > 126 || strchr(escaped, byte)) {
            char hex[4];
            snprintf(hex, sizeof(hex), "%%%02X", byte);
            text += hex;
        } else {
            text += static_cast<char>(byte);
        }
    }
    return CLString::alloc()
        ->initWithBytesLengthEncoding(text.data(), text.size(), CLISOLatin1StringEncoding)
        ->autorelease();
}

CLString* CLString::stringByReplacingPercentEscapesUsingEncoding(CLStringEncoding encoding) {
    if (length() == 0)
        return this;
    CLData* data = dataUsingEncoding(encoding);
    if (!data)
        return nullptr;
    const auto* bytes = static_cast<const uint8_t*>(data->bytes());
    uint64_t size = data->length();
    std::string decoded;
    for (uint64_t i = 0; i < size; ++i) {
        if (bytes[i] != '%' || i + 1 >= size) {
            decoded += static_cast<char>(bytes[i]);
            continue;
        }
        uint8_t first = bytes[i + 1];
        if (first == '%' || !_isHexDigit(first)) {
            decoded += static_cast<char>(first);
            i += 1;
        } else if (i + 2 >= size) {
            // A cut-short escape at the end stays as it is.
            decoded.append(reinterpret_cast<const char*>(bytes + i), 2);
            i += 1;
        } else if (_isHexDigit(bytes[i + 2])) {
            decoded += static_cast<char>(_hexValue(first) * 16 + _hexValue(bytes[i + 2]));
            i += 2;
        } else {
            decoded += static_cast<char>(bytes[i + 2]);
            i += 2;
        }
    }
    CLString* result = CLString::alloc()->initWithBytesLengthEncoding(decoded.data(), decoded.size(), encoding);
    return result ? result->autorelease() : nullptr;
}

CLString* CLString::UUID() {
    uuid_t uuid;
    uuid_generate_random(uuid);
    return CLString::stringWithFormat("%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X", uuid[0],
                                      uuid[1], uuid[2], uuid[3], uuid[4], uuid[5], uuid[6], uuid[7], uuid[8], uuid[9],
                                      uuid[10], uuid[11], uuid[12], uuid[13], uuid[14], uuid[15]);
}

CLString* CLString::bracketedUUID() {
    return CLString::stringWithFormat("{%s}", UUID()->cString());
}

CLMutableString* CLString::uniqueId() {
    CLMutableString* identifier = CLMutableString::stringWithString(UUID());
    identifier->replaceOccurrencesOfStringWithString("-", "");
    return identifier;
}
