#include "utilities/HSFlexibleSlider.h"

#include <cstdlib>

using namespace platform;

HSFlexibleSlider::HSFlexibleSlider(Rect frame) : Slider(frame) {
    setCell(std::make_shared<HSFlexibleSliderCell>(*this));
    Slider::setDoubleValue(0);
    setContinuous(true);
}

void HSFlexibleSlider::setFlexible(bool flexible) {
    if (flexible && !isFlexible()) {
        flexibleCell().setFlexible(true);
        flexibleCell().setVisibleRangeValue(100);
    } else {
        flexibleCell().setFlexible(flexible);
    }
    setNeedsDisplay(true);
}

double HSFlexibleSlider::minValue() const {
    return isFlexible() ? flexibleCell().realMinValue() : Slider::minValue();
}

double HSFlexibleSlider::maxValue() const {
    return isFlexible() ? flexibleCell().realMaxValue() : Slider::maxValue();
}

void HSFlexibleSlider::setMinValue(double value) {
    if (isFlexible())
        flexibleCell().setRealMinValue(value);
    else
        Slider::setMinValue(value);
}

void HSFlexibleSlider::setMaxValue(double value) {
    if (isFlexible())
        flexibleCell().setRealMaxValue(value);
    else
        Slider::setMaxValue(value);
}

void HSFlexibleSlider::setObjectValue(const PropertyValue& value) {
    Cell probe;
    probe.setObjectValue(value);
    setDoubleValue(probe.doubleValue());
}

void HSFlexibleSlider::setStringValue(const std::string& value) {
    setDoubleValue(std::strtod(value.c_str(), nullptr));
}

void HSFlexibleSlider::mouseDown(const Event& event) {
    if (!isEnabled())
        return;
    if (!flexibleCell().trackMouse(event, bounds(), *this, true))
        Slider::mouseDown(event);
}

void HSFlexibleSlider::drawRect(const Rect& dirtyRect) {
    if (!flexibleCell().drawFlexible(bounds(), *this))
        Slider::drawRect(dirtyRect);
}
