#include "platform/foundation/RegularExpression.h"

#include "platform/text/TextUtilities.h"

#include <regex.h>

#include <memory>

namespace platform {

namespace {

// The platform's code for a pattern that does not compile.
constexpr int64_t PatternError = 2048;

} // namespace

std::optional<RegularExpression> RegularExpression::withPattern(const std::string& pattern, unsigned options,
                                                                Error* error) {
    auto expression = std::make_unique<regex_t>();
    int flags = REG_EXTENDED;
    if (options & CaseInsensitive)
        flags |= REG_ICASE;
    if (options & AnchorsMatchLines)
        flags |= REG_NEWLINE;
    if (int code = regcomp(expression.get(), pattern.c_str(), flags); code != 0) {
        char message[256];
        regerror(code, expression.get(), message, sizeof message);
        setError(error, Error("NSCocoaErrorDomain", PatternError,
                              "The regular expression \"" + pattern + "\" is not valid.", message));
        return std::nullopt;
    }
    // Only a compiled expression is freed with regfree.
    std::shared_ptr<regex_t> compiled(expression.release(), [](regex_t* compiledExpression) {
        regfree(compiledExpression);
        delete compiledExpression;
    });
    return RegularExpression(pattern, std::move(compiled));
}

size_t RegularExpression::numberOfCaptureGroups() const {
    return m_compiled->re_nsub;
}

bool RegularExpression::matches(std::string_view text) const {
    auto match = firstMatch(text);
    return match && match->range().location == 0 && match->range().length == text.size();
}

std::optional<RegularExpression::Match> RegularExpression::firstMatch(std::string_view text, size_t start) const {
    if (start > text.size())
        return std::nullopt;
    std::vector<regmatch_t> found(numberOfCaptureGroups() + 1);
    found[0].rm_so = static_cast<regoff_t>(start);
    found[0].rm_eo = static_cast<regoff_t>(text.size());
    int flags = REG_STARTEND | (start > 0 ? REG_NOTBOL : 0);
    // REG_STARTEND bounds the search, so the text needs no terminator; data() of an empty view may be null.
    const char* bytes = text.data() ? text.data() : "";
    if (regexec(m_compiled.get(), bytes, found.size(), found.data(), flags) != 0)
        return std::nullopt;
    Match match;
    for (const regmatch_t& group : found) {
        if (group.rm_so < 0)
            match.groups.emplace_back();
        else
            match.groups.emplace_back(static_cast<size_t>(group.rm_so), static_cast<size_t>(group.rm_eo - group.rm_so));
    }
    return match;
}

std::vector<RegularExpression::Match> RegularExpression::allMatches(std::string_view text) const {
    std::vector<Match> matches;
    size_t start = 0;
    while (auto match = firstMatch(text, start)) {
        Range range = match->range();
        matches.push_back(std::move(*match));
        start = range.end();
        if (range.length == 0) {
            if (start >= text.size())
                break;
            decodeUtf8(text, start);
        }
    }
    return matches;
}

std::string RegularExpression::replaceMatches(std::string_view text, std::string_view replacementTemplate) const {
    std::string result;
    size_t copied = 0;
    for (const Match& match : allMatches(text)) {
        result.append(text.substr(copied, match.range().location - copied));
        for (size_t i = 0; i < replacementTemplate.size(); ++i) {
            char c = replacementTemplate[i];
            if (c == '\\' && i + 1 < replacementTemplate.size()) {
                result += replacementTemplate[++i];
            } else if (c == '$' && i + 1 < replacementTemplate.size() && replacementTemplate[i + 1] >= '0' &&
                       replacementTemplate[i + 1] <= '9') {
                size_t group = static_cast<size_t>(replacementTemplate[++i] - '0');
                if (group < match.groups.size() && match.groups[group].found())
                    result.append(text.substr(match.groups[group].location, match.groups[group].length));
            } else {
                result += c;
            }
        }
        copied = match.range().end();
    }
    result.append(text.substr(copied));
    return result;
}

} // namespace platform
