#pragma once

#include "platform/foundation/Geometry.h"
#include "platform/graphics/Color.h"
#include "platform/xml/XMLElement.h"
#include "platform/xml/XMLWriter.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

// Typed attributes of XML elements: the one text form of numbers, flags, geometry and colours in every
// file the application writes. Each getter takes the attribute name and a default, and answers the
// default when the attribute is missing; all but the string getter also when its text is empty.

std::string stringValueForAttributeValue(const platform::XMLElement& element, const std::string& name,
                                         const std::string& value);
int intValueForAttributeValue(const platform::XMLElement& element, const std::string& name, int value);
int64_t integerValueForAttributeValue(const platform::XMLElement& element, const std::string& name, int64_t value);
// Through the long-long reading, cut to 32 bits.
unsigned unsignedIntValueForAttributeValue(const platform::XMLElement& element, const std::string& name,
                                           unsigned value);
// The default also when no integer can be scanned.
long long longLongValueForAttributeValue(const platform::XMLElement& element, const std::string& name, long long value);
// "yes", "true" or a non-zero integer: true; "0", "no", "false": false (any case); else the default.
bool boolValueForAttributeValue(const platform::XMLElement& element, const std::string& name, bool value);
float floatValueForAttributeValue(const platform::XMLElement& element, const std::string& name, float value);
// The double read in single precision; "inf" (any case) gives the default.
float doubleValueForAttributeValue(const platform::XMLElement& element, const std::string& name, double value);
platform::Point pointValueForAttributeValue(const platform::XMLElement& element, const std::string& name,
                                            platform::Point value);
platform::Size sizeValueForAttributeValue(const platform::XMLElement& element, const std::string& name,
                                          platform::Size value);
platform::Rect rectValueForAttributeValue(const platform::XMLElement& element, const std::string& name,
                                          const platform::Rect& value);
platform::Color colorValueForAttributeValue(const platform::XMLElement& element, const std::string& name,
                                            const platform::Color& value);

// Setters. Each adds the attribute through setStringValueURIForAttribute: an attribute that the element
// already has keeps its value. The writer forms add it to the element that the writer has open.
void setStringValueForAttribute(platform::XMLElement& element, const std::string& value, const std::string& name);
void setStringValueForAttribute(platform::XMLWriter& writer, const std::string& value, const std::string& name);
// Does nothing for an empty value.
void setNotEmptyStringValueForAttribute(platform::XMLElement& element, const std::string& value,
                                        const std::string& name);
// Every newline character of the value becomes a space. An empty name is an internal inconsistency;
// an empty URI means no namespace.
void setStringValueURIForAttribute(platform::XMLElement& element, const std::string& value, const std::string& URI,
                                   const std::string& name);
void setStringValueURIForAttribute(platform::XMLWriter& writer, const std::string& value, const std::string& URI,
                                   const std::string& name);
void setIntValueForAttribute(platform::XMLElement& element, int value, const std::string& name);
void setIntValueForAttribute(platform::XMLWriter& writer, int value, const std::string& name);
void setIntegerValueForAttribute(platform::XMLElement& element, int64_t value, const std::string& name);
void setIntegerValueForAttribute(platform::XMLWriter& writer, int64_t value, const std::string& name);
void setUnsignedIntValueForAttribute(platform::XMLElement& element, unsigned value, const std::string& name);
void setBoolValueForAttribute(platform::XMLElement& element, bool value, const std::string& name);
void setBoolValueForAttribute(platform::XMLWriter& writer, bool value, const std::string& name);
void setFloatValueForAttribute(platform::XMLElement& element, float value, const std::string& name);
// The shortest text that reads back to the same double.
void setDoubleValueForAttribute(platform::XMLElement& element, double value, const std::string& name);
// Rounded to whole numbers: "x,y", "width,height", "x,y,width,height".
void setPointValueForAttribute(platform::XMLElement& element, platform::Point value, const std::string& name);
void setSizeValueForAttribute(platform::XMLElement& element, platform::Size value, const std::string& name);
void setRectValueForAttribute(platform::XMLElement& element, const platform::Rect& value, const std::string& name);
// No colour writes the empty string.
void setColorValueForAttribute(platform::XMLElement& element, const std::optional<platform::Color>& value,
                               const std::string& name);

// Sets the element's text as given, with every U+2028 and U+2029 turned into a line feed.
void setStringValue(platform::XMLElement& element, const std::string& text);
// Adds that text to the element that the writer has open.
void setStringValue(platform::XMLWriter& writer, const std::string& text);

// Reads `count` numbers from the text: any run of characters that cannot begin a number separates two
// numbers; a number missing at the end of the text is 0. Text that is not ASCII reads as empty.
void _parseFloats(const std::string& text, float* values, size_t count);
// The float text form: "%.4f" in single precision without trailing zeros and point (0.5, 1, 0.1235).
std::string ftoa(float value);

// Colour text: "r,g,b[,a]" (alpha left out when above 0.9999), "g:white,a" or "cmyk:c,m,y,k,a".
// No colour gives the empty string.
std::string NSStringFromColor(const std::optional<platform::Color>& color);
// Reads the forms above, "rgb:" and "#" hexadecimal colours too; missing components are 1. No colour
// for text that is not ASCII.
std::optional<platform::Color> NSColorFromString(const std::string& text);
// "RRGGBB" in upper case, each component times 255 cut toward zero; empty for no colour.
std::string NSHexRGBFromColor(const std::optional<platform::Color>& color);
// "[#]RRGGBB" (opaque); a text of exactly 9 characters is "#AARRGGBB". No colour for empty or non-ASCII text.
std::optional<platform::Color> NSColorFromHexRGB(const std::string& text);
std::optional<platform::Color> NSColorFromHexARGB(const std::string& text);
