#pragma once

#include "platform/text/Range.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

constexpr char16_t objectReplacementCharacter = 0xFFFC; // stands for an attachment
constexpr char16_t lineSeparator = 0x2028;
constexpr char16_t paragraphSeparator = 0x2029;

// Text is UTF-8 in std::string; lengths, offsets and ranges that callers see count UTF-16 code units, so a
// character outside the Basic Multilingual Plane counts 2. Malformed UTF-8 bytes count as one U+FFFD each.

// The code point at byte `offset`, advancing `offset` past it; U+FFFD for a malformed sequence.
char32_t decodeUtf8(std::string_view utf8, size_t& offset);
void appendUtf8(std::string& out, char32_t codePoint);
// Appends a code point as UTF-16 (a surrogate pair above U+FFFF; U+FFFD beyond U+10FFFF).
void appendUtf16(std::u16string& out, char32_t codePoint);
// The text without leading and trailing ASCII white space.
std::string trimmedWhitespace(std::string_view text);

size_t utf16Length(std::string_view utf8);
// The UTF-16 offset of a byte offset; a byte offset inside a character counts from that character's start.
size_t utf16OffsetFromUtf8Offset(std::string_view utf8, size_t byteOffset);
// The byte offset of a UTF-16 offset, clamped to the text; an offset between the halves of a surrogate pair
// gives the start of that character.
size_t utf8OffsetFromUtf16Offset(std::string_view utf8, size_t utf16Offset);
// The text of a UTF-16 range, clamped to the text.
std::string substringWithRange(std::string_view utf8, Range utf16Range);

std::u16string utf8ToUtf16(std::string_view utf8);
// Unpaired surrogates become U+FFFD.
std::string utf16ToUtf8(std::u16string_view utf16);

// Case mapping through ICU; an empty locale is the root locale.
std::string uppercaseString(std::string_view utf8, const std::string& locale = {});
std::string lowercaseString(std::string_view utf8, const std::string& locale = {});
std::string foldCase(std::string_view utf8);

// White space, line separators and control or format characters.
bool isWhitespaceOrControl(char32_t codePoint);
// Unicode white space, line breaks included.
bool isWhitespaceOrNewline(char32_t codePoint);
// The text without leading and trailing Unicode white space and line breaks.
std::string trimmedWhitespaceAndNewlines(std::string_view text);
// Letters of any script, and decimal digits of any script.
bool isLetter(char32_t codePoint);
bool isDecimalDigit(char32_t codePoint);

// The UTF-16 ranges of the words of the text (Unicode word boundaries, locale-sensitive); the spaces and
// punctuation between words are not words.
std::vector<Range> wordRanges(std::string_view utf8, const std::string& locale = {});
// The UTF-16 ranges of the lines without their terminators (LF, CR, CR LF, U+0085, U+2028, U+2029). A
// terminator at the very end starts no further line; the empty text has no lines.
std::vector<Range> lineRanges(std::string_view utf8);

} // namespace platform
