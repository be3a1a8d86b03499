#pragma once

#include "platform/ui/NumberControl.h"

namespace platform {

// The role of a stepper to assistive applications.
inline constexpr const char* AccessibilityIncrementorRole = "AXIncrementor";

// Up and down arrows that step a value by an increment between a minimum and a maximum, wrapping around
// when asked to. Each step sends the action.
class Stepper : public NumberControl {
public:
    explicit Stepper(Rect frame = {});

    double minValue() const { return m_min; }
    void setMinValue(double value) { m_min = value; }
    double maxValue() const { return m_max; }
    void setMaxValue(double value) { m_max = value; }
    double increment() const { return m_increment; }
    void setIncrement(double increment) { m_increment = increment; }
    bool valueWraps() const { return m_wraps; }
    void setValueWraps(bool wraps) { m_wraps = wraps; }
    bool autorepeat() const { return m_autorepeat; }
    void setAutorepeat(bool autorepeat) { m_autorepeat = autorepeat; }

    // One step up (or down); false when the value could not move.
    bool stepBy(int direction);

    void mouseDown(const Event& event) override;
    void keyDown(const Event& event) override;
    void drawRect(const Rect& dirtyRect) override;
    std::string accessibilityRole() const override { return AccessibilityIncrementorRole; }

private:
    double m_min = 0;
    double m_max = 59;
    double m_increment = 1;
    bool m_wraps = true;
    bool m_autorepeat = true;
    int m_pressed = 0;
};

} // namespace platform
