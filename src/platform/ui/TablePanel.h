#pragma once

#include "platform/ui/Panel.h"

#include <cstdint>
#include <memory>

namespace platform {

class TextField;

// The shared table panel of rich text: the numbers of rows and columns, and a button that sends
// "insertTable:" along the responder chain, so that the text view being edited inserts an empty table of
// the size the panel shows.
class TablePanel : public Panel {
public:
    static constexpr const char* InsertTableAction = "insertTable:";
    static constexpr int64_t MaximumCells = 64; // rows and columns each

    static TablePanel& sharedTablePanel();
    // Use sharedTablePanel(); public for make_shared.
    TablePanel();

    // The sizes asked for, each between 1 and MaximumCells.
    int64_t rows() const;
    int64_t columns() const;
    void setRows(int64_t rows);
    void setColumns(int64_t columns);
    void orderFrontTablePanel() { orderFront(); }

private:
    void build();

    std::shared_ptr<TextField> m_rowsField, m_columnsField;
};

} // namespace platform
