#pragma once

#include "platform/xml/XMLElement.h"

#include <optional>
#include <string>

// Element operations for the property lists of the cross-platform document.

// The attribute's text; none when the element has no attribute of that name.
std::optional<std::string> stringValueForAttributeName(const platform::XMLElement& element, const std::string& name);

// The "v" of the first "p" whose "n" is the name, in the element's last "properties.list" child; none
// without a list, without such a "p", or when that "p" has no "v".
std::optional<std::string> propertyValue(const platform::XMLElement& element, const std::string& name);
