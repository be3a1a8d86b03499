#pragma once

#include <string>
#include <string_view>

// Every character that is not a letter, a decimal digit or one of "!@#$^*()-+=_{}[];." becomes "_".
std::string stringByReplacingInvalidCharacters(std::string_view text);
// Text for HTML element content and attribute values: & < > " and ' as character references.
std::string escapedHTMLString(std::string_view text);
// A relative path as a URL: every byte outside the unreserved set and "/" percent-encoded, so that names
// holding "#", "?" or blanks still lead to their file.
std::string percentEncodedPath(std::string_view path);
