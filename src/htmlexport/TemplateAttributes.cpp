/*
 * Converts colours and fonts between platform values and the text stored in template attributes.
 * Fonts are split into family, size, weight and traits on writing, and looked up again through the
 * font manager on reading. The two weight scales meet only in the two weight functions, so other
 * code should not mix them.
 */
#include "htmlexport/TemplateAttributes.h"

#include "utilities/QXCustomXMLAttributes.h"

#include "platform/foundation/Format.h"

#include <cmath>

// Components are clamped to 0..1 before scaling, so none can spill into its neighbour's byte. Red
// 1, green 0.5 and blue 0 become 255, 128 and 0, stored as "16744448".
void setTemplateColor(platform::XMLElement& element, const platform::Color& color, const std::string& name) {
    auto rgb = color.toRGB();
    auto component = [](double value) {
        return static_cast<unsigned>(std::lround(std::clamp(value, 0.0, 1.0) * 255.0));
    };
    unsigned value =
        component(rgb.redComponent()) << 16 | component(rgb.greenComponent()) << 8 | component(rgb.blueComponent());
    element.setAttribute(name, std::to_string(value));
}

platform::Color templateColor(const platform::XMLElement& element, const std::string& name) {
    unsigned value = unsignedIntValueForAttributeValue(element, name, 0);
    return platform::Color::rgb(((value >> 16) & 0xff) / 255.0, ((value >> 8) & 0xff) / 255.0, (value & 0xff) / 255.0);
}

// Weights from 10 up all become 900, so 11 comes back from platformFontWeight as 9.
int templateFontWeight(int platformWeight) {
    return platformWeight < 10 ? platformWeight * 100 : 900;
}

// Integer division drops the remainder: 850 gives 8. Anything above 900 gives 15.
int platformFontWeight(int templateWeight) {
    return templateWeight <= 900 ? templateWeight / 100 : 15;
}

std::string templateFontSize(double size) {
    std::string text = platform::format("%.4f", size);
    // The decimal point stops this loop, so 100 goes from "100.0000" to "100." and then "100",
    // keeping its own zeros.
    while (!text.empty() && text.back() == '0')
        text.pop_back();
    if (!text.empty() && text.back() == '.')
        text.pop_back();
    return text;
}

// Without a font the attributes are still written, with an empty face that templateFont reads back
// as no font.
void setTemplateFont(platform::XMLElement& element, const std::optional<platform::Font>& font, bool underline) {
    element.setAttribute("m_fontFace", font ? font->familyName() : "");
    element.setAttribute("m_iFontSize", templateFontSize(font ? font->pointSize() : 0));
    element.setAttribute("m_iFontWeight", std::to_string(templateFontWeight(font ? font->weight() : 0)));
    setBoolValueForAttribute(element, fontIsItalic(font), "m_bItalic");
    setBoolValueForAttribute(element, underline, "m_bUnderline");
}

std::optional<platform::Font> templateFont(const std::string& family, int templateWeight, int size, bool italic) {
    if (family.empty())
        return std::nullopt;
    // The font manager picks faces by trait before weight: a bold weight asks for the bold trait as well.
    const int weight = platformFontWeight(templateWeight);
    // Template weight 900 gives 9 and asks for bold; 800 gives 8 and does not.
    const uint32_t traits =
        (italic ? uint32_t(platform::ItalicFontMask) : 0u) | (weight >= 9 ? uint32_t(platform::BoldFontMask) : 0u);
    return platform::FontManager::shared().fontWithFamily(family, traits, weight, size);
}

std::optional<platform::Font> templateFont(const platform::XMLElement& element) {
    auto family = element.attributeValue("m_fontFace");
    if (!family)
        return std::nullopt;
    return templateFont(*family, intValueForAttributeValue(element, "m_iFontWeight", 0),
                        intValueForAttributeValue(element, "m_iFontSize", 0),
                        boolValueForAttributeValue(element, "m_bItalic", false));
}

std::optional<platform::Font> defaultTemplateFont(bool bold) {
    // The weights 11 and 5 are on the platform scale, not the template's 100..900.
    return platform::FontManager::shared().fontWithFamily("Arial", bold ? uint32_t(platform::BoldFontMask) : 0u,
                                                          bold ? 11 : 5, 14);
}

bool fontIsItalic(const std::optional<platform::Font>& font) {
    return font && (font->traits() & platform::ItalicFontMask) != 0;
}
