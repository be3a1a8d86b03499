#pragma once

#include "canvas/QXBranchGroupCell.h"
#include "platform/graphics/Color.h"

#include <optional>

// A branch on the timeline: its branch cell alone, without sub-groups, boundary or collapse button. The
// timeline cell places it; its bounds start at zero and take the branch cell's size.
class QXTimelineBranchCell : public QXBranchGroupCell {
public:
    using QXBranchGroupCell::QXBranchGroupCell;

    void reloadBranches();
    void invalidateLayout() override;
    void layout() override;
    // Orders by the nodes' begin dates.
    int compare(const QXTimelineBranchCell& other) const;
    // The grey of the branch's duration bar, from the timeline cell.
    std::optional<platform::Color> shadingColor() const;
};
