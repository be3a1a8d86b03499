/*
 * Shows a tree of items as the flat rows of a table. The expanded items are kept as a set of
 * pointers, and each reload walks the data source from the root to gather m_rows, which the row
 * lookups, drawing, editing and drops then read. Expanding or collapsing changes the set first and
 * rebuilds the rows afterwards, and only then tells the delegate and the notification center. Row
 * numbers therefore hold only until the next reload, while items carry the selection across it.
 */
#include "platform/ui/OutlineView.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/BezierPath.h"
#include "platform/ui/SystemColors.h"

#include <algorithm>

namespace platform {

namespace {
// The room kept for the triangle, also beside items that can't expand, so that the cells of one
// level line up.
constexpr double TriangleWidth = 14;
} // namespace

OutlineView::OutlineView(Rect frame) : TableView(frame) {}

void OutlineView::setOutlineDataSource(OutlineViewDataSource* dataSource) {
    m_outlineDataSource = dataSource;
    // The set holds pointers belonging to the old data source, so it is emptied before the reload
    // asks the new one.
    m_expanded.clear();
    reloadData();
}

void OutlineView::setOutlineDelegate(OutlineViewDelegate* delegate) {
    m_outlineDelegate = delegate;
    // The delegate can supply row heights, so the layout is done again.
    tile();
}

TableColumn* OutlineView::outlineTableColumn() const {
    if (m_outlineColumn)
        return m_outlineColumn;
    return tableColumns().empty() ? nullptr : tableColumns().front().get();
}

void OutlineView::setIndentationPerLevel(double indentation) {
    m_indentation = std::max(0.0, indentation);
    setNeedsDisplay(true);
}

OutlineItem OutlineView::itemAtRow(int64_t row) const {
    return row >= 0 && row < static_cast<int64_t>(m_rows.size()) ? m_rows[row].item : nullptr;
}

// A linear search through the showing rows: -1 for null or an item under a collapsed parent, and
// the first row if an item occurs twice.
int64_t OutlineView::rowForItem(OutlineItem item) const {
    if (!item)
        return -1;
    auto it = std::find_if(m_rows.begin(), m_rows.end(), [&](const Row& r) { return r.item == item; });
    return it == m_rows.end() ? -1 : it - m_rows.begin();
}

int64_t OutlineView::levelForRow(int64_t row) const {
    return row >= 0 && row < static_cast<int64_t>(m_rows.size()) ? m_rows[row].level : -1;
}

// Null has two meanings here: the item is at the top level, or it has no row at present.
OutlineItem OutlineView::parentForItem(OutlineItem item) const {
    int64_t row = rowForItem(item);
    return row < 0 ? nullptr : m_rows[row].parent;
}

bool OutlineView::isExpandable(OutlineItem item) {
    return m_outlineDataSource && item && m_outlineDataSource->isItemExpandable(*this, item);
}

// Gathers rows depth first, so children directly follow their parent. With A expanded over A1 and
// A2, and B after A, the rows are A (level 0, index 0), A1 (1, 0), A2 (1, 1) and B (0, 1).
void OutlineView::appendChildren(OutlineItem parent, int64_t level) {
    int64_t count = m_outlineDataSource->numberOfChildrenOfItem(*this, parent);
    for (int64_t index = 0; index < count; ++index) {
        OutlineItem item = m_outlineDataSource->child(*this, index, parent);
        m_rows.push_back({item, parent, level, index});
        // A guard against a data source that makes an item its own descendant.
        if (m_expanded.count(item) && level < 1000 && isExpandable(item))
            appendChildren(item, level + 1);
    }
}

int64_t OutlineView::modelNumberOfRows() {
    // The old rows are kept because selectionAfterReload() needs them to tell which item an old
    // row number meant.
    m_previousRows = std::move(m_rows);
    m_rows.clear();
    if (m_outlineDataSource)
        appendChildren(nullptr, 0);
    return static_cast<int64_t>(m_rows.size());
}

// Has to run after modelNumberOfRows(), which sets up both row lists. If X was at row 5 and three
// rows above it have gone, 5 leads to X in the old rows and X to row 2 in the new ones. Items that
// no longer show drop out of the selection.
std::set<int64_t> OutlineView::selectionAfterReload(const std::set<int64_t>& oldRows) {
    std::set<int64_t> rows;
    for (int64_t old : oldRows) {
        if (old >= static_cast<int64_t>(m_previousRows.size()))
            continue;
        if (int64_t row = rowForItem(m_previousRows[old].item); row >= 0)
            rows.insert(row);
    }
    m_previousRows.clear();
    return rows;
}

void OutlineView::rebuild() {
    reloadData();
}

void OutlineView::reloadItem(OutlineItem, bool) {
    // Rows are cheap to gather again; values are only asked for the rows that show.
    rebuild();
}

void OutlineView::expandItem(OutlineItem item, bool expandChildren) {
    if (!isExpandable(item))
        return;
    bool changed = false;
    // The delegate may refuse, and then the children below are left alone too, as the item isn't
    // in the set.
    if (!m_expanded.count(item) && (!m_outlineDelegate || m_outlineDelegate->shouldExpandItem(*this, item))) {
        m_expanded.insert(item);
        changed = true;
    }
    if (expandChildren && m_expanded.count(item)) {
        int64_t count = m_outlineDataSource->numberOfChildrenOfItem(*this, item);
        for (int64_t index = 0; index < count; ++index) {
            OutlineItem child = m_outlineDataSource->child(*this, index, item);
            if (isExpandable(child) && !m_expanded.count(child)) {
                // Marked before going deeper, which ends the walk even when the data source has a
                // cycle. It also means that shouldExpandItem() isn't asked about the child in the
                // nested call.
                m_expanded.insert(child);
                changed = true;
                expandItem(child, true);
            }
        }
    }
    // Without a change there is no rebuild and nobody is told.
    if (!changed)
        return;
    rebuild();
    if (m_outlineDelegate)
        m_outlineDelegate->outlineViewItemDidExpand(*this, item);
    NotificationCenter::defaultCenter().post(OutlineViewItemDidExpandNotification, this);
}

void OutlineView::collapseItem(OutlineItem item, bool collapseChildren) {
    if (!m_expanded.count(item))
        return;
    if (m_outlineDelegate && !m_outlineDelegate->shouldCollapseItem(*this, item))
        return;
    // Without collapseChildren the descendants stay in the set, so they show expanded again when
    // this item is next opened.
    m_expanded.erase(item);
    if (collapseChildren && m_outlineDataSource) {
        // Walks down through expanded children only. Erasing a child as it is found keeps it from
        // being queued twice.
        std::vector<OutlineItem> pending{item};
        while (!pending.empty()) {
            OutlineItem parent = pending.back();
            pending.pop_back();
            int64_t count = m_outlineDataSource->numberOfChildrenOfItem(*this, parent);
            for (int64_t index = 0; index < count; ++index) {
                OutlineItem child = m_outlineDataSource->child(*this, index, parent);
                if (m_expanded.erase(child))
                    pending.push_back(child);
            }
        }
    }
    rebuild();
    if (m_outlineDelegate)
        m_outlineDelegate->outlineViewItemDidCollapse(*this, item);
    NotificationCenter::defaultCenter().post(OutlineViewItemDidCollapseNotification, this);
}

void OutlineView::setExpandedItems(const std::vector<OutlineItem>& items) {
    // Compared as sets, so the order of the items and duplicates among them don't cause a rebuild.
    std::unordered_set<OutlineItem> expanded(items.begin(), items.end());
    if (expanded == m_expanded)
        return;
    m_expanded = std::move(expanded);
    rebuild();
}

void OutlineView::selectItems(const std::vector<OutlineItem>& items) {
    std::set<int64_t> rows;
    for (OutlineItem item : items) {
        // Items without a row, such as those under a collapsed parent, are skipped.
        if (int64_t row = rowForItem(item); row >= 0)
            rows.insert(row);
    }
    selectRowIndexes(rows, false);
}

std::vector<OutlineItem> OutlineView::selectedItems() const {
    std::vector<OutlineItem> items;
    for (int64_t row : selectedRowIndexes())
        items.push_back(itemAtRow(row));
    return items;
}

Rect OutlineView::frameOfOutlineCellAtRow(int64_t row) const {
    TableColumn* column = outlineTableColumn();
    if (!column)
        return {};
    // Asks the table's own version, because the override below has already cut the triangle's room
    // off the cell. At level 2 with an indentation of 16, a cell starting at x 10 has its triangle
    // at 10 + 32 = 42.
    Rect cell = TableView::frameOfCellAtColumnRow(columnWithIdentifier(column->identifier()), row);
    if (cell.isEmpty())
        return {};
    return {cell.minX() + levelForRow(row) * m_indentation, cell.minY(), TriangleWidth, cell.height()};
}

Rect OutlineView::frameOfCellAtColumnRow(int64_t column, int64_t row) const {
    Rect cell = TableView::frameOfCellAtColumnRow(column, row);
    TableColumn* outline = outlineTableColumn();
    if (cell.isEmpty() || !outline || tableColumns()[column].get() != outline)
        return cell;
    // At level 2 with an indentation of 16 the cell loses 32 + 14 = 46 on the left, so 100 becomes
    // 54. The minimum keeps the width from going negative: a cell 30 wide ends at 0.
    double indent = std::min(cell.width(), levelForRow(row) * m_indentation + TriangleWidth);
    return {cell.minX() + indent, cell.minY(), cell.width() - indent, cell.height()};
}

void OutlineView::drawRowDecorations(int64_t row, const Rect&) {
    OutlineItem item = itemAtRow(row);
    if (!isExpandable(item))
        return;
    Rect box = frameOfOutlineCellAtRow(row);
    if (box.isEmpty())
        return;
    // The collapsed triangle points to the right, the expanded one along the y axis, both drawn
    // around the middle of the box.
    double cx = box.midX(), cy = box.midY();
    BezierPath triangle;
    if (isItemExpanded(item)) {
        triangle.moveTo({cx - 4, cy - 2});
        triangle.lineTo({cx + 4, cy - 2});
        triangle.lineTo({cx, cy + 3});
    } else {
        triangle.moveTo({cx - 2, cy - 4});
        triangle.lineTo({cx + 3, cy});
        triangle.lineTo({cx - 2, cy + 4});
    }
    triangle.closePath();
    systemColor::disclosureMark().setFill();
    triangle.fill();
}

bool OutlineView::mouseDownConsumed(Point point, int64_t row) {
    if (!frameOfOutlineCellAtRow(row).contains(point))
        return false;
    OutlineItem item = itemAtRow(row);
    // The room beside a leaf has no triangle, so a click there isn't consumed.
    if (!isExpandable(item))
        return false;
    if (isItemExpanded(item))
        collapseItem(item);
    else
        expandItem(item);
    return true;
}

bool OutlineView::handleExtraKey(const Event& event) {
    if (event.keyCode() != keycode::RightArrow && event.keyCode() != keycode::LeftArrow)
        return false;
    // The arrow keys count as handled even when there is no single selected item to act on.
    if (numberOfSelectedRows() != 1)
        return true;
    OutlineItem item = itemAtRow(selectedRow());
    // With the alternate key held, the arrows act on the children as well.
    bool all = event.modifierFlags() & AlternateKeyMask;
    if (event.keyCode() == keycode::RightArrow) {
        expandItem(item, all);
    } else if (isItemExpanded(item)) {
        collapseItem(item, all);
    } else if (OutlineItem parent = parentForItem(item)) {
        selectItems({parent});
        scrollRowToVisible(rowForItem(parent));
    }
    return true;
}

// The row model, from the outline data source and delegate.

PropertyValue OutlineView::modelValue(TableColumn& column, int64_t row) {
    if (!m_outlineDataSource || row < 0 || row >= static_cast<int64_t>(m_rows.size()))
        return {};
    return m_outlineDataSource->objectValueForTableColumnByItem(*this, column, m_rows[row].item);
}

void OutlineView::modelSetValue(const PropertyValue& value, TableColumn& column, int64_t row) {
    if (m_outlineDataSource && row >= 0 && row < static_cast<int64_t>(m_rows.size()))
        m_outlineDataSource->setObjectValueForTableColumnByItem(*this, value, column, m_rows[row].item);
}

std::optional<double> OutlineView::modelHeightOfRow(int64_t row) {
    // No value means that the delegate gives no height of its own for the row.
    if (!m_outlineDelegate || row >= static_cast<int64_t>(m_rows.size()))
        return std::nullopt;
    return m_outlineDelegate->heightOfRowByItem(*this, m_rows[row].item);
}

bool OutlineView::modelShouldEdit(TableColumn& column, int64_t row) {
    return !m_outlineDelegate || m_outlineDelegate->shouldEditTableColumn(*this, column, itemAtRow(row));
}

bool OutlineView::modelShouldSelect(int64_t row) {
    return !m_outlineDelegate || m_outlineDelegate->shouldSelectItem(*this, itemAtRow(row));
}

void OutlineView::modelSelectionDidChange() {
    if (m_outlineDelegate)
        m_outlineDelegate->outlineViewSelectionDidChange(*this);
}

void OutlineView::modelWillDisplayCell(Cell& cell, TableColumn& column, int64_t row) {
    if (m_outlineDelegate)
        m_outlineDelegate->willDisplayCell(*this, cell, column, itemAtRow(row));
}

bool OutlineView::modelWriteRows(const std::set<int64_t>& rows, Pasteboard& pasteboard) {
    if (!m_outlineDataSource)
        return false;
    std::vector<OutlineItem> items;
    for (int64_t row : rows)
        items.push_back(itemAtRow(row));
    return m_outlineDataSource->writeItems(*this, items, pasteboard);
}

// Turns a table row into a place in the tree. On a row gives that item with -1; otherwise a row
// whose item is the third child of P gives P and 2, the index that item has now. Past the last
// row, with three top-level items, it gives null and 3.
std::pair<OutlineItem, int64_t> OutlineView::dropTarget(int64_t row, TableViewDropOperation operation) const {
    if (operation == TableViewDropOperation::On && row >= 0 && row < static_cast<int64_t>(m_rows.size()))
        return {m_rows[row].item, -1};
    if (row >= 0 && row < static_cast<int64_t>(m_rows.size()))
        return {m_rows[row].parent, m_rows[row].index};
    // After the last row: the end of the root's children.
    int64_t rootCount = 0;
    // Only level 0 counts, as m_rows also holds the showing descendants.
    for (const Row& r : m_rows)
        rootCount += r.level == 0;
    return {nullptr, rootCount};
}

uint64_t OutlineView::modelValidateDrop(DraggingInfo& info, int64_t row, TableViewDropOperation operation) {
    if (!m_outlineDataSource)
        return DragOperationNone;
    auto [item, index] = dropTarget(row, operation);
    return m_outlineDataSource->validateDrop(*this, info, item, index);
}

bool OutlineView::modelAcceptDrop(DraggingInfo& info, int64_t row, TableViewDropOperation operation) {
    if (!m_outlineDataSource)
        return false;
    // The same conversion as in validation, so a given row and operation name the same place in
    // both calls while the rows are unchanged.
    auto [item, index] = dropTarget(row, operation);
    return m_outlineDataSource->acceptDrop(*this, info, item, index);
}

} // namespace platform
