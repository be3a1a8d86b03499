#include "utilities/FontList.h"

#include <algorithm>
#include <cctype>

using platform::Font;
using platform::FontManager;

namespace {

const std::map<std::string, FontFamilyEntry>& store() {
    static const std::map<std::string, FontFamilyEntry> families = [] {
        std::map<std::string, FontFamilyEntry> out;
        const double size = Font::systemFontSize();
        FontManager& manager = FontManager::shared();
        for (const std::string& family : manager.availableFontFamilies()) {
            if (family == "GB18030 Bitmap")
                continue;
            auto font = Font::withFamily(family, 0, 5, size);
            if (!font)
                continue;
            FontFamilyEntry entry{{family, *font}, {}, {}};
            for (const auto& member : manager.availableMembersOfFontFamily(family)) {
                auto face = Font::withFamily(family, member.traits, member.weight, size);
                if (member.faceName.empty() || !face)
                    continue;
                entry.faceAttributedNames.push_back({member.faceName, *face});
                entry.faceNames.push_back(member.faceName);
            }
            out.emplace(family, std::move(entry));
        }
        return out;
    }();
    return families;
}

// How many characters of `text` a scanner reads when it scans `word` at the start: leading white
// space skipped, letters compared without case; 0 when the text does not begin with the word.
size_t scannedLength(const std::string& text, const std::string& word) {
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    if (word.empty() || text.size() - i < word.size())
        return 0;
    for (size_t k = 0; k < word.size(); ++k)
        if (std::tolower(static_cast<unsigned char>(text[i + k])) != std::tolower(static_cast<unsigned char>(word[k])))
            return 0;
    return i + word.size();
}

} // namespace

void loadFonts() {
    store();
}

std::vector<FontFamilyEntry> availableAttributedFontFamilies() {
    std::vector<FontFamilyEntry> out;
    for (const auto& [name, entry] : store())
        out.push_back(entry);
    return out;
}

std::vector<std::string> availableAttributedFontFamilyNames() {
    std::vector<std::string> out;
    for (const auto& [name, entry] : store())
        out.push_back(name);
    return out;
}

const FontFamilyEntry* attributedFontFamilyName(const std::string& family) {
    auto it = store().find(family);
    return it == store().end() ? nullptr : &it->second;
}

std::vector<std::string> fontFacesForFamilyName(const std::string& family) {
    const FontFamilyEntry* entry = attributedFontFamilyName(family);
    return entry ? entry->faceNames : std::vector<std::string>();
}

std::string similarFamilyForName(const std::string& name) {
    if (store().count(name))
        return name;
    size_t first = name.find_first_not_of('.'), last = name.find_last_not_of('.');
    std::string trimmed = first == std::string::npos ? std::string() : name.substr(first, last - first + 1);
    if (store().count(trimmed))
        return trimmed;
    std::string best;
    for (const auto& [family, entry] : store()) {
        size_t read = scannedLength(trimmed, family);
        if (read > best.size())
            best = trimmed.substr(0, read);
    }
    if (best.empty())
        return "Helvetica";
    // The scanner's text without the white space it skipped.
    size_t start = best.find_first_not_of(" \t\n\r");
    return best.substr(start == std::string::npos ? 0 : start);
}
