#pragma once

#include "platform/ui/TableView.h"
#include "platform/ui/WindowController.h"

#include <functional>
#include <memory>
#include <set>
#include <string>

namespace platform {
class Button;
class TextField;
} // namespace platform

class QXInspectedWindow;
class QXDocumentNode;

// The sheet listing the folders a document's linked files lie in: add, remove, tick, reveal a folder, and check
// that a folder can be read ("Grant Access"). Folders that exist but cannot be read are shown in red. Every
// change is made directly in the document's "additional_folders" options.
class QXAdditionalFoldersController : public platform::WindowController,
                                      public platform::TableViewDataSource,
                                      public platform::TableViewDelegate {
public:
    static constexpr const char* kLastFolderPathKey = "@LastFolderPathKey";

    explicit QXAdditionalFoldersController(QXInspectedWindow& controller);

    platform::TableView& tableView();
    platform::Button& removeButton();
    platform::Button& doneButton();
    const std::set<std::string>& unreadableFolders() const { return m_bloked; }
    std::vector<std::string> folderKeys() const;
    // Folders that exist but cannot be read.
    void updateAccess();
    void runModalSheet();
    bool isRunningAsSheet() const { return m_modalSheet; }
    // Opens the selected folder in the file manager; a path that does not exist as it stands is taken relative
    // to the document's folder.
    void doubleAction();
    void doneAction();
    void addAction();
    void removeAction();
    // Asks for the folder again and reports whether it can be read.
    void accessAction();
    // The path a folder entry opens at.
    std::string resolvedPathForKey(const std::string& key) const;

    int64_t numberOfRowsInTableView(platform::TableView&) override;
    platform::PropertyValue objectValueForTableColumn(platform::TableView&, platform::TableColumn& column,
                                                      int64_t row) override;
    void setObjectValue(platform::TableView&, const platform::PropertyValue& value, platform::TableColumn& column,
                        int64_t row) override;
    void willDisplayCell(platform::TableView&, platform::Cell& cell, platform::TableColumn& column,
                         int64_t row) override;
    void tableViewSelectionDidChange(platform::TableView&) override;

protected:
    std::shared_ptr<platform::Window> makeWindow() override;
    void windowDidLoad() override;

private:
    QXDocumentNode* documentNode() const;
    platform::PropertyValue::Dictionary& folders() const;
    platform::PropertyValue::Dictionary* folderAt(int64_t row) const;
    // The sheet ended, by Done or by closing its window.
    void sheetDidEnd();
    // Shows a message on the sheet (or logs it without a window).
    void report(const std::string& message, const std::string& detail);

    QXInspectedWindow& m_controller;
    std::shared_ptr<platform::TableView> m_tableView;
    std::shared_ptr<platform::Button> m_removeButton, m_doneButton;
    std::shared_ptr<platform::TextField> m_accessoryText;
    bool m_modalSheet = false;
    std::shared_ptr<QXAdditionalFoldersController> m_keepAlive;
    std::set<std::string> m_bloked;
};
