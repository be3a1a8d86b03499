#include "htmlexport/QXHTMLExportRow.h"

#include "platform/foundation/Exception.h"

QXHTMLExportRow::QXHTMLExportRow() {
    m_vertPlacement.fill(32);
    m_hrzPlacement.fill(2);
}

size_t QXHTMLExportRow::checked(int column) {
    if (column < 0 || column >= ColumnCount)
        platform::assertionFailure("");
    return static_cast<size_t>(column);
}

uint32_t QXHTMLExportRow::getHorzPlacement(int column) const {
    return m_hrzPlacement[checked(column)];
}

uint32_t QXHTMLExportRow::getVertPlacement(int column) const {
    return m_vertPlacement[checked(column)];
}

std::string QXHTMLExportRow::getHorzPlacementAsHtml(int column) const {
    switch (getHorzPlacement(column)) {
    case 2:
        return " align=\"center\"";
    case 4:
        return " align=\"right\"";
    default:
        return {};
    }
}

std::string QXHTMLExportRow::getVertPlacementAsHtml(int column) const {
    switch (getVertPlacement(column)) {
    case 16:
        return " valign=\"top\"";
    case 64:
        return " valign=\"bottom\"";
    default:
        return {};
    }
}

void QXHTMLExportRow::setPlacementForColumn(int column, uint32_t horizontal, uint32_t vertical) {
    const size_t at = checked(column);
    if (m_hrzPlacement[at] == horizontal && m_vertPlacement[at] == vertical)
        return;
    setDirty(true);
    m_hrzPlacement[at] = horizontal;
    m_vertPlacement[at] = vertical;
}

void QXHTMLExportRow::setRectForColumn(int column, int32_t x, int32_t y, int32_t width, int32_t height) {
    const size_t at = checked(column);
    const CellRect rect{x, y, width, height};
    if (m_cellArray[at] == rect)
        return;
    setDirty(true);
    m_cellArray[at] = rect;
}

QXHTMLExportRow::CellRect QXHTMLExportRow::getRectForColumn(int column) const {
    return m_cellArray[checked(column)];
}
