/*
 * Runs one or two regular expressions over a text and collects what their first capture groups
 * hold. extract() walks through the matches of the first expression and, when there is a second,
 * calls itself on each captured piece with that one as the only expression, so the recursion is at
 * most two levels deep. Both levels append to the same word list. A pattern that does not compile
 * adds no words, and words found before a match gives up are kept.
 */
#include "window/QXSuggestionsTool.h"

// Has to precede the include: it maps the generic pcre2 names to the 8-bit functions, which fit
// the bytes of std::string.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <memory>

namespace {

// Bounds the backtracking of one match, so that a pattern meeting a hostile answer gives up instead of
// taking the application's time.
constexpr uint32_t MatchLimit = 1'000'000;
// Limits how deeply backtracking may nest, while MatchLimit bounds the total work; exceeding
// either makes pcre2_match return a negative code.
constexpr uint32_t DepthLimit = 10'000;

std::string rangeKey(size_t location, size_t length) {
    return "{" + std::to_string(location) + ", " + std::to_string(length) + "}";
}

// The length of the UTF-8 character that starts at the offset (1 for a stray byte).
size_t characterLength(const std::string& text, size_t offset) {
    // The offset must lie inside the text.
    const auto lead = static_cast<unsigned char>(text[offset]);
    size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    // Counts only continuation bytes that are really there: for E2 82 followed by "a" the lead
    // byte announces 3, but the result is 2, so the "a" is not skipped.
    size_t available = 1;
    while (available < length && offset + available < text.size() &&
           (static_cast<unsigned char>(text[offset + available]) & 0xC0) == 0x80)
        ++available;
    return available;
}

} // namespace

std::vector<std::string> QXSuggestionsTool::listFromString(const std::string& text, const std::string& regEx,
                                                           const std::string& subRegEx,
                                                           platform::PropertyValue::Dictionary* ranges) {
    std::vector<std::string> words;
    extract(text, regEx, subRegEx, ranges, words);
    return words;
}

void QXSuggestionsTool::extract(const std::string& text, const std::string& regEx, const std::string& subRegEx,
                                platform::PropertyValue::Dictionary* ranges, std::vector<std::string>& words) {
    if (regEx.empty())
        return;
    int errorCode = 0;
    PCRE2_SIZE errorOffset = 0;
    // Invalid UTF-8 in an answer is matched around, never into.
    std::unique_ptr<pcre2_code, decltype(&pcre2_code_free)> code(
        pcre2_compile(reinterpret_cast<PCRE2_SPTR>(regEx.data()), regEx.size(),
                      PCRE2_UTF | PCRE2_MATCH_INVALID_UTF | PCRE2_ALT_BSUX | PCRE2_NEVER_BACKSLASH_C, &errorCode,
                      &errorOffset, nullptr),
        &pcre2_code_free);
    if (!code)
        return;
    std::unique_ptr<pcre2_match_context, decltype(&pcre2_match_context_free)> context(
        pcre2_match_context_create(nullptr), &pcre2_match_context_free);
    // Sized from the pattern, so the offset vector has room for every group and a successful match
    // never returns 0.
    std::unique_ptr<pcre2_match_data, decltype(&pcre2_match_data_free)> match(
        pcre2_match_data_create_from_pattern(code.get(), nullptr), &pcre2_match_data_free);
    if (!context || !match)
        return;
    pcre2_set_match_limit(context.get(), MatchLimit);
    pcre2_set_depth_limit(context.get(), DepthLimit);
    const auto* subject = reinterpret_cast<PCRE2_SPTR>(text.data());
    size_t position = 0;
    // The end of the text is a valid position too, since an empty match can occur there. With the
    // pattern x* on "hé" the search starts at 0, 1 and 3, as "é" takes two bytes, and stops after
    // the empty match at 3.
    while (position <= text.size()) {
        // The whole text is passed with a start offset instead of a shortened one, so lookbehind
        // and ^ still see what precedes the position, and the offsets returned count from the
        // start of the text.
        const int found = pcre2_match(code.get(), subject, text.size(), position, 0, match.get(), context.get());
        if (found < 0)
            return; // no further match, or the match gave up
        const PCRE2_SIZE* vector = pcre2_get_ovector_pointer(match.get());
        const size_t start = vector[0], end = vector[1];
        // A count of 2 or more does not prove that group 1 took part: for (a)|(b) matching "b" the
        // count is 3 and group 1 is unset. Empty captures are passed over, and a pattern without a
        // group yields no words.
        if (found >= 2 && vector[2] != PCRE2_UNSET && vector[3] > vector[2]) {
            const size_t location = vector[2], length = vector[3] - vector[2];
            const std::string captured = text.substr(location, length);
            platform::PropertyValue::Dictionary* inner = nullptr;
            if (ranges) {
                auto& slot = (*ranges)[rangeKey(location, length)];
                slot = platform::PropertyValue::Dictionary{};
                inner = &slot.mutableDictionary();
            }
            // For the text ["ab","cd"] with \[(.*)\] and "(\w+)", the outer capture has the key
            // {1, 9}; inside it ab is {1, 2} and cd is {6, 2}, counted from the capture's start.
            if (!subRegEx.empty())
                extract(captured, subRegEx, {}, inner, words);
            else
                words.push_back(captured);
        }
        // Go on after the match; an empty match steps over one character.
        if (end > start)
            position = end;
        else if (end < text.size())
            position = end + characterLength(text, end);
        else
            return;
    }
}

#undef PCRE2_CODE_UNIT_WIDTH
