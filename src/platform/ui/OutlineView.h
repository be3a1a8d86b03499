#pragma once

#include "platform/ui/TableView.h"

#include <unordered_set>

namespace platform {

class OutlineView;

// Items are the data source's own objects, passed as non-owning pointers; null stands for the root.
using OutlineItem = void*;

inline constexpr const char* OutlineViewItemDidExpandNotification = "OutlineViewItemDidExpandNotification";
inline constexpr const char* OutlineViewItemDidCollapseNotification = "OutlineViewItemDidCollapseNotification";

class OutlineViewDataSource {
public:
    virtual ~OutlineViewDataSource() = default;
    virtual int64_t numberOfChildrenOfItem(OutlineView&, OutlineItem) { return 0; }
    virtual OutlineItem child(OutlineView&, int64_t, OutlineItem) { return nullptr; }
    virtual bool isItemExpandable(OutlineView&, OutlineItem) { return false; }
    virtual PropertyValue objectValueForTableColumnByItem(OutlineView&, TableColumn&, OutlineItem) { return {}; }
    virtual void setObjectValueForTableColumnByItem(OutlineView&, const PropertyValue&, TableColumn&, OutlineItem) {}
    virtual bool writeItems(OutlineView&, const std::vector<OutlineItem>&, Pasteboard&) { return false; }
    // A drop into `item` at `childIndex` (-1: onto the item itself).
    virtual uint64_t validateDrop(OutlineView&, DraggingInfo&, OutlineItem, int64_t) { return DragOperationNone; }
    virtual bool acceptDrop(OutlineView&, DraggingInfo&, OutlineItem, int64_t) { return false; }
};

class OutlineViewDelegate {
public:
    virtual ~OutlineViewDelegate() = default;
    virtual std::optional<double> heightOfRowByItem(OutlineView&, OutlineItem) { return std::nullopt; }
    virtual void willDisplayCell(OutlineView&, Cell&, TableColumn&, OutlineItem) {}
    virtual bool shouldEditTableColumn(OutlineView&, TableColumn&, OutlineItem) { return true; }
    virtual bool shouldSelectItem(OutlineView&, OutlineItem) { return true; }
    virtual bool shouldExpandItem(OutlineView&, OutlineItem) { return true; }
    virtual bool shouldCollapseItem(OutlineView&, OutlineItem) { return true; }
    virtual void outlineViewSelectionDidChange(OutlineView&) {}
    virtual void outlineViewItemDidExpand(OutlineView&, OutlineItem) {}
    virtual void outlineViewItemDidCollapse(OutlineView&, OutlineItem) {}
};

// A table whose rows are a tree of items: the children of expanded items follow them, indented in the
// outline column, which shows a disclosure triangle before each expandable item. Clicking the triangle
// or the Right and Left keys expand and collapse; Left on a collapsed or leaf item selects its parent.
// Expansion and selection are kept by item across reloads.
class OutlineView : public TableView {
public:
    explicit OutlineView(Rect frame = {});

    OutlineViewDataSource* outlineDataSource() const { return m_outlineDataSource; }
    void setOutlineDataSource(OutlineViewDataSource* dataSource);
    OutlineViewDelegate* outlineDelegate() const { return m_outlineDelegate; }
    void setOutlineDelegate(OutlineViewDelegate* delegate);

    // The column with the triangles and indentation; the first column when unset.
    TableColumn* outlineTableColumn() const;
    void setOutlineTableColumn(TableColumn* column) { m_outlineColumn = column; }
    double indentationPerLevel() const { return m_indentation; }
    void setIndentationPerLevel(double indentation);

    OutlineItem itemAtRow(int64_t row) const;
    int64_t rowForItem(OutlineItem item) const;
    int64_t levelForRow(int64_t row) const;
    int64_t levelForItem(OutlineItem item) const { return levelForRow(rowForItem(item)); }
    OutlineItem parentForItem(OutlineItem item) const;
    bool isExpandable(OutlineItem item);
    bool isItemExpanded(OutlineItem item) const { return m_expanded.count(item) != 0; }
    void expandItem(OutlineItem item, bool expandChildren = false);
    void collapseItem(OutlineItem item, bool collapseChildren = false);
    // Makes exactly these items the expanded ones and rebuilds the rows once, telling no delegate.
    void setExpandedItems(const std::vector<OutlineItem>& items);
    // Reloads the children of an item (null: everything) and, with `reloadChildren`, their own.
    void reloadItem(OutlineItem item, bool reloadChildren = true);
    void selectItems(const std::vector<OutlineItem>& items);
    std::vector<OutlineItem> selectedItems() const;
    Rect frameOfOutlineCellAtRow(int64_t row) const;

    Rect frameOfCellAtColumnRow(int64_t column, int64_t row) const override;
    std::string accessibilityRole() const override { return AccessibilityOutlineRole; }

protected:
    TableColumn* accessibilityTitleColumn() const override { return outlineTableColumn(); }
    int64_t modelNumberOfRows() override;
    PropertyValue modelValue(TableColumn& column, int64_t row) override;
    void modelSetValue(const PropertyValue& value, TableColumn& column, int64_t row) override;
    std::optional<double> modelHeightOfRow(int64_t row) override;
    bool modelShouldEdit(TableColumn& column, int64_t row) override;
    bool modelShouldSelect(int64_t row) override;
    void modelSelectionDidChange() override;
    void modelWillDisplayCell(Cell& cell, TableColumn& column, int64_t row) override;
    bool modelWriteRows(const std::set<int64_t>& rows, Pasteboard& pasteboard) override;
    uint64_t modelValidateDrop(DraggingInfo& info, int64_t row, TableViewDropOperation operation) override;
    bool modelAcceptDrop(DraggingInfo& info, int64_t row, TableViewDropOperation operation) override;
    void drawRowDecorations(int64_t row, const Rect& rowRect) override;
    bool mouseDownConsumed(Point point, int64_t row) override;
    bool handleExtraKey(const Event& event) override;
    std::set<int64_t> selectionAfterReload(const std::set<int64_t>& oldRows) override;

private:
    struct Row {
        OutlineItem item;
        OutlineItem parent;
        int64_t level;
        int64_t index; // among the parent's children
    };
    void appendChildren(OutlineItem parent, int64_t level);
    // Rebuilds the rows, keeping the selected items selected where they still show.
    void rebuild();
    // The parent and child index a drop at a table row lands at.
    std::pair<OutlineItem, int64_t> dropTarget(int64_t row, TableViewDropOperation operation) const;

    OutlineViewDataSource* m_outlineDataSource = nullptr;
    OutlineViewDelegate* m_outlineDelegate = nullptr;
    TableColumn* m_outlineColumn = nullptr;
    double m_indentation = 16;
    std::vector<Row> m_rows;
    std::vector<Row> m_previousRows;
    std::unordered_set<OutlineItem> m_expanded;
};

} // namespace platform
