#include "utilities/HSInfoTagBgView.h"

#include "platform/graphics/BezierPath.h"

using namespace platform;

void HSInfoTagBgView::drawRect(const Rect&) {
    BezierPath path = BezierPath::withRect(bounds());
    if (m_tintColor) {
        m_tintColor->setFill();
        path.fill();
    }
    if (m_borderColor) {
        m_borderColor->setStroke();
        path.stroke();
    }
}
