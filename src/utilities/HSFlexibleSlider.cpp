/*
 * Switches flexible mode through the cell; turning it on again keeps the visible range already
 * set.
 */
#include "utilities/HSFlexibleSlider.h"

void HSFlexibleSlider::setFlexible(bool flexible) {
    if (flexible && !isFlexible()) {
        flexibleCell().setFlexible(true);
        flexibleCell().setVisibleRangeValue(100);
    } else {
        flexibleCell().setFlexible(flexible);
    }
    setNeedsDisplay(true);
}
