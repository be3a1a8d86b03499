/*
 * Holds a single branch cell, created on first need and kept for later layouts, and takes its size
 * as its own; order comes from the begin date and shading from the parent timeline.
 */
#include "canvas/QXTimelineBranchCell.h"

#include "canvas/QXBranchCell.h"
#include "canvas/QXLayoutContext.h"
#include "canvas/QXTimelineCell.h"
#include "model/QXBranchNode.h"

void QXTimelineBranchCell::reloadBranches() {
    auto* ctx = context();
    if (!ctx || !branchNode())
        return;
    auto& slot = branchCellSlot();
    if (!slot)
        slot = std::make_shared<QXBranchCell>(ctx, this, nodePtr());
}

void QXTimelineBranchCell::invalidateLayout() {
    QXLayoutGroupCell::invalidateLayout();
    reloadBranches();
    if (auto* cell = branchCell())
        cell->invalidateLayout();
}

void QXTimelineBranchCell::layout() {
    // Cleared first, so that without a branch cell the bounds stay empty.
    storedBounds() = platform::Rect();
    reloadBranches();
    auto* cell = branchCell();
    if (!cell)
        return;
    // The frame's size is read below, so the branch cell has to be laid out before.
    cell->performLayoutIfNeeded();
    cell->setOrigin({0, 0});
    platform::Size size = cell->frame().size;
    storedBounds() = {{0, 0}, size};
    storedFrame().size = size;
    invalidateTransform();
}

// Branches without a begin date come first, and two such branches compare equal.
int QXTimelineBranchCell::compare(const QXTimelineBranchCell& other) const {
    auto* a = branchNode();
    auto* b = other.branchNode();
    auto dateA = a ? a->beginDate() : std::nullopt;
    auto dateB = b ? b->beginDate() : std::nullopt;
    if (!dateA)
        return dateB ? -1 : 0;
    return dateA->compare(dateB);
}

std::optional<platform::Color> QXTimelineBranchCell::shadingColor() const {
    auto* timeline = dynamic_cast<QXTimelineCell*>(parent());
    return timeline ? timeline->shadingColorForCell(this) : std::nullopt;
}
