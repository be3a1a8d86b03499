#pragma once

#include "platform/ui/OutlineView.h"
#include "platform/ui/WindowController.h"

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace platform {
class Button;
class TextField;
} // namespace platform

// Tells the user which folders the application cannot read. Callers ask about folders, or about files
// (grouped by their folders, a folder inside another listed under the outer one); when every folder that
// exists can be read nothing is shown and the answer is 1. Otherwise a modal window lists the folders, each
// with its path and whether it can be read; "Check Again" reads them again after the user has changed their
// permissions elsewhere, "Continue" answers 1 and "Cancel" 0. There is no sandbox here, so nothing is granted
// through an open panel: a folder is readable or it is not.
class QXFileAccessController : public platform::WindowController,
                               public platform::OutlineViewDataSource,
                               public platform::OutlineViewDelegate {
public:
    QXFileAccessController();
    ~QXFileAccessController() override;

    // The text shown above the list; empty gives the default description.
    std::string description() const;
    void setDescription(const std::string& description);

    int64_t showModalPaneIfNeedForFolders(const std::set<std::string>& folders);
    // Paths of files; their folders are asked about.
    int64_t showModalPaneIfNeedForResources(const std::vector<std::string>& files);

    void setResources(const std::vector<std::string>& files);
    // Folders that exist and cannot be read (listed and entered).
    void updateAccess();
    const std::map<std::string, std::vector<std::string>>& folders() const { return m_folders; }
    const std::set<std::string>& blockedFolders() const { return m_blocked; }
    platform::OutlineView& outline();
    platform::Button& checkButton();
    // Ends the modal run with the sender's tag (0 cancel, 1 continue).
    void action(int64_t tag);

    int64_t numberOfChildrenOfItem(platform::OutlineView&, platform::OutlineItem item) override;
    platform::OutlineItem child(platform::OutlineView&, int64_t index, platform::OutlineItem item) override;
    bool isItemExpandable(platform::OutlineView&, platform::OutlineItem item) override;
    platform::PropertyValue objectValueForTableColumnByItem(platform::OutlineView&, platform::TableColumn& column,
                                                            platform::OutlineItem item) override;
    bool shouldSelectItem(platform::OutlineView&, platform::OutlineItem item) override;

protected:
    std::shared_ptr<platform::Window> makeWindow() override;

private:
    int64_t showIfNeeded();
    // Outline items: a folder's key in the map, or a file (index into m_resources plus one).
    const std::string* folderOfItem(platform::OutlineItem item) const;

    std::vector<std::string> m_resources;
    std::map<std::string, std::vector<std::string>> m_folders;
    std::set<std::string> m_blocked;
    std::string m_description;
    std::shared_ptr<platform::OutlineView> m_outline;
    std::shared_ptr<platform::TextField> m_descriptionText;
    std::shared_ptr<platform::Button> m_checkButton;
};
