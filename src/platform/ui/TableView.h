#pragma once

#include "platform/foundation/PropertyValue.h"
#include "platform/ui/TableColumn.h"
#include "platform/ui/View.h"

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace platform {

class Pasteboard;
class TableHeaderView;
class TableView;
class TextField;

// Where a drop lands: on a row, or in the gap above it (row == numberOfRows for after the last).
enum class TableViewDropOperation { On = 0, Above = 1 };

// The rows and their values. Only rows that show are asked for values.
class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    virtual int64_t numberOfRowsInTableView(TableView&) { return 0; }
    virtual PropertyValue objectValueForTableColumn(TableView&, TableColumn&, int64_t) { return {}; }
    virtual void setObjectValue(TableView&, const PropertyValue&, TableColumn&, int64_t) {}
    virtual void sortDescriptorsDidChange(TableView&, const std::vector<SortDescriptor>&) {}
    // Row drags: write the rows to the pasteboard (false refuses the drag), then judge and take drops.
    virtual bool writeRowsWithIndexes(TableView&, const std::set<int64_t>&, Pasteboard&) { return false; }
    virtual uint64_t validateDrop(TableView&, DraggingInfo&, int64_t, TableViewDropOperation) {
        return DragOperationNone;
    }
    virtual bool acceptDrop(TableView&, DraggingInfo&, int64_t, TableViewDropOperation) { return false; }
};

class TableViewDelegate {
public:
    virtual ~TableViewDelegate() = default;
    // A height for every row makes the rows of variable height; nullopt keeps the table's rowHeight.
    virtual std::optional<double> heightOfRow(TableView&, int64_t) { return std::nullopt; }
    virtual void willDisplayCell(TableView&, Cell&, TableColumn&, int64_t) {}
    virtual std::shared_ptr<Cell> dataCellForTableColumn(TableView&, TableColumn*, int64_t) { return nullptr; }
    virtual bool shouldEditTableColumn(TableView&, TableColumn&, int64_t) { return true; }
    virtual bool shouldSelectRow(TableView&, int64_t) { return true; }
    virtual bool selectionShouldChangeInTableView(TableView&) { return true; }
    virtual void tableViewSelectionDidChange(TableView&) {}
    virtual void tableViewColumnDidResize(TableView&, TableColumn&) {}
};

// Rows of a data source in columns, in a flipped view sized to its content; a scroll view shows part of
// it. Rows are of one height, or of heights the delegate gives. Selection follows clicks (Command toggles,
// Shift extends from the anchor) and the arrow, Home and End keys; a double click edits an editable
// column in place, Return ends the edit and hands the value to the data source. Dragging selected rows
// writes them to the drag pasteboard through the data source, which also judges drops.
class TableView : public View {
public:
    explicit TableView(Rect frame = {});
    ~TableView() override;

    // Non-owning links; the owner outlives the table or clears them.
    TableViewDataSource* dataSource() const { return m_dataSource; }
    void setDataSource(TableViewDataSource* dataSource);
    TableViewDelegate* delegate() const { return m_delegate; }
    void setDelegate(TableViewDelegate* delegate);

    // Columns.
    const std::vector<std::shared_ptr<TableColumn>>& tableColumns() const { return m_columns; }
    void addTableColumn(std::shared_ptr<TableColumn> column);
    void removeTableColumn(const TableColumn* column);
    int64_t columnWithIdentifier(const std::string& identifier) const;
    TableColumn* tableColumnWithIdentifier(const std::string& identifier) const;
    int64_t numberOfColumns() const { return static_cast<int64_t>(m_columns.size()); }
    void sizeLastColumnToFit();
    TableHeaderView* headerView() const { return m_headerView; }
    void setHeaderView(TableHeaderView* header) { m_headerView = header; }

    // Rows and geometry (own coordinates, y down).
    double rowHeight() const { return m_rowHeight; }
    void setRowHeight(double height);
    Size intercellSpacing() const { return m_intercellSpacing; }
    void setIntercellSpacing(Size spacing);
    int64_t numberOfRows() const { return m_numberOfRows; }
    void reloadData();
    void noteNumberOfRowsChanged();
    // Asks the delegate again for the heights of the rows.
    void noteHeightOfRowsWithIndexesChanged() { tile(); }
    // Sizes the view to its rows and columns.
    virtual void tile();
    Rect rectOfRow(int64_t row) const;
    Rect rectOfColumn(int64_t column) const;
    // Rows meeting the rect: first and count.
    std::pair<int64_t, int64_t> rowsInRect(const Rect& rect) const;
    int64_t rowAtPoint(Point point) const;
    int64_t columnAtPoint(Point point) const;
    virtual Rect frameOfCellAtColumnRow(int64_t column, int64_t row) const;
    void scrollRowToVisible(int64_t row);

    // Selection.
    const std::set<int64_t>& selectedRowIndexes() const { return m_selection; }
    int64_t selectedRow() const { return m_selection.empty() ? -1 : *m_selection.rbegin(); }
    int64_t numberOfSelectedRows() const { return static_cast<int64_t>(m_selection.size()); }
    bool isRowSelected(int64_t row) const { return m_selection.count(row) != 0; }
    void selectRowIndexes(const std::set<int64_t>& rows, bool byExtendingSelection);
    void deselectRow(int64_t row);
    void deselectAll();
    void selectAll();
    bool allowsMultipleSelection() const { return m_allowsMultiple; }
    void setAllowsMultipleSelection(bool allows) { m_allowsMultiple = allows; }
    bool allowsEmptySelection() const { return m_allowsEmpty; }
    void setAllowsEmptySelection(bool allows) { m_allowsEmpty = allows; }
    // The row and column of the last click; -1 outside any.
    int64_t clickedRow() const { return m_clickedRow; }
    int64_t clickedColumn() const { return m_clickedColumn; }
    const std::string& doubleAction() const { return m_doubleAction; }
    void setDoubleAction(std::string action) { m_doubleAction = std::move(action); }

    // Sorting.
    const std::vector<SortDescriptor>& sortDescriptors() const { return m_sortDescriptors; }
    void setSortDescriptors(std::vector<SortDescriptor> descriptors);
    // What a click on a column's header does: its key first, or its order flipped.
    void sortByColumn(const TableColumn& column);

    // In-place editing.
    void editColumnRow(int64_t column, int64_t row, const Event* event, bool select);
    int64_t editedRow() const { return m_editedRow; }
    int64_t editedColumn() const { return m_editedColumn; }
    TextField* editingField() const { return m_editField.get(); }
    // Ends the edit, handing the value to the data source; false when not editing.
    bool endEditing();
    void abortEditing();

    // Drops: where the current drag would land.
    int64_t dropRow() const { return m_dropRow; }
    TableViewDropOperation dropOperation() const { return m_dropOperation; }
    void setDropRowDropOperation(int64_t row, TableViewDropOperation operation);

    bool isFlipped() const override { return true; }
    bool isOpaque() const override { return true; }
    bool acceptsFirstResponder() const override { return true; }
    void drawRect(const Rect& dirtyRect) override;
    void mouseDown(const Event& event) override;
    void keyDown(const Event& event) override;
    uint64_t draggingEntered(DraggingInfo& info) override;
    uint64_t draggingUpdated(DraggingInfo& info) override;
    void draggingExited(DraggingInfo* info) override;
    bool performDragOperation(DraggingInfo& info) override;

    // Accessibility (TableView+Accessibility.cpp): a table (the outline view: an outline) whose children are its
    // rows, each an element named by what the row shows in its naming column and selected with the row; Press or
    // setting Selected selects the row alone, as a click does.
    bool accessibilityIsIgnored() override { return false; }
    std::string accessibilityRole() const override { return AccessibilityTableRole; }
    std::vector<std::string> accessibilityAttributeNames() override;
    AccessibilityValue accessibilityAttributeValue(const std::string& attribute) override;
    AccessibilityElement* accessibilityHitTest(Point screenPoint) override;
    // The element of a row; null outside the rows. Kept while the table has that many rows.
    AccessibilityElement* accessibilityRowElement(int64_t row);
    // The text a row shows in its naming column.
    std::string accessibilityTitleOfRow(int64_t row);

protected:
    // The column whose text names a row: the first one shown.
    virtual TableColumn* accessibilityTitleColumn() const;
    // The data cell of a column, given the row's value as drawing shows it.
    std::shared_ptr<Cell> preparedCell(TableColumn& column, int64_t row);

    // The row model; the outline view answers these from its items.
    virtual int64_t modelNumberOfRows();
    virtual PropertyValue modelValue(TableColumn& column, int64_t row);
    virtual void modelSetValue(const PropertyValue& value, TableColumn& column, int64_t row);
    virtual std::optional<double> modelHeightOfRow(int64_t row);
    virtual bool modelShouldEdit(TableColumn& column, int64_t row);
    virtual bool modelShouldSelect(int64_t row);
    virtual void modelSelectionDidChange();
    virtual void modelWillDisplayCell(Cell& cell, TableColumn& column, int64_t row);
    virtual bool modelWriteRows(const std::set<int64_t>& rows, Pasteboard& pasteboard);
    virtual uint64_t modelValidateDrop(DraggingInfo& info, int64_t row, TableViewDropOperation operation);
    virtual bool modelAcceptDrop(DraggingInfo& info, int64_t row, TableViewDropOperation operation);
    // Fills the part of the view being drawn before the rows: white unless a subclass paints more.
    virtual void drawBackgroundInClipRect(const Rect& clipRect);
    // Extra drawing of a row after its cells (the outline view's disclosure triangles).
    virtual void drawRowDecorations(int64_t, const Rect&) {}
    // Handles a click before selection; true when it was taken (a disclosure triangle).
    virtual bool mouseDownConsumed(Point, int64_t) { return false; }
    // Keys beyond the common ones; true when handled.
    virtual bool handleExtraKey(const Event&) { return false; }
    // The rows still selected after a reload that had `oldRows` selected.
    virtual std::set<int64_t> selectionAfterReload(const std::set<int64_t>& oldRows);
    // Replaces the selection without asking the delegate; posts the change when it is one.
    void setSelectionQuietly(std::set<int64_t> rows);

private:
    // One row as assistive applications see it; it stands for the row's index.
    class AccessibilityRow : public AccessibilityElement {
    public:
        AccessibilityRow(TableView& table, int64_t row) : m_table(table), m_row(row) {}
        bool accessibilityIsIgnored() override { return false; }
        std::vector<std::string> accessibilityAttributeNames() override;
        AccessibilityValue accessibilityAttributeValue(const std::string& attribute) override;
        bool accessibilityIsAttributeSettable(const std::string& attribute) override;
        void accessibilitySetValueForAttribute(const AccessibilityValue& value, const std::string& attribute) override;
        std::vector<std::string> accessibilityActionNames() override;
        void accessibilityPerformAction(const std::string& action) override;

    private:
        TableView& m_table;
        const int64_t m_row;
    };

    double rowTop(int64_t row) const;
    void changeSelection(std::set<int64_t> rows);
    // Selects the row alone and makes it the anchor, unless the delegate refuses it.
    void selectOnly(int64_t row);
    void moveSelection(int64_t to, bool extend);
    void startDragIfMoved(const Event& down);
    void computeDrop(DraggingInfo& info, int64_t& row, TableViewDropOperation& operation) const;
    // The edit field gave up the keyboard on its own (Tab, a click elsewhere, its window ending edits): its text
    // goes to the data source as Return's would.
    void editFieldDidEndEditing();

    TableViewDataSource* m_dataSource = nullptr;
    TableViewDelegate* m_delegate = nullptr;
    TableHeaderView* m_headerView = nullptr;
    std::vector<std::shared_ptr<TableColumn>> m_columns;
    double m_rowHeight = 17;
    Size m_intercellSpacing{3, 2};
    int64_t m_numberOfRows = 0;
    // Cumulative tops of the rows when their heights vary (size rows + 1); empty for fixed heights.
    std::vector<double> m_rowTops;
    std::set<int64_t> m_selection;
    int64_t m_anchor = -1;
    bool m_allowsMultiple = false;
    bool m_allowsEmpty = true;
    int64_t m_clickedRow = -1;
    int64_t m_clickedColumn = -1;
    std::string m_doubleAction;
    std::vector<SortDescriptor> m_sortDescriptors;
    std::shared_ptr<TextField> m_editField;
    int64_t m_editedRow = -1;
    int64_t m_editedColumn = -1;
    int64_t m_dropRow = -1;
    TableViewDropOperation m_dropOperation = TableViewDropOperation::On;
    std::vector<std::unique_ptr<AccessibilityRow>> m_accessibilityRows;
};

} // namespace platform
