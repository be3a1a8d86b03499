/*
 * Converts colours, dates, times, durations and fonts to the text used in the XML and back, and
 * looks up elements and attributes directly in the libxml2 tree. The parsers cut their text at
 * separators, read the leading number of each piece and answer none when the result does not fit,
 * so callers must check before use. The date parsers all end in one range check that also turns a
 * platform exception into none. Nothing is kept between calls, so the functions can be called in
 * any order.
 */
#include "importexport/QXIntermediateXML.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Exception.h"
#include "platform/foundation/Format.h"
#include "utilities/QuennixErrors.h"

#include <libxml/tree.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace QXIntermediateXML {

namespace {

// Gives at least one piece, even for empty text, which is why callers may read index 0 unchecked.
// Neighbouring separators give empty pieces: "a--b" cut at '-' is "a", "", "b".
std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            return parts;
        start = end + 1;
    }
}

// Text without a leading number reads as 0, and whatever follows the digits is ignored, so "05Z"
// is 5.
int leadingInt(std::string_view text) {
    char terminated[32];
    if (text.size() >= sizeof terminated)
        return static_cast<int>(std::strtol(std::string(text).c_str(), nullptr, 10));
    // A view need not end in a null character, which strtol relies on, so the text is copied to
    // the stack; only 32 characters or more take the allocating path above.
    std::memcpy(terminated, text.data(), text.size());
    terminated[text.size()] = '\0';
    return static_cast<int>(std::strtol(terminated, nullptr, 10));
}

// What split(text, separator) answers, counted and indexed without copies.
size_t countOfPieces(std::string_view text, char separator) {
    return static_cast<size_t>(std::count(text.begin(), text.end(), separator)) + 1;
}

// The index must be below countOfPieces for the same separator. Past the last piece, find gives
// npos, and adding 1 wraps the start round to 0.
std::string_view piece(std::string_view text, char separator, size_t index) {
    size_t start = 0;
    for (; index > 0; --index)
        start = text.find(separator, start) + 1;
    // For the last piece find gives npos; the difference is then still larger than what remains,
    // and substr cuts it to the end of the text.
    return text.substr(start, text.find(separator, start) - start);
}

// Truncation needs the factor just under 256: 1.0 gives 255 rather than 256, and a byte read as
// 128 / 255 comes back as 128.
int component(double value) {
    return static_cast<int>(value * 255.99998);
}

// Any date the components cannot form gives none rather than an exception.
std::optional<HSDateTime> makeDate(int64_t year, int64_t month, int64_t day, int64_t hour, int64_t minute,
                                   int64_t second) {
    // Day 31 passes here for every month; a day that the month lacks is left to the date class,
    // whose exception is caught below.
    if (year < 1 || month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 || hour > 23 || minute < 0 ||
        minute > 59 || second < 0 || second > 59)
        return std::nullopt;
    try {
        return HSDateTime::withYearsMonthDayHoursMinutesSeconds(year, month, day, hour, minute, second);
    } catch (const platform::Exception&) {
        return std::nullopt;
    }
}

} // namespace

std::string qualifiedName(const std::string& name) {
    return std::string(Prefix) + ":" + name;
}

namespace {

std::string_view view(const xmlChar* text) {
    return text ? std::string_view(reinterpret_cast<const char*>(text)) : std::string_view();
}

// Whether a name in the tree, "prefix:local" with its namespace's prefix, is `qualified`.
bool hasName(xmlNsPtr ns, const xmlChar* localName, std::string_view qualified) {
    const std::string_view local = view(localName);
    if (!ns || !ns->prefix)
        return local == qualified;
    const std::string_view prefix = view(ns->prefix);
    return qualified.size() == prefix.size() + 1 + local.size() && qualified.starts_with(prefix) &&
           qualified[prefix.size()] == ':' && qualified.ends_with(local);
}

// Whether the element's qualified name is "hlzv:" followed by `name`.
bool isNamed(xmlNodePtr element, std::string_view name) {
    const std::string_view local = view(element->name);
    if (element->ns && element->ns->prefix)
        return local == name && view(element->ns->prefix) == Prefix;
    // Without a namespace node the prefix can only be part of the element's own name, so it is
    // compared there. sizeof counts the terminating null, hence the minus 1.
    constexpr size_t prefixLength = sizeof(Prefix) - 1;
    return local.size() == prefixLength + 1 + name.size() && local.starts_with(Prefix) &&
           local[prefixLength] == ':' && local.ends_with(name);
}

} // namespace

bool isElementNamed(const platform::XMLElement& element, const std::string& name) {
    return element && isNamed(element.xmlNode(), name);
}

platform::XMLElement findChild(const platform::XMLElement& element, const std::string& name) {
    if (!element)
        return {};
    // A handle is made only for a child found; most lookups find none.
    for (xmlNodePtr child = element.xmlNode()->children; child; child = child->next)
        if (child->type == XML_ELEMENT_NODE && isNamed(child, name))
            return element.firstElementForName(qualifiedName(name));
    return {};
}

// None means the attribute is absent, while one present without content gives an empty string.
std::optional<std::string> attributeValue(const platform::XMLElement& element, std::string_view name) {
    if (!element)
        return std::nullopt;
    for (xmlAttrPtr attribute = element.xmlNode()->properties; attribute; attribute = attribute->next) {
        if (!hasName(attribute->ns, attribute->name, name))
            continue;
        const xmlNode* text = attribute->children;
        if (!text)
            return std::string();
        // A single text node holds the whole value and is read in place; a value made of several
        // nodes or another kind goes through the element's own lookup.
        if (text->type == XML_TEXT_NODE && !text->next)
            return std::string(view(text->content));
        return element.attributeValue(std::string(name));
    }
    return std::nullopt;
}

// The bytes run alpha, blue, green, red, with alpha left out when it is 255. Opaque red is
// "#0000ff", and red at alpha 0.5 is "#7f0000ff". A pattern has no components to write and gives
// empty text.
std::string mapColorString(const platform::Color& color) {
    if (color.isPattern())
        return {};
    auto rgb = color.inSpace(platform::Color::Space::RGB);
    int alpha = component(rgb.alphaComponent());
    std::string text = "#";
    if (alpha != 255)
        text += platform::format("%02x", alpha);
    return text + platform::format("%02x%02x%02x", component(rgb.blueComponent()), component(rgb.greenComponent()),
                                   component(rgb.redComponent()));
}

std::optional<platform::Color> colorFromString(const std::string& text) {
    // Six digits therefore need their "#", while eight are taken with or without it.
    if (text.size() < 7)
        return std::nullopt;
    std::string digits = text[0] == '#' ? text.substr(1) : text;
    if ((digits.size() != 6 && digits.size() != 8) ||
        digits.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        return std::nullopt;
    // Divided by 255 rather than 255.99998, so that 00 and ff read as 0 and 1 and a colour read and written again
    // keeps its text.
    auto byte = [&](size_t index) { return std::strtol(digits.substr(index * 2, 2).c_str(), nullptr, 16) / 255.0; };
    // Skips the alpha byte when there is one: in "#7f0000ff" blue is byte 1, green byte 2 and red
    // byte 3.
    size_t first = digits.size() == 8 ? 1 : 0;
    double alpha = digits.size() == 8 ? byte(0) : 1.0;
    return platform::Color::rgb(byte(first + 2), byte(first + 1), byte(first), alpha);
}

std::string dateTimeToXMLDateTime(const HSDateTime& date) {
    return platform::format("%04i-%02i-%02iT%02i:%02i:%02i", int(date.year()), int(date.month()), int(date.day()),
                            int(date.hour()), int(date.minute()), int(date.second()));
}

std::string dateToXMLDate(const HSDateTime& date) {
    return platform::format("%04i-%02i-%02i", int(date.year()), int(date.month()), int(date.day()));
}

std::string timeToXMLTime(const HSDateTime& date) {
    return platform::format("%02i:%02i:%02i", int(date.hour()), int(date.minute()), int(date.second()));
}

// Fractions of a second are dropped and hours are not carried into days: 5430.9 gives "PT1H30M30S"
// and 90000 gives "PT25H00M00S".
std::string timeSpanToXMLDuration(double seconds) {
    auto total = static_cast<long>(seconds);
    return platform::format("PT%iH%02liM%02liS", int(total / 3600), (total / 60) % 60, total % 60);
}

std::optional<HSDateTime> xmlDateTimeToDateTime(const std::string& text) {
    if (countOfPieces(text, 'T') < 2)
        return std::nullopt;
    const std::string_view date = piece(text, 'T', 0), time = piece(text, 'T', 1);
    const size_t dates = countOfPieces(date, '-'), times = countOfPieces(time, ':');
    // A missing month or day counts as 1 and a missing minute or second as 0, so "2024-03T08" is 1
    // March 2024, 08:00:00.
    int64_t month = dates > 1 ? leadingInt(piece(date, '-', 1)) : 1;
    int64_t day = dates == 3 ? leadingInt(piece(date, '-', 2)) : 1;
    int64_t minute = times > 1 ? leadingInt(piece(time, ':', 1)) : 0;
    int64_t second = times == 3 ? leadingInt(piece(time, ':', 2)) : 0;
    return makeDate(leadingInt(piece(date, '-', 0)), month, day, leadingInt(piece(time, ':', 0)), minute, second);
}

std::optional<HSDateTime> xmlDateToDateTime(const std::string& text) {
    auto date = split(text, '-');
    // Unlike in xmlDateTimeToDateTime, a missing month or day becomes 0, which makeDate refuses:
    // "2024-03" gives none.
    int64_t month = date.size() > 1 ? leadingInt(date[1]) : 0;
    int64_t day = date.size() == 3 ? leadingInt(date[2]) : 0;
    return makeDate(leadingInt(date[0]), month, day, 0, 0, 0);
}

std::optional<HSDateTime> xmlTimeToDateTime(const std::string& text) {
    auto time = split(text, ':');
    int64_t minute = time.size() > 1 ? leadingInt(time[1]) : 0;
    int64_t second = time.size() == 3 ? leadingInt(time[2]) : 0;
    // The time is placed on 1 January of year 1, so only its clock part has meaning.
    return makeDate(1, 1, 1, leadingInt(time[0]), minute, second);
}

// Needs exactly one 'H'. "PT1H30M15S" splits into "PT1" and "30M15S" and gives 3600 + 1800 + 15 =
// 5415.
std::optional<double> xmlTimeSpanToSeconds(const std::string& text) {
    auto parts = split(text, 'H');
    if (parts.size() != 2)
        return std::nullopt;
    // Steps over the two characters "PT"; with nothing after them the hours are 0.
    double hours = parts[0].size() > 2 ? std::atof(parts[0].c_str() + 2) : 0;
    auto rest = split(parts[1], 'M');
    double minutes = std::atof(rest[0].c_str());
    double seconds = rest.size() > 1 ? std::atof(rest[1].c_str()) : 0;
    return hours * 3600 + minutes * 60 + seconds;
}

std::string fontStringForFont(const platform::Font& font) {
    // Bit 1 is bold and bit 2 italic, so 3 is both; fontFromXMLString tests the same bits. The
    // point size is cut to a whole number.
    int style =
        ((font.traits() & platform::BoldFontMask) ? 1 : 0) | ((font.traits() & platform::ItalicFontMask) ? 2 : 0);
    return platform::format("%s,%i,%i", font.familyName().c_str(), int(font.pointSize()), style);
}

std::optional<platform::Font> fontFromXMLString(const std::string& text) {
    auto parts = split(text, ',');
    // Commas are tried first because a family name may contain spaces; the space form works only
    // for a one-word family.
    if (parts.size() != 3)
        parts = split(text, ' ');
    if (parts.size() != 3)
        return std::nullopt;
    double size = std::atof(parts[1].c_str());
    // Written as a negated comparison so that NaN is refused too.
    if (!(size > 0) || !std::isfinite(size))
        return std::nullopt;
    // The style number is applied too: a round trip would otherwise lose bold and italic text.
    int style = std::atoi(parts[2].c_str());
    uint32_t traits = 0;
    if (style & 1)
        traits |= platform::BoldFontMask;
    if (style & 2)
        traits |= platform::ItalicFontMask;
    if (traits != 0) {
        if (auto styled = platform::Font::withFamily(parts[0], traits, (style & 1) ? 9 : 5, size))
            return styled;
    }
    // Reached for plain text, and also when the family has no face with the wanted traits, so the
    // style is lost rather than the font.
    return platform::Font::withName(parts[0], size);
}

platform::XSLTStylesheet styleSheetNamed(const std::string& name, const std::string& folder, platform::Error* error) {
    auto path = platform::Bundle::main().pathForResource(name, "xsl", folder);
    auto sheet = path.empty() ? platform::XSLTStylesheet() : platform::XSLTStylesheet::withContentsOfFile(path, error);
    // The general message is set only if loading left no error of its own, so a more exact one
    // survives. It also covers a sheet not found in the bundle, where nothing was loaded.
    if (!sheet && error && error->domain.empty())
        *error = errorWithFailureReason("The style sheet \"" + name + "\" cannot be read.");
    return sheet;
}

} // namespace QXIntermediateXML
