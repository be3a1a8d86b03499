#include "platform/text/ParagraphStyle.h"

#include <array>
#include <utility>

namespace platform {

namespace {

std::string alphabetic(int64_t number, char first) {
    std::string out;
    while (number > 0) {
        --number;
        out.insert(out.begin(), static_cast<char>(first + number % 26));
        number /= 26;
    }
    return out;
}

std::string roman(int64_t number, bool upper) {
    static const std::array<std::pair<int, const char*>, 13> table{{{1000, "m"},
                                                                    {900, "cm"},
                                                                    {500, "d"},
                                                                    {400, "cd"},
                                                                    {100, "c"},
                                                                    {90, "xc"},
                                                                    {50, "l"},
                                                                    {40, "xl"},
                                                                    {10, "x"},
                                                                    {9, "ix"},
                                                                    {5, "v"},
                                                                    {4, "iv"},
                                                                    {1, "i"}}};
    if (number <= 0 || number >= 4000)
        return std::to_string(number);
    std::string out;
    for (auto& [value, text] : table) {
        while (number >= value) {
            out += text;
            number -= value;
        }
    }
    if (upper)
        for (char& c : out)
            c = static_cast<char>(c - 'a' + 'A');
    return out;
}

std::string markerText(const std::string& token, int64_t number) {
    if (token == "disc")
        return "\xE2\x80\xA2";
    if (token == "circle")
        return "\xE2\x97\xA6";
    if (token == "square")
        return "\xE2\x96\xAA";
    if (token == "box")
        return "\xE2\x96\xA1";
    if (token == "check")
        return "\xE2\x9C\x93";
    if (token == "diamond")
        return "\xE2\x97\x86";
    if (token == "hyphen")
        return "\xE2\x81\x83";
    if (token == "decimal")
        return std::to_string(number);
    if (token == "lower-alpha" || token == "lower-latin")
        return alphabetic(number, 'a');
    if (token == "upper-alpha" || token == "upper-latin")
        return alphabetic(number, 'A');
    if (token == "lower-roman")
        return roman(number, false);
    if (token == "upper-roman")
        return roman(number, true);
    return {};
}

} // namespace

std::string TextList::markerForItemNumber(int64_t itemNumber) const {
    size_t open = markerFormat.find('{');
    size_t close = markerFormat.find('}', open == std::string::npos ? 0 : open);
    if (open == std::string::npos || close == std::string::npos)
        return markerFormat;
    std::string marker = markerText(markerFormat.substr(open + 1, close - open - 1), itemNumber);
    if (marker.empty())
        return {};
    return markerFormat.substr(0, open) + marker + markerFormat.substr(close + 1);
}

} // namespace platform
