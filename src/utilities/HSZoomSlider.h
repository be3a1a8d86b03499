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
};
