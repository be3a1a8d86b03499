#pragma once

#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/xml/XMLElement.h"
#include "platform/xml/XSLTStylesheet.h"
#include "utilities/HSDateTime.h"

#include <optional>
#include <string>
#include <string_view>

// The text forms of the intermediate XML, shared by its reader, its writer and the exports.
namespace QXIntermediateXML {

inline constexpr const char Prefix[] = "hlzv";
inline constexpr const char NamespaceURI[] = "http://www.plexmora.com/xml/PlexmoraXML";
inline constexpr const char SchemaInstanceURI[] = "http://www.w3.org/2001/XMLSchema-instance";
inline constexpr const char RootName[] = "Plexmora";

// "hlzv:" followed by the name.
std::string qualifiedName(const std::string& name);
// Names are compared where they lie in the tree, without building them: these run for every element read.
bool isElementNamed(const platform::XMLElement& element, const std::string& name);
// The first child element with the qualified name, or null.
platform::XMLElement findChild(const platform::XMLElement& element, const std::string& name);
// The value of the attribute with this qualified name, as XMLElement::attributeValue answers it.
std::optional<std::string> attributeValue(const platform::XMLElement& element, std::string_view name);

// Map colours: "#BBGGRR", or "#AABBGGRR" when alpha is not 255. Empty for a colour without an RGB form.
std::string mapColorString(const platform::Color& color);
// None for text shorter than 7 characters or with other than 6 or 8 hexadecimal digits.
std::optional<platform::Color> colorFromString(const std::string& text);

// "YYYY-MM-DDTHH:MM:SS", "YYYY-MM-DD", "HH:MM:SS" and "PT%iH%02iM%02iS".
std::string dateTimeToXMLDateTime(const HSDateTime& date);
std::string dateToXMLDate(const HSDateTime& date);
std::string timeToXMLTime(const HSDateTime& date);
std::string timeSpanToXMLDuration(double seconds);
// None without a "T", or for components no date can hold.
std::optional<HSDateTime> xmlDateTimeToDateTime(const std::string& text);
std::optional<HSDateTime> xmlDateToDateTime(const std::string& text);
// The time on 0001-01-01.
std::optional<HSDateTime> xmlTimeToDateTime(const std::string& text);
// Seconds; none unless the text splits at "H" into exactly two parts.
std::optional<double> xmlTimeSpanToSeconds(const std::string& text);

// "family,size,style" with style 0 plain, 1 bold, 2 italic, 3 both.
std::string fontStringForFont(const platform::Font& font);
// Split at "," (else at " ") into exactly three parts; the family at that size, the style not applied.
std::optional<platform::Font> fontFromXMLString(const std::string& text);

// The bundle style sheet "<folder>/<name>.xsl", compiled; null with an error when it is missing or broken.
platform::XSLTStylesheet styleSheetNamed(const std::string& name, const std::string& folder, platform::Error* error);

} // namespace QXIntermediateXML
