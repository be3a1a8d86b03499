/*
 * Draws progress as a bar or a ring of spokes and runs the timer that animates them. The setters
 * change state and request a redraw; drawRect then derives the picture from the style, value and
 * m_phase. The existence of m_timer is what counts as animating, so startAnimation and
 * stopAnimation are the switch between moving and stopped drawing.
 */
#include "platform/ui/ProgressIndicator.h"

#include "platform/foundation/Timer.h"
#include "platform/graphics/BezierPath.h"
#include "platform/graphics/Graphics.h"
#include "platform/ui/ControlDrawing.h"
#include "platform/ui/SystemColors.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace platform {

ProgressIndicator::ProgressIndicator(Rect frame) : View(frame) {}

ProgressIndicator::~ProgressIndicator() {
    if (m_timer)
        m_timer->invalidate();
}

void ProgressIndicator::setStyle(ProgressIndicatorStyle style) {
    m_style = style;
    setNeedsDisplay(true);
}

void ProgressIndicator::setIndeterminate(bool indeterminate) {
    m_indeterminate = indeterminate;
    setNeedsDisplay(true);
}

void ProgressIndicator::setMinValue(double value) {
    m_min = value;
    // Brings the current value into the new range: 20 becomes 50 when the minimum rises to 50. The
    // explicit redraw is still needed, because an unchanged value returns early although its
    // fraction of the range has moved.
    setDoubleValue(m_value);
    setNeedsDisplay(true);
}

void ProgressIndicator::setMaxValue(double value) {
    m_max = value;
    setDoubleValue(m_value);
    setNeedsDisplay(true);
}

void ProgressIndicator::setDoubleValue(double value) {
    if (!std::isfinite(value))
        return;
    // std::clamp needs ordered limits, and the minimum may exceed the maximum while a caller sets
    // them one after the other.
    value = std::clamp(value, std::min(m_min, m_max), std::max(m_min, m_max));
    if (value == m_value)
        return;
    m_value = value;
    setNeedsDisplay(true);
}

void ProgressIndicator::setDisplayedWhenStopped(bool displayed) {
    m_displayedWhenStopped = displayed;
    setNeedsDisplay(true);
}

void ProgressIndicator::startAnimation() {
    if (m_timer)
        return;
    // The timer must not keep the view alive. The view has to be owned by a shared_ptr already, or
    // this pointer is empty and the animation never advances.
    std::weak_ptr<View> weak = weak_from_this();
    m_timer = Timer::scheduledTimer(1.0 / 20, true, [weak](Timer&) {
        if (auto view = weak.lock())
            static_cast<ProgressIndicator*>(view.get())->animate();
    });
    setNeedsDisplay(true);
}

void ProgressIndicator::stopAnimation() {
    if (!m_timer)
        return;
    m_timer->invalidate();
    m_timer.reset();
    setNeedsDisplay(true);
}

void ProgressIndicator::animate() {
    // Twelve steps bring both patterns back to their start: one spoke per step, or 2 points per
    // step over a 24-point stripe period.
    m_phase = (m_phase + 1) % 12;
    setNeedsDisplay(true);
}

void ProgressIndicator::drawRect(const Rect&) {
    bool stopped = !isAnimating();
    if (m_style == ProgressIndicatorStyle::Spinning) {
        if (stopped && !m_displayedWhenStopped)
            return;
        Rect b = bounds();
        double radius = std::min(b.width(), b.height()) / 2;
        for (int i = 0; i < 12; ++i) {
            double angle = i * std::numbers::pi / 6;
            // At phase 3, spoke 3 gets 0.35 and spoke 2 gets 0.90. Adding 12 keeps the remainder
            // from going negative.
            double shade = stopped ? 0.55 : 0.35 + 0.05 * ((i - m_phase + 12) % 12);
            BezierPath spoke;
            spoke.setLineWidth(std::max(1.5, radius / 6));
            spoke.setLineCapStyle(BezierPath::LineCap::Round);
            spoke.moveTo({b.midX() + std::cos(angle) * radius * 0.45, b.midY() + std::sin(angle) * radius * 0.45});
            spoke.lineTo({b.midX() + std::cos(angle) * radius * 0.85, b.midY() + std::sin(angle) * radius * 0.85});
            systemColor::adaptedForAppearance(Color::gray(shade)).setStroke();
            spoke.stroke();
        }
        return;
    }
    Rect bar = bounds().insetBy(1, std::max(1.0, (bounds().height() - 8) / 2));
    controlLook::drawBezel(bar, systemColor::progressTrack(), systemColor::trackBorder(), 3);
    if (m_indeterminate) {
        if (stopped)
            return;
        Graphics::StateGuard guard;
        BezierPath::withRoundedRect(bar.insetBy(1, 1), 2, 2).addClip();
        controlLook::accent().setFill();
        // Starting a full period to the left keeps the left end covered as the stripes shift; the
        // clip trims what sticks out.
        for (double x = bar.minX() - 24 + m_phase * 2; x < bar.maxX(); x += 24)
            BezierPath::fillRect({x, bar.minY(), 12, bar.height()});
        return;
    }
    double fraction = m_max != m_min ? (m_value - m_min) / (m_max - m_min) : 0;
    if (fraction <= 0)
        return;
    Rect filled{bar.minX(), bar.minY(), std::round(bar.width() * fraction), bar.height()};
    controlLook::drawBezel(filled, controlLook::accent(), controlLook::accent(), 3);
}

} // namespace platform
