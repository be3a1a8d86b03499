#pragma once

#include <string>

namespace platform {

// Simple case folding unit by unit (surrogates kept), so that indices into the result are those of the text.
std::u16string foldCaseByUnit(std::u16string text);
// Unicode punctuation of every kind.
bool isPunctuation(char32_t codePoint);

} // namespace platform
