/*
 * Carries a resize drag into a node's style: state entries are written only when present, and
 * dragging the left or bottom edge shifts the floating offset along that axis.
 */
#include "canvas/QXSelectionCell_Resizing.h"

#include "model/QXStyleNode.h"

#include <cmath>

using platform::Point;
using platform::Size;

void moveTargetOffset(QXStyleNode& style, Point to, Point from, int tracksX, int tracksY, Size correction,
                      bool roundUp) {
    if (to == from)
        return;
    Point offset = style.floatingTargetOffset();
    // An origin x going from 10 to 4 with a correction of 1 adds -7; tracks of 0 or 1 leave the
    // axis alone.
    if (tracksX < 0)
        offset.x += (to.x - from.x) - correction.width;
    if (tracksY < 0)
        offset.y += (to.y - from.y) - correction.height;
    if (roundUp)
        offset = {std::ceil(offset.x), std::ceil(offset.y)};
    style.setFloatingTargetOffset(offset);
}

void applyResizingState(QXStyleNode& style, const QXResizingState& state) {
    if (state.targetOffset)
        style.setFloatingTargetOffset(*state.targetOffset);
    if (state.textWidth)
        style.setCommentTextWidth(*state.textWidth);
    if (state.pictureSize)
        style.setPictureSize(*state.pictureSize);
}

QXResizingState textResizingState(const QXStyleNode& style) {
    return {style.floatingTargetOffset(), style.commentTextWidth(), std::nullopt};
}
