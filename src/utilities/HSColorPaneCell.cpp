#include "utilities/HSColorPaneCell.h"

#include "platform/graphics/BezierPath.h"
#include "utilities/QXColorComparing.h"

using namespace platform;

void HSColorPaneCell::setBackgroundColor(std::optional<Color> color) {
    m_backgroundColor = std::move(color);
    m_frameColor.reset();
}

void HSColorPaneCell::drawWithFrame(const Rect& frame, View& view) {
    // A borderless button cell fills itself with its background colour.
    if (m_backgroundColor && m_backgroundColor->alphaComponent() > 0) {
        m_backgroundColor->setFill();
        BezierPath::fillRect(frame);
    }
    ButtonCell::drawWithFrame(frame, view);
    if (!m_backgroundColor)
        return;
    if (m_backgroundColor->alphaComponent() != 0) {
        if (state() == ControlStateValue::On) {
            BezierPath path = BezierPath::withRect(frame.insetBy(1, 1));
            path.setLineWidth(2);
            Color::blackColor().setStroke();
            path.stroke();
            Color::whiteColor().setStroke();
            BezierPath::strokeRect(frame.insetBy(0.5, 0.5));
        } else {
            if (!m_frameColor)
                m_frameColor = darkenColorByValue(*m_backgroundColor, 0.25f);
            m_frameColor->setStroke();
            BezierPath::strokeRect(frame.insetBy(0.5, 0.5));
        }
        return;
    }
    Rect r = frame.insetBy(0.5, 0.5);
    BezierPath path = BezierPath::withRect(r);
    path.moveTo({r.minX(), r.minY()});
    path.lineTo({r.maxX(), r.maxY()});
    path.moveTo({r.minX(), r.maxY()});
    path.lineTo({r.maxX(), r.minY()});
    Color::whiteColor().setFill();
    BezierPath::withRect(r).fill();
    Color::gray(2.0 / 3.0).setStroke();
    path.stroke();
}
