#pragma once

#include "utilities/HSFlexibleSliderCell.h"
#include "utilities/HSRealRangeSlider.h"

// A continuous horizontal slider whose real range can be far wider than its track shows; the work is
// its HSFlexibleSliderCell's.
class HSFlexibleSlider : public HSRealRangeSlider<HSFlexibleSliderCell> {
public:
    using HSRealRangeSlider::HSRealRangeSlider;

    HSFlexibleSliderCell& flexibleCell() const { return sliderCell(); }
    // Turning it on gives a visible range of 100.
    void setFlexible(bool flexible);
    bool isFlexible() const { return flexibleCell().isFlexible(); }
};
