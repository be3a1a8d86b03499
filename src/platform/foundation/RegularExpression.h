#pragma once

#include "platform/foundation/Error.h"
#include "platform/text/Range.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct re_pattern_buffer;

namespace platform {

// A POSIX extended regular expression (<regex.h>). Matching follows the C library's rules: leftmost, then
// longest. Match ranges count UTF-8 bytes of the searched text, unlike text ranges elsewhere.
class RegularExpression {
public:
    enum Options : unsigned {
        CaseInsensitive = 1,
        // "^" and "$" match at line breaks, and "." does not match a line break.
        AnchorsMatchLines = 2,
    };

    struct Match {
        // The whole match first, then each capture group; a group that took no part is not found.
        std::vector<Range> groups;
        Range range() const { return groups.front(); }
    };

    // Nothing, and an error with the compiler's message, for a pattern that does not compile.
    static std::optional<RegularExpression> withPattern(const std::string& pattern, unsigned options = 0,
                                                        Error* error = nullptr);

    const std::string& pattern() const { return m_pattern; }
    size_t numberOfCaptureGroups() const;

    // Whether the pattern matches the whole text.
    bool matches(std::string_view text) const;
    // The first match at or after byte `start`.
    std::optional<Match> firstMatch(std::string_view text, size_t start = 0) const;
    // Every match, left to right, none overlapping; an empty match moves the search on by one character.
    std::vector<Match> allMatches(std::string_view text) const;
    // Every match replaced by the template, in which "$0" to "$9" stand for the groups and a backslash takes
    // the next character literally.
    std::string replaceMatches(std::string_view text, std::string_view replacementTemplate) const;

private:
    RegularExpression(std::string pattern, std::shared_ptr<re_pattern_buffer> compiled)
        : m_pattern(std::move(pattern)), m_compiled(std::move(compiled)) {}

    std::string m_pattern;
    std::shared_ptr<re_pattern_buffer> m_compiled;
};

} // namespace platform
