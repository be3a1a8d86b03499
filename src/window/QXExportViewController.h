#pragma once

#include "importexport/ExportOptions.h"
#include "platform/foundation/Geometry.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class Button;
class PopUpButton;
class View;
} // namespace platform

class QXBranchNode;
class QXPageDefinitionGenerator;
class QXWindowController;

// An option pane of the export sheet: it owns an editable copy of one export type's option set and a view
// whose controls edit that copy; the sheet shows the view and, when the sheet ends, takes the copy as the
// run's option set. Subclasses build their controls in viewDidLoad.
class QXExportViewController {
public:
    QXExportViewController(const ExportOptions& options, std::string nibName, int32_t exportType,
                           QXWindowController* windowController);
    virtual ~QXExportViewController() = default;
    // Builds the view: viewWillLoad, the view, viewDidLoad.
    void loadView();

    ExportOptions& exportOptions() { return m_exportOptions; }
    const std::string& nibName() const { return m_nibName; }
    const std::shared_ptr<platform::View>& exportView() const { return m_exportView; }
    int32_t exportType() const { return m_exportType; }
    QXWindowController* windowController() const { return m_windowController; }
    QXBranchNode* branchToExport() const { return m_branchToExport; }
    void setBranchToExport(QXBranchNode* branch) { m_branchToExport = branch; }
    // The site template of an HTML pane; none for other panes.
    virtual std::shared_ptr<QXPageDefinitionGenerator> pageDefGenerator() { return nullptr; }

    // Controls bound to one key of an option set that outlives them: a change is written at once, then
    // `changed` runs.
    using Changed = std::function<void()>;
    static std::shared_ptr<platform::Button> optionCheckBox(platform::View& parent, platform::Rect frame,
                                                            const std::string& title, ExportOptions& options,
                                                            const std::string& key, Changed changed = {});
    // A pop-up whose item index (plus `offset`) is the integer value of the key.
    static std::shared_ptr<platform::PopUpButton> optionPopUp(platform::View& parent, platform::Rect frame,
                                                              const std::vector<std::string>& titles,
                                                              ExportOptions& options, const std::string& key,
                                                              int64_t offset = 0, Changed changed = {});

protected:
    virtual void viewWillLoad() {}
    virtual void viewDidLoad() {}
    // The view's size; subclasses may ask for more room.
    virtual platform::Size viewSize() const { return {520, 300}; }

    ExportOptions m_exportOptions;
    std::shared_ptr<platform::View> m_exportView;

private:
    std::string m_nibName;
    int32_t m_exportType;
    QXWindowController* m_windowController;
    QXBranchNode* m_branchToExport = nullptr;
};
