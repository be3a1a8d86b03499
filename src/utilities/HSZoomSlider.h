#pragma once

#include "utilities/HSZoomSliderCell.h"

#include "platform/ui/Slider.h"

// The zoom controller's slider: a continuous slider whose values all go through its HSZoomSliderCell.
class HSZoomSlider : public platform::Slider {
public:
    explicit HSZoomSlider(platform::Rect frame = {});

    HSZoomSliderCell& zoomCell() const { return static_cast<HSZoomSliderCell&>(cell()); }
    void setCentered(bool centered) { zoomCell().setCentered(centered); }
    bool isCentered() const { return zoomCell().isCentered(); }

    // Centred: the real limits; plain: the slider's own.
    double minValue() const;
    double maxValue() const;
    void setMinValue(double value);
    void setMaxValue(double value);

    double doubleValue() const { return zoomCell().doubleValue(); }
    void setDoubleValue(double value) override { zoomCell().setDoubleValue(value); }
    void setIntValue(int value) { setDoubleValue(value); }
    void setFloatValue(float value) { setDoubleValue(value); }
    void setObjectValue(const platform::PropertyValue& value);
    void setStringValue(const std::string& value);

    void mouseDown(const platform::Event& event) override;
    void drawRect(const platform::Rect& dirtyRect) override;
};
