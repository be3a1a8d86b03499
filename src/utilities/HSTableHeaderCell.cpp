#include "utilities/HSTableHeaderCell.h"

#include "platform/graphics/BezierPath.h"
#include "platform/graphics/Graphics.h"
#include "platform/ui/ControlDrawing.h"
#include "platform/ui/SystemColors.h"
#include "platform/ui/View.h"

#include <cmath>

using namespace platform;

void HSTableHeaderCell::drawWithFrame(const Rect& frame, View& view) {
    drawWithFrame(frame, false, view);
}

void HSTableHeaderCell::highlight(bool highlighted, const Rect& frame, View& view) {
    drawWithFrame(frame, highlighted, view);
}

void HSTableHeaderCell::drawWithFrame(const Rect& f, bool, View& view) {
    // The 1-point slice along the maximum-y edge; the rest above it.
    Rect slice{f.minX(), f.maxY() - 1, f.width(), 1};
    Rect rest{f.minX(), f.minY(), f.width(), f.height() - 1};
    const Color background = m_backgroundColor.value_or(systemColor::headerBackground());
    background.setFill();
    BezierPath::fillRect(rest);
    systemColor::separator().setFill();
    BezierPath::fillRect(slice);
    BezierPath::fillRect({rest.minX() + rest.width() - 1, rest.minY() + 4, 1, rest.height() - 8});
    if (!m_iconName.empty()) {
        Graphics::StateGuard guard;
        BezierPath::clipRect(f);
        if (auto icon = Image::named(m_iconName))
            icon->drawInRect(
                {f.minX() + std::floor((f.width() - 16) / 2), f.minY() + std::floor((f.height() - 16) / 2), 16, 16}, {},
                CompositingOperation::SourceOver, 1.0, true);
        return;
    }
    Rect title = f.insetBy(2, 2).offsetBy(0, view.isFlipped() ? 4 : -4);
    // Without a colour of its own the title reads on the background, a document's light one in the dark look too.
    controlLook::drawLabel(this->title(), title, font(),
                           m_textColor.value_or(systemColor::readableOn(controlLook::text(true), background)),
                           alignment());
}
