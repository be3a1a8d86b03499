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
// The converters' text helpers, shared: percent escapes decoded; the last component of a path; its extension;
// a name reduced to one safe file-name component (the fallback for "", "." and ".."); text escaped for XML;
// a snippet's placeholders filled in one pass (inserted text is never searched again).
std::string percentDecoded(const std::string& text);
std::string lastComponent(const std::string& path);
std::string extension(const std::string& path);
std::string safeFileName(const std::string& name, const std::string& fallback);
std::string escaped(const std::string& text);
std::string filled(const std::string& snippet, const std::vector<std::pair<std::string, std::string>>& values);
// A detached element made from text; null when it does not parse.
platform::XMLElement detachedRoot(const std::string& text, unsigned options);

} // namespace officexml
