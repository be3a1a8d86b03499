#include "utilities/HSCustomButtonCell.h"

#include "platform/graphics/BezierPath.h"

using namespace platform;

namespace {
void frameRect(const Rect& rect, const Color& color) {
    color.withAlpha(1.0).setStroke();
    BezierPath::strokeRect(rect.insetBy(0.5, 0.5));
}
} // namespace

void HSCustomButtonCell::drawWithFrame(const Rect& f, View& view) {
    const bool onOrMixed = state() != ControlStateValue::Off;
    if (onOrMixed) {
        Color::whiteColor().setFill();
        BezierPath::fillRect(f);
    }
    ButtonCell::drawWithFrame(f, view);
    if (m_customColor)
        frameRect(f, *m_customColor);
    if (onOrMixed) {
        bool on = state() == ControlStateValue::On;
        const auto& chosen = on ? m_onColor : m_mixColor;
        frameRect(f, chosen ? *chosen : (on ? Color::rgb(1.0, 0.5, 0.0) : Color::rgb(0, 0, 1)));
    }
    if (m_markerColor) {
        m_markerColor->setFill();
        BezierPath::fillRect({f.minX() + 1, f.minY() + 1, 3, 3});
    }
}

std::vector<std::string> HSCustomButtonCell::accessibilityAttributeNames() {
    static const std::vector<std::string> names = platform::AccessibilityAddingNames(
        AccessibilityButtonCell::accessibilityAttributeNames(), {platform::AccessibilityValueDescriptionAttribute});
    return names;
}

platform::AccessibilityValue HSCustomButtonCell::accessibilityAttributeValue(const std::string& attribute) {
    if (attribute == platform::AccessibilityValueDescriptionAttribute ||
        attribute == platform::AccessibilityValueAttribute || attribute == platform::AccessibilityTitleAttribute)
        return title();
    return AccessibilityButtonCell::accessibilityAttributeValue(attribute);
}
