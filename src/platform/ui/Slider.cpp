/*
 * Turns a pointer position or arrow key into a number between two bounds, and that number back
 * into a knob position. valueAtPoint and knobRect are inverse mappings over the same trackRect, so
 * the knob lands under the pointer. Mouse, keyboard and the bound setters store through
 * setDoubleValue, which passes the number through clamp and so applies range and tick marks in one
 * place. Drawing keeps no geometry of its own: it is worked out afresh from the bounds and the
 * stored value.
 */
#include "platform/ui/Slider.h"

#include "platform/graphics/BezierPath.h"
#include "platform/graphics/Graphics.h"
#include "platform/ui/ControlDrawing.h"
#include "platform/ui/SystemColors.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {
constexpr double knobSize = 16;
} // namespace

Slider::Slider(Rect frame) : NumberControl(frame) {
    setObjectValue(0.0);
}

// NaN and infinities become the minimum first, because NaN compares false with both bounds and
// would come through std::clamp unchanged. Snapping to a tick comes last, on a value already in
// range.
double Slider::clamp(double value) const {
    if (!std::isfinite(value))
        value = m_min;
    // std::clamp needs its low bound first, and the two bounds may be reversed for a while:
    // raising the minimum of a 0..1 slider to 10 before the maximum is set gives 10..1, and a
    // value of 0 then becomes 1.
    value = std::clamp(value, std::min(m_min, m_max), std::max(m_min, m_max));
    return m_ticksOnly && m_ticks > 0 ? closestTickMarkValueToValue(value) : value;
}

void Slider::setMinValue(double value) {
    m_min = value;
    // Storing the old value again pulls it into the new range. The qualified name skips virtual
    // dispatch, so an override in a subclass sees mouse and key changes but not this adjustment.
    Slider::setDoubleValue(doubleValue());
    setNeedsDisplay(true);
}

void Slider::setMaxValue(double value) {
    m_max = value;
    Slider::setDoubleValue(doubleValue());
    setNeedsDisplay(true);
}

void Slider::setDoubleValue(double value) {
    Control::setDoubleValue(clamp(value));
}

void Slider::setNumberOfTickMarks(int64_t count) {
    m_ticks = std::max<int64_t>(0, count);
    setNeedsDisplay(true);
}

double Slider::tickMarkValueAtIndex(int64_t index) const {
    if (m_ticks <= 1)
        return m_min;
    // The first and last marks sit on the bounds, so n marks make n - 1 gaps: with 5 marks on
    // 0..100, index 1 gives 25.
    return m_min + (m_max - m_min) * double(index) / double(m_ticks - 1);
}

double Slider::closestTickMarkValueToValue(double value) const {
    if (m_ticks <= 0)
        return value;
    // Returning here keeps the step below from being zero or divided by zero.
    if (m_ticks == 1 || m_max == m_min)
        return m_min;
    double step = (m_max - m_min) / double(m_ticks - 1);
    // For 5 marks on 0..100 the step is 25, so 40 gives 1.6, rounds to index 2 and yields 50. With
    // reversed bounds, step and difference are both negative and the index still comes out
    // positive.
    int64_t index = std::clamp<int64_t>(int64_t(std::llround((value - m_min) / step)), 0, m_ticks - 1);
    return tickMarkValueAtIndex(index);
}

// The track stops half a knob short of each end, so the knob's centre can reach both ends while
// the knob stays inside the bounds: a width of 100 gives a track from 8 to 92. A view shorter than
// the knob gets length 0, which the callers must not divide by.
Rect Slider::trackRect() const {
    Rect b = bounds();
    if (isVertical())
        return {std::round(b.midX()) - 2, b.minY() + knobSize / 2, 4, std::max(0.0, b.height() - knobSize)};
    return {b.minX() + knobSize / 2, std::round(b.midY()) - 2, std::max(0.0, b.width() - knobSize), 4};
}

double Slider::valueAtPoint(Point point) const {
    Rect track = trackRect();
    double fraction;
    if (isVertical()) {
        fraction = track.height() > 0 ? (point.y - track.minY()) / track.height() : 0;
        // In flipped coordinates y grows downwards, so the fraction is turned over to keep the
        // maximum at the top.
        if (isFlipped())
            fraction = 1 - fraction;
    } else {
        fraction = track.width() > 0 ? (point.x - track.minX()) / track.width() : 0;
    }
    // Points beyond the track count as its nearer end. On a track from 8 to 92, x = 50 is 42 / 84,
    // the middle of the range.
    return clamp(m_min + std::clamp(fraction, 0.0, 1.0) * (m_max - m_min));
}

Rect Slider::knobRect() const {
    Rect track = trackRect();
    // An empty range has no proportion to show, so the knob rests at the minimum's end.
    double fraction = m_max != m_min ? (doubleValue() - m_min) / (m_max - m_min) : 0;
    if (isVertical()) {
        double y = isFlipped() ? track.maxY() - fraction * track.height() : track.minY() + fraction * track.height();
        return {std::round(track.midX() - knobSize / 2), std::round(y - knobSize / 2), knobSize, knobSize};
    }
    double x = track.minX() + fraction * track.width();
    return {std::round(x - knobSize / 2), std::round(track.midY() - knobSize / 2), knobSize, knobSize};
}

void Slider::mouseDown(const Event& event) {
    if (!isEnabled())
        return;
    double start = doubleValue();
    // The flag for being inside is ignored, so the value follows the pointer even when it strays
    // off the control. Moves that give the same value, such as those within one tick's reach,
    // return early and send no action.
    trackMouse(event, [&](bool, Point p) {
        double value = valueAtPoint(p);
        if (value == doubleValue())
            return;
        setDoubleValue(value);
        if (isContinuous())
            sendAction();
    });
    // Compared with the value at the press, so a drag that ends where it began sends nothing.
    if (!isContinuous() && doubleValue() != start)
        sendAction();
}

void Slider::keyDown(const Event& event) {
    double step = (m_max - m_min) / 20;
    // With ticks the step must be a whole gap, or snapping would undo it: with 5 marks on 0..100 a
    // twentieth is 5, which rounds straight back to the mark it left.
    if (m_ticksOnly && m_ticks > 1)
        step = (m_max - m_min) / double(m_ticks - 1);
    double delta = 0;
    switch (event.keyCode()) {
    case keycode::RightArrow:
    case keycode::UpArrow:
        delta = step;
        break;
    case keycode::LeftArrow:
    case keycode::DownArrow:
        delta = -step;
        break;
    default:
        Control::keyDown(event);
        return;
    }
    double before = doubleValue();
    setDoubleValue(before + delta);
    // At the end of the range the clamped value stays as it was, and no action goes out.
    if (doubleValue() != before)
        sendAction();
}

void Slider::drawRect(const Rect&) {
    bool enabled = isEnabled();
    Rect track = trackRect();
    Rect knob = knobRect();
    controlLook::drawBezel(track, systemColor::sliderTrack(), systemColor::trackBorder(), 2);
    // The filled part runs from the minimum's end to the knob's centre; in a flipped vertical
    // slider that end is the track's maxY.
    Rect filled = isVertical() ? Rect{track.minX(), isFlipped() ? knob.midY() : track.minY(), track.width(),
                                      isFlipped() ? track.maxY() - knob.midY() : knob.midY() - track.minY()}
                               : Rect{track.minX(), track.minY(), knob.midX() - track.minX(), track.height()};
    Color fill = enabled ? controlLook::accent() : systemColor::disabledTrackFill();
    if (!filled.isEmpty())
        controlLook::drawBezel(filled, fill, fill, 2);
    controlLook::border(enabled).setFill();
    for (int64_t i = 0; i < m_ticks; ++i) {
        double fraction = m_ticks > 1 ? double(i) / double(m_ticks - 1) : 0;
        if (isVertical())
            BezierPath::fillRect({bounds().maxX() - 4, std::round(track.minY() + fraction * track.height()), 4, 1});
        else
            BezierPath::fillRect({std::round(track.minX() + fraction * track.width()), bounds().minY(), 1, 4});
    }
    drawKnob();
}

void Slider::drawKnob() const {
    bool enabled = isEnabled();
    // The half-unit inset leaves room for the outer half of a stroke one unit wide, which
    // straddles the path.
    BezierPath circle = BezierPath::withOval(knobRect().insetBy(0.5, 0.5));
    controlLook::face(cell().isHighlighted(), enabled).setFill();
    circle.fill();
    controlLook::border(enabled).setStroke();
    circle.stroke();
}

} // namespace platform
