#pragma once

#include "platform/ui/Cell.h"
#include "platform/ui/Event.h"

namespace platform {
class Slider;
}

// The cell of a flexible slider. In flexible mode the slider's own minimum and maximum are a visible
// window of `visibleRangeValue` placed around the value inside the real range; dragging, or holding the
// pointer beyond the track, moves the window with the value, and the track's ends fade out.
class HSFlexibleSliderCell : public platform::Cell {
public:
    // `slider` is the control that shows the cell (non-owning; it owns the cell).
    explicit HSFlexibleSliderCell(platform::Slider& slider) : m_slider(slider) {}

    // Places the visible window around the value, at the value's relative position in the real range.
    void recalc();
    bool isFlexible() const { return m_isFlexible; }
    bool usesRealRange() const { return m_isFlexible; }
    void setFlexible(bool flexible);
    double realMinValue() const { return m_realMinValue; }
    void setRealMinValue(double value);
    double realMaxValue() const { return m_realMaxValue; }
    void setRealMaxValue(double value);
    double visibleRangeValue() const { return m_visibleRangeValue; }
    void setVisibleRangeValue(double value);
    bool isTracking() const { return m_isTracking; }

    // Flexible and not tracking: opens the window to the real range, sets the value and re-places it.
    void setDoubleValue(double value);
    double doubleValue() const;

    // The own loop when flexible, `untilMouseUp` is set and the event is a left mouse-down; false when the
    // slider's ordinary tracking should run instead.
    bool trackMouse(const platform::Event& event, const platform::Rect& cellFrame, platform::View& view,
                    bool untilMouseUp);
    // The faded look; false when not flexible.
    bool drawInMode(const platform::Rect& frame, platform::View& view);

private:
    void setWindow(double minimum, double maximum);

    platform::Slider& m_slider;
    bool m_isFlexible = false;
    bool m_isTracking = false;
    double m_realMinValue = 0;
    double m_realMaxValue = 0;
    double m_visibleRangeValue = 0;
};
