/*
 * Shows a colour and pairs itself with the shared colour panel. Mouse clicks and the Space and
 * Return keys meet in performClick, which toggles activation and, when switching on, hands the
 * well's colour to the panel and brings it forward. The well activated last is kept in one
 * file-wide pointer that activeWell returns. Colours the user picks come back through
 * takeColorFromUser, which stores them and sends the action.
 */
#include "platform/ui/ColorWell.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/BezierPath.h"
#include "platform/ui/ColorPanel.h"
#include "platform/ui/ControlDrawing.h"
#include "platform/ui/Event.h"
#include "platform/ui/KeyCodes.h"
#include "platform/ui/Window.h"

namespace platform {

namespace {
// Not owned; deactivate and the destructor clear it, so it doesn't outlive the well it points to.
ColorWell* s_active = nullptr;
} // namespace

ColorWell::ColorWell(Rect frame) : Control(frame) {}

ColorWell::~ColorWell() {
    if (s_active == this)
        s_active = nullptr;
}

ColorWell* ColorWell::activeWell() {
    return s_active;
}

void ColorWell::setColor(const Color& color) {
    if (color == m_color)
        return;
    m_color = color;
    setNeedsDisplay(true);
}

void ColorWell::setBordered(bool bordered) {
    m_bordered = bordered;
    setNeedsDisplay(true);
}

void ColorWell::activate(bool exclusive) {
    // When not exclusive, the earlier well stays marked active and only loses its place as
    // activeWell.
    if (exclusive && s_active && s_active != this)
        s_active->deactivate();
    m_active = true;
    s_active = this;
    setNeedsDisplay(true);
    // Posted last, so an observer that asks isActive or activeWell gets the new state.
    NotificationCenter::defaultCenter().post(ColorWellDidActivateNotification, this);
}

void ColorWell::deactivate() {
    if (!m_active)
        return;
    m_active = false;
    if (s_active == this)
        s_active = nullptr;
    setNeedsDisplay(true);
}

void ColorWell::takeColorFromUser(const Color& color) {
    if (!isEnabled())
        return;
    // An equal colour skips the redraw, but the action still goes out.
    setColor(color);
    sendAction();
}

void ColorWell::mouseDown(const Event& event) {
    if (!isEnabled())
        return;
    if (trackMouse(event, [](bool, Point) {}))
        performClick();
}

void ColorWell::keyDown(const Event& event) {
    if (event.keyCode() == keycode::Space || event.keyCode() == keycode::Return ||
        event.keyCode() == keycode::KeypadEnter) {
        performClick();
        return;
    }
    Control::keyDown(event);
}

bool ColorWell::becomeFirstResponder() {
    setNeedsDisplay(true);
    return true;
}

bool ColorWell::resignFirstResponder() {
    setNeedsDisplay(true);
    return true;
}

void ColorWell::performClick() {
    if (!isEnabled())
        return;
    if (m_active) {
        deactivate();
        return;
    }
    // A well the user activates brings up the colour panel showing its colour.
    activate(true);
    auto& panel = ColorPanel::sharedColorPanel();
    panel.setColor(m_color);
    panel.orderFrontColorPanel();
}

void ColorWell::drawRect(const Rect&) {
    bool enabled = isEnabled();
    Rect frame = bounds();
    if (m_bordered) {
        // The bezel and its margin take five points a side: a bordered 40 by 20 well leaves 30 by
        // 10 for the colour.
        controlLook::drawBezel(frame.insetBy(1, 1), controlLook::face(m_active, enabled),
                               m_active ? controlLook::accent() : controlLook::border(enabled), 4);
        frame = frame.insetBy(5, 5);
    }
    m_color.setFill();
    BezierPath::fillRect(frame);
    controlLook::border(enabled).setStroke();
    BezierPath::strokeRect(frame.insetBy(0.5, 0.5));
    if (window() && window()->firstResponder() == this)
        controlLook::drawFocusRing(bounds(), m_bordered ? 4 : 0);
}

} // namespace platform
