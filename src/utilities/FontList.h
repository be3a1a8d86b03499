#pragma once

#include "platform/graphics/Font.h"
#include "platform/ui/Menu.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

// The process's store of font families: each family's name and face names, each set in its own font
// at the system font size, built once.

// Keys of a family entry, as the entry dictionaries of the menus name them.
inline constexpr const char* QXFontAttributedName = "FontAttributedName";
inline constexpr const char* QXFontFaceAttributedNames = "QXFontFaceAttributedNames";
inline constexpr const char* QXFontFaceNames = "FontFaceNames";
inline constexpr const char* QXFontFaceMenu = "FontFaceMenu";

// A text set in a font.
struct FontAttributedText {
    std::string text;
    platform::Font font;
};

struct FontFamilyEntry {
    FontAttributedText attributedName;
    std::vector<FontAttributedText> faceAttributedNames; // in the font manager's order of members
    std::vector<std::string> faceNames;
    std::shared_ptr<const platform::Menu> faceMenu; // made on the first facesAttributedMenuForFamily
};

// Builds the store and the family menu (the application does this while starting); later calls do nothing.
void loadFonts();
// A copy of the menu of all families, untitled, in ascending order of the names: each item titled with the
// family name in its own font, the plain name as its represented object.
std::shared_ptr<platform::Menu> fontsAttributedMenu();
// A copy of the family's face menu, titled with the family name: each item titled with a face name in that
// face, the plain face name as its represented object. Null for a family not in the store.
std::shared_ptr<platform::Menu> facesAttributedMenuForFamily(const std::string& family);
std::vector<FontFamilyEntry> availableAttributedFontFamilies();
std::vector<std::string> availableAttributedFontFamilyNames();
// The family's entry; null for a family not in the store.
const FontFamilyEntry* attributedFontFamilyName(const std::string& family);
std::vector<std::string> fontFacesForFamilyName(const std::string& family);
// The stored family nearest a foreign family name: itself, without surrounding periods, the longest
// stored family it begins with (ignoring case and leading white space), or "Helvetica".
std::string similarFamilyForName(const std::string& name);
