#include "utilities/Statistic.h"

#include "platform/text/TextUtilities.h"

namespace {

int64_t totalLength(const std::vector<platform::Range>& ranges) {
    int64_t total = 0;
    for (const platform::Range& range : ranges)
        total += static_cast<int64_t>(range.length);
    return total;
}

} // namespace

int64_t countOfWords(const std::string& text) {
    return static_cast<int64_t>(platform::wordRanges(text).size());
}

int64_t countOfChars(const std::string& text) {
    return totalLength(platform::wordRanges(text));
}

int64_t countOfCharsNoSpaces(const std::string& text) {
    return totalLength(platform::lineRanges(text));
}
