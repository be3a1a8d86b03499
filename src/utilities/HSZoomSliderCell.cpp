#include "utilities/HSZoomSliderCell.h"

#include "utilities/RepeatingSliderTracking.h"

#include "platform/graphics/BezierPath.h"
#include "platform/graphics/Graphics.h"
#include "platform/ui/ControlDrawing.h"
#include "platform/ui/Slider.h"
#include "platform/ui/SystemColors.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <cmath>

using namespace platform;

int64_t HSZoomSliderCell::percentFromValue(double position) const {
    if (std::isnan(position))
        return 0;
    if (std::fabs(position) <= 0.001)
        return 100;
    position = std::clamp(position, -1.0, 1.0);
    if (position > 0)
        return int64_t(std::trunc((m_realMaxValue - 100) * position + 100));
    return int64_t(std::trunc((100 - m_realMinValue) * position + 100));
}

double HSZoomSliderCell::valueFromPercent(int64_t percent) const {
    double p = double(percent);
    if (p < m_realMinValue)
        p = std::trunc(m_realMinValue);
    else if (p > m_realMaxValue)
        p = std::trunc(m_realMaxValue);
    if (p == 100)
        return 0;
    if (p > 99)
        return (p - 100) / (m_realMaxValue - 100);
    return (p - m_realMinValue) / (100 - m_realMinValue) - 1;
}

double HSZoomSliderCell::knobPosition() const {
    return m_slider.Control::doubleValue();
}

void HSZoomSliderCell::setKnobPosition(double position) {
    m_slider.Slider::setDoubleValue(position);
}

void HSZoomSliderCell::recalc() {
    setDoubleValue(double(percentFromValue(knobPosition())));
}

void HSZoomSliderCell::setCentered(bool centered) {
    if (centered == m_isCentered)
        return;
    m_isCentered = centered;
    if (centered) {
        m_realMinValue = m_slider.Slider::minValue();
        m_realMaxValue = m_slider.Slider::maxValue();
        m_slider.Slider::setMinValue(-1);
        m_slider.Slider::setMaxValue(1);
        setKnobPosition(0);
    } else {
        m_slider.Slider::setMinValue(m_realMinValue);
        m_slider.Slider::setMaxValue(m_realMaxValue);
        setKnobPosition(m_realValue);
    }
    m_slider.setNeedsDisplay(true);
}

void HSZoomSliderCell::setRealValue(double value) {
    if (value == m_realValue)
        return;
    m_realValue = value;
    if (m_isCentered)
        setKnobPosition(valueFromPercent(int64_t(value)));
}

double HSZoomSliderCell::doubleValue() const {
    return m_isCentered ? m_realValue : knobPosition();
}

void HSZoomSliderCell::setDoubleValue(double value) {
    if (m_isCentered)
        setRealValue(value);
    else
        setKnobPosition(value);
}

bool HSZoomSliderCell::trackMouse(const Event& event, const Rect& cellFrame, View& view, bool untilMouseUp) {
    if (!untilMouseUp || !m_isCentered || event.type() != EventType::LeftMouseDown)
        return false;
    m_isTracking = true;
    RepeatingSliderTracking loop(m_slider, view, [this] { recalc(); });
    loop.holdLimitInclusive = false;
    RepeatingSliderTracking::Result result = loop.run(event, cellFrame, view);
    // Stop tracking: the knob follows the pointer to where it was let go.
    RepeatingSliderTracking::moveKnob(m_slider, result.current);
    if (result.mouseIsUp) {
        Rect strip{cellFrame.minX() + cellFrame.width() / 2 - 2, cellFrame.minY(), 4, cellFrame.height()};
        if (!result.moved && strip.contains(result.current))
            setKnobPosition(0);
        recalc();
        m_slider.sendAction();
    } else {
        recalc();
    }
    view.setNeedsDisplay(true);
    m_isTracking = false;
    return true;
}

bool HSZoomSliderCell::drawInMode(const Rect& frame, View& view) {
    if (!m_isCentered)
        return false;
    Graphics::StateGuard guard;
    Color::gray(0.5).setFill();
    BezierPath::fillRect({frame.minX() + 1, frame.minY() + frame.height() / 2 - 2, frame.width() - 2, 4});
    // The notch at 100 %, cut to the background of content.
    systemColor::controlBackground().setFill();
    BezierPath::fillRect({frame.minX() + frame.width() / 2 - 1, frame.minY() + 1, 2, frame.height() - 2});
    m_slider.drawKnob();
    Window* window = view.window();
    if (window && window->firstResponder() == &view) {
        Color accent = controlLook::accent();
        Color::rgb(accent.redComponent(), accent.greenComponent(), accent.blueComponent(), 0.5).setStroke();
        BezierPath::withOval(m_slider.knobRect().insetBy(1, 1)).stroke();
    }
    return true;
}

std::string HSZoomSliderCell::accessibilityValue() const {
    return std::to_string(std::llround(doubleValue())) + " %";
}
