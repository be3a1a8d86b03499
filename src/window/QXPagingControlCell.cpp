/*
 * Paints the page dots from left to right, one filled circle in the middle of each segment's slot,
 * reading count, widths and selection from the control and keeping no state of its own.
 */
#include "window/QXPagingControlCell.h"

#include "platform/graphics/BezierPath.h"
#include "platform/graphics/Graphics.h"
#include "platform/ui/ControlDrawing.h"
#include "platform/ui/SegmentedControl.h"

void QXPagingControlCell::drawWithFrameInView(const platform::Rect& frame, const platform::SegmentedControl& view) {
    // The running left edge: each slot starts where the one before it ended, so the widths alone
    // decide the positions.
    double x = frame.minX();
    for (int64_t i = 0; i < view.segmentCount(); ++i) {
        // A segment sized by the control (width 0) takes its share of the control.
        const double width = view.widthForSegment(i) > 0 ? view.widthForSegment(i) : view.rectForSegment(i).width();
        drawSegmentInFrameWithView(i, {x, frame.minY(), width, frame.height()}, view);
        x += width;
    }
}

void QXPagingControlCell::drawSegmentInFrameWithView(int64_t segment, const platform::Rect& frame,
                                                     const platform::SegmentedControl& view) {
    // Puts the graphics state back on return, so the fill colour does not leak into later drawing.
    platform::Graphics::StateGuard guard;
    const platform::Color color = view.isSelectedForSegment(segment) ? platform::controlLook::accent()
                                                                     : platform::controlLook::border(true);
    color.setFill();
    const double half = DotSize / 2;
    // A slot of 20 by 20 points at the origin has its middle at 10, 10, so the dot's square starts
    // at 7, 7 and is 6 wide.
    platform::BezierPath::withOval({frame.midX() - half, frame.midY() - half, DotSize, DotSize}).fill();
}
