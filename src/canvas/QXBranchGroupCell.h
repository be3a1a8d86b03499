#pragma once

#include "canvas/QXLayoutGroupCell.h"

#include "platform/graphics/BezierPath.h"

#include <cstdint>
#include <memory>
#include <typeinfo>

class QXBranchCell;
class QXBranchNode;
class QXCompactLayout;

// Layout types of a branch group: how its children are placed.
enum : int32_t {
    QXBranchLayoutNone = 0,
    QXBranchLayoutCircular = 1,
    QXBranchLayoutRight = 2,
    QXBranchLayoutLeft = 3,
    QXBranchLayoutBelow = 4,
    QXBranchLayoutIndented = 5,
};

// The cell of one branch with everything that hangs from it: its branch cell, one sub-group per visible
// sub-branch (the group's cells), an optional boundary placeholder and collapse button. Its local point
// (0, 0) is its anchor, where the line from the parent arrives.
class QXBranchGroupCell : public QXLayoutGroupCell {
public:
    // Accessibility (QXLayoutCell+Accessibility.cpp).
    bool isAccessibilityCellActive() override;
    std::optional<std::string> accessibilityCellTitle() override;
    QXBranchGroupCell(QXLayoutContext* context, QXLayoutCell* parent, std::shared_ptr<QXNode> node);
    ~QXBranchGroupCell() override;

    void invalidate() override;
    int32_t layoutTypeForNode(const QXBranchNode* node) const;
    int32_t layoutType() const;
    // Stores the side of a main branch in the mind map's sheet (nothing elsewhere).
    void setLayoutType(int32_t type);
    // The side the mind map dealt a main branch whose style names none: one implied by the stored sides of its
    // siblings, which is not stored (a wide map would hold a style a branch), or none.
    int32_t dealtLayoutType() const { return m_dealtType; }
    void setDealtLayoutType(int32_t type);
    std::vector<std::shared_ptr<QXLayoutCell>> subcells() const override;
    QXBranchCell* branchCell() const { return m_branchCell.get(); }
    QXLayoutCell* boundaryCell() const { return m_boundaryCell.get(); }
    QXLayoutCell* collapseCell() const { return m_collapseCell.get(); }
    QXCompactLayout* compactLayout() const { return m_compactLayout.get(); }
    bool isCollapsed() const;
    bool isCompactLayout() const { return m_compactLayout != nullptr; }
    bool hasBoundary() const;
    // A left press on the collapse button collapses or expands the branch (with Option, its whole sub-tree).
    bool trackMouse(const platform::Event& event) override;
    // The branch cell nearest to a canvas point, with the distance and the quadrant about it.
    QXBranchCell* nearestBranchCellAtPoint(platform::Point point, float& distance, int32_t& quadrant);
    void setPlaceholderType(int32_t type, uint64_t index) {
        m_phType = type;
        m_phIndex = index;
    }
    int32_t placeholderType() const { return m_phType; }
    uint64_t placeholderIndex() const { return m_phIndex; }
    // Where a dragged branch would land (QXBranchGroupCell+Placeholder.cpp), in the group's space: the line from
    // the start point to the drop point, drawn as the given line type, and the bar that marks the place.
    struct Placeholder {
        platform::Point start, drop, barFrom, barTo;
        int32_t lineType = 0;
        QXBranchGroupCell* reference = nullptr;
    };
    Placeholder placeholder();
    void drawPlaceholder();
    // The branch cell of the branch that would become the dragged branch's parent, with the child index.
    QXBranchCell* parentForBranchCell(QXBranchCell* dragged, platform::Point canvasPoint, uint64_t& index);
    void reloadBranches();
    void invalidateLayout() override;
    void transformDidInvalidate() override;
    void layout() override;

    // Placement of the sub-groups (QXBranchGroupCell+Layouts.cpp). A vertical stack takes a list of the group's
    // cells or of plain pointers to them: the mind map's centre stacks each side without holding each main branch.
    template <class Cells>
    void layoutSubcellsVertical(const Cells& cells, bool rightToLeft);
    void layoutSubcellsHorizontal(const std::vector<std::shared_ptr<QXLayoutCell>>& cells);
    void layoutSubcellsCircular();
    void layoutSubcellsBelow(const std::vector<std::shared_ptr<QXLayoutCell>>& cells);

    // Drawing of the lines to the sub-groups, the underline and the collapse button (QXBranchGroupCell+Drawing.cpp).
    void display() override;
    void draw() override;
    void drawGroupCell(bool drawLines);
    // Thin lines are drawn aliased when the context asks and one unit is between 0.9 and 2.5 pixels high.
    bool shouldFixAntialiasing();
    static platform::BezierPath pathHexagon(const platform::Rect& rect);
    // One straight side, the opposite one rounded; empty for types other than 2 to 5.
    static platform::BezierPath pathRoundOut(const platform::Rect& rect, int32_t layoutType);

    QXBranchGroupCell* parentGroupCell() const;
    // The cell as a branch group, or null. Most groups are plain ones, told by their exact type before a cast
    // walks the class hierarchy: layouts ask this of every cell they place.
    static QXBranchGroupCell* groupOf(QXLayoutCell* cell) {
        if (cell && typeid(*cell) == typeid(QXBranchGroupCell))
            return static_cast<QXBranchGroupCell*>(cell);
        return dynamic_cast<QXBranchGroupCell*>(cell);
    }
    QXBranchNode* branchNode() const;
    std::shared_ptr<QXBranchNode> branchAbove() const;
    std::shared_ptr<QXBranchNode> branchBelow() const;
    std::shared_ptr<QXBranchNode> branchOnLeft() const;
    std::shared_ptr<QXBranchNode> branchOnRight() const;

protected:
    // The branch cell slot, for variants that build their own content.
    std::shared_ptr<QXBranchCell>& branchCellSlot() { return m_branchCell; }

private:
    // The inherited invalidation of the whole subtree and of the group's own cells.
    void invalidateSubtree();
    // reloadBranches with the group's layout type, found by the caller.
    void reloadBranchesOfType(int32_t type);
    // Whether the group leaves its sub-branches out: a branch without any has none to hide, and its style is not
    // read for it (most groups of a large map are such).
    bool hidesSubbranches() const;
    std::unique_ptr<QXCompactLayout> m_compactLayout;
    std::shared_ptr<QXBranchCell> m_branchCell;
    std::shared_ptr<QXLayoutCell> m_boundaryCell;
    std::shared_ptr<QXLayoutCell> m_collapseCell;
    // The group of the main branch above, set by the parent group that made this one (none at the top two levels).
    std::weak_ptr<QXBranchGroupCell> m_mainGroup;
    uint64_t m_phIndex = 0;
    int32_t m_phType = 0;
    int32_t m_layoutType = 0;
    int32_t m_dealtType = 0;
    bool m_collapsed = false; // hidesSubbranches as the last reload found it
    bool m_needsReload = false;
};
