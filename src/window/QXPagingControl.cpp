/*
 * Hands the drawing to the cell, with the full bounds whatever the dirty rectangle.
 */
#include "window/QXPagingControl.h"

#include "window/QXPagingControlCell.h"

QXPagingControl::QXPagingControl(platform::Rect frame) : SegmentedControl(frame) {}

void QXPagingControl::drawRect(const platform::Rect&) {
    QXPagingControlCell::drawWithFrameInView(bounds(), *this);
}
