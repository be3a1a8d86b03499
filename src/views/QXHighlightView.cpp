/*
 * Paints the accent colour over the whole bounds, then a border half a point inside, where a
 * one-point line isn't cut off.
 */
#include "views/QXHighlightView.h"

#include "platform/graphics/BezierPath.h"
#include "platform/ui/ControlDrawing.h"

void QXHighlightView::drawRect(const platform::Rect& /*dirtyRect*/) {
    const platform::Color accent = platform::controlLook::accent();
    accent.withAlpha(0.05).setFill();
    platform::BezierPath::fillRect(bounds());
    accent.setStroke();
    platform::BezierPath::strokeRect(bounds().insetBy(0.5, 0.5));
}
