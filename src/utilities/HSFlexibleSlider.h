#pragma once

#include "utilities/HSFlexibleSliderCell.h"

#include "platform/ui/Slider.h"

// A continuous horizontal slider whose real range can be far wider than its track shows; the work is
// its HSFlexibleSliderCell's.
class HSFlexibleSlider : public platform::Slider {
public:
    explicit HSFlexibleSlider(platform::Rect frame = {});

    HSFlexibleSliderCell& flexibleCell() const { return static_cast<HSFlexibleSliderCell&>(cell()); }
    // Turning it on gives a visible range of 100.
    void setFlexible(bool flexible);
    bool isFlexible() const { return flexibleCell().isFlexible(); }

    // Flexible: the real limits; otherwise the slider's own.
    double minValue() const;
    double maxValue() const;
    void setMinValue(double value);
    void setMaxValue(double value);

    void setDoubleValue(double value) override { flexibleCell().setDoubleValue(value); }
    void setIntValue(int value) { setDoubleValue(value); }
    void setFloatValue(float value) { setDoubleValue(value); }
    void setObjectValue(const platform::PropertyValue& value);
    void setStringValue(const std::string& value);

    void mouseDown(const platform::Event& event) override;
    void drawRect(const platform::Rect& dirtyRect) override;
};
