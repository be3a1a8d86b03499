#pragma once

#include <cstdint>
#include <string>

// Text statistics, counted in UTF-16 units.
// The words found by Unicode word boundaries in the user's locale.
int64_t countOfWords(const std::string& text);
// The summed lengths of those words: spaces and punctuation between words do not count.
int64_t countOfChars(const std::string& text);
// The summed lengths of the lines without their line breaks: spaces inside lines count.
int64_t countOfCharsNoSpaces(const std::string& text);
