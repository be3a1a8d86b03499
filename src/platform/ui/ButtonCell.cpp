#include "platform/ui/ButtonCell.h"

#include "platform/graphics/BezierPath.h"
#include "platform/ui/ControlDrawing.h"
#include "platform/ui/View.h"

#include <cmath>

namespace platform {

namespace {
constexpr double boxSize = 14;
constexpr double boxGap = 5;
} // namespace

bool ButtonCell::keepsState() const {
    switch (m_type) {
    case ButtonType::PushOnPushOff:
    case ButtonType::Toggle:
    case ButtonType::Switch:
    case ButtonType::Radio:
    case ButtonType::OnOff:
        return true;
    default:
        return false;
    }
}

void ButtonCell::drawWithFrame(const Rect& frame, View&) {
    bool enabled = isEnabled();
    bool on = state() != ControlStateValue::Off;
    Color ink = controlLook::text(enabled);
    if (isCheckOrRadio()) {
        Rect box{frame.minX() + 1, std::round(frame.midY() - boxSize / 2), boxSize, boxSize};
        Color fill = on && enabled ? controlLook::accent() : controlLook::face(isHighlighted(), enabled);
        if (m_type == ButtonType::Radio) {
            BezierPath circle = BezierPath::withOval(box.insetBy(0.5, 0.5));
            fill.setFill();
            circle.fill();
            controlLook::border(enabled).setStroke();
            circle.stroke();
            if (on) {
                Color::whiteColor().setFill();
                BezierPath::withOval(box.insetBy(4.5, 4.5)).fill();
            }
        } else {
            controlLook::drawBezel(box, fill, on && enabled ? controlLook::accent() : controlLook::border(enabled), 3);
            if (on)
                controlLook::drawCheckMark(box, state() == ControlStateValue::Mixed, Color::whiteColor());
        }
        Rect text{box.maxX() + boxGap, frame.minY(), frame.maxX() - box.maxX() - boxGap, frame.height()};
        controlLook::drawLabel(title(), text, font(), ink, TextAlignment::Left);
        return;
    }
    bool pressedIn = isHighlighted() || (keepsState() && on);
    std::string text = keepsState() && on && !m_alternateTitle.empty() ? m_alternateTitle : title();
    if (m_bordered) {
        double radius = m_bezel == BezelStyle::Rounded ? 5 : m_bezel == BezelStyle::Inline ? frame.height() / 2 : 2;
        controlLook::drawBezel(frame.insetBy(1, 1), controlLook::face(pressedIn, enabled), controlLook::border(enabled),
                               radius);
    } else if (pressedIn) {
        Color::gray(0, 0.15).setFill();
        BezierPath::fillRect(frame);
    }
    Rect content = frame.insetBy(6, 1);
    if (auto& picture = image(); picture && text.empty()) {
        Size size = picture->size();
        Rect at{std::round(frame.midX() - size.width / 2), std::round(frame.midY() - size.height / 2), size.width,
                size.height};
        picture->drawInRect(at, {}, CompositingOperation::SourceOver, enabled ? 1.0 : 0.5);
        return;
    }
    controlLook::drawLabel(text, content, font(), ink, TextAlignment::Center);
}

Size ButtonCell::cellSize() const {
    double text = std::ceil(controlLook::labelWidth(title(), font()));
    if (isCheckOrRadio())
        return {boxSize + boxGap + text + 4, std::max(18.0, std::ceil(font().pointSize() * 1.4))};
    return {std::max(text + 28, 32.0), std::max(24.0, std::ceil(font().pointSize() * 1.8))};
}

} // namespace platform
