#include "utilities/Drawing.h"

#include "platform/graphics/AttributedStringDrawing.h"
#include "platform/graphics/Font.h"

using namespace platform;

void drawCenteredInFrame(const std::string& text, const Rect& frame, const Color& color,
                         const std::optional<TextAttributes>& attributes) {
    TextAttributes used;
    if (attributes) {
        used = *attributes;
    } else {
        used.font = fontDescriptorForFont(Font::boldSystemFont(Font::systemFontSize()));
        used.foregroundColor = color;
    }
    AttributedString string(text, used);
    Size measured = sizeOfAttributedString(string, frame.width());
    Rect rect{frame.minX() + (frame.width() - measured.width) / 2,
              frame.minY() + (frame.height() - measured.height) / 2, measured.width, measured.height};
    drawAttributedStringInRect(string, rect);
}
