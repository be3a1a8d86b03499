#pragma once

#include "platform/ui/Slider.h"

#include <cstdlib>
#include <memory>
#include <string>

// A continuous slider whose cell can stand a real range in for the slider's own and take over tracking
// and drawing: the shared body of the flexible and the zoom slider. `SliderCell` is made with the slider
// and answers usesRealRange, the real limits, doubleValue/setDoubleValue, trackMouse and drawInMode.
template <typename SliderCell> class HSRealRangeSlider : public platform::Slider {
public:
    explicit HSRealRangeSlider(platform::Rect frame = {}) : Slider(frame) {
        setCell(std::make_shared<SliderCell>(*this));
        Slider::setDoubleValue(0);
        setContinuous(true);
    }

    SliderCell& sliderCell() const { return static_cast<SliderCell&>(cell()); }

    // The real limits while the cell uses them, else the slider's own.
    double minValue() const { return sliderCell().usesRealRange() ? sliderCell().realMinValue() : Slider::minValue(); }
    double maxValue() const { return sliderCell().usesRealRange() ? sliderCell().realMaxValue() : Slider::maxValue(); }
    void setMinValue(double value) {
        if (sliderCell().usesRealRange())
            sliderCell().setRealMinValue(value);
        else
            Slider::setMinValue(value);
    }
    void setMaxValue(double value) {
        if (sliderCell().usesRealRange())
            sliderCell().setRealMaxValue(value);
        else
            Slider::setMaxValue(value);
    }

    double doubleValue() const { return sliderCell().doubleValue(); }
    void setDoubleValue(double value) override { sliderCell().setDoubleValue(value); }
    void setIntValue(int value) { setDoubleValue(value); }
    void setFloatValue(float value) { setDoubleValue(value); }
    void setObjectValue(const platform::PropertyValue& value) {
        platform::Cell probe;
        probe.setObjectValue(value);
        setDoubleValue(probe.doubleValue());
    }
    void setStringValue(const std::string& value) { setDoubleValue(std::strtod(value.c_str(), nullptr)); }

    void mouseDown(const platform::Event& event) override {
        if (!isEnabled())
            return;
        if (!sliderCell().trackMouse(event, bounds(), *this, true))
            Slider::mouseDown(event);
    }
    void drawRect(const platform::Rect& dirtyRect) override {
        if (!sliderCell().drawInMode(bounds(), *this))
            Slider::drawRect(dirtyRect);
    }
};
