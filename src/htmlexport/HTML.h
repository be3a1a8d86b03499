#pragma once

#include <optional>
#include <string>

// The named HTML entities of a text replaced by their characters: the five markup entities and the 95
// entities of the ISO 8859-1 set ("&iexcl;" to "&yuml;"). Names match exactly, with their semicolon;
// "&nbsp;", the other sets and numeric references stay as they are. No text in, none out.
std::optional<std::string> decodeHTMLEntities(const std::optional<std::string>& text);
