#include "utilities/HSZoomSlider.h"

#include <cstdlib>

using namespace platform;

HSZoomSlider::HSZoomSlider(Rect frame) : Slider(frame) {
    setCell(std::make_shared<HSZoomSliderCell>(*this));
    Slider::setDoubleValue(0);
    setContinuous(true);
}

double HSZoomSlider::minValue() const {
    return isCentered() ? zoomCell().realMinValue() : Slider::minValue();
}

double HSZoomSlider::maxValue() const {
    return isCentered() ? zoomCell().realMaxValue() : Slider::maxValue();
}

void HSZoomSlider::setMinValue(double value) {
    if (isCentered())
        zoomCell().setRealMinValue(value);
    else
        Slider::setMinValue(value);
}

void HSZoomSlider::setMaxValue(double value) {
    if (isCentered())
        zoomCell().setRealMaxValue(value);
    else
        Slider::setMaxValue(value);
}

void HSZoomSlider::setObjectValue(const PropertyValue& value) {
    Cell probe;
    probe.setObjectValue(value);
    setDoubleValue(probe.doubleValue());
}

void HSZoomSlider::setStringValue(const std::string& value) {
    setDoubleValue(std::strtod(value.c_str(), nullptr));
}

void HSZoomSlider::mouseDown(const Event& event) {
    if (!isEnabled())
        return;
    if (!zoomCell().trackMouse(event, bounds(), *this, true))
        Slider::mouseDown(event);
}

void HSZoomSlider::drawRect(const Rect& dirtyRect) {
    if (!zoomCell().drawCentered(bounds(), *this))
        Slider::drawRect(dirtyRect);
}
