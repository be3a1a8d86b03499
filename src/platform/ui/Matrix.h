#pragma once

#include "platform/ui/Control.h"

#include <vector>

namespace platform {

enum class MatrixMode { Radio, Highlight, List, Track };

// A grid of cells made from a prototype, in rows from the top. In radio mode exactly one cell is on (or
// none, when empty selection is allowed); in highlight mode a click toggles the cell's state; in list
// mode a click selects. A click sends the cell's own action, else the matrix's, with the matrix as sender. From the
// keyboard, the arrow keys move the selected cell among the enabled ones and Return, Enter or Space click it; while
// the matrix is first responder its selected cell is ringed. Cells that are accessibility elements are the
// matrix's accessible children (those that show something), drawn and pressed through it.
class Matrix : public Control {
public:
    Matrix(Rect frame, MatrixMode mode, std::shared_ptr<Cell> prototype, int64_t rows, int64_t columns);

    MatrixMode mode() const { return m_mode; }
    void setMode(MatrixMode mode) { m_mode = mode; }
    bool allowsEmptySelection() const { return m_allowsEmpty; }
    void setAllowsEmptySelection(bool allows) { m_allowsEmpty = allows; }
    int64_t numberOfRows() const { return m_rows; }
    int64_t numberOfColumns() const { return m_columns; }
    Size cellSize() const { return m_cellSize; }
    void setCellSize(Size size);
    Size intercellSpacing() const { return m_spacing; }
    void setIntercellSpacing(Size spacing);

    std::shared_ptr<Cell> cellAtRowColumn(int64_t row, int64_t column) const;
    std::shared_ptr<Cell> cellWithTag(int64_t tag) const;
    const std::vector<std::shared_ptr<Cell>>& cells() const { return m_cells; }
    void addRow();
    void addColumn();
    void renewRowsColumns(int64_t rows, int64_t columns);
    void sizeToCells();

    std::shared_ptr<Cell> selectedCell() const { return cellAtRowColumn(m_selectedRow, m_selectedColumn); }
    int64_t selectedRow() const { return m_selectedRow; }
    int64_t selectedColumn() const { return m_selectedColumn; }
    void selectCellAtRowColumn(int64_t row, int64_t column);
    bool selectCellWithTag(int64_t tag);
    void deselectAllCells();

    Rect cellFrameAtRowColumn(int64_t row, int64_t column) const;
    // False when the point lies in no cell.
    bool getRowColumnForPoint(Point point, int64_t& row, int64_t& column) const;
    // False when the cell is not one of the matrix's.
    bool getRowColumnOfCell(const Cell& cell, int64_t& row, int64_t& column) const;
    // What a click on an enabled cell does once the mouse is released over it.
    void clickCell(int64_t row, int64_t column);

    bool isFlipped() const override { return true; }
    void mouseDown(const Event& event) override;
    void keyDown(const Event& event) override;
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    void drawRect(const Rect& dirtyRect) override;

    // A group of its cells when they are accessibility elements; ignored otherwise.
    bool accessibilityIsIgnored() override;
    AccessibilityValue accessibilityAttributeValue(const std::string& attribute) override;
    AccessibilityElement* accessibilityHitTest(Point screenPoint) override;

private:
    std::shared_ptr<Cell> makeCell() const;
    // The cells that are accessibility elements and show a title or an image, each given the matrix as the view
    // that draws it.
    AccessibilityElementList accessibilityCells();

    MatrixMode m_mode;
    std::shared_ptr<Cell> m_prototype;
    int64_t m_rows = 0, m_columns = 0;
    Size m_cellSize{100, 18};
    Size m_spacing{1, 1};
    bool m_allowsEmpty = false;
    std::vector<std::shared_ptr<Cell>> m_cells;
    int64_t m_selectedRow = -1, m_selectedColumn = -1;
};

} // namespace platform
