#pragma once

#include "gantt/QXPanelValue.h"
#include "utilities/QXTableView.h"

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace platform {
class Menu;
class MenuItem;
} // namespace platform

// A table of a project panel: its rows, values and edits come from the panel's table operations, and a cell
// that the panel answers with a menu (a pop-up cell: a link type, the adding row's candidates) pops that menu
// up on a click and hands the chosen item back. Other cells edit in place on a double click.
class QXPanelTable : public QXTableView, public platform::TableViewDataSource, public platform::TableViewDelegate {
public:
    struct Source {
        std::function<int64_t()> numberOfRows;
        // The text a cell shows.
        std::function<std::string(const std::string& column, int64_t row)> displayValue;
        std::function<bool(const std::string& column, int64_t row)> shouldEdit;
        std::function<void(const QXPanelValue& value, const std::string& column, int64_t row)> setValue;
        // The menu of a pop-up cell; null for a plain cell.
        std::function<std::shared_ptr<platform::Menu>(const std::string& column, int64_t row)> menuForCell;
        std::function<void(const platform::MenuItem& item, const std::string& column, int64_t row)> chooseItem;
        std::function<void(const std::set<int64_t>& rows)> selectionDidChange;
    };

    explicit QXPanelTable(platform::Rect frame = {});
    ~QXPanelTable() override;

    // Columns by identifier, title and width; the last one takes the rest of the width.
    void addColumns(const std::vector<std::pair<std::string, std::string>>& columns, double width);
    void setSource(Source source) { m_source = std::move(source); }
    // The table in a scroll view under its header, as one view of the frame.
    std::shared_ptr<platform::View> enclosedInScrollView(const platform::Rect& frame);

    // Pops up the cell's menu (as a click on it does); false for a plain cell.
    bool popUpMenuForCell(const std::string& column, int64_t row);

    void mouseDown(const platform::Event& event) override;

    int64_t numberOfRowsInTableView(platform::TableView&) override;
    platform::PropertyValue objectValueForTableColumn(platform::TableView&, platform::TableColumn& column,
                                                      int64_t row) override;
    void setObjectValue(platform::TableView&, const platform::PropertyValue& value, platform::TableColumn& column,
                        int64_t row) override;
    bool shouldEditTableColumn(platform::TableView&, platform::TableColumn& column, int64_t row) override;
    void tableViewSelectionDidChange(platform::TableView&) override;

private:
    Source m_source;
};
