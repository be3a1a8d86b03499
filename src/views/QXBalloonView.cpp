/*
 * Paints a translucent box with a soft shadow and a thin border, all along one path taken from
 * balloonRect, and swallows mouse presses.
 */
#include "views/QXBalloonView.h"

#include "platform/graphics/BezierPath.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/Shadow.h"
#include "platform/ui/ControlDrawing.h"

platform::Rect QXBalloonView::balloonRect() const {
    // Bounds of 100 by 50 give a box at (4.5, 6.5) sized 91 by 37. The margin leaves room for the
    // shadow.
    return bounds().insetBy(4, 6).insetBy(0.5, 0.5);
}

void QXBalloonView::drawRect(const platform::Rect& /*dirtyRect*/) {
    const platform::Color background = platform::controlLook::face(false, true).withAlpha(0.8);
    auto path = platform::BezierPath::withRect(balloonRect());
    {
        // Restoring the state afterwards keeps the shadow off the fill and border below.
        platform::Graphics::saveGraphicsState();
        platform::Shadow shadow;
        shadow.setShadowOffset({0, -2});
        shadow.setShadowBlurRadius(4);
        shadow.setShadowColor(platform::Color::gray(0, 0.7));
        shadow.set();
        background.setStroke();
        path.stroke();
        platform::Graphics::restoreGraphicsState();
    }
    background.setFill();
    path.fill();
    platform::controlLook::border(true).setStroke();
    path.setLineWidth(1);
    path.setLineJoinStyle(platform::BezierPath::LineJoin::Round);
    path.stroke();
}

void QXBalloonView::mouseDown(const platform::Event& /*event*/) {}
