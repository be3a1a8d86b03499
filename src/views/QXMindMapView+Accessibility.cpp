// The map as assistive applications see it: a layout area whose children are the accessible cells.
#include "views/QXMindMapView.h"

#include "canvas/QXBranchCell.h"
#include "canvas/QXLayoutContext.h"
#include "canvas/QXSelection.h"
#include "canvas/QXToolManager.h"
#include "platform/foundation/Bundle.h"
#include "platform/ui/AccessibilityLayoutArea.h"
#include "platform/ui/TextView.h"
#include "views/QXBranchTitleTool.h"

#include <algorithm>

using platform::AccessibilityElement;
using platform::AccessibilityElementList;
using platform::AccessibilityValue;

// Tool activation goes through one shared manager, so the current title tool may be editing in
// another map. Comparing its context with this view's own keeps this view from reporting an editor
// that belongs elsewhere.
platform::View* QXMindMapView::activeEditView() const {
    auto* tool = dynamic_cast<QXBranchTitleTool*>(QXToolManager::sharedManager().currentTool());
    if (!tool || !tool->isActive() || tool->context() != m_context.get())
        return nullptr;
    return tool->textView();
}

std::string QXMindMapView::accessibilityLabel() const {
    return platform::localizedString("Mind Map");
}

// The cells keep the order of the context's hit stack, which accessibilityHitTest relies on when
// it walks the list backwards. Without a context the list is empty, so callers may loop over it
// without testing m_context themselves.
std::vector<QXLayoutCell*> QXMindMapView::accessibilityTopLevelCells() {
    std::vector<QXLayoutCell*> cells;
    if (!m_context)
        return cells;
    for (QXLayoutCell* cell : m_context->hitStack())
        if (!cell->accessibilityIsIgnored())
            cells.push_back(cell);
    return cells;
}

// While a title is being edited in this map, the text editor stands in for all the cells, here and
// in the visible and selected lists, so that an assistive application is led to the text.
AccessibilityElementList QXMindMapView::accessibilityChildren() {
    if (platform::View* editor = activeEditView())
        return platform::AccessibilityUnignoredChildren({editor});
    const auto cells = accessibilityTopLevelCells();
    return platform::AccessibilityUnignoredChildren(AccessibilityElementList(cells.begin(), cells.end()));
}

AccessibilityElementList QXMindMapView::accessibilityVisibleChildren() {
    if (platform::View* editor = activeEditView())
        return platform::AccessibilityUnignoredChildren({editor});
    AccessibilityElementList cells;
    if (!m_context)
        return cells;
    // Both sides of the test are in view coordinates: the visible rectangle is the view's own, and
    // each cell's bounds are converted out of the cell first.
    const platform::Rect visible = visibleRect();
    // The cheap test of the place comes first: most cells of a large map lie out of view.
    for (QXLayoutCell* cell : m_context->hitStack())
        if (m_context->convertRectFromCell(cell->bounds(), cell).intersects(visible) && !cell->accessibilityIsIgnored())
            cells.push_back(cell);
    return platform::AccessibilityUnignoredChildren(cells);
}

AccessibilityElementList QXMindMapView::accessibilitySelectedChildren() {
    if (platform::View* editor = activeEditView())
        return {editor};
    AccessibilityElementList selected;
    if (!m_context || !m_context->selection())
        return selected;
    // Selected nodes for which the context finds no branch cell are left out, so this list can be
    // shorter than the selection.
    for (const auto& node : m_context->selection()->nodes())
        if (QXBranchCell* cell = m_context->branchCellForNode(node.get()); cell && !cell->accessibilityIsIgnored())
            selected.push_back(cell);
    return selected;
}

// With several branches selected, the last one in selection order counts as focused. During title
// editing the list holds just the editor, which then takes the focus.
AccessibilityElement* QXMindMapView::accessibilityFocusedUIElement() {
    const AccessibilityElementList selected = accessibilitySelectedChildren();
    if (!selected.empty())
        return selected.back();
    return View::accessibilityFocusedUIElement();
}

std::vector<std::string> QXMindMapView::accessibilityAttributeNames() {
    // The list is built on the first call and then shared by every map view, so nothing that
    // differs between views may go into it.
    static const std::vector<std::string> names = platform::AccessibilityAddingNames(
        platform::AccessibilityLayoutAreaAttributeNames(View::accessibilityAttributeNames()),
        {platform::AccessibilityVisibleChildrenAttribute});
    return names;
}

// The label is answered before the check against the advertised names, so it works whether or not
// it is listed. Any other name missing from the list gets an empty value. What remains is tried
// here, then as a layout area unit, then by the base class.
AccessibilityValue QXMindMapView::accessibilityAttributeValue(const std::string& attribute) {
    using namespace platform;
    if (attribute == AccessibilityLabelValueAttribute)
        return accessibilityLabel();
    const auto names = accessibilityAttributeNames();
    if (std::find(names.begin(), names.end(), attribute) == names.end())
        return {};
    if (attribute == AccessibilityRoleAttribute)
        return AccessibilityLayoutAreaRole;
    if (attribute == AccessibilityChildrenAttribute)
        return accessibilityChildren();
    if (attribute == AccessibilityVisibleChildrenAttribute)
        return accessibilityVisibleChildren();
    // The window and top-level element are asked of the superview, which passes the question up
    // the hierarchy; a view without a superview falls back on the base class.
    if (attribute == AccessibilityTopLevelUIElementAttribute || attribute == AccessibilityWindowAttribute)
        return superview() ? superview()->accessibilityAttributeValue(attribute) : View::accessibilityAttributeValue(attribute);
    if (AccessibilityValue unit = AccessibilityLayoutAreaUnitValue(attribute))
        return unit;
    return View::accessibilityAttributeValue(attribute);
}

std::vector<std::string> QXMindMapView::accessibilityParameterizedAttributeNames() {
    static const std::vector<std::string> names =
        platform::AccessibilityLayoutAreaParameterizedNames(View::accessibilityParameterizedAttributeNames());
    return names;
}

AccessibilityValue QXMindMapView::accessibilityAttributeValueForParameter(const std::string& attribute,
                                                                         const AccessibilityValue& parameter) {
    // An empty value means that the attribute is not one of the layout area conversions, and the
    // base class is asked instead.
    if (AccessibilityValue value = platform::AccessibilityLayoutAreaConversion(*this, attribute, parameter, true))
        return value;
    return View::accessibilityAttributeValueForParameter(attribute, parameter);
}

// The index refers to the list accessibilityChildren gives at this moment, so during title editing
// index 0 is the editor and the cells give -1.
int64_t QXMindMapView::accessibilityIndexOfChild(const AccessibilityElement* child) {
    const AccessibilityElementList children = accessibilityChildren();
    auto found = std::find(children.begin(), children.end(), child);
    return found == children.end() ? -1 : int64_t(found - children.begin());
}

AccessibilityElement* QXMindMapView::accessibilityHitTest(platform::Point screenPoint) {
    const platform::Point p = platform::AccessibilityLayoutPointForScreenPoint(*this, screenPoint);
    const auto cells = accessibilityTopLevelCells();
    // Walking from the end lets the later of two overlapping cells win. The cell found then looks
    // among its own children with the original screen point, not the converted one.
    for (auto it = cells.rbegin(); it != cells.rend(); ++it)
        if (m_context->convertRectFromCell((*it)->bounds(), *it).contains(p))
            return (*it)->accessibilityHitTest(screenPoint);
    return platform::AccessibilityUnignoredAncestor(this);
}
