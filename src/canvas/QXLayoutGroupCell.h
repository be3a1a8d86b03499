#pragma once

#include "canvas/QXLayoutCell.h"

// A cell with an ordered list of subcells, laid out in turn; its bounds are the union of their frames.
// The four layers of a context are plain group cells.
class QXLayoutGroupCell : public QXLayoutCell {
public:
    using QXLayoutCell::QXLayoutCell;

    void invalidate() override;
    void invalidateLayoutForCell(QXLayoutCell* cell) override;
    void invalidateLayout() override;
    const std::vector<std::shared_ptr<QXLayoutCell>>& cells() const { return m_cells; }
    void removeAllCells();
    void addCell(const std::shared_ptr<QXLayoutCell>& cell);
    void transformDidInvalidate() override;
    void performLayout() override;
    void calculateBounds();
    void layout() override;

private:
    std::vector<std::shared_ptr<QXLayoutCell>> m_cells;
};
