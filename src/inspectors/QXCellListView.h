#pragma once

#include "platform/ui/View.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class QXReferenceInfoCell;

// A flipped view that stacks its rows at full width with a margin around and a gap between them, draws them,
// sends each mouse press to the row under it and scrolls a row into view. Tiling is deferred: changes mark it
// and one pass runs on the next turn of the run loop, or earlier when drawn or asked to scroll.
class QXCellListView : public platform::View {
public:
    explicit QXCellListView(platform::Rect frame = {});
    ~QXCellListView() override;

    void addCell(const std::shared_ptr<QXReferenceInfoCell>& cell);
    const std::vector<std::shared_ptr<QXReferenceInfoCell>>& cells() const { return m_cells; }
    std::shared_ptr<QXReferenceInfoCell> cellAtIndex(int32_t index) const;
    void removeAllCells();
    void setSpacing(float spacing);
    float spacing() const { return m_spacing; }
    void setNeedsTile();
    bool needsTile() const { return m_needsTile; }
    void tile();
    // The rectangle of a row from the last tiling; empty for a cell not in the list.
    platform::Rect rectOfCell(const QXReferenceInfoCell* cell) const;
    void scrollToCell(const QXReferenceInfoCell* cell);
    // Ends the edit of a row's field in progress.
    void endEditing();

    bool isFlipped() const override { return true; }
    bool acceptsFirstMouse(const platform::Event&) const override { return true; }
    void drawRect(const platform::Rect& dirtyRect) override;
    void mouseDown(const platform::Event& event) override;
    void rightMouseDown(const platform::Event& event) override { mouseDown(event); }

    // Accessibility (QXCellListView+Accessibility.cpp): a list whose children are its rows, each a row element
    // titled by its reference's title and placed at the row's rectangle.
    bool accessibilityIsIgnored() override { return false; }
    std::string accessibilityRole() const override { return platform::AccessibilityListRole; }
    // The rows' elements in display order (the `cells` order).
    platform::AccessibilityElementList accessibilityTopLevelCells();
    std::vector<std::string> accessibilityAttributeNames() override;
    platform::AccessibilityValue accessibilityAttributeValue(const std::string& attribute) override;
    platform::AccessibilityElement* accessibilityHitTest(platform::Point screenPoint) override;

    // A row as assistive applications see it; made by the list for each of its cells.
    class AccessibilityRow : public platform::AccessibilityElement {
    public:
        AccessibilityRow(QXCellListView& list, const QXReferenceInfoCell& cell) : m_list(list), m_cell(cell) {}
        bool accessibilityIsIgnored() override { return false; }
        std::vector<std::string> accessibilityAttributeNames() override;
        platform::AccessibilityValue accessibilityAttributeValue(const std::string& attribute) override;

    private:
        QXCellListView& m_list;
        const QXReferenceInfoCell& m_cell;
    };

private:
    AccessibilityRow& accessibilityRowOf(const QXReferenceInfoCell& cell);

    std::vector<std::shared_ptr<QXReferenceInfoCell>> m_cells;
    std::vector<platform::Rect> m_rects;
    float m_spacing = 0;
    bool m_needsTile = false;
    // One element per row, kept while the row is in the list so that its address stays the same.
    std::map<const QXReferenceInfoCell*, std::unique_ptr<AccessibilityRow>> m_accessibilityRows;
};
