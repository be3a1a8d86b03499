#include "utilities/HSColoredView.h"

#include "platform/graphics/BezierPath.h"
#include "platform/graphics/Graphics.h"

using namespace platform;

void HSColoredView::setBackgroundColor(std::optional<Color> color) {
    m_backgroundColor = std::move(color);
    setNeedsDisplay(true);
}

void HSColoredView::setXRadius(float radius) {
    m_xRadius = radius;
    setNeedsDisplay(true);
}

void HSColoredView::setYRadius(float radius) {
    m_yRadius = radius;
    setNeedsDisplay(true);
}

void HSColoredView::drawRect(const Rect& rect) {
    if (!m_backgroundColor || m_backgroundColor->alphaComponent() <= 0)
        return;
    m_backgroundColor->setFill();
    if (m_xRadius == 0 && m_yRadius == 0) {
        Graphics::StateGuard guard;
        Graphics::current()->setCompositingOperation(CompositingOperation::Copy);
        BezierPath::fillRect(rect);
    } else {
        BezierPath::withRoundedRect(rect, m_xRadius, m_yRadius).fill();
    }
}
