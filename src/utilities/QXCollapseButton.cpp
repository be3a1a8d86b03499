#include "utilities/QXCollapseButton.h"

#include "platform/graphics/BezierPath.h"
#include "platform/ui/ControlDrawing.h"

using namespace platform;

QXCollapseButton::QXCollapseButton(Rect frame) : Button(frame) {
    m_bkgImage = Image::named("tile");
    m_image = Image::named("triangle_off");
    m_alternateImage = Image::named("triangle_on");
    setButtonType(ButtonType::Toggle);
    buttonCell().setBordered(false);
    setImage(m_image);
}

void QXCollapseButton::drawRect(const Rect& rect) {
    if (m_bkgImage) {
        m_bkgImage->drawInRect(rect, {}, CompositingOperation::Copy, 1.0);
        controlLook::border(true).setStroke();
        BezierPath::strokeRect(rect.insetBy(0.5, 0.5));
    }
    cell().setImage(state() == ControlStateValue::On ? m_alternateImage : m_image);
    Button::drawRect(rect);
}
