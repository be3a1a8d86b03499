/*
 * Builds the text attributes for chart labels and measures and draws text with them; measuring and
 * drawing both treat an empty text as nothing, so callers need no check of their own.
 */
#include "gantt/QXGanttText.h"

#include "platform/graphics/AttributedStringDrawing.h"
#include "platform/graphics/Font.h"

platform::TextAttributes QXGanttLabelAttributes(double fontSize, const platform::Color& color,
                                                platform::TextAlignment alignment) {
    platform::TextAttributes attributes;
    attributes.font = platform::fontDescriptorForFont(platform::Font::systemFont(fontSize));
    attributes.foregroundColor = color;
    platform::ParagraphStyle paragraph;
    // The alignment travels in the paragraph style, so it is set before the style goes into the
    // attributes.
    paragraph.alignment = alignment;
    attributes.paragraphStyle = paragraph;
    return attributes;
}

platform::Size QXGanttLabelSize(const std::string& text, const platform::TextAttributes& attributes) {
    if (text.empty())
        return {};
    return platform::sizeOfAttributedString(platform::AttributedString(text, attributes));
}

void QXGanttDrawLabel(const std::string& text, const platform::TextAttributes& attributes, const platform::Rect& rect) {
    if (!text.empty())
        platform::drawAttributedStringInRect(platform::AttributedString(text, attributes), rect);
}
