#pragma once

#include "platform/ui/View.h"

#include <memory>

namespace platform {

class Timer;

enum class ProgressIndicatorStyle { Bar, Spinning };

// Shows progress: a bar filled from the minimum to the value, or, when indeterminate, a moving pattern
// (bar) or turning spokes (spinning) while animating. Animation advances on the main run loop.
class ProgressIndicator : public View {
public:
    explicit ProgressIndicator(Rect frame = {});
    ~ProgressIndicator() override;

    ProgressIndicatorStyle style() const { return m_style; }
    void setStyle(ProgressIndicatorStyle style);
    bool isIndeterminate() const { return m_indeterminate; }
    void setIndeterminate(bool indeterminate);
    double minValue() const { return m_min; }
    void setMinValue(double value);
    double maxValue() const { return m_max; }
    void setMaxValue(double value);
    double doubleValue() const { return m_value; }
    // Kept between the minimum and the maximum.
    void setDoubleValue(double value);
    void incrementBy(double delta) { setDoubleValue(m_value + delta); }
    bool isDisplayedWhenStopped() const { return m_displayedWhenStopped; }
    void setDisplayedWhenStopped(bool displayed);

    void startAnimation();
    void stopAnimation();
    bool isAnimating() const { return m_timer != nullptr; }
    // The animation's step, advanced by the timer (tests may call it).
    void animate();

    void drawRect(const Rect& dirtyRect) override;

private:
    ProgressIndicatorStyle m_style = ProgressIndicatorStyle::Bar;
    bool m_indeterminate = false;
    double m_min = 0, m_max = 100, m_value = 0;
    bool m_displayedWhenStopped = true;
    int m_phase = 0;
    std::shared_ptr<Timer> m_timer;
};

} // namespace platform
