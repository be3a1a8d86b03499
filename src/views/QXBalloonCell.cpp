/*
 * Draws one list row in three layers: the selection tint, then the icon, then the title. The
 * title's place is derived from the icon's, so changing the icon's size or inset moves both.
 */
#include "views/QXBalloonCell.h"

#include "platform/graphics/BezierPath.h"
#include "platform/graphics/Graphics.h"
#include "platform/ui/ControlDrawing.h"

using platform::Rect;

namespace {
constexpr double ImageSize = 16;
constexpr double ImageInset = 3;
constexpr double TitleGap = 4;
// The title keeps clear of the row's right edge.
constexpr double TitleEndInset = 12;
} // namespace

Rect QXBalloonCell::imageRectForBounds(const Rect& frame) {
    return {frame.minX() + ImageInset, frame.midY() - ImageSize / 2, ImageSize, ImageSize};
}

// In a 180 by 20 row at the origin the icon spans x 3 to 19, so the title starts at 23 and is 145
// wide. Very narrow rows get width 0, not a negative one.
Rect QXBalloonCell::titleRectForBounds(const Rect& frame) {
    const double x = imageRectForBounds(frame).maxX() + TitleGap;
    return {x, frame.minY(), std::max(0.0, frame.maxX() - x - TitleEndInset), frame.height()};
}

void QXBalloonCell::drawWithFrame(const Rect& frame, platform::View& /*view*/) {
    if (state() == platform::ControlStateValue::On || isHighlighted()) {
        platform::controlLook::accent().withAlpha(0.35).setFill();
        platform::BezierPath::fillRect(frame);
    }
    if (image())
        image()->drawInRect(imageRectForBounds(frame), {}, platform::CompositingOperation::SourceOver, 1, true);
    platform::controlLook::drawLabel(title(), titleRectForBounds(frame), platform::Font::systemFont(),
                                     platform::controlLook::text(isEnabled()), platform::TextAlignment::Left);
}
