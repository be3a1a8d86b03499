#pragma once

#include "platform/xml/XMLElement.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

// XPath over Office parts with the literal prefixes of the builders and readers ("w", "r", "a", "p",
// "pic", "v", "wp"). A failing query counts as an empty result.
namespace officexml {

const std::map<std::string, std::string>& officeNamespaces();
std::vector<platform::XMLNode> nodes(const platform::XMLNode& context, const std::string& xpath,
                                     bool* failed = nullptr);
// The last match in document order, or a null node.
platform::XMLNode lastNode(const platform::XMLNode& context, const std::string& xpath);
platform::XMLElement lastElement(const platform::XMLNode& context, const std::string& xpath);
// The string value of the last match.
std::optional<std::string> lastString(const platform::XMLNode& context, const std::string& xpath);
// An XPath string literal of any text (concat() when it holds both kinds of quote).
std::string xpathLiteral(const std::string& text);
// Percent escapes for every byte outside the unreserved and reserved characters of a URI (UTF-8 bytes).
std::string percentEscaped(const std::string& text);
// Every occurrence of `from` replaced by `to`.
std::string replacingAll(std::string text, const std::string& from, const std::string& to);
// A detached element made from text; null when it does not parse.
platform::XMLElement detachedRoot(const std::string& text, unsigned options);

} // namespace officexml
