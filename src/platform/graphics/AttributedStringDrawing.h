#pragma once

#include "platform/graphics/Font.h"
#include "platform/graphics/GeometryTypes.h"
#include "platform/graphics/TextLayout.h"
#include "platform/text/AttributedString.h"
#include "platform/text/FontDescriptor.h"
#include "platform/text/TextAttributes.h"

namespace platform {

// The installed face a descriptor stands for: in its family (or the family's stand-in, or the system
// font's family when neither is installed), the named face when the family has it and it is as bold and
// italic as asked, else the face nearest to the bold and italic flags. A size of 0 is the default size.
Font fontForDescriptor(const FontDescriptor& descriptor);
// The family, face, size and bold and italic traits of a font: what fontForDescriptor turns back into it.
FontDescriptor fontDescriptorForFont(const Font& font);

// How a run with these attributes is drawn: its font (Helvetica 12 when none), colours, underline and
// strikethrough (the line style; patterns draw solid), and the baseline raised by the offset plus a third
// of the font size per superscript level (lowered for subscripts).
TextRunAttributes textRunAttributesForAttributes(const TextAttributes& attributes);

// Attributed text is laid out a paragraph at a time, each in its own paragraph style: alignment, head,
// first-line and tail indents, line spacing and the spacing before and after paragraphs.

// The size of the text laid out in `width` (0: no limit): the widest line's right edge and the height
// of all paragraphs, in points and unrounded. An empty string has no size.
Size sizeOfAttributedString(const AttributedString& string, double width = 0);
// Draws into the current context with the top of the first line at the rect's top edge (maxY, or minY
// when flipped), laid out in the rect's width and clipped to the rect.
void drawAttributedStringInRect(const AttributedString& string, const Rect& rect);
// Draws without a width limit, the text's box starting at the point: its bottom-left corner, or its
// top-left corner in a flipped context.
void drawAttributedStringAtPoint(const AttributedString& string, Point point);

// Geometry of the text laid out in `width` (0: no limit) from its top-left corner, y down: the caret before
// a UTF-16 index, and the index nearest to a point.
Rect caretRectInAttributedString(const AttributedString& string, size_t index, double width);
size_t characterIndexInAttributedString(const AttributedString& string, Point point, double width);

} // namespace platform
