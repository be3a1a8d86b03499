#pragma once

#include "platform/ui/NumberControl.h"

namespace platform {

// A knob on a track between a minimum and a maximum, horizontal unless taller than wide. Clicking or
// dragging moves the knob there (to the nearest tick mark when only those are allowed); the action goes
// on every change when continuous, else once at the end. Arrow keys step by a twentieth of the range.
class Slider : public NumberControl {
public:
    explicit Slider(Rect frame = {});

    double minValue() const { return m_min; }
    void setMinValue(double value);
    double maxValue() const { return m_max; }
    void setMaxValue(double value);
    void setDoubleValue(double value) override;
    bool isVertical() const { return bounds().height() > bounds().width(); }
    int64_t numberOfTickMarks() const { return m_ticks; }
    void setNumberOfTickMarks(int64_t count);
    bool allowsTickMarkValuesOnly() const { return m_ticksOnly; }
    void setAllowsTickMarkValuesOnly(bool only) { m_ticksOnly = only; }
    double tickMarkValueAtIndex(int64_t index) const;
    double closestTickMarkValueToValue(double value) const;
    double valueAtPoint(Point point) const;
    Rect knobRect() const;

    bool acceptsFirstResponder() const override { return false; }
    void mouseDown(const Event& event) override;
    void keyDown(const Event& event) override;
    void drawRect(const Rect& dirtyRect) override;
    // The knob alone, as drawRect draws it.
    void drawKnob() const;
    std::string accessibilityRole() const override { return AccessibilitySliderRole; }

private:
    double clamp(double value) const;
    Rect trackRect() const;

    double m_min = 0;
    double m_max = 1;
    int64_t m_ticks = 0;
    bool m_ticksOnly = false;
};

} // namespace platform
