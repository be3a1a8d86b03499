#pragma once

#include "platform/ui/Cell.h"

#include <memory>
#include <string>

namespace platform {

class TableView;

// A sort key a column offers: clicking the column's header puts it first, or flips its order when it is
// first already.
struct SortDescriptor {
    std::string key;
    bool ascending = true;
    bool operator==(const SortDescriptor&) const = default;
    SortDescriptor reversed() const { return {key, !ascending}; }
};

// One column of a table view: an identifier, a header title, a width kept between its minimum and
// maximum, and the cell that draws its values.
class TableColumn {
public:
    enum ResizingMask : uint64_t { NoResizing = 0, AutoresizingMask = 1, UserResizingMask = 2 };

    explicit TableColumn(std::string identifier, double width = 100);

    const std::string& identifier() const { return m_identifier; }
    const std::string& title() const { return m_title; }
    void setTitle(std::string title) { m_title = std::move(title); }
    double width() const { return m_width; }
    // Clamps the width into [minWidth, maxWidth] and lays out the table again.
    void setWidth(double width);
    double minWidth() const { return m_minWidth; }
    void setMinWidth(double width);
    double maxWidth() const { return m_maxWidth; }
    void setMaxWidth(double width);
    uint64_t resizingMask() const { return m_resizingMask; }
    void setResizingMask(uint64_t mask) { m_resizingMask = mask; }
    bool isEditable() const { return m_editable; }
    void setEditable(bool editable) { m_editable = editable; }
    bool isHidden() const { return m_hidden; }
    void setHidden(bool hidden);
    const std::shared_ptr<Cell>& dataCell() const { return m_dataCell; }
    void setDataCell(std::shared_ptr<Cell> cell) { m_dataCell = std::move(cell); }
    // A cell that draws the column's header in place of the plain title; none by default.
    const std::shared_ptr<Cell>& headerCell() const { return m_headerCell; }
    void setHeaderCell(std::shared_ptr<Cell> cell) { m_headerCell = std::move(cell); }
    const std::optional<SortDescriptor>& sortDescriptorPrototype() const { return m_sortPrototype; }
    void setSortDescriptorPrototype(std::optional<SortDescriptor> prototype) { m_sortPrototype = std::move(prototype); }

    // The table showing the column (non-owning; kept by TableView::addTableColumn).
    TableView* tableView() const { return m_tableView; }
    void setTableView(TableView* tableView) { m_tableView = tableView; }

private:
    std::string m_identifier;
    std::string m_title;
    double m_width = 0;
    double m_minWidth = 10;
    double m_maxWidth = 1e6;
    uint64_t m_resizingMask = AutoresizingMask | UserResizingMask;
    bool m_editable = true;
    bool m_hidden = false;
    std::shared_ptr<Cell> m_dataCell;
    std::shared_ptr<Cell> m_headerCell;
    std::optional<SortDescriptor> m_sortPrototype;
    TableView* m_tableView = nullptr;
};

} // namespace platform
