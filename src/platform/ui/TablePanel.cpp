/*
 * Builds one shared panel with two number fields and a button, and keeps the sizes read from it
 * within limits. The panel is created on first request and then filled by build(), which has to
 * run before a size is read or set because it creates the fields. The text of the fields is the
 * only store of the sizes, and reading and writing go through the same clamp.
 */
#include "platform/ui/TablePanel.h"

#include "platform/foundation/Bundle.h"
#include "platform/ui/Button.h"
#include "platform/ui/TextField.h"

#include <algorithm>

namespace platform {

namespace {

std::shared_ptr<TablePanel>& tablePanelSharedInstance() {
    // Never destroyed: receivers may ask it while the program ends.
    static auto* panel = new std::shared_ptr<TablePanel>;
    return *panel;
}

int64_t clampedCount(int64_t value) {
    return std::clamp<int64_t>(value, 1, TablePanel::MaximumCells);
}

} // namespace

TablePanel& TablePanel::sharedTablePanel() {
    auto& panel = tablePanelSharedInstance();
    if (!panel) {
        panel = std::make_shared<TablePanel>();
        panel->build();
    }
    return *panel;
}

TablePanel::TablePanel() : Panel({0, 0, 220, 112}, Titled | Closable | UtilityWindow) {
    setTitle(localizedString("Table"));
    setFloatingPanel(true);
    setWorksWhenModal(true);
}

void TablePanel::build() {
    auto& content = *contentView();
    // Adds a label with a field beside it that starts at 2, and returns the field for the caller
    // to keep.
    auto row = [&](const std::string& title, double y) {
        auto label = TextField::labelWithString(title);
        label->setFrame({12, y + 3, 80, 18});
        content.addSubview(label);
        auto field = TextField::textFieldWithString("2");
        field->setFrame({100, y, 60, 22});
        content.addSubview(field);
        return field;
    };
    m_rowsField = row(localizedString("Rows"), 78);
    m_columnsField = row(localizedString("Columns"), 48);
    auto insert = Button::buttonWithTitle(localizedString("Insert Table"), InsertTableAction);
    insert->setFrame({100, 10, 108, 26});
    // Without a target the action goes along the chain of the window being edited.
    content.addSubview(insert);
}

int64_t TablePanel::rows() const {
    // Clamped on reading too, since the user can type a number out of range: 0 reads as 1 and 500
    // as 64.
    return clampedCount(m_rowsField->integerValue());
}

int64_t TablePanel::columns() const {
    return clampedCount(m_columnsField->integerValue());
}

void TablePanel::setRows(int64_t rows) {
    m_rowsField->setStringValue(std::to_string(clampedCount(rows)));
}

void TablePanel::setColumns(int64_t columns) {
    m_columnsField->setStringValue(std::to_string(clampedCount(columns)));
}

} // namespace platform
