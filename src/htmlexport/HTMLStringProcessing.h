#pragma once

#include <string>
#include <string_view>

// Every character that is not a letter, a decimal digit or one of "!@#$^*()-+=_{}[];." becomes "_".
std::string stringByReplacingInvalidCharacters(std::string_view text);
// " \r\n", "\r\n", " \n" and "\n" each replaced by a blank, in this order over the whole text.
std::string stringByReplacingLineEndingsBySpace(std::string_view text);
// Text for HTML element content and attribute values: & < > " and ' as character references.
std::string escapedHTMLString(std::string_view text);
// A relative path as a URL: every byte outside the unreserved set and "/" percent-encoded, so that names
// holding "#", "?" or blanks still lead to their file.
std::string percentEncodedPath(std::string_view path);
// Undoes percent escapes; a "%" without two hexadecimal digits stays as it is.
std::string percentDecodedPath(std::string_view path);
// Text for a single-quoted JavaScript string inside an HTML attribute: quotes, backslashes, line ends and
// markup characters as escapes.
std::string javaScriptStringLiteral(std::string_view text);
