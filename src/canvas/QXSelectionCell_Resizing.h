#pragma once

#include "platform/graphics/GeometryTypes.h"

#include <optional>

class QXStyleNode;

// What a resize drag saves and restores of a cell's style; absent entries are left alone.
struct QXResizingState {
    std::optional<platform::Point> targetOffset;
    std::optional<float> textWidth;
    std::optional<platform::Size> pictureSize;
    friend bool operator==(const QXResizingState&, const QXResizingState&) = default;
};

// Cells that the selection outline resizes. Tracks are -1 when the left (bottom) edge moves, 1 when the right
// (top) edge moves, 0 when the axis is not dragged.
class QXSelectionCell_Resizing {
public:
    virtual ~QXSelectionCell_Resizing() = default;
    virtual QXResizingState resizing_state() = 0;
    virtual void resizing_setState(const QXResizingState& state) = 0;
    virtual void resizing_setFrame(const platform::Rect& frame, int tracksX, int tracksY) = 0;
};

// Writes the entries of the state that are present into the style.
void applyResizingState(QXStyleNode& style, const QXResizingState& state);
// The offset and comment text width of a style.
QXResizingState textResizingState(const QXStyleNode& style);

// Moves a style's floating target offset by how far a resized frame's origin moved along the tracked axes whose
// left or bottom edge was dragged, less a correction; rounded up when asked.
void moveTargetOffset(QXStyleNode& style, platform::Point to, platform::Point from, int tracksX, int tracksY,
                      platform::Size correction, bool roundUp);
