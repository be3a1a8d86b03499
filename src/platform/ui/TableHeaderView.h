#pragma once

#include "platform/ui/View.h"

namespace platform {

class TableView;

// The column titles above a table view, following its horizontal scrolling. A click on a title sorts by
// the column; dragging the right edge of a resizable column changes its width.
class TableHeaderView : public View {
public:
    explicit TableHeaderView(Rect frame = {});

    // Non-owning; setTableView also makes this the table's header.
    TableView* tableView() const { return m_tableView; }
    void setTableView(TableView* tableView);
    static constexpr double height() { return 22; }

    // The column whose right edge is at `point` (own coordinates) within the grip; -1 when none.
    int64_t columnAtResizeGrip(Point point) const;
    Rect headerRectOfColumn(int64_t column) const;

    bool isFlipped() const override { return true; }
    void drawRect(const Rect& dirtyRect) override;
    void mouseDown(const Event& event) override;

private:
    double scrollOffset() const;

    TableView* m_tableView = nullptr;
};

} // namespace platform
