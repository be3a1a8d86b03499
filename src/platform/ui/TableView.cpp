/*
 * Shows rows supplied by a data source and delegate, and handles their layout, selection, sorting,
 * editing in place, drawing and dragging. reloadData() fetches the row count, trims the selection
 * and calls tile(), which sets the row positions that hit testing and drawing rely on. Requested
 * selections pass through changeSelection(), which filters them, and then setSelectionQuietly(),
 * which stores and reports them. One edit field at a time lies over a cell, and its text goes back
 * to the data source when editing ends. The model functions at the end supply defaults when the
 * data source or delegate is absent.
 */
#include "platform/ui/TableView.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/BezierPath.h"
#include "platform/ui/Application.h"
#include "platform/ui/ControlDrawing.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/SystemColors.h"
#include "platform/ui/TableHeaderView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

constexpr const char* EndEditingAction = "tableViewEndEditing:";
// How far the mouse moves with the button down before a row drag starts.
constexpr double DragThreshold = 4;

} // namespace

TableView::TableView(Rect frame) : View(frame) {
    // The edit field sends this action to the table. Taking the focus back afterwards lets the
    // table receive key presses again.
    setActionHandler(EndEditingAction, [this](UserInterfaceItem*) {
        endEditing();
        if (window())
            window()->makeFirstResponder(this);
    });
}

TableView::~TableView() {
    // The observer added for an edit field captures this, so it must not outlive the table.
    // Delayed calls registered under this are dropped as well.
    NotificationCenter::defaultCenter().removeObserver(this);
    RunLoop::main().cancelPreviousPerformRequests(this);
}

void TableView::setDataSource(TableViewDataSource* dataSource) {
    m_dataSource = dataSource;
    reloadData();
}

void TableView::setDelegate(TableViewDelegate* delegate) {
    m_delegate = delegate;
    // The delegate can supply row heights, so a new one may change the layout. The row count comes
    // from the data source and is not fetched again.
    tile();
}

void TableView::addTableColumn(std::shared_ptr<TableColumn> column) {
    column->setTableView(this);
    m_columns.push_back(std::move(column));
    tile();
}

void TableView::removeTableColumn(const TableColumn* column) {
    auto it = std::find_if(m_columns.begin(), m_columns.end(), [&](auto& c) { return c.get() == column; });
    if (it == m_columns.end())
        return;
    (*it)->setTableView(nullptr);
    // The back pointer is cleared before this because erasing may destroy the column, and a column
    // that others still hold must no longer lay out a table it has left.
    m_columns.erase(it);
    tile();
}

int64_t TableView::columnWithIdentifier(const std::string& identifier) const {
    for (size_t i = 0; i < m_columns.size(); ++i) {
        if (m_columns[i]->identifier() == identifier)
            return static_cast<int64_t>(i);
    }
    return -1;
}

TableColumn* TableView::tableColumnWithIdentifier(const std::string& identifier) const {
    int64_t index = columnWithIdentifier(identifier);
    return index < 0 ? nullptr : m_columns[index].get();
}

// Gives the last visible column what the other visible ones leave, counting one spacing for each
// column. With 300 available, a spacing of 2 and one other column of 100, it gets 300 - 102 - 2 =
// 196. setWidth() still applies the column's limits, so the columns can end up wider or narrower
// than the space.
void TableView::sizeLastColumnToFit() {
    auto last = std::find_if(m_columns.rbegin(), m_columns.rend(), [](auto& c) { return !c->isHidden(); });
    if (last == m_columns.rend())
        return;
    double others = 0;
    for (auto& column : m_columns) {
        if (!column->isHidden() && column != *last)
            others += column->width() + m_intercellSpacing.width;
    }
    double available = superview() ? superview()->bounds().width() : frame().width();
    (*last)->setWidth(available - others - m_intercellSpacing.width);
}

void TableView::setRowHeight(double height) {
    if (height == m_rowHeight || height <= 0)
        return;
    m_rowHeight = height;
    tile();
}

void TableView::setIntercellSpacing(Size spacing) {
    m_intercellSpacing = spacing;
    tile();
}

void TableView::reloadData() {
    // An open edit is dropped without being stored, because its row index may mean another row
    // after the reload.
    if (m_editField)
        abortEditing();
    // The count has to be set before the next two steps: selectionAfterReload() trims against it
    // and tile() lays out that many rows. A negative answer counts as an empty table.
    m_numberOfRows = std::max<int64_t>(0, modelNumberOfRows());
    setSelectionQuietly(selectionAfterReload(m_selection));
    tile();
    setNeedsDisplay(true);
}

std::set<int64_t> TableView::selectionAfterReload(const std::set<int64_t>& oldRows) {
    // Keeps the rows below the new count, relying on the set's order: {1, 4, 7} with 5 rows left
    // becomes {1, 4}.
    return {oldRows.begin(), oldRows.lower_bound(m_numberOfRows)};
}

void TableView::noteNumberOfRowsChanged() {
    reloadData();
}

void TableView::tile() {
    m_rowTops.clear();
    double pitch = m_rowHeight + m_intercellSpacing.height;
    double height = m_numberOfRows * pitch;
    // Row 0 decides for the whole table. If the delegate gives no height for it, all rows share
    // one pitch and m_rowTops stays empty, which is how rowTop() and rowAtPoint() tell the two
    // layouts apart.
    if (m_numberOfRows > 0 && modelHeightOfRow(0)) {
        // There is one entry more than there are rows: the last is the bottom of the last row, so
        // a row's height is the difference of two neighbours. Heights of 20 and 30 with a spacing
        // of 2 give 0, 22 and 54.
        m_rowTops.reserve(m_numberOfRows + 1);
        double top = 0;
        for (int64_t row = 0; row < m_numberOfRows; ++row) {
            m_rowTops.push_back(top);
            // A height below 1 counts as 1, and a row for which the delegate gives none takes the
            // common height.
            top += std::max(1.0, modelHeightOfRow(row).value_or(m_rowHeight)) + m_intercellSpacing.height;
        }
        m_rowTops.push_back(top);
        height = top;
    }
    double width = 0;
    for (auto& column : m_columns) {
        if (!column->isHidden())
            width += column->width() + m_intercellSpacing.width;
    }
    // Fill the clip view when the content is smaller, so clicks below the last row land here.
    if (superview()) {
        width = std::max(width, superview()->bounds().width());
        height = std::max(height, superview()->bounds().height());
    }
    setFrameSize({width, height});
    setNeedsDisplay(true);
    // The header draws from the column rectangles, so a change of width or visibility must redraw
    // it too.
    if (m_headerView)
        m_headerView->setNeedsDisplay(true);
}

// The row may equal the row count, which gives the bottom of the last row; rectOfRow() and the
// drop mark need that. With three rows of 20 and a spacing of 2, rowTop(3) is 66.
double TableView::rowTop(int64_t row) const {
    if (!m_rowTops.empty())
        return m_rowTops[std::clamp<int64_t>(row, 0, m_numberOfRows)];
    return row * (m_rowHeight + m_intercellSpacing.height);
}

Rect TableView::rectOfRow(int64_t row) const {
    if (row < 0 || row >= m_numberOfRows)
        return {};
    double top = rowTop(row);
    // The spacing belongs to the row's rectangle, so rows follow each other without gaps and a
    // click between two cells still hits a row.
    return {0, top, bounds().width(), rowTop(row + 1) - top};
}

// Hidden columns take no space and have an empty rectangle themselves. The width includes one
// spacing, in step with tile() and columnAtPoint().
Rect TableView::rectOfColumn(int64_t column) const {
    if (column < 0 || column >= numberOfColumns() || m_columns[column]->isHidden())
        return {};
    double x = 0;
    for (int64_t i = 0; i < column; ++i) {
        if (!m_columns[i]->isHidden())
            x += m_columns[i]->width() + m_intercellSpacing.width;
    }
    return {x, 0, m_columns[column]->width() + m_intercellSpacing.width, bounds().height()};
}

int64_t TableView::rowAtPoint(Point point) const {
    if (point.y < 0 || m_numberOfRows == 0)
        return -1;
    int64_t row;
    if (m_rowTops.empty()) {
        row = static_cast<int64_t>(std::floor(point.y / (m_rowHeight + m_intercellSpacing.height)));
    } else {
        // upper_bound finds the first top beyond the point, and the row is the one before it. With
        // tops 0, 22 and 54, y 22 gives row 1, while y 60 gives 2, which the check below turns
        // into -1 because there are two rows.
        row = std::upper_bound(m_rowTops.begin(), m_rowTops.end(), point.y) - m_rowTops.begin() - 1;
    }
    return row < m_numberOfRows ? row : -1;
}

int64_t TableView::columnAtPoint(Point point) const {
    double x = 0;
    for (size_t i = 0; i < m_columns.size(); ++i) {
        if (m_columns[i]->isHidden())
            continue;
        double next = x + m_columns[i]->width() + m_intercellSpacing.width;
        // The right edge is excluded, so a point on a shared edge belongs to the column on its
        // right and to no other.
        if (point.x >= x && point.x < next)
            return static_cast<int64_t>(i);
        x = next;
    }
    return -1;
}

// Returns the first row and the number of rows, not a first and last row.
std::pair<int64_t, int64_t> TableView::rowsInRect(const Rect& rect) const {
    if (m_numberOfRows == 0 || rect.isEmpty() || rect.maxY() <= 0)
        return {0, 0};
    int64_t first = std::max<int64_t>(0, rowAtPoint({rect.minX(), std::max(0.0, rect.minY())}));
    // The bottom edge is exclusive. Stepping back a little keeps out a row that only starts there:
    // with rows 22 high, a rectangle from 0 to 44 covers rows 0 and 1, not 2.
    int64_t last = rowAtPoint({rect.minX(), rect.maxY() - 1e-6});
    if (last < 0)
        last = m_numberOfRows - 1;
    if (rowTop(first) >= rect.maxY())
        return {first, 0};
    return {first, last - first + 1};
}

Rect TableView::frameOfCellAtColumnRow(int64_t column, int64_t row) const {
    Rect columnRect = rectOfColumn(column);
    Rect rowRect = rectOfRow(row);
    if (columnRect.isEmpty() || rowRect.isEmpty())
        return {};
    // Half the spacing goes to each side of the cell. A first column of width 100 with a spacing
    // of 4 has a rectangle 104 wide, and its cells start at x 2 and are 100 wide.
    return {columnRect.minX() + m_intercellSpacing.width / 2, rowRect.minY() + m_intercellSpacing.height / 2,
            columnRect.width() - m_intercellSpacing.width, rowRect.height() - m_intercellSpacing.height};
}

void TableView::scrollRowToVisible(int64_t row) {
    Rect rect = rectOfRow(row);
    if (!rect.isEmpty())
        scrollRectToVisible(rect);
}

// Selection.

void TableView::setSelectionQuietly(std::set<int64_t> rows) {
    // No permission is asked here, but the delegate still hears of the change. An equal set
    // returns early, so a reload that keeps the selection reports nothing.
    if (rows == m_selection)
        return;
    for (int64_t row : m_selection)
        setNeedsDisplayInRect(rectOfRow(row));
    m_selection = std::move(rows);
    for (int64_t row : m_selection)
        setNeedsDisplayInRect(rectOfRow(row));
    modelSelectionDidChange();
}

// Reduces the proposed rows to those that may be selected. The delegate can refuse the change as a
// whole first, then row by row, and asking for no rows works only when an empty selection is
// allowed. Callers must look at the selection afterwards, since it may differ from what they asked
// for.
void TableView::changeSelection(std::set<int64_t> rows) {
    if (rows == m_selection)
        return;
    if (m_delegate && !m_delegate->selectionShouldChangeInTableView(*this))
        return;
    std::set<int64_t> allowed;
    for (int64_t row : rows) {
        // Rows that are selected already stay without asking again; the delegate judges only the
        // additions. Indexes outside the table are dropped.
        if (row >= 0 && row < m_numberOfRows && (m_selection.count(row) || modelShouldSelect(row)))
            allowed.insert(row);
    }
    // When only one row may be selected the highest one stays: {2, 5} becomes {5}.
    if (!m_allowsMultiple && allowed.size() > 1)
        allowed = {*allowed.rbegin()};
    // Rows proposed and all refused (a click or a key on a row the delegate will not select) change nothing.
    if (allowed.empty() && (!rows.empty() || !m_allowsEmpty))
        return;
    setSelectionQuietly(std::move(allowed));
}

void TableView::selectRowIndexes(const std::set<int64_t>& rows, bool byExtendingSelection) {
    std::set<int64_t> next = byExtendingSelection ? m_selection : std::set<int64_t>{};
    next.insert(rows.begin(), rows.end());
    changeSelection(std::move(next));
    // The anchor, from which Shift extends a range, moves only when the row was really selected;
    // otherwise a refused row would become the start of a range.
    if (!rows.empty() && isRowSelected(*rows.begin()))
        m_anchor = *rows.begin();
}

void TableView::selectOnly(int64_t row) {
    changeSelection({row});
    if (isRowSelected(row))
        m_anchor = row;
}

void TableView::deselectRow(int64_t row) {
    std::set<int64_t> next = m_selection;
    next.erase(row);
    changeSelection(std::move(next));
}

void TableView::deselectAll() {
    changeSelection({});
}

void TableView::selectAll() {
    if (!m_allowsMultiple)
        return;
    std::set<int64_t> all;
    for (int64_t row = 0; row < m_numberOfRows; ++row)
        all.insert(all.end(), row);
    changeSelection(std::move(all));
}

void TableView::moveSelection(int64_t to, bool extend) {
    // Needs at least one row, since with none the upper bound would lie below the lower one.
    // keyDown() returns earlier for an empty table, and mouseDown() gets here only with a row that
    // was hit.
    to = std::clamp<int64_t>(to, 0, m_numberOfRows - 1);
    // The range from the anchor to the new row replaces the whole selection while the anchor
    // stays. With the anchor at 3, extending to 6 selects 3 to 6, and extending then to 1 selects
    // 1 to 3.
    if (extend && m_allowsMultiple && m_anchor >= 0) {
        std::set<int64_t> range;
        for (int64_t row = std::min(m_anchor, to); row <= std::max(m_anchor, to); ++row)
            range.insert(range.end(), row);
        changeSelection(std::move(range));
    } else {
        selectOnly(to);
    }
    scrollRowToVisible(to);
}

// Sorting.

void TableView::setSortDescriptors(std::vector<SortDescriptor> descriptors) {
    if (descriptors == m_sortDescriptors)
        return;
    // The table only records the order and hands the previous one to the data source, which has to
    // reorder its rows; nothing is sorted or reloaded here.
    std::vector<SortDescriptor> old = std::exchange(m_sortDescriptors, std::move(descriptors));
    if (m_headerView)
        m_headerView->setNeedsDisplay(true);
    if (m_dataSource)
        m_dataSource->sortDescriptorsDidChange(*this, old);
}

void TableView::sortByColumn(const TableColumn& column) {
    if (!column.sortDescriptorPrototype())
        return;
    const SortDescriptor& prototype = *column.sortDescriptorPrototype();
    std::vector<SortDescriptor> next = m_sortDescriptors;
    // A new key goes to the front and the earlier ones stay behind it as further keys. With name
    // before size, sorting by size gives size, name; sorting by size again flips only size.
    // Removing the key first keeps it from standing in the list twice.
    if (!next.empty() && next.front().key == prototype.key) {
        next.front() = next.front().reversed();
    } else {
        std::erase_if(next, [&](const SortDescriptor& d) { return d.key == prototype.key; });
        next.insert(next.begin(), prototype);
    }
    setSortDescriptors(std::move(next));
}

// Editing.

void TableView::editColumnRow(int64_t column, int64_t row, const Event*, bool select) {
    if (column < 0 || column >= numberOfColumns() || row < 0 || row >= m_numberOfRows)
        return;
    // An edit that is still open is stored first, because the table keeps only one field and one
    // edited position.
    endEditing();
    TableColumn& tableColumn = *m_columns[column];
    scrollRowToVisible(row);
    m_editField = std::make_shared<TextField>(frameOfCellAtColumnRow(column, row));
    m_editField->setStringValue(modelValue(tableColumn, row).stringValue());
    m_editField->setFont(tableColumn.dataCell()->font());
    // shared_from_this() requires the table to be owned by a shared_ptr. The target and the action
    // set next lead to the handler installed in the constructor.
    m_editField->setTarget(std::static_pointer_cast<Responder>(shared_from_this()));
    m_editField->setAction(EndEditingAction);
    m_editedColumn = column;
    m_editedRow = row;
    addSubview(m_editField);
    // Editing can also end without the action, when the field itself reports its end;
    // editFieldDidEndEditing() then stores the value. The observer is tied to this one field.
    NotificationCenter::defaultCenter().addObserver(this, ControlTextDidEndEditingNotification, m_editField.get(),
                                                    [this](const Notification&) { editFieldDidEndEditing(); });
    if (window())
        window()->makeFirstResponder(m_editField.get());
    if (TextView* editor = m_editField->currentEditor(); editor && !select)
        editor->moveToEndOfDocument();
}

bool TableView::endEditing() {
    if (!m_editField)
        return false;
    // Emptying the member first makes a nested call return at once, while the local pointer keeps
    // the field alive until its text is read.
    auto field = std::move(m_editField);
    // The observer goes before field->endEditing(), or the notification of that end could lead
    // back to the table during this call.
    NotificationCenter::defaultCenter().removeObserver(this, ControlTextDidEndEditingNotification, field.get());
    field->endEditing();
    int64_t column = std::exchange(m_editedColumn, -1);
    int64_t row = std::exchange(m_editedRow, -1);
    // The focus is looked up before the field leaves its superview, so that the table takes it
    // over only if the field had it.
    bool wasFirst = window() && window()->firstResponder() == field.get();
    field->removeFromSuperview();
    if (wasFirst)
        window()->makeFirstResponder(this);
    // The indexes are checked against the current table, because a column may have been removed
    // while the field was open.
    if (column < numberOfColumns() && row < m_numberOfRows)
        modelSetValue(PropertyValue(field->stringValue()), *m_columns[column], row);
    setNeedsDisplay(true);
    return true;
}

// Takes the same steps as endEditing() but discards the text. reloadData() relies on this, so an
// edit never reaches the data source after its rows have changed.
void TableView::abortEditing() {
    if (!m_editField)
        return;
    auto field = std::move(m_editField);
    NotificationCenter::defaultCenter().removeObserver(this, ControlTextDidEndEditingNotification, field.get());
    m_editedColumn = m_editedRow = -1;
    bool wasFirst = window() && window()->firstResponder() == field.get();
    field->abortEditing();
    field->removeFromSuperview();
    if (wasFirst)
        window()->makeFirstResponder(this);
    setNeedsDisplay(true);
}

void TableView::editFieldDidEndEditing() {
    if (!m_editField)
        return;
    auto field = std::move(m_editField);
    NotificationCenter::defaultCenter().removeObserver(this, ControlTextDidEndEditingNotification, field.get());
    const int64_t column = std::exchange(m_editedColumn, -1);
    const int64_t row = std::exchange(m_editedRow, -1);
    // The field leaves once the change of first responder that ended it is over; till then no click reaches it.
    field->setHidden(true);
    // The block holds its own reference, so the field lives until the run loop gets to it,
    // although the member is already empty. Unlike endEditing(), this path leaves the first
    // responder alone, as a change of it is still under way.
    RunLoop::main().performAfterDelay(this, [field] { field->removeFromSuperview(); }, 0);
    if (column < numberOfColumns() && row < m_numberOfRows)
        modelSetValue(PropertyValue(field->stringValue()), *m_columns[column], row);
    setNeedsDisplay(true);
}

// Drawing.

void TableView::drawBackgroundInClipRect(const Rect& clipRect) {
    systemColor::controlBackground().setFill();
    BezierPath::fillRect(clipRect);
}

void TableView::drawRect(const Rect& dirtyRect) {
    drawBackgroundInClipRect(dirtyRect);
    auto [first, count] = rowsInRect(dirtyRect);
    for (int64_t row = first; row < first + count; ++row) {
        Rect rowRect = rectOfRow(row);
        if (isRowSelected(row)) {
            systemColor::selectedContentBackground().setFill();
            BezierPath::fillRect(rowRect);
        }
        for (int64_t column = 0; column < numberOfColumns(); ++column) {
            TableColumn& tableColumn = *m_columns[column];
            // The cell being edited is left out because the edit field lies over it.
            if (tableColumn.isHidden() || (row == m_editedRow && column == m_editedColumn))
                continue;
            Rect cellFrame = frameOfCellAtColumnRow(column, row);
            if (!cellFrame.intersects(dirtyRect))
                continue;
            preparedCell(tableColumn, row)->drawWithFrame(cellFrame, *this);
        }
        drawRowDecorations(row, rowRect);
    }
    if (m_dropRow >= 0) {
        controlLook::accent().setStroke();
        if (m_dropOperation == TableViewDropOperation::On) {
            BezierPath::strokeRect(rectOfRow(m_dropRow).insetBy(1, 1));
        } else {
            // A drop row equal to the row count stands for the place after the last row, so the
            // line is drawn at its bottom.
            double y = m_dropRow < m_numberOfRows ? rowTop(m_dropRow) : rowTop(m_numberOfRows);
            BezierPath::strokeLine({0, y + 1}, {bounds().width(), y + 1});
        }
    }
}

// One cell normally serves a whole column, and each call fills it anew. The result must be used
// before the next row is prepared, as drawRect() does by drawing at once.
std::shared_ptr<Cell> TableView::preparedCell(TableColumn& column, int64_t row) {
    std::shared_ptr<Cell> cell = m_delegate ? m_delegate->dataCellForTableColumn(*this, &column, row) : nullptr;
    if (!cell)
        cell = column.dataCell();
    cell->setObjectValue(modelValue(column, row));
    cell->setHighlighted(isRowSelected(row));
    // The delegate comes last, so what it changes in the cell is not overwritten by the value or
    // the highlight.
    modelWillDisplayCell(*cell, column, row);
    return cell;
}

// Events.

void TableView::mouseDown(const Event& event) {
    Point point = convertPointFromView(event.locationInWindow(), nullptr);
    int64_t row = rowAtPoint(point);
    int64_t column = columnAtPoint(point);
    m_clickedRow = row;
    m_clickedColumn = column;
    // The open edit is stored before the click is acted on, so that the selection or a new edit
    // starts from the finished value.
    if (m_editField)
        endEditing();
    if (row >= 0 && mouseDownConsumed(point, row))
        return;
    uint64_t flags = event.modifierFlags();
    if (row < 0) {
        if (m_allowsEmpty)
            deselectAll();
        return;
    }
    if (event.clickCount() >= 2) {
        // A double click edits when the column and the delegate allow it; otherwise it sends the
        // double action, if one is set. Either way the single-click handling below is skipped.
        if (column >= 0 && m_columns[column]->isEditable() && modelShouldEdit(*m_columns[column], row)) {
            changeSelection({row});
            editColumnRow(column, row, &event, true);
        } else if (!m_doubleAction.empty()) {
            Application::shared().sendAction(m_doubleAction, nullptr, nullptr);
        }
        return;
    }
    if ((flags & CommandKeyMask) && m_allowsMultiple) {
        std::set<int64_t> next = m_selection;
        // erase() returns how many rows it removed, so 0 means the row was not selected and is
        // being added. With {1, 3} selected, a Command click on 3 leaves {1} and one on 5 gives
        // {1, 3, 5}.
        const bool adding = !next.erase(row);
        if (adding)
            next.insert(row);
        changeSelection(std::move(next));
        if (adding && isRowSelected(row))
            m_anchor = row;
    } else if ((flags & ShiftKeyMask) && m_allowsMultiple && m_anchor >= 0) {
        moveSelection(row, true);
    } else {
        // A press on a row that is selected already leaves the selection alone for now, so that
        // several rows can be dragged together.
        if (!isRowSelected(row))
            selectOnly(row);
        // A refused row drags nothing, least of all the rows selected elsewhere.
        if (isRowSelected(row))
            startDragIfMoved(event);
        return;
    }
}

void TableView::startDragIfMoved(const Event& down) {
    auto& app = Application::shared();
    EventMask mask = eventMaskFromType(EventType::LeftMouseDragged) | eventMaskFromType(EventType::LeftMouseUp);
    Point start = down.locationInWindow();
    while (auto next = app.nextEventMatchingMask(mask)) {
        if (next->type() == EventType::LeftMouseUp)
            break;
        Point p = next->locationInWindow();
        // Small movements do not count as a drag: a move of 3 by 2 points is about 3.6 and is
        // ignored, while 3 by 3 is about 4.2 and starts one.
        if (std::hypot(p.x - start.x, p.y - start.y) < DragThreshold)
            continue;
        Pasteboard& pasteboard = Pasteboard::pasteboardWithName("Drag");
        // Once the threshold is passed the gesture is no longer a click. If the data source writes
        // no rows, no drag starts, and the selection stays as it is.
        if (!m_selection.empty() && modelWriteRows(m_selection, pasteboard))
            dragPasteboard(pasteboard, *next, DragOperationEvery);
        return;
    }
    // A plain click on a selected row selects only it.
    if (m_selection.size() > 1 && m_clickedRow >= 0)
        selectOnly(m_clickedRow);
}

void TableView::keyDown(const Event& event) {
    if (handleExtraKey(event))
        return;
    if (m_numberOfRows == 0) {
        View::keyDown(event);
        return;
    }
    bool extend = event.modifierFlags() & ShiftKeyMask;
    // The row that the keys step from. For a range of 3 to 6, Shift and Down step from 6 when the
    // anchor is 3, giving 3 to 7; when the anchor is 6 they step from 3 and shrink the range to 4
    // to 6.
    int64_t current = selectedRow();
    // Extending moves the end of the range away from the anchor.
    if (extend && m_anchor >= 0 && !m_selection.empty())
        current = m_anchor == *m_selection.begin() ? *m_selection.rbegin() : *m_selection.begin();
    // A page is the number of whole rows of the common height that fit the visible part, but at
    // least one: 230 points with a pitch of 22 give 10. Heights from the delegate are not
    // considered.
    double page = std::max(1.0, std::floor(visibleRect().height() / (m_rowHeight + m_intercellSpacing.height)));
    switch (event.keyCode()) {
    case keycode::DownArrow:
        moveSelection(current + 1, extend);
        return;
    case keycode::UpArrow:
        // With nothing selected, Up starts at the last row. From the first row it asks for -1,
        // which moveSelection() clamps to 0.
        moveSelection(current < 0 ? m_numberOfRows - 1 : current - 1, extend);
        return;
    case keycode::Home:
        moveSelection(0, extend);
        return;
    case keycode::End:
        moveSelection(m_numberOfRows - 1, extend);
        return;
    case keycode::PageDown:
        moveSelection(current + static_cast<int64_t>(page), extend);
        return;
    case keycode::PageUp:
        moveSelection(std::max<int64_t>(0, current - static_cast<int64_t>(page)), extend);
        return;
    default:
        View::keyDown(event);
    }
}

// Drops.

void TableView::setDropRowDropOperation(int64_t row, TableViewDropOperation operation) {
    if (row == m_dropRow && operation == m_dropOperation)
        return;
    m_dropRow = row;
    m_dropOperation = operation;
    setNeedsDisplay(true);
}

// Turns the mouse position into a drop place. The middle half of a row means on it, and the outer
// quarters mean above it or above the next one. For row 2 from 44 to 66, y 46 gives above 2, y 55
// on 2 and y 64 above 3. Below the last row the place is above the row count, which means at the
// end.
void TableView::computeDrop(DraggingInfo& info, int64_t& row, TableViewDropOperation& operation) const {
    Point point = convertPointFromView(info.draggingLocation(), nullptr);
    row = rowAtPoint(point);
    if (row < 0) {
        row = m_numberOfRows;
        operation = TableViewDropOperation::Above;
        return;
    }
    Rect rect = rectOfRow(row);
    double quarter = rect.height() / 4;
    operation = TableViewDropOperation::On;
    if (point.y < rect.minY() + quarter) {
        operation = TableViewDropOperation::Above;
    } else if (point.y > rect.maxY() - quarter) {
        operation = TableViewDropOperation::Above;
        ++row;
    }
}

uint64_t TableView::draggingEntered(DraggingInfo& info) {
    return draggingUpdated(info);
}

uint64_t TableView::draggingUpdated(DraggingInfo& info) {
    int64_t row;
    TableViewDropOperation operation;
    computeDrop(info, row, operation);
    // The data source may retarget the drop through setDropRowDropOperation.
    m_dropRow = row;
    m_dropOperation = operation;
    // The proposed place is stored before the data source is asked; storing it afterwards would
    // undo a change of target made during the call.
    uint64_t answer = modelValidateDrop(info, row, operation);
    // A drop row of -1 keeps drawRect() from drawing the mark.
    if (answer == DragOperationNone)
        m_dropRow = -1;
    setNeedsDisplay(true);
    return answer;
}

void TableView::draggingExited(DraggingInfo*) {
    setDropRowDropOperation(-1, TableViewDropOperation::On);
}

bool TableView::performDragOperation(DraggingInfo& info) {
    // The drop is validated once more at the final position, which also stores the place that the
    // data source settles on.
    if (draggingUpdated(info) == DragOperationNone)
        return false;
    // The place is copied before the mark is cleared. It comes from the members rather than from
    // the mouse, so that a changed target is honoured.
    int64_t row = m_dropRow;
    TableViewDropOperation operation = m_dropOperation;
    setDropRowDropOperation(-1, TableViewDropOperation::On);
    return modelAcceptDrop(info, row, operation);
}

// The row model, from the data source and delegate.

int64_t TableView::modelNumberOfRows() {
    return m_dataSource ? m_dataSource->numberOfRowsInTableView(*this) : 0;
}

PropertyValue TableView::modelValue(TableColumn& column, int64_t row) {
    return m_dataSource ? m_dataSource->objectValueForTableColumn(*this, column, row) : PropertyValue();
}

void TableView::modelSetValue(const PropertyValue& value, TableColumn& column, int64_t row) {
    if (m_dataSource)
        m_dataSource->setObjectValue(*this, value, column, row);
}

std::optional<double> TableView::modelHeightOfRow(int64_t row) {
    // No value means the common row height; tile() tests this for row 0 to choose between the two
    // layouts.
    return m_delegate ? m_delegate->heightOfRow(*this, row) : std::nullopt;
}

bool TableView::modelShouldEdit(TableColumn& column, int64_t row) {
    // Without a delegate editing is allowed, and modelShouldSelect() treats selecting the same
    // way.
    return !m_delegate || m_delegate->shouldEditTableColumn(*this, column, row);
}

bool TableView::modelShouldSelect(int64_t row) {
    return !m_delegate || m_delegate->shouldSelectRow(*this, row);
}

void TableView::modelSelectionDidChange() {
    if (m_delegate)
        m_delegate->tableViewSelectionDidChange(*this);
}

void TableView::modelWillDisplayCell(Cell& cell, TableColumn& column, int64_t row) {
    if (m_delegate)
        m_delegate->willDisplayCell(*this, cell, column, row);
}

bool TableView::modelWriteRows(const std::set<int64_t>& rows, Pasteboard& pasteboard) {
    // Without a data source nothing is written, so startDragIfMoved() starts no drag.
    return m_dataSource && m_dataSource->writeRowsWithIndexes(*this, rows, pasteboard);
}

uint64_t TableView::modelValidateDrop(DraggingInfo& info, int64_t row, TableViewDropOperation operation) {
    // Without a data source every drop is refused, so no mark is shown and performDragOperation()
    // stops early.
    return m_dataSource ? m_dataSource->validateDrop(*this, info, row, operation) : DragOperationNone;
}

bool TableView::modelAcceptDrop(DraggingInfo& info, int64_t row, TableViewDropOperation operation) {
    return m_dataSource && m_dataSource->acceptDrop(*this, info, row, operation);
}

} // namespace platform
