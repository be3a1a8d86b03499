#include "platform/foundation/PropertyValue.h"

#include "platform/foundation/Base64.h"
#include "platform/foundation/Exception.h"
#include "platform/foundation/Format.h"
#include "platform/text/TextUtilities.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>

namespace platform {

namespace {

// Property-list dates carry whole seconds, as other readers expect; a fraction is dropped both ways.
Date wholeSeconds(Date date) {
    return Date(std::floor(date.timeIntervalSinceReferenceDate()));
}

// The platform's codes for unreadable and unwritable property lists.
constexpr int64_t ReadCorruptError = 3840;
constexpr int64_t WriteInvalidError = 3851;
constexpr const char* ErrorDomain = "NSCocoaErrorDomain";
constexpr int MaximumDepth = 512;

const std::string EmptyString;
const Data EmptyData;
const PropertyValue::Array EmptyArray;
const PropertyValue::Dictionary EmptyDictionary;
const PropertyValue NullValue;

std::string trimmedMessage(const char* message) {
    std::string text(message);
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    return text;
}

Error readError(const std::string& reason) {
    return Error(ErrorDomain, ReadCorruptError, "The property list could not be read.", reason);
}

// ---- Reading

class Reader {
public:
    bool read(xmlNode* root, PropertyValue& out) {
        xmlNode* value = root;
        if (name(root) == "plist") {
            value = nullptr;
            for (xmlNode* child = root->children; child; child = child->next) {
                if (!checkIgnorable(child))
                    return false;
                if (child->type != XML_ELEMENT_NODE)
                    continue;
                if (value)
                    return fail(child, "more than one value in <plist>");
                value = child;
            }
            if (!value)
                return fail(root, "<plist> holds no value");
        }
        return readValue(value, out, 0);
    }

    std::string reason;

private:
    static std::string name(xmlNode* node) { return reinterpret_cast<const char*>(node->name); }

    bool fail(xmlNode* node, const std::string& message) {
        reason = format("%s (line %ld)", message.c_str(), xmlGetLineNo(node));
        return false;
    }

    // Between values only white space, comments and processing instructions may appear.
    bool checkIgnorable(xmlNode* node) {
        switch (node->type) {
        case XML_ELEMENT_NODE:
        case XML_COMMENT_NODE:
        case XML_PI_NODE:
            return true;
        case XML_TEXT_NODE:
            for (const xmlChar* c = node->content; c && *c; ++c) {
                if (*c != ' ' && *c != '\t' && *c != '\n' && *c != '\r')
                    return fail(node, "unexpected text between values");
            }
            return true;
        default:
            return fail(node, "unexpected content between values");
        }
    }

    // The character content of a leaf element; entity references and child elements are refused.
    bool text(xmlNode* element, std::string& out) {
        out.clear();
        for (xmlNode* child = element->children; child; child = child->next) {
            if (child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE) {
                if (child->content)
                    out += reinterpret_cast<const char*>(child->content);
            } else if (child->type == XML_ELEMENT_NODE) {
                return fail(child, "unexpected element <" + name(child) + "> in <" + name(element) + ">");
            } else if (child->type == XML_ENTITY_REF_NODE) {
                return fail(child, "entity references are not supported");
            }
        }
        return true;
    }

    static std::string trimmed(const std::string& text) {
        size_t start = text.find_first_not_of(" \t\r\n");
        if (start == std::string::npos)
            return {};
        return text.substr(start, text.find_last_not_of(" \t\r\n") - start + 1);
    }

    bool readValue(xmlNode* element, PropertyValue& out, int depth) {
        if (depth > MaximumDepth)
            return fail(element, "values nested too deeply");
        std::string kind = name(element);
        if (kind == "dict")
            return readDictionary(element, out, depth);
        if (kind == "array") {
            PropertyValue::Array array;
            for (xmlNode* child = element->children; child; child = child->next) {
                if (!checkIgnorable(child))
                    return false;
                if (child->type != XML_ELEMENT_NODE)
                    continue;
                if (!readValue(child, array.emplace_back(), depth + 1))
                    return false;
            }
            out = std::move(array);
            return true;
        }
        if (kind == "true" || kind == "false") {
            out = kind == "true";
            return true;
        }
        std::string content;
        if (!text(element, content))
            return false;
        if (kind == "string") {
            out = std::move(content);
            return true;
        }
        if (kind == "integer") {
            std::string digits = trimmed(content);
            char* end = nullptr;
            errno = 0;
            long long value = std::strtoll(digits.c_str(), &end, 10);
            if (!digits.empty() && !*end && errno == ERANGE && digits[0] != '-') {
                // Above the signed range: unsigned 64-bit values are read whole.
                errno = 0;
                unsigned long long large = std::strtoull(digits.c_str(), &end, 10);
                if (!*end && errno != ERANGE) {
                    out = static_cast<uint64_t>(large);
                    return true;
                }
            }
            if (digits.empty() || *end || errno == ERANGE)
                return fail(element, "bad integer \"" + digits + "\"");
            out = static_cast<int64_t>(value);
            return true;
        }
        if (kind == "real") {
            std::string number = trimmed(content);
            char* end = nullptr;
            double value = std::strtod(number.c_str(), &end);
            if (number.empty() || *end)
                return fail(element, "bad real \"" + number + "\"");
            out = value;
            return true;
        }
        if (kind == "data") {
            auto data = base64Decode(content, true);
            if (!data)
                return fail(element, "bad base64 data");
            out = std::move(*data);
            return true;
        }
        if (kind == "date") {
            auto date = Date::fromISO8601String(trimmed(content));
            if (!date)
                return fail(element, "bad date \"" + trimmed(content) + "\"");
            out = wholeSeconds(*date);
            return true;
        }
        return fail(element, "unknown element <" + kind + ">");
    }

    bool readDictionary(xmlNode* element, PropertyValue& out, int depth) {
        PropertyValue::Dictionary dictionary;
        xmlNode* key = nullptr;
        std::string keyText;
        for (xmlNode* child = element->children; child; child = child->next) {
            if (!checkIgnorable(child))
                return false;
            if (child->type != XML_ELEMENT_NODE)
                continue;
            if (!key) {
                if (name(child) != "key")
                    return fail(child, "expected <key> in <dict>, found <" + name(child) + ">");
                if (!text(child, keyText))
                    return false;
                key = child;
                continue;
            }
            if (name(child) == "key")
                return fail(child, "key \"" + keyText + "\" has no value");
            PropertyValue value;
            if (!readValue(child, value, depth + 1))
                return false;
            dictionary.insert_or_assign(keyText, std::move(value));
            key = nullptr;
        }
        if (key)
            return fail(key, "key \"" + keyText + "\" has no value");
        out = std::move(dictionary);
        return true;
    }
};

// ---- Writing

// Text that XML 1.0 can hold: valid UTF-8 without C0 controls other than tab, line feed and carriage return.
bool isXMLText(std::string_view text) {
    for (size_t offset = 0; offset < text.size();) {
        size_t start = offset;
        char32_t c = decodeUtf8(text, offset);
        if (c == 0xFFFD && text.substr(start, 3) != "\xEF\xBF\xBD")
            return false;
        if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0xFFFE || c == 0xFFFF)
            return false;
    }
    return true;
}

void appendEscaped(std::string& out, std::string_view text) {
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        // A raw carriage return would be read back as a line feed.
        case '\r':
            out += "&#13;";
            break;
        default:
            out += c;
        }
    }
}

class PlistWriter {
public:
    std::string out;
    std::string reason;

    bool write(const PropertyValue& value, int depth) {
        indent(depth);
        switch (value.type()) {
        case PropertyValue::Type::Null:
            reason = "property lists cannot hold a null value";
            return false;
        case PropertyValue::Type::Bool:
            out += value.boolValue() ? "<true/>\n" : "<false/>\n";
            return true;
        case PropertyValue::Type::Integer:
            if (value.integerValue() < 0)
                out += format("<integer>%lld</integer>\n", static_cast<long long>(value.integerValue()));
            else
                out +=
                    format("<integer>%llu</integer>\n", static_cast<unsigned long long>(value.unsignedIntegerValue()));
            return true;
        case PropertyValue::Type::Real:
            out += "<real>" + realText(value.realValue()) + "</real>\n";
            return true;
        case PropertyValue::Type::String:
            return element("string", value.stringValue());
        case PropertyValue::Type::Data:
            out += "<data>" + base64Encode(value.dataValue()) + "</data>\n";
            return true;
        case PropertyValue::Type::Date:
            out += "<date>" + wholeSeconds(value.dateValue()).iso8601String() + "</date>\n";
            return true;
        case PropertyValue::Type::Array:
            if (value.arrayValue().empty()) {
                out += "<array/>\n";
                return true;
            }
            out += "<array>\n";
            for (const auto& item : value.arrayValue()) {
                if (!write(item, depth + 1))
                    return false;
            }
            indent(depth);
            out += "</array>\n";
            return true;
        case PropertyValue::Type::Dictionary:
            if (value.dictionaryValue().empty()) {
                out += "<dict/>\n";
                return true;
            }
            out += "<dict>\n";
            for (const auto& [key, item] : value.dictionaryValue()) {
                indent(depth + 1);
                if (!element("key", key) || !write(item, depth + 1))
                    return false;
            }
            indent(depth);
            out += "</dict>\n";
            return true;
        }
        return false;
    }

private:
    void indent(int depth) { out.append(static_cast<size_t>(depth), '\t'); }

    bool element(const char* name, const std::string& text) {
        if (!isXMLText(text)) {
            reason = format("the %s \"%s\" holds characters that XML cannot hold", name, text.c_str());
            return false;
        }
        out += format("<%s>", name);
        appendEscaped(out, text);
        out += format("</%s>\n", name);
        return true;
    }

    static std::string realText(double value) {
        if (std::isnan(value))
            return "nan";
        if (std::isinf(value))
            return value > 0 ? "+infinity" : "-infinity";
        return format("%.17g", value);
    }
};

} // namespace

bool PropertyValue::boolValue() const {
    switch (type()) {
    case Type::Bool:
        return std::get<bool>(m_value);
    case Type::Integer:
        return unsignedIntegerValue() != 0;
    case Type::Real:
        return std::get<double>(m_value) != 0;
    default:
        return false;
    }
}

int64_t PropertyValue::integerValue() const {
    switch (type()) {
    case Type::Bool:
        return std::get<bool>(m_value) ? 1 : 0;
    case Type::Integer:
        if (const auto* value = std::get_if<int64_t>(&m_value))
            return *value;
        return std::numeric_limits<int64_t>::max();
    case Type::Real: {
        double value = std::get<double>(m_value);
        if (std::isnan(value))
            return 0;
        if (value >= 9223372036854775807.0)
            return std::numeric_limits<int64_t>::max();
        if (value <= -9223372036854775808.0)
            return std::numeric_limits<int64_t>::min();
        return static_cast<int64_t>(value);
    }
    default:
        return 0;
    }
}

uint64_t PropertyValue::unsignedIntegerValue() const {
    if (const auto* value = std::get_if<uint64_t>(&m_value))
        return *value;
    return static_cast<uint64_t>(integerValue());
}

double PropertyValue::realValue() const {
    switch (type()) {
    case Type::Bool:
        return std::get<bool>(m_value) ? 1 : 0;
    case Type::Integer:
        if (const auto* value = std::get_if<uint64_t>(&m_value))
            return static_cast<double>(*value);
        return static_cast<double>(std::get<int64_t>(m_value));
    case Type::Real:
        return std::get<double>(m_value);
    default:
        return 0;
    }
}

const std::string& PropertyValue::stringValue() const {
    auto value = std::get_if<std::string>(&m_value);
    return value ? *value : EmptyString;
}

const Data& PropertyValue::dataValue() const {
    auto value = std::get_if<Data>(&m_value);
    return value ? *value : EmptyData;
}

Date PropertyValue::dateValue() const {
    auto value = std::get_if<Date>(&m_value);
    return value ? *value : Date();
}

const PropertyValue::Array& PropertyValue::arrayValue() const {
    auto value = std::get_if<Array>(&m_value);
    return value ? *value : EmptyArray;
}

const PropertyValue::Dictionary& PropertyValue::dictionaryValue() const {
    auto value = std::get_if<Dictionary>(&m_value);
    return value ? *value : EmptyDictionary;
}

PropertyValue::Array& PropertyValue::mutableArray() {
    if (isNull())
        m_value = Array();
    if (!isArray())
        assertionFailure("PropertyValue is not an array");
    return std::get<Array>(m_value);
}

PropertyValue::Dictionary& PropertyValue::mutableDictionary() {
    if (isNull())
        m_value = Dictionary();
    if (!isDictionary())
        assertionFailure("PropertyValue is not a dictionary");
    return std::get<Dictionary>(m_value);
}

const PropertyValue* PropertyValue::find(const std::string& key) const {
    auto dictionary = std::get_if<Dictionary>(&m_value);
    if (!dictionary)
        return nullptr;
    auto it = dictionary->find(key);
    return it == dictionary->end() ? nullptr : &it->second;
}

const PropertyValue& PropertyValue::operator[](const std::string& key) const {
    auto value = find(key);
    return value ? *value : NullValue;
}

bool PropertyValue::fromXMLPropertyList(const Data& data, PropertyValue& out, Error* error) {
    // libxml2 wants its one-time set-up done before threads parse at once.
    static const bool initialized = (xmlInitParser(), true);
    (void)initialized;
    if (data.length() > static_cast<size_t>(std::numeric_limits<int>::max())) {
        setError(error, readError("the property list is too large"));
        return false;
    }
    std::unique_ptr<xmlParserCtxt, void (*)(xmlParserCtxtPtr)> context(xmlNewParserCtxt(), xmlFreeParserCtxt);
    if (!context) {
        setError(error, readError("out of memory"));
        return false;
    }
    // No network, no DTD loading, no entity substitution (the default without XML_PARSE_NOENT).
    int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
    std::unique_ptr<xmlDoc, void (*)(xmlDocPtr)> document(
        xmlCtxtReadMemory(context.get(), reinterpret_cast<const char*>(data.bytes()), static_cast<int>(data.length()),
                          nullptr, nullptr, options),
        xmlFreeDoc);
    if (!document || !context->wellFormed) {
        const xmlError* last = xmlCtxtGetLastError(context.get());
        std::string message = last && last->message ? trimmedMessage(last->message) : "not well-formed XML";
        setError(error, readError(last ? format("%s (line %d)", message.c_str(), last->line) : message));
        return false;
    }
    xmlNode* root = xmlDocGetRootElement(document.get());
    if (!root) {
        setError(error, readError("the document has no root element"));
        return false;
    }
    Reader reader;
    PropertyValue value;
    if (!reader.read(root, value)) {
        setError(error, readError(reader.reason));
        return false;
    }
    out = std::move(value);
    return true;
}

bool PropertyValue::fromXMLPropertyListFile(const std::string& path, PropertyValue& out, Error* error) {
    Data data;
    if (!Data::readFile(path, data, false, error))
        return false;
    Error parseError;
    if (fromXMLPropertyList(data, out, &parseError))
        return true;
    parseError.description = "The property list \"" + path + "\" could not be read.";
    setError(error, std::move(parseError));
    return false;
}

bool PropertyValue::toXMLPropertyList(Data& out, Error* error) const {
    PlistWriter writer;
    writer.out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                 "<plist version=\"1.0\">\n";
    if (!writer.write(*this, 0)) {
        setError(error,
                 Error(ErrorDomain, WriteInvalidError, "The property list could not be written.", writer.reason));
        return false;
    }
    writer.out += "</plist>\n";
    out = Data(std::move(writer.out));
    return true;
}

bool PropertyValue::writeXMLPropertyListFile(const std::string& path, Error* error) const {
    Data data;
    return toXMLPropertyList(data, error) && data.writeToFile(path, true, error);
}

} // namespace platform
