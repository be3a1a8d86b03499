#pragma once

#include "inspectors/QXInspectorController.h"
#include "platform/ui/TableView.h"

#include <memory>
#include <vector>

namespace platform {
class Button;
class Panel;
} // namespace platform

class QXWarning;

// The application-wide panel listing the warnings the active document collected, with buttons to clear the
// selected one (or all) and to let the selected warning's owner solve it.
class QXDocumentWarningsInspector : public QXInspectorController,
                                    public platform::TableViewDataSource,
                                    public platform::TableViewDelegate {
public:
    static const std::shared_ptr<QXDocumentWarningsInspector>& sharedInspector();
    QXDocumentWarningsInspector();

    platform::Window& panel();
    // Brings the panel to the front with the active document's warnings.
    void showWindow();
    platform::TableView& tableView();
    platform::Button& clearButton();
    platform::Button& solveButton();
    std::vector<std::shared_ptr<QXWarning>> warnings() const;
    std::shared_ptr<QXWarning> selectedWarning();
    void updateControls() override;
    void controllerWillChange() override;
    void controllerDidChange() override;
    void clearAction();
    void solveAction();

    int64_t numberOfRowsInTableView(platform::TableView&) override;
    platform::PropertyValue objectValueForTableColumn(platform::TableView&, platform::TableColumn& column,
                                                      int64_t row) override;
    std::optional<double> heightOfRow(platform::TableView& table, int64_t row) override;
    void tableViewSelectionDidChange(platform::TableView&) override { postUpdateControls(); }
    void notifiedOfNodeWarning(QXNode* node, QXWarning* warning) override;

private:
    void loadPanel();

    std::shared_ptr<platform::Window> m_panel;
    std::shared_ptr<platform::TableView> m_tableView;
    std::shared_ptr<platform::Button> m_clearButton, m_solveButton;
    QXDocumentNode* m_observed = nullptr;
};
