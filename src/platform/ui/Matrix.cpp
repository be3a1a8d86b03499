/*
 * Keeps a grid of cells in one row-major vector and handles their layout, selection, mouse and
 * keyboard input, drawing and accessibility. Mouse and keyboard clicks both end in clickCell(),
 * which updates the cell and the selection before it sends an action. The selection is a stored
 * row and column, with -1 for none, and the selected cell is looked up from them when needed.
 * Geometry comes from the cell size and spacing alone, so drawing and hit testing agree through
 * cellFrameAtRowColumn().
 */
#include "platform/ui/Matrix.h"

#include "platform/graphics/BezierPath.h"
#include "platform/ui/AccessibilityButtonCell.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonCell.h"
#include "platform/ui/ControlDrawing.h"
#include "platform/ui/KeyCodes.h"
#include "platform/ui/SystemColors.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <cmath>

namespace platform {

// A null prototype is replaced by a plain ButtonCell. The prototype also sets the cell size, in
// place of the member's default, so it must be in place before the grid is filled with its copies.
Matrix::Matrix(Rect frame, MatrixMode mode, std::shared_ptr<Cell> prototype, int64_t rows, int64_t columns)
    : Control(frame), m_mode(mode), m_prototype(prototype ? std::move(prototype) : std::make_shared<ButtonCell>()) {
    m_cellSize = m_prototype->cellSize();
    renewRowsColumns(rows, columns);
    if (m_mode == MatrixMode::Radio && !m_cells.empty())
        selectCellAtRowColumn(0, 0);
}

std::shared_ptr<Cell> Matrix::makeCell() const {
    return m_prototype->copy();
}

void Matrix::setCellSize(Size size) {
    m_cellSize = size;
    setNeedsDisplay(true);
}

void Matrix::setIntercellSpacing(Size spacing) {
    m_spacing = spacing;
    setNeedsDisplay(true);
}

// Positions outside the grid give null. The "no selection" position of -1, -1 relies on this to
// make selectedCell() null.
std::shared_ptr<Cell> Matrix::cellAtRowColumn(int64_t row, int64_t column) const {
    if (row < 0 || column < 0 || row >= m_rows || column >= m_columns)
        return nullptr;
    // With 3 columns, row 1 and column 2 give index 1 * 3 + 2 = 5.
    return m_cells[size_t(row * m_columns + column)];
}

std::shared_ptr<Cell> Matrix::cellWithTag(int64_t tag) const {
    for (auto& cell : m_cells) {
        if (cell->tag() == tag)
            return cell;
    }
    return nullptr;
}

// Resizes the grid while cells keep their row and column; new places get copies of the prototype
// and negative counts become 0.
void Matrix::renewRowsColumns(int64_t rows, int64_t columns) {
    rows = std::max<int64_t>(0, rows);
    columns = std::max<int64_t>(0, columns);
    std::vector<std::shared_ptr<Cell>> cells;
    for (int64_t r = 0; r < rows; ++r)
        for (int64_t c = 0; c < columns; ++c) {
            // The lookup still uses the old row and column counts, so the members may change only
            // after the loops. Going from 2 to 3 columns, the cell at row 1, column 0 moves from
            // index 2 to index 3.
            auto existing = cellAtRowColumn(r, c);
            cells.push_back(existing ? existing : makeCell());
        }
    m_cells = std::move(cells);
    m_rows = rows;
    m_columns = columns;
    // Checked against the new size: a selected position that fell outside the grid is forgotten,
    // one still inside is kept.
    if (!selectedCell()) {
        m_selectedRow = -1;
        m_selectedColumn = -1;
    }
    setNeedsDisplay(true);
}

// A grid without columns gets one, as a row of no cells would add nothing; an empty matrix becomes
// 1 by 1.
void Matrix::addRow() {
    renewRowsColumns(m_rows + 1, std::max<int64_t>(m_columns, 1));
}
void Matrix::addColumn() {
    renewRowsColumns(std::max<int64_t>(m_rows, 1), m_columns + 1);
}

// Spacing lies between cells only: 3 columns 100 wide with spacing 1 need 3 * 100 + 2 * 1 = 302.
// The maximum keeps an empty grid from getting a negative size.
void Matrix::sizeToCells() {
    setFrameSize({m_columns * m_cellSize.width + std::max<int64_t>(0, m_columns - 1) * m_spacing.width,
                  m_rows * m_cellSize.height + std::max<int64_t>(0, m_rows - 1) * m_spacing.height});
}

// Selects without sending an action and without asking whether the cell is enabled. A position
// outside the grid is a request to clear the selection, which radio mode ignores unless empty
// selection is allowed.
void Matrix::selectCellAtRowColumn(int64_t row, int64_t column) {
    auto cell = cellAtRowColumn(row, column);
    if (!cell) {
        if (m_mode != MatrixMode::Radio || m_allowsEmpty)
            deselectAllCells();
        return;
    }
    // Radio mode shows the selection through cell state and list mode through highlighting. The
    // other modes change only the stored position, since their cells' states are independent of
    // one another.
    if (m_mode == MatrixMode::Radio) {
        for (auto& other : m_cells)
            other->setState(other == cell ? ControlStateValue::On : ControlStateValue::Off);
    } else if (m_mode == MatrixMode::List) {
        for (auto& other : m_cells)
            other->setHighlighted(other == cell);
    }
    m_selectedRow = row;
    m_selectedColumn = column;
    setNeedsDisplay(true);
}

bool Matrix::selectCellWithTag(int64_t tag) {
    for (int64_t i = 0; i < int64_t(m_cells.size()); ++i) {
        if (m_cells[size_t(i)]->tag() == tag) {
            // A cell was found, so m_columns is at least 1 and the division is valid.
            selectCellAtRowColumn(i / m_columns, i % m_columns);
            return true;
        }
    }
    return false;
}

void Matrix::deselectAllCells() {
    if (m_mode == MatrixMode::Radio && !m_allowsEmpty)
        return;
    for (auto& cell : m_cells) {
        cell->setHighlighted(false);
        if (m_mode == MatrixMode::Radio)
            cell->setState(ControlStateValue::Off);
    }
    m_selectedRow = m_selectedColumn = -1;
    setNeedsDisplay(true);
}

Rect Matrix::cellFrameAtRowColumn(int64_t row, int64_t column) const {
    return {column * (m_cellSize.width + m_spacing.width), row * (m_cellSize.height + m_spacing.height),
            m_cellSize.width, m_cellSize.height};
}

// The outputs are meaningful only when this returns true, as they may be written before the point
// is rejected.
bool Matrix::getRowColumnForPoint(Point point, int64_t& row, int64_t& column) const {
    if (point.x < 0 || point.y < 0)
        return false;
    column = int64_t(std::floor(point.x / (m_cellSize.width + m_spacing.width)));
    row = int64_t(std::floor(point.y / (m_cellSize.height + m_spacing.height)));
    // The division counts the gap after a cell as part of its slot, so the frame is tested too.
    // With width 100 and spacing 1, x = 100.5 falls in column 0 but outside its frame.
    return row < m_rows && column < m_columns && cellFrameAtRowColumn(row, column).contains(point);
}

bool Matrix::getRowColumnOfCell(const Cell& cell, int64_t& row, int64_t& column) const {
    for (size_t i = 0; i < m_cells.size() && m_columns > 0; ++i)
        if (m_cells[i].get() == &cell) {
            row = int64_t(i) / m_columns;
            column = int64_t(i) % m_columns;
            return true;
        }
    return false;
}

// Tracks one press on the cell where it began. Dragging off that cell and back turns its highlight
// off and on, and the click counts only if the last tracked point was on it.
void Matrix::mouseDown(const Event& event) {
    if (!isEnabled())
        return;
    int64_t row = -1, column = -1;
    if (!getRowColumnForPoint(convertPointFromView(event.locationInWindow(), nullptr), row, column))
        return;
    auto cell = cellAtRowColumn(row, column);
    if (!cell->isEnabled())
        return;
    bool released = false;
    trackMouse(event, [&](bool, Point p) {
        int64_t r, c;
        released = getRowColumnForPoint(p, r, c) && r == row && c == column;
        // In list mode the highlight marks the selection, so tracking must leave it alone.
        if (m_mode != MatrixMode::List) {
            cell->setHighlighted(released);
            setNeedsDisplay(true);
        }
    });
    if (m_mode != MatrixMode::List)
        cell->setHighlighted(false);
    if (released)
        clickCell(row, column);
}

// Shared by mouse and keyboard. The selection is updated before the action goes out, because
// receivers look at the selected cell.
void Matrix::clickCell(int64_t row, int64_t column) {
    auto cell = cellAtRowColumn(row, column);
    if (!cell || !cell->isEnabled())
        return;
    if (m_mode == MatrixMode::Highlight || m_mode == MatrixMode::Track)
        cell->setNextState();
    selectCellAtRowColumn(row, column);
    // The matrix is the sender either way: receivers read the clicked cell as its selected cell.
    if (!cell->action().empty())
        sendAction(cell->action(), cell->target().get());
    else
        sendAction();
}

void Matrix::keyDown(const Event& event) {
    const uint16_t key = event.keyCode();
    const bool click = key == keycode::Return || key == keycode::KeypadEnter || key == keycode::Space;
    int64_t dr = 0, dc = 0;
    if (key == keycode::LeftArrow)
        dc = -1;
    else if (key == keycode::RightArrow)
        dc = 1;
    else if (key == keycode::UpArrow)
        dr = -1;
    else if (key == keycode::DownArrow)
        dr = 1;
    if (!isEnabled() || m_cells.empty() || (!click && dr == 0 && dc == 0)) {
        Control::keyDown(event);
        return;
    }
    if (click) {
        if (selectedCell())
            clickCell(m_selectedRow, m_selectedColumn);
        return;
    }
    // Reading order: left and right run on across rows; up and down stay in the column.
    if (!selectedCell()) {
        // Called for its choice of the first enabled cell; this key press then moves no further.
        becomeFirstResponder();
        return;
    }
    const int64_t count = m_rows * m_columns;
    const int64_t step = dc != 0 ? dc : dr * m_columns;
    // Steps through vector indices past disabled cells until one is enabled or the grid ends. With
    // 2 rows of 3, right from index 2 reaches 3, the start of row 1, while down goes from 2 to 5
    // and then stops at 8.
    for (int64_t next = m_selectedRow * m_columns + m_selectedColumn + step; next >= 0 && next < count; next += step)
        if (m_cells[size_t(next)]->isEnabled()) {
            selectCellAtRowColumn(next / m_columns, next % m_columns);
            return;
        }
}

// Gives the keyboard a starting cell if none is selected. It sets only the position, so a radio
// cell is not switched on merely by gaining focus.
bool Matrix::becomeFirstResponder() {
    if (!selectedCell())
        for (int64_t i = 0; i < int64_t(m_cells.size()); ++i)
            if (m_cells[size_t(i)]->isEnabled()) {
                m_selectedRow = i / m_columns;
                m_selectedColumn = i % m_columns;
                break;
            }
    setNeedsDisplay(true);
    return true;
}

bool Matrix::resignFirstResponder() {
    setNeedsDisplay(true);
    return true;
}

void Matrix::drawRect(const Rect& dirtyRect) {
    for (int64_t r = 0; r < m_rows; ++r)
        for (int64_t c = 0; c < m_columns; ++c) {
            Rect frame = cellFrameAtRowColumn(r, c);
            if (!frame.intersects(dirtyRect))
                continue;
            auto cell = cellAtRowColumn(r, c);
            // The background goes down before the cell draws, or it would cover the cell's
            // content.
            if (m_mode == MatrixMode::List && cell->isHighlighted()) {
                systemColor::selectedTextBackground(true).setFill();
                BezierPath::fillRect(frame);
            }
            cell->drawWithFrame(frame, *this);
        }
    // Drawn after the loop so that neighbouring cells cannot paint over the ring.
    if (auto* w = window(); w && w->firstResponder() == this && selectedCell()) {
        controlLook::drawFocusRing(cellFrameAtRowColumn(m_selectedRow, m_selectedColumn));
    }
}

AccessibilityElementList Matrix::accessibilityCells() {
    AccessibilityElementList elements;
    for (const auto& cell : m_cells) {
        auto* element = dynamic_cast<AccessibilityElement*>(cell.get());
        // A cell with neither title nor image fills a row and draws nothing: no button to speak of.
        if (!element || (cell->title().empty() && !cell->image()))
            continue;
        // The cell gets a weak reference to the matrix, so the two do not keep each other alive.
        // It is set here, when the cells are asked for, and skipped if already right.
        if (auto* button = dynamic_cast<AccessibilityButtonCell*>(element);
            button && button->accessibilityControlView() != this)
            button->setAccessibilityControlView(weak_from_this());
        elements.push_back(element);
    }
    return elements;
}

// One cell worth showing is enough to make the matrix visible to accessibility.
bool Matrix::accessibilityIsIgnored() {
    return View::accessibilityIsIgnored() && accessibilityCells().empty();
}

AccessibilityValue Matrix::accessibilityAttributeValue(const std::string& attribute) {
    if (attribute == AccessibilityChildrenAttribute)
        return AccessibilityUnignoredChildren(accessibilityCells());
    return Control::accessibilityAttributeValue(attribute);
}

AccessibilityElement* Matrix::accessibilityHitTest(Point screenPoint) {
    int64_t row = -1, column = -1;
    if (getRowColumnForPoint(convertRectFromScreen({screenPoint, Size{}}).origin, row, column)) {
        const auto cell = cellAtRowColumn(row, column);
        const AccessibilityElementList elements = accessibilityCells();
        auto* element = dynamic_cast<AccessibilityElement*>(cell.get());
        // Only cells that the children list also offers can be hit; gaps and blank cells fall
        // through to the control's own answer.
        if (element && std::find(elements.begin(), elements.end(), element) != elements.end())
            if (AccessibilityElement* found = AccessibilityUnignoredAncestor(element))
                return found;
    }
    return Control::accessibilityHitTest(screenPoint);
}

} // namespace platform
