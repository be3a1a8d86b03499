// The chart as assistive applications see it: a layout area whose children are its bars and links.
#include "gantt/QXGanttView.h"

#include "canvas/QXLayoutContext.h"
#include "canvas/QXSelection.h"
#include "gantt/QXGanttTaskBarCell.h"
#include "gantt/QXGanttTaskRelationCell.h"
#include "platform/foundation/Bundle.h"
#include "platform/ui/AccessibilityLayoutArea.h"

#include <algorithm>

using platform::AccessibilityElement;
using platform::AccessibilityElementList;
using platform::AccessibilityValue;

std::string QXGanttView::accessibilityLabel() const {
    return platform::localizedString("Gantt View");
}

// Bars come first and links after them, and this order sets the indexes that
// accessibilityIndexOfChild reports. The pointers are borrowed from the cell lists, so the result
// must not be kept once those cells are replaced.
std::vector<QXLayoutCell*> QXGanttView::accessibilityTopLevelCells() {
    std::vector<QXLayoutCell*> cells;
    // Either list may be absent, and entries may be null; both cases simply contribute no
    // children.
    if (m_taskCells)
        for (const auto& cell : *m_taskCells)
            if (cell && cell->isAccessibilityCellActive())
                cells.push_back(cell.get());
    if (m_relationCells)
        for (const auto& cell : *m_relationCells)
            if (cell && cell->isAccessibilityCellActive())
                cells.push_back(cell.get());
    return cells;
}

AccessibilityElementList QXGanttView::accessibilityChildren() {
    const auto cells = accessibilityTopLevelCells();
    return AccessibilityElementList(cells.begin(), cells.end());
}

// The bars of the selected tasks: assistive applications take elements, not model nodes.
AccessibilityElementList QXGanttView::accessibilitySelectedChildren() {
    AccessibilityElementList selected;
    if (!m_context || !m_context->selection() || !m_taskCells)
        return selected;
    // Walking the cells rather than the selection keeps the order of the bars and leaves out
    // selected nodes that have no active bar. Links are not reported as selected.
    for (const auto& cell : *m_taskCells)
        if (cell && cell->isAccessibilityCellActive() && m_context->selection()->containsNode(cell->node()))
            selected.push_back(cell.get());
    return selected;
}

// The child list is built anew on each call, so an index holds only until the active cells change.
// An element that is not a direct child gives -1.
int64_t QXGanttView::accessibilityIndexOfChild(const AccessibilityElement* child) {
    const auto children = accessibilityChildren();
    auto found = std::find(children.begin(), children.end(), child);
    return found == children.end() ? -1 : int64_t(found - children.begin());
}

std::vector<std::string> QXGanttView::accessibilityAttributeNames() {
    // Built on the first call and shared by all charts afterwards, so the names must not depend on
    // the state of one view.
    static const std::vector<std::string> names =
        platform::AccessibilityLayoutAreaAttributeNames(View::accessibilityAttributeNames());
    return names;
}

// The chart's own answers come first, then the layout units, and the base class is asked last,
// only for names the chart lists.
AccessibilityValue QXGanttView::accessibilityAttributeValue(const std::string& attribute) {
    using namespace platform;
    if (attribute == AccessibilityRoleAttribute)
        return AccessibilityLayoutAreaRole;
    if (attribute == AccessibilityChildrenAttribute)
        return accessibilityChildren();
    if (attribute == AccessibilitySelectedChildrenAttribute)
        return accessibilitySelectedChildren();
    // The enclosing view knows the window and top-level element, so the question is passed up; a
    // chart without a superview falls back to the base class.
    if (attribute == AccessibilityTopLevelUIElementAttribute || attribute == AccessibilityWindowAttribute)
        return superview() ? superview()->accessibilityAttributeValue(attribute)
                           : View::accessibilityAttributeValue(attribute);
    // An empty value means the attribute is not a layout unit, and the search goes on.
    if (AccessibilityValue unit = AccessibilityLayoutAreaUnitValue(attribute))
        return unit;
    const auto names = accessibilityAttributeNames();
    // An unlisted name gets an empty value here instead of reaching the base class, so the answers
    // stay in line with accessibilityAttributeNames.
    if (std::find(names.begin(), names.end(), attribute) == names.end())
        return {};
    return View::accessibilityAttributeValue(attribute);
}

std::vector<std::string> QXGanttView::accessibilityParameterizedAttributeNames() {
    static const std::vector<std::string> names =
        platform::AccessibilityLayoutAreaParameterizedNames(View::accessibilityParameterizedAttributeNames());
    return names;
}

AccessibilityValue QXGanttView::accessibilityAttributeValueForParameter(const std::string& attribute,
                                                                       const AccessibilityValue& parameter) {
    const auto names = accessibilityParameterizedAttributeNames();
    // Unlisted names are turned away before any conversion is tried. The base class answers only
    // where the layout area conversion has no value.
    if (std::find(names.begin(), names.end(), attribute) == names.end())
        return {};
    if (AccessibilityValue value = platform::AccessibilityLayoutAreaConversion(*this, attribute, parameter, false))
        return value;
    return View::accessibilityAttributeValueForParameter(attribute, parameter);
}

// Link lines are never hit: they are reachable as children only.
AccessibilityElement* QXGanttView::accessibilityHitTest(platform::Point screenPoint) {
    const platform::Point p = platform::AccessibilityLayoutPointForScreenPoint(*this, screenPoint);
    // The chart itself is the answer unless a bar is found under the point.
    AccessibilityElement* hit = this;
    const int64_t row = rowAtPoint(p);
    // The row can lie outside the chart's rows for a point beside them, so it is checked before a
    // cell is fetched.
    if (row >= 0 && row < numberOfRows()) {
        QXGanttTaskBarCell* cell = cellAtRow(row);
        // Only the bar's frame, converted for its row, counts as a hit; a point in the same row
        // but beside the bar gives the chart.
        if (cell && cell->isAccessibilityCellActive() && convertBoundsForRow(cell->taskFrame(), row).contains(p))
            hit = cell;
    }
    return platform::AccessibilityUnignoredAncestor(hit);
}
