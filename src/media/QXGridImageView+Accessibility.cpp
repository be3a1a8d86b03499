// The thumbnail grid as assistive applications see it: a grid of its thumbnail cells, ordered by row.
#include "media/QXGridImageView.h"

#include "platform/foundation/Bundle.h"
#include "platform/ui/AccessibilityLayoutArea.h"
#include "platform/ui/Window.h"

#include <algorithm>

using platform::AccessibilityElement;
using platform::AccessibilityElementList;
using platform::AccessibilityValue;

std::string QXGridImageView::accessibilityLabel() const {
    return platform::localizedString("Grid");
}

// Each item goes through cellAtIndex, which creates and caches missing cells, so one call builds
// cells for the whole collection and not only for those in sight. The pointers are borrowed from
// the cell cache; do not keep them past reloadData, which empties it.
AccessibilityElementList QXGridImageView::accessibilityTopLevelCells() {
    AccessibilityElementList cells;
    const size_t count = numberOfItems();
    for (size_t index = 0; index < count; ++index)
        if (auto* element = dynamic_cast<AccessibilityElement*>(cellAtIndex(index).get()))
            cells.push_back(element);
    return cells;
}

AccessibilityElementList QXGridImageView::accessibilityChildren() {
    return platform::AccessibilityUnignoredChildren(accessibilityTopLevelCells());
}

// Compares addresses, which works because cellAtIndex hands out the same cached cell until the
// next reload. An element that is not among the children gives -1.
int64_t QXGridImageView::accessibilityIndexOfChild(const AccessibilityElement* child) {
    const AccessibilityElementList children = accessibilityChildren();
    auto found = std::find(children.begin(), children.end(), child);
    return found == children.end() ? -1 : int64_t(found - children.begin());
}

AccessibilityElementList QXGridImageView::accessibilityVisibleChildren() {
    // visibleItemIndexes only reads the stored rectangles, so the layout must be up to date first.
    construct();
    const AccessibilityElementList cells = accessibilityTopLevelCells();
    AccessibilityElementList visible;
    // The rectangles date from the last layout, while the cells follow the current item count.
    // With 12 rectangles in view and 10 items left, indexes 10 and 11 are dropped here.
    for (size_t index : visibleItemIndexes())
        if (index < cells.size())
            visible.push_back(cells[index]);
    return visible;
}

AccessibilityElementList QXGridImageView::accessibilitySelectedChildren() {
    const AccessibilityElementList cells = accessibilityTopLevelCells();
    AccessibilityElementList selected;
    // The set yields indexes in ascending order, whatever order they were picked in. reloadData
    // keeps the selection, so an index may lie past the end of a shorter collection and is
    // skipped.
    for (size_t index : m_selection)
        if (index < cells.size())
            selected.push_back(cells[index]);
    return selected;
}

std::vector<std::string> QXGridImageView::accessibilityAttributeNames() {
    using namespace platform;
    static const std::vector<std::string> names = AccessibilityAddingNames(
        View::accessibilityAttributeNames(),
        {AccessibilityEnabledAttribute, AccessibilityOrderedByRowAttribute, AccessibilityChildrenAttribute,
         AccessibilityVisibleChildrenAttribute, AccessibilitySelectedChildrenAttribute, AccessibilityWindowAttribute, AccessibilityTopLevelUIElementAttribute, AccessibilityParentAttribute,
         AccessibilityRowCountAttribute, AccessibilityColumnCountAttribute});
    return names;
}

AccessibilityValue QXGridImageView::accessibilityAttributeValue(const std::string& attribute) {
    using namespace platform;
    const std::vector<std::string> names = accessibilityAttributeNames();
    // A name missing from the list gets an empty value, so a new attribute needs an entry in
    // accessibilityAttributeNames as well as a branch below.
    if (std::find(names.begin(), names.end(), attribute) == names.end())
        return {};
    if (attribute == AccessibilityRoleAttribute)
        return accessibilityRole();
    if (attribute == AccessibilityLabelValueAttribute)
        return accessibilityLabel();
    if (attribute == AccessibilityChildrenAttribute)
        return accessibilityChildren();
    if (attribute == AccessibilityVisibleChildrenAttribute)
        return accessibilityVisibleChildren();
    if (attribute == AccessibilitySelectedChildrenAttribute)
        return accessibilitySelectedChildren();
    // The question travels up through the superview; only a grid without one answers with its own
    // window.
    if (attribute == AccessibilityTopLevelUIElementAttribute || attribute == AccessibilityWindowAttribute)
        return superview() ? superview()->accessibilityAttributeValue(attribute)
                           : AccessibilityValue(static_cast<AccessibilityElement*>(window()));
    if (attribute == AccessibilityEnabledAttribute || attribute == AccessibilityOrderedByRowAttribute)
        return true;
    if (attribute == AccessibilityRowCountAttribute || attribute == AccessibilityColumnCountAttribute) {
        // Row and column counts are 0 until the first layout has stored them.
        construct();
        return attribute == AccessibilityRowCountAttribute ? accessibilityRowCount() : accessibilityColumnCount();
    }
    if (attribute == AccessibilityParentAttribute)
        return superview() ? AccessibilityUnignoredAncestor(superview())
                           : AccessibilityValue(static_cast<AccessibilityElement*>(window()));
    return View::accessibilityAttributeValue(attribute);
}

AccessibilityElement* QXGridImageView::accessibilityHitTest(platform::Point screenPoint) {
    construct();
    // The rectangles are in view coordinates, so the screen point is converted first. A point in a
    // margin or gap, or over a cell that is no accessibility element, falls through to the grid
    // itself.
    const size_t index = itemIndexAtPoint(platform::AccessibilityLayoutPointForScreenPoint(*this, screenPoint));
    if (index != NoIndex)
        if (auto* cell = dynamic_cast<AccessibilityElement*>(cellAtIndex(index).get()))
            return platform::AccessibilityUnignoredAncestor(cell);
    return platform::AccessibilityUnignoredAncestor(this);
}
