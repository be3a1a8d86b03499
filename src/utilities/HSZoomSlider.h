#pragma once

#include "utilities/HSRealRangeSlider.h"
#include "utilities/HSZoomSliderCell.h"

// The zoom controller's slider: every value goes through its HSZoomSliderCell.
class HSZoomSlider : public HSRealRangeSlider<HSZoomSliderCell> {
public:
    using HSRealRangeSlider::HSRealRangeSlider;

    HSZoomSliderCell& zoomCell() const { return sliderCell(); }
    void setCentered(bool centered) { zoomCell().setCentered(centered); }
    bool isCentered() const { return zoomCell().isCentered(); }

    // A slider whose value is spoken as a percentage.
    bool accessibilityIsIgnored() override { return false; }
    std::string accessibilityRole() const override { return platform::AccessibilitySliderRole; }
    std::vector<std::string> accessibilityAttributeNames() override {
        return platform::AccessibilityAddingNames(View::accessibilityAttributeNames(),
                                                  {platform::AccessibilityValueAttribute});
    }
    platform::AccessibilityValue accessibilityAttributeValue(const std::string& attribute) override {
        if (attribute == platform::AccessibilityValueAttribute)
            return zoomCell().accessibilityValue();
        return View::accessibilityAttributeValue(attribute);
    }
};
