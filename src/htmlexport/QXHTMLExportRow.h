#pragma once

#include "winimport/QXPersistentObject.h"

#include <array>
#include <cstdint>
#include <string>

// A row of five cells of an exported page: each cell's rectangle and its alignments. A column outside 0 to 4
// is an internal inconsistency.
class QXHTMLExportRow : public QXPersistentObject {
public:
    static constexpr int ColumnCount = 5;
    struct CellRect {
        int32_t left = 1, top = 1, right = -1, bottom = -1;
        friend bool operator==(const CellRect&, const CellRect&) = default;
    };

    QXHTMLExportRow();
    const char* className() const override { return "QXHTMLExportRow"; }

    // 2 centre, 4 right, others left; 16 top, 64 bottom, others middle.
    uint32_t getHorzPlacement(int column) const;
    uint32_t getVertPlacement(int column) const;
    // ` align="center"`, ` align="right"` or nothing (left is the default of HTML).
    std::string getHorzPlacementAsHtml(int column) const;
    // ` valign="top"`, ` valign="bottom"` or nothing (middle is the default of HTML).
    std::string getVertPlacementAsHtml(int column) const;
    // Both stored, the row marked dirty, when either differs.
    void setPlacementForColumn(int column, uint32_t horizontal, uint32_t vertical);
    // Stored into left, top, right and bottom, the row marked dirty, when any differs.
    void setRectForColumn(int column, int32_t x, int32_t y, int32_t width, int32_t height);
    CellRect getRectForColumn(int column) const;

private:
    static size_t checked(int column);

    std::array<CellRect, ColumnCount> m_cellArray{};
    std::array<uint32_t, ColumnCount> m_vertPlacement{};
    std::array<uint32_t, ColumnCount> m_hrzPlacement{};
};
