#include "utilities/HSColorWell.h"

#include "platform/graphics/BezierPath.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ControlDrawing.h"
#include "platform/ui/Window.h"

using namespace platform;

void HSColorWell::drawRect(const Rect&) {
    const Rect b = bounds();
    BezierPath black;
    black.moveTo({b.minX(), b.minY()});
    black.lineTo({b.minX(), b.maxY()});
    black.lineTo({b.maxX(), b.maxY()});
    black.closePath();
    Color::blackColor().setFill();
    black.fill();
    BezierPath white;
    white.moveTo({b.minX(), b.minY()});
    white.lineTo({b.maxX(), b.minY()});
    white.lineTo({b.maxX(), b.maxY()});
    white.closePath();
    Color::whiteColor().setFill();
    white.fill();
    color().setFill();
    BezierPath::withRect(b).fill();
    if (auto frame = Image::named("fb_color_frame"))
        frame->drawInRect(b, {}, CompositingOperation::SourceOver, 1.0);
    if (isActive()) {
        BezierPath ring = BezierPath::withRect(b.insetBy(1, 1));
        ring.setLineWidth(2);
        Color::gray(0, 0.5).setStroke();
        ring.stroke();
    }
    if (!isEnabled()) {
        Color::gray(1, 0.4).setFill();
        BezierPath::withRect(b).fill();
    }
    if (window() && window()->firstResponder() == this) {
        BezierPath ring = BezierPath::withRect(b.insetBy(1, 1));
        ring.setLineWidth(2);
        controlLook::accent().withAlpha(0.6).setStroke();
        ring.stroke();
    }
}
