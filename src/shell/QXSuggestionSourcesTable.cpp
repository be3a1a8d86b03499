/*
 * Shows the suggestion controller's sources as a two-column table that is its own data source and
 * delegate. Rows are read from the shared controller on each request and no copy is kept, so row
 * numbers are positions in that list. The table changes no source itself: clicks in the check
 * column and selection changes go to the two handlers its owner sets.
 */
#include "shell/QXSuggestionSourcesTable.h"

#include "platform/foundation/Bundle.h"
#include "platform/ui/TableColumn.h"
#include "window/QXSuggestionController.h"
#include "window/QXSuggestionSource.h"

QXSuggestionSourcesTable::QXSuggestionSourcesTable(platform::Rect frame) : TableView(frame) {
    auto check = std::make_shared<platform::TableColumn>("check", 28);
    check->setEditable(false);
    auto text = std::make_shared<platform::TableColumn>("text", frame.width() - 32);
    text->setTitle(platform::localizedString("Suggestion sources"));
    text->setEditable(false);
    addTableColumn(check);
    addTableColumn(text);
    setDataSource(this);
    setDelegate(this);
}

// The table points to itself in both roles, so the pointers are cleared while this part of the
// object still exists.
QXSuggestionSourcesTable::~QXSuggestionSourcesTable() {
    setDataSource(nullptr);
    setDelegate(nullptr);
}

int64_t QXSuggestionSourcesTable::numberOfRowsInTableView(platform::TableView&) {
    return int64_t(QXSuggestionController::sharedInstance().suggestionSources().size());
}

platform::PropertyValue QXSuggestionSourcesTable::objectValueForTableColumn(platform::TableView&,
                                                                            platform::TableColumn& column, int64_t row) {
    const auto& sources = QXSuggestionController::sharedInstance().suggestionSources();
    if (row < 0 || size_t(row) >= sources.size())
        return {};
    const auto& source = sources[size_t(row)];
    // The check mark is plain text and not a control, which is why mouseDownConsumed has to catch
    // the clicks on it.
    if (column.identifier() == "check")
        return platform::PropertyValue(std::string(source->enable() ? "☑" : "☐"));
    return platform::PropertyValue(platform::localizedString(source->name()));
}

void QXSuggestionSourcesTable::tableViewSelectionDidChange(platform::TableView&) {
    if (m_selectionHandler)
        m_selectionHandler();
}

// Returns true only when the click was in the check column and a handler took it; otherwise the
// caller goes on with the click. A point outside the columns gives a negative index, which is
// tested before the column list is indexed.
bool QXSuggestionSourcesTable::mouseDownConsumed(platform::Point point, int64_t row) {
    const int64_t column = columnAtPoint(point);
    if (column < 0 || tableColumns()[size_t(column)]->identifier() != "check" || !m_checkHandler)
        return false;
    m_checkHandler(row);
    return true;
}
