#pragma once

#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/TextLayout.h"

#include <optional>
#include <string>

// Colour and text utilities shared by the page renderers. No state: every operation is static.
class QXHTMLHelper {
public:
    // "#" and six lower-case hexadecimal digits; each component times 255, truncated; alpha ignored.
    static std::string getHTMLRepresentationForColor(const platform::Color& color);
    // "#RRGGBB" or "#AARRGGBB" (the first character is not checked); none for any other length or for
    // pairs that are not hexadecimal.
    static std::optional<platform::Color> getColorForHTMLRepresentation(const std::string& text);
    // color, text-decoration, font-style and font-weight declarations of the attributes, one a line.
    static std::string getCSSRepresentationForTextAttributes(const platform::TextRunAttributes& attributes);
    // The text with its runs of white space and line ends made single blanks, cut where it passes
    // `maxWidth` - 10 points with an ellipsis (keeping at least 8 characters) when it does not fit. A missing
    // font is the 10-point system font.
    static std::string getTextEllipsesForText(const std::string& text, const std::optional<platform::Font>& font,
                                              int maxWidth);
};
