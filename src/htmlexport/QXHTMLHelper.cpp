/*
 * Converts colours to and from hexadecimal HTML text, writes text attributes as CSS declarations
 * and shortens a string to a given width. The two colour functions share the range 0 to 255:
 * components are truncated to bytes on the way out and divided by 255 on the way in.
 */
#include "htmlexport/QXHTMLHelper.h"

#include "htmlexport/TemplateAttributes.h"

#include "utilities/QXStringPathExtension.h"

#include "platform/foundation/Format.h"
#include "platform/text/TextUtilities.h"

#include <cstdlib>

namespace {

// Components are stored as fractions of 255: the epsilon keeps 127/255 at 127 after the round trip.
int byteOf(double component) {
    // Truncates rather than rounds: 0.5 gives 127.5 and so 127. The clamp below keeps each
    // component to two digits, so 1.2 (306) becomes 255.
    const int value = static_cast<int>(component * 255.0 + 1e-7);
    return value < 0 ? 0 : value > 255 ? 255 : value;
}

// Reads two digits from `at`, the high one first: "1f" gives 1 * 16 + 15 = 31. The caller must
// make sure that both positions exist, as no length is checked here.
std::optional<int> hexPair(const std::string& text, size_t at) {
    int value = 0;
    for (size_t i = at; i < at + 2; ++i) {
        const char c = text[i];
        value *= 16;
        if (c >= '0' && c <= '9')
            value += c - '0';
        else if (c >= 'a' && c <= 'f')
            value += c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            value += c - 'A' + 10;
        else
            return std::nullopt;
    }
    return value;
}

} // namespace

std::string QXHTMLHelper::getHTMLRepresentationForColor(const platform::Color& color) {
    const platform::Color rgb = color.toRGB();
    return platform::format("#%02x%02x%02x", byteOf(rgb.redComponent()), byteOf(rgb.greenComponent()),
                            byteOf(rgb.blueComponent()));
}

std::optional<platform::Color> QXHTMLHelper::getColorForHTMLRepresentation(const std::string& text) {
    if (text.size() != 7 && text.size() != 9)
        return std::nullopt;
    const std::string digits = text.substr(1);
    size_t at = 0;
    int alpha = 255;
    // Eight digits put alpha first, so the colour pairs start at 2: "#80FF0000" is red with alpha
    // 128/255. Six digits leave alpha at 255, which is opaque.
    if (digits.size() == 8) {
        auto value = hexPair(digits, 0);
        if (!value)
            return std::nullopt;
        alpha = *value;
        at = 2;
    }
    auto red = hexPair(digits, at), green = hexPair(digits, at + 2), blue = hexPair(digits, at + 4);
    if (!red || !green || !blue)
        return std::nullopt;
    return platform::Color::rgb(*red / 255.0, *green / 255.0, *blue / 255.0, alpha / 255.0);
}

std::string QXHTMLHelper::getCSSRepresentationForTextAttributes(const platform::TextRunAttributes& attributes) {
    std::string css = "color: " + getHTMLRepresentationForColor(attributes.foregroundColor) + ";\n";
    css += attributes.underline != platform::LayoutUnderline::None ? "text-decoration: underline;\n"
                                                                   : "text-decoration: none;\n";
    css += fontIsItalic(attributes.font) ? "font-style: italic;\n" : "font-style: normal;\n";
    // The weight is reduced to two values: 600 gives normal, 700 gives bold, and a missing font
    // gives normal.
    css += attributes.font && templateFontWeight(attributes.font->weight()) >= 700 ? "font-weight: bold;\n"
                                                                                   : "font-weight: normal;\n";
    return css;
}

std::string QXHTMLHelper::getTextEllipsesForText(const std::string& text, const std::optional<platform::Font>& font,
                                                 int maxWidth) {
    if (text.empty())
        return text;
    const std::string line = stringByReplacingLineEndingsWithSpace(text);
    platform::TextRunAttributes attributes;
    attributes.font = font ? *font : platform::Font::systemFont(10);
    platform::LayoutParagraphStyle paragraph;
    paragraph.lineBreakMode = platform::LineBreakMode::Clipping;
    const platform::TextLayout layout(line, attributes, paragraph);
    // The comparison is strict: a line exactly as wide as `maxWidth` is cut too.
    if (maxWidth > layout.exactSizeWithWidth(0).width)
        return line;
    const size_t byteIndex = layout.indexAtPoint({static_cast<double>(maxWidth) - 10, 4}, 0);
    // The layout's index counts UTF-8 bytes but the substring counts UTF-16 units; unconverted, a
    // cut after non-ASCII text would land too far on.
    const size_t characters = platform::utf16OffsetFromUtf8Offset(line, byteIndex);
    // The minimum of 8 can exceed the text, hence the cap by its length: a five-character line
    // that does not fit stays whole and still gets the ellipsis.
    const size_t kept = std::max<size_t>(8, characters);
    return platform::substringWithRange(line, {0, std::min(kept, platform::utf16Length(line))}) + "\u2026";
}
