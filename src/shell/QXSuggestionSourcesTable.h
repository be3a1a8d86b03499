#pragma once

#include "platform/ui/TableView.h"

#include <functional>

// The preferences window's list of word-suggestion sources: a check column ("check", whether the source is
// enabled; a click in it flips that) and the source's display name ("text"). The list is the suggestion
// controller's; rows outside it show nothing.
class QXSuggestionSourcesTable : public platform::TableView,
                                 public platform::TableViewDataSource,
                                 public platform::TableViewDelegate {
public:
    explicit QXSuggestionSourcesTable(platform::Rect frame);
    ~QXSuggestionSourcesTable() override;

    // Told of a click in the check column (the row) and of every selection change.
    void setCheckHandler(std::function<void(int64_t row)> handler) { m_checkHandler = std::move(handler); }
    void setSelectionHandler(std::function<void()> handler) { m_selectionHandler = std::move(handler); }

    int64_t numberOfRowsInTableView(platform::TableView&) override;
    platform::PropertyValue objectValueForTableColumn(platform::TableView&, platform::TableColumn& column,
                                                      int64_t row) override;
    bool shouldEditTableColumn(platform::TableView&, platform::TableColumn&, int64_t) override { return false; }
    void tableViewSelectionDidChange(platform::TableView&) override;

protected:
    bool mouseDownConsumed(platform::Point point, int64_t row) override;

private:
    std::function<void(int64_t)> m_checkHandler;
    std::function<void()> m_selectionHandler;
};
