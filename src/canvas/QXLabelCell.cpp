/*
 * Measures and draws one text through the context's text measurer. The size methods differ just in
 * the width they pass to boundingSize; layout takes cellSize, and draw wraps at the resulting
 * bounds, so new contents need a layout before they are drawn.
 */
#include "canvas/QXLabelCell.h"

#include "canvas/QXLayoutContext.h"
#include "platform/graphics/Graphics.h"

#include <cfloat>

using platform::Rect;
using platform::Size;

// Neither measures nor asks for a redraw: the bounds stay those of the old text until the next
// layout.
void QXLabelCell::setContentsString(const std::string& text, const QXTextAttributes& attributes) {
    m_text = text;
    m_attributes = attributes;
    m_validTextLayout = false;
}

Size QXLabelCell::boundingSize(double width) {
    if (!context() || m_text.empty())
        return {};
    return context()->textMeasurer().layout(m_text, m_attributes, width).usedSize();
}

Size QXLabelCell::cellSize() {
    return boundingSize(1200);
}

void QXLabelCell::layout() {
    Size size = cellSize();
    storedBounds() = Rect({0, 0}, size);
    storedFrame().size = size;
    m_validTextLayout = true;
}

void QXLabelCell::invalidateLayout() {
    QXLayoutCell::invalidateLayout();
    m_validTextLayout = false;
}

Size QXLabelCell::sizeToFitWidth(float width) {
    return boundingSize(width);
}

// The height is ignored; the practically unlimited width keeps lines from wrapping.
Size QXLabelCell::sizeToFitHeight(float /*height*/) {
    return boundingSize(FLT_MAX);
}

Size QXLabelCell::sizeWithWidth(float width) {
    return {width, boundingSize(width).height};
}

void QXLabelCell::setDrawsText(bool flag) {
    m_disableDrawing = !flag;
    setNeedsDisplay();
}

void QXLabelCell::draw() {
    if (m_disableDrawing || m_text.empty() || !context())
        return;
    Rect b = bounds();
    // Text starts at the top left corner, which is maxY since y grows upwards.
    context()->textMeasurer().draw(m_text, m_attributes, b.size.width, {b.origin.x, b.maxY()});
}
