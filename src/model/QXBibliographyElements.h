#pragma once

#include "platform/xml/XMLElement.h"

#include <map>
#include <string>

// Helpers of the nodes that keep their elements as read (citations and bibliography sources).

// A standalone deep copy; null for null.
platform::XMLElement copiedElement(const platform::XMLElement& element);
// The values of the element's own "properties.list/p" children whose name begins with `prefix`, by the rest
// of the name; the last one of a name counts.
std::map<std::string, std::string> elementProperties(const platform::XMLElement& element, const std::string& prefix);
