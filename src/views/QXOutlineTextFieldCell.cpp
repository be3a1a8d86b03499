/*
 * Draws a cell's title, or its string value when the title is empty, in its own colour or else the
 * control text colour.
 */
#include "views/QXOutlineTextFieldCell.h"

#include "platform/ui/ControlDrawing.h"

platform::Color QXOutlineTextFieldCell::drawingTextColor() const {
    return m_textColor.value_or(platform::controlLook::text(isEnabled()));
}

void QXOutlineTextFieldCell::drawWithFrame(const platform::Rect& frame, platform::View&) {
    const std::string text = title().empty() ? stringValue() : title();
    platform::controlLook::drawLabel(text, frame.insetBy(2, 0), font(), drawingTextColor(), alignment());
}
