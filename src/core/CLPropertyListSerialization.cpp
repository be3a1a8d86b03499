#include "core/CLPropertyListSerialization.h"

#include "core/CLDate.h"
#include "core/CLException.h"
#include "core/CLMutableArray.h"
#include "core/CLMutableData.h"
#include "core/CLMutableDictionary.h"
#include "core/CLMutableString.h"
#include "core/CLNumber.h"
#include "core/XMLDocument.h"
#include "core/XMLElement.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

namespace {

// Containers nested deeper than this make the text unreadable rather than exhaust the stack.
constexpr int kMaximumDepth = 512;

// The number of decimal integer text, in the narrowest of int, 64-bit and unsigned 64-bit that holds it;
// none for text that is not a whole number in that range.
CLNumber* _integer(const char* text) {
    while (*text == ' ' || *text == '\t' || *text == '\r' || *text == '\n')
        ++text;
    if (!*text)
        return CLNumber::numberWithInt(0);
    char* end = nullptr;
    errno = 0;
    if (*text == '-') {
        long long value = strtoll(text, &end, 10);
        if (errno || end == text || *end)
            return nullptr;
        return value >= INT_MIN ? CLNumber::numberWithInt(static_cast<int>(value))
                                : CLNumber::numberWithLongLong(value);
    }
    unsigned long long value = strtoull(text, &end, 10);
    if (errno || end == text || *end)
        return nullptr;
    if (value <= INT_MAX)
        return CLNumber::numberWithInt(static_cast<int>(value));
    if (value <= static_cast<unsigned long long>(LLONG_MAX))
        return CLNumber::numberWithLongLong(static_cast<long long>(value));
    return CLNumber::numberWithUnsignedLongLong(value);
}

class TextPlistParser {
public:
    explicit TextPlistParser(const char* text) : _position(text) {}

    CLObject* parseTopLevel() {
        skip();
        CLObject* first = value();
        if (!first)
            return nullptr;
        skip();
        if (dynamic_cast<CLDictionary*>(first) || dynamic_cast<CLArray*>(first))
            return atEnd() ? first : nullptr;
        if (*_position == '=')
            return stringsFile(first);
        if (*_position == ',' || atEnd())
            return bareList(first);
        return nullptr;
    }

private:
    bool atEnd() const { return *_position == '\0'; }

    void skip() {
        for (;;) {
            char c = *_position;
            if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
                ++_position;
            } else if (c == '/' && _position[1] == '*') {
                const char* end = strstr(_position + 2, "*/");
                _position = end ? end + 2 : _position + strlen(_position);
            } else if (c == '/' && _position[1] == '/') {
                _position += strcspn(_position, "\r\n");
            } else {
                return;
            }
        }
    }

    bool expect(char c) {
        skip();
        if (*_position != c)
            return false;
        ++_position;
        skip();
        return true;
    }

    CLObject* value() {
        switch (*_position) {
        case '"':
            return quoted();
        case '{':
        case '(': {
            if (_depth >= kMaximumDepth)
                return nullptr;
            ++_depth;
            CLObject* container = *_position == '{' ? dictionary() : array();
            --_depth;
            return container;
        }
        default:
            return token();
        }
    }

    CLObject* quoted() {
        ++_position;
        std::string text;
        while (!atEnd() && *_position != '"') {
            if (*_position == '\\') {
                ++_position;
                if (atEnd())
                    break;
            }
            text += *_position++;
        }
        if (*_position == '"')
            ++_position;
        return CLString::stringWithCString(text.c_str());
    }

    CLObject* token() {
        size_t length = strcspn(_position, " \t\r\n;,)}/=");
        std::string text(_position, length);
        _position += length;
        if (text.find_first_not_of("0123456789") == std::string::npos) {
            if (CLNumber* number = _integer(text.c_str()))
                return number;
        }
        return CLString::stringWithCString(text.c_str());
    }

    // One entry "key = value;" into the dictionary; false when it does not read.
    bool entry(CLMutableDictionary* dictionary, CLObject* key) {
        if (!key || !expect('='))
            return false;
        CLObject* object = value();
        if (!object)
            return false;
        dictionary->setObjectForKey(object, key);
        skip();
        return true;
    }

    CLObject* dictionary() {
        ++_position;
        CLMutableDictionary* dictionary = CLMutableDictionary::dictionaryWithCapacity(0);
        skip();
        while (*_position != '}') {
            if (!entry(dictionary, value()) || *_position != ';')
                return nullptr;
            ++_position;
            skip();
        }
        ++_position;
        return dictionary;
    }

    CLObject* array() {
        ++_position;
        CLMutableArray* array = CLMutableArray::arrayWithCapacity(0);
        skip();
        while (!atEnd() && *_position != ')') {
            const char* start = _position;
            CLObject* member = value();
            if (!member || _position == start)
                return nullptr;
            array->addObject(member);
            skip();
            if (*_position == ',') {
                ++_position;
                skip();
            }
        }
        if (*_position == ')') {
            ++_position;
            skip();
        }
        return array;
    }

    CLObject* stringsFile(CLObject* firstKey) {
        CLMutableDictionary* dictionary = CLMutableDictionary::dictionaryWithCapacity(0);
        if (!entry(dictionary, firstKey))
            return nullptr;
        while (*_position == ';') {
            ++_position;
            skip();
            if (atEnd())
                return dictionary;
            if (!entry(dictionary, value()))
                return nullptr;
        }
        return atEnd() ? dictionary : nullptr;
    }

    CLObject* bareList(CLObject* first) {
        CLMutableArray* array = CLMutableArray::arrayWithObject(first);
        while (*_position == ',') {
            ++_position;
            skip();
            CLObject* member = value();
            if (!member)
                return nullptr;
            array->addObject(member);
            skip();
        }
        return atEnd() ? array : nullptr;
    }

    const char* _position;
    int _depth = 0;
};

const char* kXMLTemplate = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"/>";
const char* kBase64 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string _base64(CLData* data) {
    const auto* bytes = static_cast<const uint8_t*>(data->bytes());
    std::string text;
    for (uint64_t i = 0; i < data->length(); i += 3) {
        uint32_t group = static_cast<uint32_t>(bytes[i]) << 16;
        if (i + 1 < data->length())
            group |= static_cast<uint32_t>(bytes[i + 1]) << 8;
        if (i + 2 < data->length())
            group |= bytes[i + 2];
        text += kBase64[(group >> 18) & 63];
        text += kBase64[(group >> 12) & 63];
        text += i + 1 < data->length() ? kBase64[(group >> 6) & 63] : '=';
        text += i + 2 < data->length() ? kBase64[group & 63] : '=';
    }
    return text;
}

// The bytes of base64 text, whitespace ignored; null for any other character.
CLData* _dataFromBase64(const char* text) {
    CLMutableData* data = CLMutableData::dataWithCapacity(0);
    uint32_t group = 0;
    int bits = 0;
    for (const char* p = text; *p && *p != '='; ++p) {
        if (strchr(" \t\r\n", *p))
            continue;
        const char* at = strchr(kBase64, *p);
        if (!at)
            return nullptr;
        group = (group << 6) | static_cast<uint32_t>(at - kBase64);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            uint8_t byte = static_cast<uint8_t>(group >> bits);
            data->appendBytesLength(&byte, 1);
        }
    }
    return data;
}

// Whole seconds in both directions: a fraction is dropped when written and when read.
std::string _dateText(CLDate* date) {
    time_t seconds = static_cast<time_t>(std::floor(date->timeIntervalSince1970()));
    struct tm utc;
    gmtime_r(&seconds, &utc);
    char text[48];
    snprintf(text, sizeof(text), "%04d-%02d-%02dT%02d:%02d:%02dZ", utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday,
             utc.tm_hour, utc.tm_min, utc.tm_sec);
    return text;
}

CLDate* _dateFromText(const char* text) {
    struct tm utc = {};
    int consumed = 0;
    if (sscanf(text, "%d-%d-%dT%d:%d:%d%n", &utc.tm_year, &utc.tm_mon, &utc.tm_mday, &utc.tm_hour, &utc.tm_min,
               &utc.tm_sec, &consumed) != 6)
        return nullptr;
    const char* rest = text + consumed;
    if (*rest == '.') {
        ++rest;
        if (!isdigit(static_cast<unsigned char>(*rest)))
            return nullptr;
        while (isdigit(static_cast<unsigned char>(*rest)))
            ++rest;
    }
    if (strcmp(rest, "Z") != 0)
        return nullptr;
    utc.tm_year -= 1900;
    utc.tm_mon -= 1;
    return CLDate::dateWithTimeIntervalSince1970(static_cast<double>(timegm(&utc)));
}

// The shortest decimal text that reads back as the same double.
std::string _realText(double value) {
    char text[40];
    snprintf(text, sizeof(text), "%.15g", value);
    if (strtod(text, nullptr) != value)
        snprintf(text, sizeof(text), "%.17g", value);
    return text;
}

XMLElement* _element(const char* name, const std::string& text) {
    return XMLNode::elementWithNameStringValue(name, text.c_str());
}

bool _isUnsignedType(char type) {
    return type == _C_UCHR || type == _C_USHT || type == _C_UINT || type == _C_ULNG || type == _C_ULNG_LNG;
}

// The whole decimal value of an integer number, 64 bits wide; empty for anything else.
std::string _integerText(CLObject* value) {
    auto* number = dynamic_cast<CLNumber*>(value);
    char type = number && number->objCType() ? *number->objCType() : 0;
    if (!number || type == _C_BOOL || type == _C_FLT || type == _C_DBL)
        return std::string();
    return _isUnsignedType(type) ? std::to_string(number->unsignedLongLongValue())
                                 : std::to_string(number->longLongValue());
}

XMLElement* _makeXMLElement(CLObject* value);

XMLElement* _makeXMLElementDictionary(CLDictionary* dictionary) {
    XMLElement* element = XMLNode::elementWithName("dict");
    CLMutableArray* keys = dictionary->allKeys();
    for (size_t i = 0; i < keys->count(); ++i) {
        auto* key = dynamic_cast<CLString*>(keys->objectAtIndex(i));
        if (!key)
            return nullptr;
        CLObject* value = dictionary->objectForKey(key);
        XMLElement* valueElement = value ? _makeXMLElement(value) : nullptr;
        if (!valueElement)
            continue;
        element->addChild(XMLNode::elementWithNameStringValue("key", key));
        element->addChild(valueElement);
    }
    return element;
}

XMLElement* _makeXMLElementArray(CLArray* array) {
    XMLElement* element = XMLNode::elementWithName("array");
    for (size_t i = 0; i < array->count(); ++i) {
        if (XMLElement* member = _makeXMLElement(array->objectAtIndex(i)))
            element->addChild(member);
    }
    return element;
}

XMLElement* _makeXMLElement(CLObject* value) {
    if (auto* dictionary = dynamic_cast<CLDictionary*>(value))
        return _makeXMLElementDictionary(dictionary);
    if (auto* array = dynamic_cast<CLArray*>(value))
        return _makeXMLElementArray(array);
    if (auto* string = dynamic_cast<CLString*>(value))
        return XMLNode::elementWithNameStringValue("string", string);
    if (auto* number = dynamic_cast<CLNumber*>(value)) {
        char type = number->objCType() ? *number->objCType() : 0;
        if (type == _C_BOOL)
            return XMLNode::elementWithName(number->boolValue() ? "true" : "false");
        if (type == _C_FLT || type == _C_DBL)
            return _element("real", _realText(number->doubleValue()));
        return _element("integer", _integerText(number));
    }
    if (auto* date = dynamic_cast<CLDate*>(value))
        return _element("date", _dateText(date));
    if (auto* data = dynamic_cast<CLData*>(value))
        return _element("data", _base64(data));
    return nullptr;
}

// True when a string or key somewhere in the value holds a control character other than tab, line feed and
// carriage return: XML 1.0 has no way to carry one, so such a list is refused rather than cut.
bool _holdsCharacterXMLCannotCarry(CLObject* value) {
    if (auto* string = dynamic_cast<CLString*>(value)) {
        // A zero byte is such a character too, though the string's text ends there.
        if (string->_wasCutAtZeroByte())
            return true;
        for (const char* c = string->UTF8String(); *c; ++c) {
            if (static_cast<unsigned char>(*c) < 0x20 && *c != '\t' && *c != '\n' && *c != '\r')
                return true;
        }
        return false;
    }
    if (auto* dictionary = dynamic_cast<CLDictionary*>(value)) {
        CLMutableArray* keys = dictionary->allKeys();
        for (size_t i = 0; i < keys->count(); ++i) {
            if (_holdsCharacterXMLCannotCarry(keys->objectAtIndex(i)) ||
                _holdsCharacterXMLCannotCarry(dictionary->objectForKey(keys->objectAtIndex(i))))
                return true;
        }
        return false;
    }
    if (auto* array = dynamic_cast<CLArray*>(value)) {
        for (size_t i = 0; i < array->count(); ++i) {
            if (_holdsCharacterXMLCannotCarry(array->objectAtIndex(i)))
                return true;
        }
    }
    return false;
}

// The text form: a top-level dictionary without braces, a top-level array without parentheses.
void _enc_utf8_string(CLMutableString* out, CLObject* value, bool alwaysQuote) {
    if (!value)
        return;
    CLString* string = dynamic_cast<CLString*>(value);
    std::string text = string ? string->UTF8String() : _integerText(value);
    if (!string && text.empty())
        text = value->description() ? value->description()->UTF8String() : "";
    bool quote = string || alwaysQuote || text.empty() || text.find_first_of(" ,;\"") != std::string::npos ||
                 strchr("({/=", text[0]);
    if (!quote) {
        out->appendString(text.c_str());
        return;
    }
    bool escape = text.find('"') != std::string::npos;
    std::string quoted = "\"";
    for (char c : text) {
        if (escape && (c == '"' || c == '\\'))
            quoted += '\\';
        quoted += c;
    }
    quoted += "\"";
    out->appendString(quoted.c_str());
}

void _makePlistArray(CLMutableString* out, CLArray* array, const std::string& indent);

void _makePlistDictionary(CLMutableString* out, CLDictionary* dictionary, const std::string& indent) {
    std::string inner = indent + "  ";
    if (!indent.empty())
        out->appendFormat("%s{\n", inner.c_str());
    CLMutableArray* keys = dictionary->allKeys();
    for (size_t i = 0; i < keys->count(); ++i) {
        CLObject* key = keys->objectAtIndex(i);
        CLObject* value = dictionary->objectForKey(key);
        out->appendString(inner.c_str());
        _enc_utf8_string(out, key, false);
        out->appendString(" = ");
        if (auto* nested = dynamic_cast<CLDictionary*>(value))
            _makePlistDictionary(out, nested, inner);
        else if (auto* list = dynamic_cast<CLArray*>(value))
            _makePlistArray(out, list, inner);
        else
            _enc_utf8_string(out, value, false);
        out->appendString(";\n");
    }
    if (!indent.empty())
        out->appendFormat("%s}\n", inner.c_str());
}

void _makePlistArray(CLMutableString* out, CLArray* array, const std::string& indent) {
    std::string inner = indent + "  ";
    if (!indent.empty())
        out->appendFormat("%s(\n", inner.c_str());
    for (size_t i = 0; i < array->count(); ++i) {
        CLObject* member = array->objectAtIndex(i);
        if (auto* nested = dynamic_cast<CLDictionary*>(member)) {
            _makePlistDictionary(out, nested, inner);
        } else if (auto* list = dynamic_cast<CLArray*>(member)) {
            _makePlistArray(out, list, inner);
        } else {
            out->appendString(inner.c_str());
            _enc_utf8_string(out, member, true);
        }
        out->appendString(",\n");
    }
    if (!indent.empty())
        out->appendFormat("%s)\n", inner.c_str());
}

struct XMLPlistReader {
    bool failed = false;

    CLObject* object(XMLElement* element) {
        CLString* name = element->name()->lowercaseString();
        if (name->isEqualToString("true") || name->isEqualToString("yes"))
            return CLNumber::numberWithBool(true);
        if (name->isEqualToString("false") || name->isEqualToString("no"))
            return CLNumber::numberWithBool(false);
        if (name->isEqualToString("integer")) {
            CLNumber* number = _integer(element->stringValue() ? element->stringValue()->UTF8String() : "");
            if (!number || *number->objCType() == _C_INT)
                return CLNumber::numberWithLongLong(number ? number->longLongValue()
                                                           : element->stringValue()->longLongValue());
            return number;
        }
        if (name->isEqualToString("real"))
            return CLNumber::numberWithDouble(element->stringValue()->doubleValue());
        if (name->isEqualToString("string"))
            return CLString::stringWithString(element->stringValue());
        if (name->isEqualToString("dict"))
            return dictionary(element);
        if (name->isEqualToString("array"))
            return array(element);
        if (name->isEqualToString("date"))
            return _dateFromText(element->stringValue()->UTF8String());
        if (name->isEqualToString("data"))
            return _dataFromBase64(element->stringValue()->UTF8String());
        return nullptr;
    }

    CLMutableDictionary* dictionary(XMLElement* element) {
        CLMutableDictionary* result = CLMutableDictionary::dictionaryWithCapacity(0);
        CLArray* children = element->children();
        for (size_t i = 0; i < children->count() && !failed; ++i) {
            auto* child = static_cast<XMLElement*>(children->objectAtIndex(i));
            if (!child->name()->isEqualToString("key") || !child->stringValue())
                continue;
            if (i + 1 >= children->count()) {
                failed = true;
                return nullptr;
            }
            CLString* key = CLString::stringWithString(child->stringValue());
            if (CLObject* value = object(static_cast<XMLElement*>(children->objectAtIndex(++i))))
                result->setObjectForKey(value, key);
        }
        return failed ? nullptr : result;
    }

    CLMutableArray* array(XMLElement* element) {
        CLMutableArray* result = CLMutableArray::arrayWithCapacity(0);
        CLArray* children = element->children();
        for (size_t i = 0; i < children->count() && !failed; ++i) {
            if (CLObject* value = object(static_cast<XMLElement*>(children->objectAtIndex(i))))
                result->addObject(value);
        }
        return failed ? nullptr : result;
    }
};

// "dict" and "array" at the top are matched exactly; "Dict" names nothing there.
bool _isContainerName(CLString* name) {
    CLString* lower = name->lowercaseString();
    return lower->isEqualToString("dict") || lower->isEqualToString("array");
}

void _setError(CLString** errorString, CLObject* result) {
    if (!result && errorString)
        *errorString = CLString::stringWithCString("Invalid format");
}

} // namespace

bool CLPropertyListSerialization::propertyListIsValidForFormat(CLObject* plist, CLPropertyListFormat format) {
    CL_PARAMETER_ASSERT(plist, "plist");
    if (dynamic_cast<CLDictionary*>(plist) || dynamic_cast<CLArray*>(plist))
        return format == CLPropertyListOpenStepFormat || format == CLPropertyListXMLFormat;
    // The XML form also holds a single value at its top.
    return format == CLPropertyListXMLFormat && (dynamic_cast<CLString*>(plist) || dynamic_cast<CLNumber*>(plist) ||
                                                 dynamic_cast<CLDate*>(plist) || dynamic_cast<CLData*>(plist));
}

CLData* CLPropertyListSerialization::dataFromPropertyListFormatErrorDescription(CLObject* plist,
                                                                                CLPropertyListFormat format,
                                                                                CLString** errorString) {
    CL_PARAMETER_ASSERT(plist, "plist");
    CL_PARAMETER_ASSERT(propertyListIsValidForFormat(plist, format), "propertyListIsValidForFormat(plist, format)");
    if (format == CLPropertyListXMLFormat) {
        if (_holdsCharacterXMLCannotCarry(plist)) {
            if (errorString)
                *errorString = CLString::stringWithCString("Property list string holds a control character");
            return nullptr;
        }
        XMLDocument* document = XMLDocument::alloc()->initWithXMLStringOptionsError(kXMLTemplate, 0, nullptr);
        if (!document)
            return nullptr;
        document->autorelease();
        XMLElement* top = _makeXMLElement(plist);
        if (!top)
            return nullptr;
        document->rootElement()->addChild(top);
        CLString* text = document->XMLString();
        CLData* data = text->dataUsingEncoding(CLUTF8StringEncoding);
        text->release();
        return data;
    }
    CLMutableString* text = CLMutableString::stringWithCapacity(0);
    if (auto* dictionary = dynamic_cast<CLDictionary*>(plist))
        _makePlistDictionary(text, dictionary, "");
    else
        _makePlistArray(text, static_cast<CLArray*>(plist), "");
    return CLData::dataWithBytesLength(text->UTF8String(), strlen(text->UTF8String()));
}

CLObject* CLPropertyListSerialization::propertyListFromDataMutabilityOptionFormatErrorDescription(
    CLData* data, CLPropertyListMutabilityOptions option, CLPropertyListFormat* format, CLString** errorString) {
    CL_PARAMETER_ASSERT(data, "data");
    bool tryXML = !format || *format == CLPropertyListXMLFormat;
    bool tryText = !format || *format == CLPropertyListOpenStepFormat;
    CLObject* result = nullptr;
    if (tryXML) {
        if (XMLDocument* document = XMLDocument::alloc()->initWithDataOptionsError(data, 0, nullptr)) {
            document->autorelease();
            result = propertyListFromXMLMutabilityOptionErrorDescription(document, option, nullptr);
            if (result && format)
                *format = CLPropertyListXMLFormat;
        }
    }
    if (!result && tryText) {
        std::string text(static_cast<const char*>(data->bytes()), data->length());
        // A zero byte ends the text; one followed by more text would silently cut it, so it is refused.
        size_t zero = text.find('\0');
        bool cut = zero != std::string::npos && text.find_first_not_of('\0', zero) != std::string::npos;
        result = cut ? nullptr : _parsePlist(text.c_str());
        if (format)
            *format = CLPropertyListOpenStepFormat;
    }
    _setError(errorString, result);
    return result;
}

CLObject* CLPropertyListSerialization::propertyListFromXMLMutabilityOptionErrorDescription(
    XMLDocument* document, CLPropertyListMutabilityOptions, CLString** errorString) {
    CL_PARAMETER_ASSERT(document, "document");
    XMLElement* root = document->rootElement();
    if (!root->name()->lowercaseString()->isEqualToString("plist")) {
        _setError(errorString, nullptr);
        return nullptr;
    }
    XMLPlistReader reader;
    CLObject* result = nullptr;
    CLArray* children = root->children();
    for (size_t i = 0; i < children->count() && !reader.failed; ++i) {
        auto* child = static_cast<XMLElement*>(children->objectAtIndex(i));
        if (child->name()->isEqualToString("dict"))
            result = reader.dictionary(child);
        else if (child->name()->isEqualToString("array"))
            result = reader.array(child);
        else if (CLObject* value = _isContainerName(child->name()) ? nullptr : reader.object(child))
            result = value; // a single string, number, date or data
    }
    if (reader.failed)
        result = nullptr;
    _setError(errorString, result);
    return result;
}

CLObject* CLPropertyListSerialization::_parsePlist(const char* text) {
    if (strncmp(text, "\xEF\xBB\xBF", 3) == 0)
        text += 3;
    return TextPlistParser(text).parseTopLevel();
}
