#include "utilities/QXFont.h"

using platform::Font;
using platform::FontManager;

std::optional<Font> fontWithFamilyFaceSize(const Font& font, const std::optional<std::string>& family,
                                           const std::optional<std::string>& face, double size) {
    if (size == 0 && !family && !face)
        return font;
    std::string familyName = family ? *family : font.familyName();
    std::string faceWanted = face ? *face : font.faceName();
    double pointSize = size == 0 ? font.pointSize() : size;
    for (const auto& member : FontManager::shared().availableMembersOfFontFamily(familyName))
        if (member.faceName == faceWanted)
            return Font::withName(member.postScriptName, pointSize);
    return std::nullopt;
}

std::string faceName(const Font& font) {
    return font.faceName();
}
