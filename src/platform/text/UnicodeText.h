#pragma once

// UTF-8 <-> UTF-16 conversion shared by the text classes.

#include <string>
#include <string_view>

namespace platform::unicode {

// Converts UTF-8 to UTF-16; invalid bytes become U+FFFD.
std::u16string toUTF16(std::string_view utf8);
// Converts UTF-16 to UTF-8; an unpaired surrogate becomes U+FFFD.
std::string toUTF8(std::u16string_view utf16);
// Appends the UTF-8 form of one code point.
void appendUTF8(std::string& out, char32_t codePoint);
// Appends the UTF-16 form of one code point.
void appendUTF16(std::u16string& out, char32_t codePoint);

// The text without spaces, tabs, line feeds, carriage returns and form feeds at either end.
std::string trimmedWhitespace(std::string_view text);

constexpr char16_t objectReplacementCharacter = 0xFFFC;
constexpr char16_t lineSeparator = 0x2028;
constexpr char16_t paragraphSeparator = 0x2029;

} // namespace platform::unicode
