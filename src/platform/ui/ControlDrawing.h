#pragma once

#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/GeometryTypes.h"
#include "platform/text/ParagraphStyle.h"

#include <string>

namespace platform {

// The look shared by the controls: plain flat shapes in a few greys and one accent colour, so that every
// backend shows the same pixels.
namespace controlLook {
Color accent();
Color face(bool pressed, bool enabled);
Color border(bool enabled);
Color text(bool enabled);
// A rounded, bordered rectangle.
void drawBezel(const Rect& rect, const Color& fill, const Color& stroke, double radius = 4);
// One line of text centred vertically in the rect, aligned within it and truncated at the tail.
void drawLabel(const std::string& text, const Rect& rect, const Font& font, const Color& color,
               TextAlignment alignment = TextAlignment::Center);
// The width of one line of text.
double labelWidth(const std::string& text, const Font& font);
// A check mark or a dash inside a square box.
void drawCheckMark(const Rect& box, bool mixed, const Color& color);
} // namespace controlLook

} // namespace platform
