#include "utilities/HSOutlineTextNoteCell.h"

#include "platform/foundation/Bundle.h"
#include "platform/graphics/AttributedStringDrawing.h"
#include "platform/graphics/BezierPath.h"
#include "platform/graphics/Graphics.h"
#include "utilities/HSOutlineTextCell.h"
#include "utilities/NSBezierPathEx.h"
#include "utilities/QXLineStyle.h"
#include "utilities/ShadowEx.h"

#include <cmath>

using namespace platform;

void HSOutlineTextNoteCell::setText(const AttributedString& text) {
    if (text == m_text)
        return;
    m_text = text;
    m_cacheSize = {-1, -1};
}

Size HSOutlineTextNoteCell::cellSizeForBounds(const Rect& bounds) {
    if (bounds.width() != m_cacheSize.width) {
        if (!m_text.empty()) {
            Rect area = bounds.insetBy(3, 3);
            double height = std::ceil(float(sizeOfAttributedString(m_text, area.width()).height));
            m_noteSize = {area.width(), std::min(height, area.height())};
        } else {
            m_noteSize = {bounds.width(), 20};
        }
        m_cacheSize = bounds.size;
    }
    double body = m_noteSize.height + 6;
    return {m_noteSize.width + 6, 23 + ((m_expanded || body < Cap) ? body : Cap)};
}

void HSOutlineTextNoteCell::drawWithFrame(const Rect& f, View&) {
    Graphics::StateGuard guard;
    BezierPath::clipRect(f);
    const Rect c{f.minX() + 3, f.minY() + 3, f.width() - 6, f.height() - 12};
    const double b = c.minY() + c.height();
    const Color grey = Color::gray(0.3, 0.5);
    const Color card = Color::rgb(1.0, 1.0, 0.93);

    BezierPath lift;
    lift.moveTo({c.minX() + 4, b});
    lift.lineTo({c.minX() + 4, b + 6});
    lift.curveTo({c.maxX() - 4, b + 6}, {c.midX(), b}, {c.midX(), b});
    lift.lineTo({c.maxX() - 4, b});
    lift.lineTo({c.minX(), b});
    drawBlurWithColorRadius(lift, grey, 3);

    {
        Graphics::StateGuard shadowGuard;
        Graphics::current()->setShadow(shadowWithOffsetBlurRadiusColor({0, 0}, 4, grey));
        card.setFill();
        BezierPath::fillRect(c);
    }
    drawAttributedStringInRect(m_text, {c.minX() + 8, c.minY(), c.width() - 16, c.height() - 17});

    if (m_noteSize.height > Cap) {
        Rect bar{c.minX(), b - 17, c.width(), 17};
        card.setFill();
        BezierPath::fillRect(bar);
        BezierPath line;
        line.moveTo({bar.minX(), bar.minY() + 0.5});
        line.lineTo({bar.maxX(), bar.minY() + 0.5});
        applyDashStyle(line, 2);
        Color::gray(2.0 / 3.0).setStroke();
        line.stroke();
        TextAttributes attributes;
        attributes.font = fontDescriptorForFont(Font::systemFont(10));
        attributes.foregroundColor = Color::gray(0.4);
        AttributedString label(localizedString(m_expanded ? "Show less" : "Show more..."), attributes);
        Rect textRect = bar.insetBy(10, 0);
        double height = sizeOfAttributedString(label, textRect.width()).height;
        drawAttributedStringInRect(
            label, {textRect.minX(), bar.minY() + (bar.height() - height) / 2, textRect.width(), height});
    }
}

bool HSOutlineTextNoteCell::trackMouse(Point point, const Rect& f) {
    if (!(m_noteSize.height + 12 > Cap) || !Rect{f.minX(), f.minY() + f.height() - 23, f.width(), 17}.contains(point))
        return false;
    m_expanded = !m_expanded;
    if (m_owner)
        m_owner->toggleNote(*this);
    return true;
}
