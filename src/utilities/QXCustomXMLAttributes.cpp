#include "utilities/QXCustomXMLAttributes.h"

#include "platform/foundation/Exception.h"
#include "platform/foundation/Format.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cinttypes>
#include <cstdlib>
#include <limits>

using platform::Color;
using platform::XMLElement;

namespace {

bool attributeIsASCII(const std::string& text) {
    for (unsigned char c : text) {
        if (c >= 0x80)
            return false;
    }
    return true;
}

// The attribute's text when it is present and not empty.
std::optional<std::string> nonEmptyValue(const XMLElement& element, const std::string& name) {
    auto value = element.attributeValue(name);
    if (!value || value->empty())
        return std::nullopt;
    return value;
}

bool isSpace(char c) {
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// Leading white space, an optional sign and decimal digits, held to T's range. `scanned` tells whether
// any digit was read.
template <typename T> T readInteger(const std::string& text, bool* scanned = nullptr) {
    size_t i = 0;
    while (i < text.size() && isSpace(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    // Accumulated negatively, so that the minimum is reachable.
    T result = 0;
    bool any = false;
    bool saturated = false;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        any = true;
        int digit = text[i] - '0';
        if (saturated)
            continue;
        if (result < (std::numeric_limits<T>::min() + digit) / 10) {
            saturated = true;
            continue;
        }
        result = result * 10 - digit;
    }
    if (scanned)
        *scanned = any;
    if (saturated)
        return negative ? std::numeric_limits<T>::min() : std::numeric_limits<T>::max();
    if (!negative)
        return result == std::numeric_limits<T>::min() ? std::numeric_limits<T>::max() : -result;
    return result;
}

std::optional<long long> scanLongLong(const std::string& text) {
    bool scanned = false;
    long long value = readInteger<long long>(text, &scanned);
    return scanned ? std::optional<long long>(value) : std::nullopt;
}

bool beginsNumber(char c) {
    return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

// The number reading of _parseFloats; a number missing at the end of the text is `missing`.
void scanFloats(const char* p, float* values, size_t count, float missing) {
    for (size_t i = 0; i < count; ++i) {
        if (!*p) {
            values[i] = missing;
            continue;
        }
        char* end = nullptr;
        values[i] = std::strtof(p, &end);
        if (end == p)
            ++p; // nothing read: step over the character that stopped the reading
        else
            p = end;
        while (*p && !beginsNumber(*p))
            ++p;
    }
}

// Newline characters: U+000A to U+000D, U+0085, U+2028 and U+2029, each replaced by one space.
std::string newlinesToSpaces(const std::string& text) {
    std::string result;
    result.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x0A && c <= 0x0D) {
            result += ' ';
        } else if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x85) {
            result += ' ';
            i += 1;
        } else if (c == 0xE2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80 &&
                   (static_cast<unsigned char>(text[i + 2]) == 0xA8 ||
                    static_cast<unsigned char>(text[i + 2]) == 0xA9)) {
            result += ' ';
            i += 2;
        } else {
            result += text[i];
        }
    }
    return result;
}

std::optional<unsigned long long> readHex(const std::string& text) {
    if (text.empty() || !attributeIsASCII(text))
        return std::nullopt;
    std::string digits = text.front() == '#' ? text.substr(1) : text;
    digits = digits.substr(0, 39);
    return std::strtoull(digits.c_str(), nullptr, 16);
}

float byteComponent(unsigned long long value, int shift) {
    return static_cast<float>((value >> shift) & 0xFF) / 255.0f;
}

// The first two numbers of a non-empty attribute.
std::optional<std::array<float, 2>> floatPair(const XMLElement& element, const std::string& name) {
    auto text = nonEmptyValue(element, name);
    if (!text)
        return std::nullopt;
    std::array<float, 2> values{};
    _parseFloats(*text, values.data(), values.size());
    return values;
}

} // namespace

std::string stringValueForAttributeValue(const XMLElement& element, const std::string& name, const std::string& value) {
    return element.attributeValue(name).value_or(value);
}

int intValueForAttributeValue(const XMLElement& element, const std::string& name, int value) {
    auto text = nonEmptyValue(element, name);
    return text ? readInteger<int>(*text) : value;
}

int64_t integerValueForAttributeValue(const XMLElement& element, const std::string& name, int64_t value) {
    auto text = nonEmptyValue(element, name);
    return text ? readInteger<int64_t>(*text) : value;
}

unsigned unsignedIntValueForAttributeValue(const XMLElement& element, const std::string& name, unsigned value) {
    return static_cast<unsigned>(longLongValueForAttributeValue(element, name, static_cast<long long>(value)));
}

long long longLongValueForAttributeValue(const XMLElement& element, const std::string& name, long long value) {
    auto text = nonEmptyValue(element, name);
    if (!text)
        return value;
    return scanLongLong(*text).value_or(value);
}

bool boolValueForAttributeValue(const XMLElement& element, const std::string& name, bool value) {
    auto text = nonEmptyValue(element, name);
    if (!text)
        return value;
    // The forms the writers produce.
    if (*text == "1")
        return true;
    if (*text == "0")
        return false;
    std::string lower = *text;
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower == "yes" || lower == "true")
        return true;
    if (lower == "0" || lower == "no" || lower == "false")
        return false;
    if (readInteger<int>(lower) != 0)
        return true;
    return value;
}

float floatValueForAttributeValue(const XMLElement& element, const std::string& name, float value) {
    auto text = nonEmptyValue(element, name);
    if (!text)
        return value;
    float result = 0;
    _parseFloats(*text, &result, 1);
    return result;
}

float doubleValueForAttributeValue(const XMLElement& element, const std::string& name, double value) {
    auto text = nonEmptyValue(element, name);
    if (!text)
        return static_cast<float>(value);
    std::string lower = *text;
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower == "inf")
        return static_cast<float>(value);
    if (!attributeIsASCII(*text))
        return 0;
    return static_cast<float>(std::strtod(text->c_str(), nullptr));
}

platform::Point pointValueForAttributeValue(const XMLElement& element, const std::string& name, platform::Point value) {
    auto pair = floatPair(element, name);
    return pair ? platform::Point{(*pair)[0], (*pair)[1]} : value;
}

platform::Size sizeValueForAttributeValue(const XMLElement& element, const std::string& name, platform::Size value) {
    auto pair = floatPair(element, name);
    return pair ? platform::Size{(*pair)[0], (*pair)[1]} : value;
}

platform::Rect rectValueForAttributeValue(const XMLElement& element, const std::string& name,
                                          const platform::Rect& value) {
    auto text = nonEmptyValue(element, name);
    if (!text)
        return value;
    float v[4];
    _parseFloats(*text, v, 4);
    return {v[0], v[1], v[2], v[3]};
}

Color colorValueForAttributeValue(const XMLElement& element, const std::string& name, const Color& value) {
    auto text = nonEmptyValue(element, name);
    if (!text)
        return value;
    return NSColorFromString(*text).value_or(value);
}

namespace {

// Adds the attribute to an element or to the element a writer has open.
template <class Target>
void addAttributeText(Target& target, const std::string& value, const std::string& URI, const std::string& name) {
    if (name.empty())
        platform::assertionFailure("Invalid parameter not satisfying: attributeName");
    // Most values hold no byte that can begin a newline and are written as they are.
    const bool plain = std::none_of(value.begin(), value.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return (byte >= 0x0A && byte <= 0x0D) || byte == 0xC2 || byte == 0xE2;
    });
    target.addAttribute(name, plain ? value : newlinesToSpaces(value), URI);
}

std::string intText(int64_t value) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    return std::string(digits, end);
}

const char* boolText(bool value) {
    return value ? "1" : "0";
}

// Every U+2028 and U+2029 turned into a line feed.
std::string lineSeparatorsToNewlines(const std::string& text) {
    std::string result;
    result.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (static_cast<unsigned char>(text[i]) == 0xE2 && i + 2 < text.size() &&
            static_cast<unsigned char>(text[i + 1]) == 0x80 &&
            (static_cast<unsigned char>(text[i + 2]) == 0xA8 || static_cast<unsigned char>(text[i + 2]) == 0xA9)) {
            result += '\n';
            i += 2;
        } else {
            result += text[i];
        }
    }
    return result;
}

} // namespace

void setStringValueForAttribute(XMLElement& element, const std::string& value, const std::string& name) {
    addAttributeText(element, value, {}, name);
}

void setStringValueForAttribute(platform::XMLWriter& writer, const std::string& value, const std::string& name) {
    addAttributeText(writer, value, {}, name);
}

void setNotEmptyStringValueForAttribute(XMLElement& element, const std::string& value, const std::string& name) {
    if (!value.empty())
        addAttributeText(element, value, {}, name);
}

void setStringValueURIForAttribute(XMLElement& element, const std::string& value, const std::string& URI,
                                   const std::string& name) {
    addAttributeText(element, value, URI, name);
}

void setStringValueURIForAttribute(platform::XMLWriter& writer, const std::string& value, const std::string& URI,
                                   const std::string& name) {
    addAttributeText(writer, value, URI, name);
}

void setIntValueForAttribute(XMLElement& element, int value, const std::string& name) {
    addAttributeText(element, intText(value), {}, name);
}

void setIntValueForAttribute(platform::XMLWriter& writer, int value, const std::string& name) {
    addAttributeText(writer, intText(value), {}, name);
}

void setIntegerValueForAttribute(XMLElement& element, int64_t value, const std::string& name) {
    addAttributeText(element, intText(value), {}, name);
}

void setIntegerValueForAttribute(platform::XMLWriter& writer, int64_t value, const std::string& name) {
    addAttributeText(writer, intText(value), {}, name);
}

void setUnsignedIntValueForAttribute(XMLElement& element, unsigned value, const std::string& name) {
    setStringValueForAttribute(element, platform::format("%u", value), name);
}

void setBoolValueForAttribute(XMLElement& element, bool value, const std::string& name) {
    addAttributeText(element, boolText(value), {}, name);
}

void setBoolValueForAttribute(platform::XMLWriter& writer, bool value, const std::string& name) {
    // "1" and "0" need no newline replaced: made once, as every branch writes one.
    static const std::string True = "1", False = "0";
    if (name.empty())
        platform::assertionFailure("Invalid parameter not satisfying: attributeName");
    writer.addAttribute(name, value ? True : False);
}

void setFloatValueForAttribute(XMLElement& element, float value, const std::string& name) {
    setStringValueForAttribute(element, ftoa(value), name);
}

void setDoubleValueForAttribute(XMLElement& element, double value, const std::string& name) {
    setStringValueForAttribute(element, platform::shortestNumberText(value), name);
}

void setPointValueForAttribute(XMLElement& element, platform::Point value, const std::string& name) {
    setStringValueForAttribute(element, platform::format("%.0f,%.0f", value.x, value.y), name);
}

void setSizeValueForAttribute(XMLElement& element, platform::Size value, const std::string& name) {
    setStringValueForAttribute(element, platform::format("%.0f,%.0f", value.width, value.height), name);
}

void setRectValueForAttribute(XMLElement& element, const platform::Rect& value, const std::string& name) {
    setStringValueForAttribute(
        element,
        platform::format("%.0f,%.0f,%.0f,%.0f", value.origin.x, value.origin.y, value.size.width, value.size.height),
        name);
}

void setColorValueForAttribute(XMLElement& element, const std::optional<Color>& value, const std::string& name) {
    setStringValueForAttribute(element, NSStringFromColor(value), name);
}

void setStringValue(XMLElement& element, const std::string& text) {
    element.setStringValue(lineSeparatorsToNewlines(text));
}

void setStringValue(platform::XMLWriter& writer, const std::string& text) {
    if (text.find('\xE2') == std::string::npos)
        writer.addText(text);
    else
        writer.addText(lineSeparatorsToNewlines(text));
}

void _parseFloats(const std::string& text, float* values, size_t count) {
    scanFloats(attributeIsASCII(text) ? text.c_str() : "", values, count, 0);
}

std::string ftoa(float value) {
    std::string text = platform::format("%.4f", static_cast<double>(value));
    if (text.find('.') == std::string::npos)
        return text;
    while (!text.empty() && text.back() == '0')
        text.pop_back();
    if (!text.empty() && text.back() == '.')
        text.pop_back();
    return text;
}

std::string NSStringFromColor(const std::optional<Color>& color) {
    if (!color)
        return {};
    const char* prefix = "";
    switch (color->space()) {
    case Color::Space::RGB:
        break;
    case Color::Space::Gray:
        prefix = "g:";
        break;
    case Color::Space::CMYK:
        prefix = "cmyk:";
        break;
    }
    auto components = color->components();
    size_t count = color->numberOfComponents() + 1;
    if (color->space() == Color::Space::RGB && components[3] > 0.9999)
        count = 3;
    std::string text = prefix;
    for (size_t i = 0; i < count; ++i) {
        if (i)
            text += ',';
        text += ftoa(static_cast<float>(components[i]));
    }
    return text;
}

std::optional<Color> NSColorFromString(const std::string& text) {
    if (!attributeIsASCII(text))
        return std::nullopt;
    if (!text.empty() && text.front() == '#')
        return NSColorFromHexRGB(text);
    Color::Space space = Color::Space::RGB;
    if (text.starts_with("g:"))
        space = Color::Space::Gray;
    else if (text.starts_with("cmyk:"))
        space = Color::Space::CMYK;
    size_t colon = text.find(':');
    const char* numbers = text.c_str() + (colon == std::string::npos ? 0 : colon + 1);
    float v[5];
    switch (space) {
    case Color::Space::RGB:
        scanFloats(numbers, v, 4, 1);
        return Color::rgb(v[0], v[1], v[2], v[3]);
    case Color::Space::Gray:
        scanFloats(numbers, v, 2, 1);
        return Color::gray(v[0], v[1]);
    case Color::Space::CMYK:
        scanFloats(numbers, v, 5, 1);
        return Color::cmyk(v[0], v[1], v[2], v[3], v[4]);
    }
    return std::nullopt;
}

std::string NSHexRGBFromColor(const std::optional<Color>& color) {
    if (!color)
        return {};
    Color rgb = color->toRGB();
    auto byte = [](double component) { return static_cast<int>(component * 255); };
    return platform::format("%02X%02X%02X", byte(rgb.redComponent()), byte(rgb.greenComponent()),
                            byte(rgb.blueComponent()));
}

std::optional<Color> NSColorFromHexRGB(const std::string& text) {
    if (text.size() == 9)
        return NSColorFromHexARGB(text);
    auto value = readHex(text);
    if (!value)
        return std::nullopt;
    return Color::rgb(byteComponent(*value, 16), byteComponent(*value, 8), byteComponent(*value, 0));
}

std::optional<Color> NSColorFromHexARGB(const std::string& text) {
    auto value = readHex(text);
    if (!value)
        return std::nullopt;
    return Color::rgb(byteComponent(*value, 16), byteComponent(*value, 8), byteComponent(*value, 0),
                      byteComponent(*value, 24));
}
