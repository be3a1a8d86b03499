/*
 * Passes invalidation down to the subcells and gathers the layout requests that come up from them.
 * A request goes through the base class and then posts a layout on the context. performLayout()
 * runs layout(), which finishes the subcells before measuring them, and reports to the context at
 * the end.
 */
#include "canvas/QXLayoutGroupCell.h"

#include "canvas/QXLayoutContext.h"
#include "platform/foundation/Exception.h"
#include "platform/foundation/Log.h"

void QXLayoutGroupCell::invalidate() {
    auto keep = shared_from_this();
    for (auto& cell : m_cells)
        cell->invalidate();
    QXLayoutCell::invalidate();
}

void QXLayoutGroupCell::invalidateLayoutForCell(QXLayoutCell* cell) {
    QXLayoutCell::invalidateLayoutForCell(cell);
    if (context())
        context()->postPerformLayout();
}

void QXLayoutGroupCell::invalidateLayout() {
    invalidateLayoutForCell(this);
    for (size_t i = 0; i < m_cells.size(); ++i)
        m_cells[i]->invalidateLayout();
}

void QXLayoutGroupCell::removeAllCells() {
    // The list is emptied before any cell is invalidated, so a call back into this group finds no
    // half-removed cells.
    auto cells = std::move(m_cells);
    m_cells.clear();
    for (auto& cell : cells)
        cell->invalidate();
}

void QXLayoutGroupCell::addCell(const std::shared_ptr<QXLayoutCell>& cell) {
    PLATFORM_PARAMETER_ASSERT(cell);
    PLATFORM_PARAMETER_ASSERT(cell->context() == context());
    PLATFORM_PARAMETER_ASSERT(cell->parent() == this);
    m_cells.push_back(cell);
}

void QXLayoutGroupCell::transformDidInvalidate() {
    for (auto& cell : m_cells)
        cell->invalidateTransform();
}

void QXLayoutGroupCell::performLayout() {
    if (layoutInProgress())
        return;
    auto* ctx = context();
    PLATFORM_PARAMETER_ASSERT(ctx);
    auto keep = shared_from_this();
    setLayoutInProgress(1);
    // Marked valid before layout(), so that an invalidation during the pass still shows in
    // needsLayout() and earns one second pass. There is no third, which bounds cells that keep
    // invalidating each other.
    setHasValidLayout(true);
    layout();
    if (needsLayout()) {
        setLayoutInProgress(2);
        setHasValidLayout(true);
        layout();
    }
    setLayoutInProgress(0);
    if (needsLayout())
        platform::log("Failed to perform layout");
    ctx->layoutGroupDidLayout(this);
}

void QXLayoutGroupCell::layout() {
    for (size_t i = 0; i < m_cells.size(); ++i)
        m_cells[i]->performLayoutIfNeeded();
    calculateBounds();
}

void QXLayoutGroupCell::calculateBounds() {
    platform::Rect bounds = unionRectForCells(m_cells);
    storedBounds() = bounds;
    storedFrame().size = bounds.size;
}
