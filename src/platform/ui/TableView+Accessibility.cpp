// A table as assistive applications see it: its rows, named by what they show, selectable one by one.
#include "platform/ui/TableView.h"

#include "platform/ui/AccessibilityLayoutArea.h"
#include "platform/ui/Cell.h"

namespace platform {

// The first visible column in table order names the rows. The result is null when there are no
// columns or all are hidden.
TableColumn* TableView::accessibilityTitleColumn() const {
    for (const auto& column : m_columns)
        if (!column->isHidden())
            return column.get();
    return nullptr;
}

// The cell is prepared just as for drawing, so what the delegate changes in it shows in the name
// too. A cell with an empty string value is named by its title, and a row outside the table gets
// an empty name.
std::string TableView::accessibilityTitleOfRow(int64_t row) {
    TableColumn* column = accessibilityTitleColumn();
    if (!column || !column->dataCell() || row < 0 || row >= m_numberOfRows)
        return {};
    const std::shared_ptr<Cell> cell = preparedCell(*column, row);
    std::string text = cell->stringValue();
    return text.empty() ? cell->title() : text;
}

AccessibilityElement* TableView::accessibilityRowElement(int64_t row) {
    if (row < 0 || row >= m_numberOfRows)
        return nullptr;
    // Resizing to the current row count drops the elements of rows that are gone and leaves empty
    // slots for new ones. An element is made when first asked for and then reused; since the slots
    // hold unique_ptr, growing the vector does not move it. The table owns the elements, so a
    // returned pointer is good only while its row exists.
    m_accessibilityRows.resize(size_t(m_numberOfRows));
    auto& element = m_accessibilityRows[size_t(row)];
    if (!element)
        element = std::make_unique<AccessibilityRow>(*this, row);
    return element.get();
}

std::vector<std::string> TableView::accessibilityAttributeNames() {
    static const std::vector<std::string> names = AccessibilityAddingNames(
        View::accessibilityAttributeNames(),
        {AccessibilityVisibleChildrenAttribute, AccessibilitySelectedChildrenAttribute, AccessibilityRowCountAttribute,
         AccessibilityColumnCountAttribute, AccessibilityOrderedByRowAttribute});
    return names;
}

AccessibilityValue TableView::accessibilityAttributeValue(const std::string& attribute) {
    if (attribute == AccessibilityChildrenAttribute) {
        // Rows beyond the table's end are let go.
        m_accessibilityRows.resize(size_t(m_numberOfRows));
        AccessibilityElementList rows;
        for (int64_t row = 0; row < m_numberOfRows; ++row)
            rows.push_back(accessibilityRowElement(row));
        return rows;
    }
    if (attribute == AccessibilityVisibleChildrenAttribute) {
        // With no rows in view the count is 0 and the list comes out empty.
        auto [first, count] = rowsInRect(visibleRect());
        AccessibilityElementList rows;
        for (int64_t row = first; row < first + count; ++row)
            rows.push_back(accessibilityRowElement(row));
        return rows;
    }
    if (attribute == AccessibilitySelectedChildrenAttribute) {
        AccessibilityElementList rows;
        for (int64_t row : m_selection)
            if (AccessibilityElement* element = accessibilityRowElement(row))
                rows.push_back(element);
        return rows;
    }
    if (attribute == AccessibilityRowCountAttribute)
        return m_numberOfRows;
    if (attribute == AccessibilityColumnCountAttribute)
        return numberOfColumns();
    if (attribute == AccessibilityOrderedByRowAttribute)
        return true;
    return View::accessibilityAttributeValue(attribute);
}

AccessibilityElement* TableView::accessibilityHitTest(Point screenPoint) {
    // Outside the rows rowAtPoint() gives -1, for which accessibilityRowElement() returns null,
    // and the table itself is then tested as a plain view.
    if (AccessibilityElement* row =
            accessibilityRowElement(rowAtPoint(AccessibilityLayoutPointForScreenPoint(*this, screenPoint))))
        return row;
    return View::accessibilityHitTest(screenPoint);
}

std::vector<std::string> TableView::AccessibilityRow::accessibilityAttributeNames() {
    static const std::vector<std::string> names{AccessibilityRoleAttribute,     AccessibilityRoleDescriptionAttribute,
                                                AccessibilityTitleAttribute,    AccessibilitySelectedAttribute,
                                                AccessibilityEnabledAttribute,  AccessibilityParentAttribute,
                                                AccessibilityWindowAttribute,   AccessibilityTopLevelUIElementAttribute,
                                                AccessibilityPositionAttribute, AccessibilitySizeAttribute};
    return names;
}

// Each answer is worked out on request from the table and the row index, so it follows reloads and
// selection changes. After a reload the element therefore speaks for whatever row now has its
// index.
AccessibilityValue TableView::AccessibilityRow::accessibilityAttributeValue(const std::string& attribute) {
    if (attribute == AccessibilityRoleAttribute)
        return AccessibilityRowRole;
    if (attribute == AccessibilityRoleDescriptionAttribute)
        return AccessibilityRoleDescription(AccessibilityRowRole);
    if (attribute == AccessibilityTitleAttribute)
        return m_table.accessibilityTitleOfRow(m_row);
    if (attribute == AccessibilitySelectedAttribute)
        return m_table.isRowSelected(m_row);
    if (attribute == AccessibilityEnabledAttribute)
        return true;
    if (attribute == AccessibilityParentAttribute)
        return static_cast<AccessibilityElement*>(&m_table);
    if (attribute == AccessibilityWindowAttribute || attribute == AccessibilityTopLevelUIElementAttribute)
        return m_table.accessibilityAttributeValue(attribute);
    if (attribute == AccessibilityPositionAttribute || attribute == AccessibilitySizeAttribute) {
        // Position and size are both taken from the converted rectangle, so they agree with each
        // other in screen coordinates.
        const Rect onScreen = m_table.convertRectToScreen(m_table.rectOfRow(m_row));
        return attribute == AccessibilityPositionAttribute ? AccessibilityValue(onScreen.origin)
                                                           : AccessibilityValue(onScreen.size);
    }
    return {};
}

bool TableView::AccessibilityRow::accessibilityIsAttributeSettable(const std::string& attribute) {
    return attribute == AccessibilitySelectedAttribute;
}

void TableView::AccessibilityRow::accessibilitySetValueForAttribute(const AccessibilityValue& value,
                                                                    const std::string& attribute) {
    // Elements are trimmed only when the table is next asked for them, so after a reload one may
    // still stand for a row past the end; setting or pressing it does nothing.
    if (attribute != AccessibilitySelectedAttribute || m_row >= m_table.numberOfRows())
        return;
    // Setting true selects this row alone, as a press does, while setting false takes just this
    // row out of the selection. The table may decline either one, for instance when it does not
    // allow an empty selection.
    if (value.boolValue())
        accessibilityPerformAction(AccessibilityPressAction);
    else
        m_table.deselectRow(m_row);
}

std::vector<std::string> TableView::AccessibilityRow::accessibilityActionNames() {
    return {AccessibilityPressAction};
}

void TableView::AccessibilityRow::accessibilityPerformAction(const std::string& action) {
    if (action != AccessibilityPressAction || m_row >= m_table.numberOfRows())
        return;
    // The press replaces the selection instead of adding to it. The row is scrolled into view even
    // when the delegate refuses to select it.
    m_table.selectRowIndexes({m_row}, false);
    m_table.scrollRowToVisible(m_row);
}

} // namespace platform
