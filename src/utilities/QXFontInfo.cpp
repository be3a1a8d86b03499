#include "utilities/QXFontInfo.h"

#include <cstdlib>
#include <vector>

std::optional<platform::Font> fontWithStringFontInfo(const std::string& info) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t tab = info.find('\t', start);
        parts.push_back(info.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos)
            break;
        start = tab + 1;
    }
    if (parts.size() < 3)
        return std::nullopt;
    long style = std::strtol(parts[2].c_str(), nullptr, 10);
    uint32_t traits = 0;
    if (style & 1)
        traits |= platform::BoldFontMask;
    if (style & 2)
        traits |= platform::ItalicFontMask;
    double size = double(std::strtol(parts[1].c_str(), nullptr, 10));
    return platform::Font::withFamily(parts[0], traits, 0, size);
}
