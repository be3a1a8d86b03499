/*
 * Shows rows and cell values that it gets from `m_source`, a set of optional functions, while
 * acting as its own data source and delegate. Table callbacks are passed on with the column's
 * identifier and the row; where a function is unset, the table falls back to no rows, empty values
 * and no editing. A single click first tries a pop-up menu for the cell, and only without one
 * becomes an ordinary table click. Edits and menu choices go back through `m_source`, followed by
 * a reload.
 */
#include "gantt/QXPanelTable.h"

#include "platform/foundation/Bundle.h"
#include "platform/ui/Application.h"
#include "platform/ui/Event.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableColumn.h"
#include "platform/ui/TableHeaderView.h"
#include "platform/ui/Window.h"

using namespace platform;

QXPanelTable::QXPanelTable(Rect frame) : QXTableView(frame) {
    setDataSource(this);
    setDelegate(this);
    setAllowsMultipleSelection(true);
    setRowHeight(19);
}

QXPanelTable::~QXPanelTable() {
    // Cleared here because the overrides of this class no longer run once the base class
    // destructor begins.
    setDataSource(nullptr);
    setDelegate(nullptr);
}

void QXPanelTable::addColumns(const std::vector<std::pair<std::string, std::string>>& columns, double width) {
    for (const auto& [identifier, title] : columns) {
        // Equal shares less 4 points each: three columns in a width of 300 get 96 each. An empty
        // list never reaches the division.
        auto column = std::make_shared<TableColumn>(identifier, width / double(columns.size()) - 4);
        column->setTitle(localizedString(title));
        addTableColumn(column);
    }
    sizeLastColumnToFit();
}

// The table must already be owned by a `shared_ptr`, as `shared_from_this` needs it. A frame 120
// high gives the rows 0 to 100 and the header 100 to 120.
std::shared_ptr<View> QXPanelTable::enclosedInScrollView(const Rect& frame) {
    constexpr double HeaderHeight = 20;
    auto holder = std::make_shared<View>(frame);
    const double rowsHeight = frame.height() - HeaderHeight;
    auto rows = std::make_shared<ScrollView>(Rect{0, 0, frame.width(), rowsHeight});
    rows->setHasVerticalScroller(true);
    setFrame({0, 0, frame.width(), rowsHeight});
    rows->setDocumentView(std::static_pointer_cast<View>(shared_from_this()));
    auto header = std::make_shared<TableHeaderView>(Rect{0, rowsHeight, frame.width(), HeaderHeight});
    header->setTableView(this);
    holder->addSubview(rows);
    holder->addSubview(header);
    reloadData();
    return holder;
}

bool QXPanelTable::popUpMenuForCell(const std::string& column, int64_t row) {
    if (!m_source.menuForCell)
        return false;
    auto menu = m_source.menuForCell(column, row);
    if (!menu)
        return false;
    // Selected only once a menu exists, so a cell without one leaves the selection alone.
    selectRowIndexes({row}, false);
    Window* win = window();
    const int64_t columnIndex = columnWithIdentifier(column);
    const Rect cell = frameOfCellAtColumnRow(columnIndex, row);
    // Without a window the result is -1, handled like a menu closed without a choice; the click
    // still counts as used.
    const int64_t chosen =
        win ? Application::shared().popUpMenu(*menu, *win, convertPointToView({cell.minX(), cell.maxY()}, nullptr))
            : -1;
    if (auto item = chosen >= 0 ? menu->itemAtIndex(chosen) : nullptr; item && m_source.chooseItem)
        m_source.chooseItem(*item, column, row);
    reloadData();
    return true;
}

void QXPanelTable::mouseDown(const Event& event) {
    const Point point = convertPointFromView(event.locationInWindow(), nullptr);
    const int64_t row = rowAtPoint(point);
    const int64_t column = columnAtPoint(point);
    // The bounds checks come first, since -1 cast to `size_t` would index far outside the columns.
    if (row >= 0 && column >= 0 && event.clickCount() == 1 &&
        popUpMenuForCell(tableColumns()[size_t(column)]->identifier(), row))
        return;
    QXTableView::mouseDown(event);
}

int64_t QXPanelTable::numberOfRowsInTableView(TableView&) {
    return m_source.numberOfRows ? m_source.numberOfRows() : 0;
}

PropertyValue QXPanelTable::objectValueForTableColumn(TableView&, TableColumn& column, int64_t row) {
    return m_source.displayValue ? PropertyValue(m_source.displayValue(column.identifier(), row)) : PropertyValue();
}

void QXPanelTable::setObjectValue(TableView&, const PropertyValue& value, TableColumn& column, int64_t row) {
    if (m_source.setValue)
        m_source.setValue(QXPanelValue(value), column.identifier(), row);
    // Reloads even when nothing was stored, so the cell shows the source's value, not the typed
    // one.
    reloadData();
}

bool QXPanelTable::shouldEditTableColumn(TableView&, TableColumn& column, int64_t row) {
    return m_source.shouldEdit && m_source.shouldEdit(column.identifier(), row);
}

void QXPanelTable::tableViewSelectionDidChange(TableView&) {
    if (m_source.selectionDidChange)
        m_source.selectionDidChange(selectedRowIndexes());
}
