/*
 * Keeps a column's width within its limits and asks the table that shows it to lay out again when
 * the width or the hidden flag really changes.
 */
#include "platform/ui/TableColumn.h"

#include "platform/ui/TableView.h"

#include <algorithm>

namespace platform {

TableColumn::TableColumn(std::string identifier, double width)
    : m_identifier(std::move(identifier)), m_dataCell(std::make_shared<Cell>()) {
    m_width = std::max(width, m_minWidth);
}

void TableColumn::setWidth(double width) {
    // The upper bound is raised to the minimum because std::clamp needs ordered bounds: with a
    // minimum of 50 and a maximum of 20 the width becomes 50.
    width = std::clamp(width, m_minWidth, std::max(m_minWidth, m_maxWidth));
    if (width == m_width)
        return;
    m_width = width;
    if (m_tableView)
        m_tableView->tile();
}

void TableColumn::setMinWidth(double width) {
    m_minWidth = std::max(0.0, width);
    setWidth(m_width);
}

void TableColumn::setMaxWidth(double width) {
    m_maxWidth = width;
    setWidth(m_width);
}

void TableColumn::setHidden(bool hidden) {
    if (hidden == m_hidden)
        return;
    m_hidden = hidden;
    if (m_tableView)
        m_tableView->tile();
}

} // namespace platform
