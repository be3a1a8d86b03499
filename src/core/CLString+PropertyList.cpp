// The old-style text property list read from a string: strings-file lines, braced dictionaries,
// parenthesised arrays and bare tokens.
#include "core/CLString.h"

#include "core/CLAssertionHandler.h"
#include "core/CLMutableArray.h"
#include "core/CLMutableDictionary.h"
#include "core/CLNumber.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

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
            return dictionary();
        case '(':
            return array();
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
        if (text.find_first_not_of("0123456789") == std::string::npos)
            return CLNumber::numberWithInt(static_cast<int>(strtol(text.c_str(), nullptr, 10)));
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
};

} // namespace

CLObject* CLString::propertyList() {
    const char* text = UTF8String();
    if (strncmp(text, "\xEF\xBB\xBF", 3) == 0)
        text += 3;
    return TextPlistParser(text).parseTopLevel();
}

CLObject* CLString::propertyListFromStringsFileFormat() {
    CL_NOT_IMPLEMENTED();
    return nullptr;
}
