// The cell list as assistive applications see it: a list of rows, one per reference.
#include "inspectors/QXCellListView.h"

#include "inspectors/QXReferenceInfoCell.h"
#include "platform/ui/AccessibilityLayoutArea.h"
#include "platform/ui/Window.h"

using platform::AccessibilityElement;
using platform::AccessibilityElementList;
using platform::AccessibilityValue;

// An element is made the first time its row is asked for and handed out again afterwards. Indexing
// the map with a new cell inserts an empty pointer, which the next lines fill. The element keeps
// plain references to the list and the cell, so its map entry must go when the cell does, as
// removeAllCells sees to.
QXCellListView::AccessibilityRow& QXCellListView::accessibilityRowOf(const QXReferenceInfoCell& cell) {
    auto& row = m_accessibilityRows[&cell];
    if (!row)
        row = std::make_unique<AccessibilityRow>(*this, cell);
    return *row;
}

AccessibilityElementList QXCellListView::accessibilityTopLevelCells() {
    AccessibilityElementList rows;
    for (const auto& cell : m_cells)
        rows.push_back(&accessibilityRowOf(*cell));
    return rows;
}

std::vector<std::string> QXCellListView::accessibilityAttributeNames() {
    static const std::vector<std::string> names = platform::AccessibilityAddingNames(
        View::accessibilityAttributeNames(),
        {platform::AccessibilityVisibleChildrenAttribute, platform::AccessibilityOrderedByRowAttribute});
    return names;
}

AccessibilityValue QXCellListView::accessibilityAttributeValue(const std::string& attribute) {
    using namespace platform;
    // Children are all the rows, also those scrolled out of sight; the visible children below are
    // only those whose rectangle meets the visible part.
    if (attribute == AccessibilityChildrenAttribute)
        return AccessibilityUnignoredChildren(accessibilityTopLevelCells());
    if (attribute == AccessibilityVisibleChildrenAttribute) {
        // Rows added since the last pass have no rectangle yet, so a pending tiling has to run
        // before the rectangles are compared.
        tile();
        const Rect visible = visibleRect();
        AccessibilityElementList rows;
        for (size_t i = 0; i < m_cells.size() && i < m_rects.size(); ++i)
            if (m_rects[i].intersects(visible))
                rows.push_back(&accessibilityRowOf(*m_cells[i]));
        return rows;
    }
    if (attribute == AccessibilityOrderedByRowAttribute)
        return true;
    return View::accessibilityAttributeValue(attribute);
}

AccessibilityElement* QXCellListView::accessibilityHitTest(platform::Point screenPoint) {
    tile();
    // The rectangles are in the list's own coordinates, so the screen point is converted first. A
    // point in the margin or in a gap between rows hits no row, and the list answers for it.
    const platform::Point point = platform::AccessibilityLayoutPointForScreenPoint(*this, screenPoint);
    for (size_t i = 0; i < m_cells.size() && i < m_rects.size(); ++i)
        if (m_rects[i].contains(point))
            return &accessibilityRowOf(*m_cells[i]);
    return platform::AccessibilityUnignoredAncestor(this);
}

std::vector<std::string> QXCellListView::AccessibilityRow::accessibilityAttributeNames() {
    using namespace platform;
    // Each name listed here has a branch in accessibilityAttributeValue below; keep the two in
    // step. An attribute without a branch gets an empty value.
    static const std::vector<std::string> names{
        AccessibilityRoleAttribute,   AccessibilityRoleDescriptionAttribute, AccessibilityTitleAttribute,
        AccessibilityEnabledAttribute, AccessibilityParentAttribute,         AccessibilityWindowAttribute,
        AccessibilityTopLevelUIElementAttribute, AccessibilityPositionAttribute, AccessibilitySizeAttribute};
    return names;
}

AccessibilityValue QXCellListView::AccessibilityRow::accessibilityAttributeValue(const std::string& attribute) {
    using namespace platform;
    if (attribute == AccessibilityRoleAttribute)
        return AccessibilityRowRole;
    if (attribute == AccessibilityRoleDescriptionAttribute)
        return AccessibilityRoleDescription(AccessibilityRowRole);
    // A reference without a title is announced by its placeholder, so the row still has a name.
    if (attribute == AccessibilityTitleAttribute)
        return m_cell.titleText().empty() ? m_cell.titlePlaceholder() : m_cell.titleText();
    if (attribute == AccessibilityEnabledAttribute)
        return true;
    if (attribute == AccessibilityParentAttribute)
        return static_cast<AccessibilityElement*>(&m_list);
    // A row is not a view and has no window of its own. The list passes both attributes on to
    // View, so the row reports the list's window.
    if (attribute == AccessibilityWindowAttribute || attribute == AccessibilityTopLevelUIElementAttribute)
        return m_list.accessibilityAttributeValue(attribute);
    if (attribute == AccessibilityPositionAttribute || attribute == AccessibilitySizeAttribute) {
        // Position and size come from the same screen rectangle, worked out at each request, so
        // they follow scrolling and window moves.
        m_list.tile();
        const Rect onScreen = m_list.convertRectToScreen(m_list.rectOfCell(&m_cell));
        return attribute == AccessibilityPositionAttribute ? AccessibilityValue(onScreen.origin)
                                                           : AccessibilityValue(onScreen.size);
    }
    return {};
}
