/*
 * Keeps the slider's own minimum and maximum as a movable window inside a stored real range, so
 * that a short track can cover a wide span. Outside tracking, a new value, range or mode re-places
 * that window around the value; during a drag the tracking loop does so through its callback.
 * Drawing fades each end of the track by the value's distance from that real end.
 */
#include "utilities/HSFlexibleSliderCell.h"

#include "utilities/RepeatingSliderTracking.h"

#include "platform/graphics/BezierPath.h"
#include "platform/graphics/Graphics.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/Slider.h"

#include <cmath>

using namespace platform;

void HSFlexibleSliderCell::setWindow(double minimum, double maximum) {
    // Widen first so that the value is never clamped by a stale end.
    m_slider.Slider::setMinValue(std::min(minimum, m_slider.Slider::minValue()));
    m_slider.Slider::setMaxValue(maximum);
    m_slider.Slider::setMinValue(minimum);
}

// With a real range of 0 to 1000, a visible range of 100 and value 250, 25 goes below and 75
// above: the window is 225 to 325.
void HSFlexibleSliderCell::recalc() {
    double v = m_slider.Control::doubleValue(), r = m_realMinValue, R = m_realMaxValue, w = m_visibleRangeValue;
    // Equal ends would divide by zero below.
    if (R == r) {
        setWindow(r, R);
        return;
    }
    double below = std::ceil((v - r) * w / (R - r));
    double above = std::ceil((R - v) * w / (R - r));
    setWindow(v - below > r ? v - below : r, R < v + above ? R : v + above);
}

void HSFlexibleSliderCell::setFlexible(bool flexible) {
    if (flexible == m_isFlexible)
        return;
    m_isFlexible = flexible;
    if (flexible) {
        // Read before recalc() overwrites the slider's ends; the early return above keeps a
        // repeated call from taking the window for the real range.
        m_realMinValue = m_slider.Slider::minValue();
        m_realMaxValue = m_slider.Slider::maxValue();
        m_visibleRangeValue = m_realMaxValue - m_realMinValue;
        recalc();
    } else {
        setWindow(m_realMinValue, m_realMaxValue);
    }
}

void HSFlexibleSliderCell::setRealMinValue(double value) {
    m_realMinValue = value;
    if (m_isFlexible)
        recalc();
}

void HSFlexibleSliderCell::setRealMaxValue(double value) {
    m_realMaxValue = value;
    if (m_isFlexible)
        recalc();
}

void HSFlexibleSliderCell::setVisibleRangeValue(double value) {
    m_visibleRangeValue = value;
    if (m_isFlexible)
        recalc();
}

void HSFlexibleSliderCell::setDoubleValue(double value) {
    if (m_isFlexible && !m_isTracking) {
        // Without this a value outside the window would be clamped: from 225 to 325, setting 900
        // needs the full range first, then recalc() gives 810 to 910.
        setWindow(m_realMinValue, m_realMaxValue);
        m_slider.Slider::setDoubleValue(value);
        recalc();
        return;
    }
    m_slider.Slider::setDoubleValue(value);
}

double HSFlexibleSliderCell::doubleValue() const {
    return m_slider.Control::doubleValue();
}

bool HSFlexibleSliderCell::trackMouse(const Event& event, const Rect& cellFrame, View& view, bool untilMouseUp) {
    if (!m_isFlexible || !untilMouseUp || event.type() != EventType::LeftMouseDown)
        return false;
    m_isTracking = true;
    Cursor::resizeLeftRightCursor().set();
    RepeatingSliderTracking loop(m_slider, view, [this] { recalc(); });
    RepeatingSliderTracking::Result result = loop.run(event, cellFrame, view);
    RepeatingSliderTracking::moveKnob(m_slider, result.current);
    recalc();
    // m_isTracking is still set here, so a setDoubleValue() made by the action leaves the window
    // in place.
    if (result.mouseIsUp)
        m_slider.sendAction();
    view.setNeedsDisplay(true);
    Cursor::arrowCursor().set();
    m_isTracking = false;
    return true;
}

bool HSFlexibleSliderCell::drawInMode(const Rect& frame, View&) {
    if (!m_isFlexible)
        return false;
    Graphics* graphics = Graphics::current();
    if (!graphics)
        return true;
    double v = m_slider.Control::doubleValue(), r = m_realMinValue, R = m_realMaxValue;
    double span = R - r;
    {
        Graphics::StateGuard guard;
        // The layer confines the fade to the slider's own pixels, sparing what lies behind.
        graphics->beginTransparencyLayer();
        m_slider.Slider::drawRect(frame);
        double x0 = frame.minX(), W = frame.width();
        // Value 250 of 0 to 1000 on a 200 wide track fades 40 columns here and 120 on the right; a
        // zero length skips the loop and its division.
        double L = span > 0 ? std::floor((v - r) / span * W * 0.8) : 0;
        // Destination-in is unbounded in cairo: each column is clipped so it fades only itself.
        auto fadeColumn = [&](double x, double alpha) {
            Graphics::StateGuard column;
            Rect rect{x, frame.minY(), 1, frame.height()};
            graphics->clipToRect(rect);
            graphics->setCompositingOperation(CompositingOperation::DestinationIn);
            Color::gray(1, alpha).setFill();
            BezierPath::fillRect(rect);
        };
        for (double x = x0; x < x0 + L; x += 1)
            fadeColumn(x, 1 - (x0 + L - x) / L);
        double Rf = span > 0 ? std::floor((R - v) / span * W * 0.8) : 0;
        for (double x = x0 + W; x > x0 + W - Rf; x -= 1)
            fadeColumn(x, 1 - (x - (x0 + W - Rf)) / Rf);
        graphics->endTransparencyLayer();
    }
    // Drawn after the layer ends, so the fade does not touch it.
    m_slider.drawKnob();
    return true;
}
