#include "utilities/FontList.h"

#include <algorithm>
#include <cctype>
#include <mutex>

using platform::Font;
using platform::FontManager;

namespace {

std::map<std::string, FontFamilyEntry>& mutableStore() {
    static std::map<std::string, FontFamilyEntry> families = [] {
        std::map<std::string, FontFamilyEntry> out;
        const double size = Font::systemFontSize();
        FontManager& manager = FontManager::shared();
        for (const std::string& family : manager.availableFontFamilies()) {
            if (family == "GB18030 Bitmap")
                continue;
            auto font = Font::withFamily(family, 0, 5, size);
            if (!font)
                continue;
            FontFamilyEntry entry{{family, *font}, {}, {}, nullptr};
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

const std::map<std::string, FontFamilyEntry>& store() {
    return mutableStore();
}

std::shared_ptr<platform::MenuItem> attributedItem(const FontAttributedText& title) {
    auto item = std::make_shared<platform::MenuItem>();
    item->setAttributedTitle(title.text, title.font);
    item->setRepresentedObject(title.text);
    return item;
}

const platform::Menu& familyMenu() {
    static const std::shared_ptr<const platform::Menu> menu = [] {
        auto out = std::make_shared<platform::Menu>("");
        for (const auto& [family, entry] : store())
            out->addItem(attributedItem(entry.attributedName));
        return out;
    }();
    return *menu;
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
    familyMenu();
}

std::shared_ptr<platform::Menu> fontsAttributedMenu() {
    return familyMenu().copy();
}

std::shared_ptr<platform::Menu> facesAttributedMenuForFamily(const std::string& family) {
    static std::mutex mutex;
    auto it = mutableStore().find(family);
    if (it == mutableStore().end())
        return nullptr;
    FontFamilyEntry& entry = it->second;
    std::lock_guard lock(mutex);
    if (!entry.faceMenu) {
        auto menu = std::make_shared<platform::Menu>(family);
        for (const FontAttributedText& face : entry.faceAttributedNames)
            menu->addItem(attributedItem(face));
        entry.faceMenu = std::move(menu);
    }
    return entry.faceMenu->copy();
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
