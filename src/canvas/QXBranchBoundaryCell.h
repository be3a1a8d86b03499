#pragma once

#include "canvas/QXLayoutCell.h"
#include "platform/graphics/BezierPath.h"

// The boundary drawn around a whole branch group; its frame is set by the group's layout pass.
class QXBranchBoundaryCell : public QXLayoutCell {
public:
    using QXLayoutCell::QXLayoutCell;

    void draw() override;
    // The outline in the cell's own space: a rounded rectangle, or a funnel that hugs the group's branch.
    platform::BezierPath outlinePath();
};
