/*
 * Moves a number up or down by a fixed increment, from a click on one half of the control or from
 * an arrow key. Both routes end in stepBy, which handles the limits and reports whether the value
 * changed, and the action is sent only on a change. During a click m_pressed holds the half shown
 * as pressed (1 upper, -1 lower, 0 none), which drawRect reads.
 */
#include "platform/ui/Stepper.h"

#include "platform/graphics/BezierPath.h"
#include "platform/graphics/Graphics.h"
#include "platform/ui/ControlDrawing.h"
#include "platform/ui/SystemColors.h"

#include <algorithm>
#include <cmath>

namespace platform {

Stepper::Stepper(Rect frame) : NumberControl(frame) {
    setObjectValue(0.0);
}

bool Stepper::stepBy(int direction) {
    double value = doubleValue() + direction * m_increment;
    // The tolerance absorbs floating-point drift: three steps of 0.1 reach 0.30000000000000004,
    // which would otherwise count as past a maximum of 0.3 and wrap. A real overshoot lands
    // exactly on a bound and is not carried over: on 0..59 with an increment of 10, 55 wraps to 0.
    if (value > m_max + 1e-9)
        value = m_wraps ? m_min : m_max;
    else if (value < m_min - 1e-9)
        value = m_wraps ? m_max : m_min;
    // Reached at a limit without wrapping, or with an increment of 0.
    if (value == doubleValue())
        return false;
    setDoubleValue(value);
    return true;
}

void Stepper::mouseDown(const Event& event) {
    if (!isEnabled())
        return;
    auto halfAt = [&](Point p) {
        bool upper = isFlipped() ? p.y < bounds().midY() : p.y >= bounds().midY();
        return upper ? 1 : -1;
    };
    // The direction is fixed at the press. Sliding to the other half or outside only releases the
    // highlight, and sliding back restores it.
    int direction = halfAt(convertPointFromView(event.locationInWindow(), nullptr));
    bool inside = trackMouse(event, [&](bool in, Point p) {
        int pressed = in && halfAt(p) == direction ? direction : 0;
        if (pressed != m_pressed) {
            m_pressed = pressed;
            setNeedsDisplay(true);
        }
    });
    // Read before m_pressed is cleared on the next line. The value moves once, on a release over
    // the half first pressed, and the control already counts as unpressed when the action goes
    // out.
    bool released = inside && m_pressed == direction;
    m_pressed = 0;
    setNeedsDisplay(true);
    if (released && stepBy(direction))
        sendAction();
}

void Stepper::keyDown(const Event& event) {
    int direction = event.keyCode() == keycode::UpArrow ? 1 : event.keyCode() == keycode::DownArrow ? -1 : 0;
    if (direction == 0) {
        Control::keyDown(event);
        return;
    }
    if (stepBy(direction))
        sendAction();
}

void Stepper::drawRect(const Rect&) {
    bool enabled = isEnabled();
    Rect frame = bounds().insetBy(1, 1);
    controlLook::drawBezel(frame, controlLook::face(false, enabled), controlLook::border(enabled), 4);
    // Orientation comes from the context being drawn into, not from the view, and counts as
    // unflipped when there is none.
    bool flipped = Graphics::current() && Graphics::current()->isFlipped();
    Rect upper = flipped ? Rect{frame.minX(), frame.minY(), frame.width(), frame.height() / 2}
                         : Rect{frame.minX(), frame.midY(), frame.width(), frame.height() / 2};
    Rect lower = flipped ? Rect{frame.minX(), frame.midY(), frame.width(), frame.height() / 2}
                         : Rect{frame.minX(), frame.minY(), frame.width(), frame.height() / 2};
    if (m_pressed) {
        controlLook::face(true, enabled).setFill();
        // The inset leaves the bezel's edge visible around the pressed half.
        BezierPath::fillRect((m_pressed > 0 ? upper : lower).insetBy(1, 1));
    }
    controlLook::border(enabled).setFill();
    BezierPath::fillRect({frame.minX(), std::round(frame.midY()), frame.width(), 1});
    auto triangle = [&](const Rect& r, bool up) {
        // An upward tip means larger y in an unflipped context and smaller y in a flipped one, so
        // the sign changes when exactly one of the two flags is set.
        double tip = (up != flipped) ? 2.5 : -2.5;
        BezierPath path;
        path.moveTo({r.midX() - 3.5, r.midY() - tip});
        path.lineTo({r.midX() + 3.5, r.midY() - tip});
        path.lineTo({r.midX(), r.midY() + tip});
        path.closePath();
        controlLook::text(enabled).setFill();
        path.fill();
    };
    triangle(upper, true);
    triangle(lower, false);
    controlLook::noteDrawnPart("\u25B2\u25BC", frame);
}

} // namespace platform
