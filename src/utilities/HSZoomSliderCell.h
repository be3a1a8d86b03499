#pragma once

#include "platform/ui/Cell.h"
#include "platform/ui/Event.h"

#include <cstdint>
#include <string>

namespace platform {
class Slider;
}

// The cell of a zoom slider. In centred mode the knob rests in the middle of a track from -1 to 1: right
// of the centre it chooses a percentage above 100 up to the real maximum, left of it one below 100 down to
// the real minimum, and the value is the percentage. While the mouse is held still the action repeats.
class HSZoomSliderCell : public platform::Cell {
public:
    // `slider` is the control that shows the cell (non-owning; it owns the cell).
    explicit HSZoomSliderCell(platform::Slider& slider) : m_slider(slider) {}

    int64_t percentFromValue(double position) const;
    double valueFromPercent(int64_t percent) const;
    // Sets the percentage of the knob's position.
    void recalc();

    bool isCentered() const { return m_isCentered; }
    bool usesRealRange() const { return m_isCentered; }
    void setCentered(bool centered);
    double realMinValue() const { return m_realMinValue; }
    void setRealMinValue(double value) { m_realMinValue = value; }
    double realMaxValue() const { return m_realMaxValue; }
    void setRealMaxValue(double value) { m_realMaxValue = value; }
    double realValue() const { return m_realValue; }
    void setRealValue(double value);

    // Centred: the percentage; plain: the slider's value.
    double doubleValue() const;
    void setDoubleValue(double value);
    // What assistive applications hear: the value as a whole percentage ("150 %").
    std::string accessibilityValue() const;

    // The own loop when centred, `untilMouseUp` is set and the event is a left mouse-down; false when the
    // slider's ordinary tracking should run instead.
    bool trackMouse(const platform::Event& event, const platform::Rect& cellFrame, platform::View& view,
                    bool untilMouseUp);
    // The centred look: a grey track, a white centre mark and the knob; false when not centred.
    bool drawInMode(const platform::Rect& frame, platform::View& view);

private:
    double knobPosition() const;
    void setKnobPosition(double position);

    platform::Slider& m_slider;
    bool m_isCentered = false;
    double m_realMinValue = 0;
    double m_realMaxValue = 0;
    double m_realValue = 0;
    bool m_isTracking = false;
};
