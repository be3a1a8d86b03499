#pragma once

#include "platform/foundation/PropertyValue.h"

#include <string>
#include <vector>

// Extracts words from a text with regular expressions (PCRE2, close to the ECMAScript syntax, on the UTF-8
// text): each capture 1 of the first expression is a word, or, with a second expression, the text in which
// each capture 1 of the second expression is a word. Matches never split a character, an empty match moves
// the search on by one character, and a pattern that takes too long to match stops the extraction.
class QXSuggestionsTool {
public:
    // `ranges`, when given, receives one key per capture of the first expression, "{location, length}" in
    // bytes of the text, whose value holds the captures of the second expression inside it, counted from the
    // capture's start.
    static std::vector<std::string> listFromString(const std::string& text, const std::string& regEx,
                                                   const std::string& subRegEx,
                                                   platform::PropertyValue::Dictionary* ranges = nullptr);

private:
    static void extract(const std::string& text, const std::string& regEx, const std::string& subRegEx,
                        platform::PropertyValue::Dictionary* ranges, std::vector<std::string>& words);
};
