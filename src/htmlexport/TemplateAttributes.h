#pragma once

#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/xml/XMLElement.h"

#include <optional>
#include <string>

// Value forms of the template file's attributes.

// The 24-bit number 0xRRGGBB in decimal, components rounded; a missing or empty attribute reads as black.
void setTemplateColor(platform::XMLElement& element, const platform::Color& color, const std::string& name);
platform::Color templateColor(const platform::XMLElement& element, const std::string& name);

// Platform weights (0..15) as the 100..900 scale and back.
int templateFontWeight(int platformWeight);
int platformFontWeight(int templateWeight);
// Point size with at most four decimals, no trailing zeros or point ("14", "10.5").
std::string templateFontSize(double size);

// The five font attributes: "m_fontFace", "m_iFontSize", "m_iFontWeight", "m_bItalic" and the underline flag.
void setTemplateFont(platform::XMLElement& element, const std::optional<platform::Font>& font, bool underline);
// The font rebuilt from family, weight, whole size and italic trait; none when the family is unknown.
std::optional<platform::Font> templateFont(const std::string& family, int templateWeight, int size, bool italic);
// None when "m_fontFace" is missing.
std::optional<platform::Font> templateFont(const platform::XMLElement& element);

// The creation font of text items: "Arial" at 14 points, regular (or bold).
std::optional<platform::Font> defaultTemplateFont(bool bold = false);
bool fontIsItalic(const std::optional<platform::Font>& font);
