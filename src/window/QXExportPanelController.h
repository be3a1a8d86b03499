#pragma once

#include "exporting/QXExportRun.h"
#include "importexport/ExportOptions.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace platform {
class SavePanel;
class Button;
class Matrix;
class Panel;
class PopUpButton;
class TextField;
class View;
} // namespace platform

class QXBranchNode;
class QXDocumentNode;
class QXExportViewController;
class QXSelectRootPanelController;
class QXWindowController;

// The export sheet of a document window: the user picks one of the export types, edits its options, the root
// branch and the target file; the choices are remembered in the document ("export" set: "lastView" and
// "selectedRootBranch"; the Word and picture sets of confirmed runs) and the run of the type is carried out
// (QXExportRun) with a progress panel and a closing alert. The quick export asks only for the file; its type
// follows the extension the user gives (or quickExportTypeChange).
class QXExportPanelController {
public:
    QXExportPanelController();
    ~QXExportPanelController();

    static bool isAllowedExportType(int64_t type, QXWindowController* windowController);
    bool isAllowedExportType(int64_t type) const { return isAllowedExportType(type, m_parentWindowController); }
    static const std::vector<std::string>& wordBibliographyStyleNames();
    // A modal alert with the buttons; the index of the button chosen.
    // With a window title, the alert's window takes it instead of the heading (for a heading that is a sentence).
    static int64_t runAlert(const std::string& title, const std::string& message, std::vector<std::string> buttons,
                            const std::string& windowTitle = {});

    // Option panes of types that plug their own in (the HTML pane): made once per sheet for the window.
    using PaneMaker =
        std::function<std::unique_ptr<QXExportViewController>(QXWindowController&, const ExportOptions& options)>;
    static void setOptionPaneMaker(int32_t type, PaneMaker maker);

    void setExportType(int32_t type) { m_exportType = type; }
    int32_t exportType() const { return m_exportType; }
    bool isExporting() const { return m_exporting; }

    void beginSheetForWindowController(QXWindowController& windowController);
    void beginQuickExportSheetForWindowController(QXWindowController& windowController);

    // ---- The sheet's controls ----
    void toolAction(int32_t type);
    void nextButtonClick();
    void cancelButtonClick();
    void quickExportTypeChange(int32_t type);
    // The quick export's save panel while it is open (its choices are the type pop-up).
    platform::SavePanel* quickExportPanel() const { return m_quickExportPanel.get(); }
    void useCustomWordTemplateClick();
    void useCustomPowerPointTemplateClick();
    void customWordTemplateOpen();
    void customPowerPointTemplateOpen();

    QXSelectRootPanelController* selectRootPanelController() const { return m_selectRootPanelController.get(); }
    std::vector<std::shared_ptr<QXBranchNode>> rootBranches() const;
    void setSelectedRootBranchesIndexes(const std::set<uint64_t>& indexes);
    bool isActiveNumbering() const;
    QXBranchNode* branchToExport() const { return m_branchToExport.get(); }
    const std::shared_ptr<platform::Panel>& exportPanel() const { return m_exportPanel; }
    const std::shared_ptr<platform::Matrix>& toolMatrix() const { return m_toolMatrix; }
    const std::shared_ptr<platform::Button>& nextButton() const { return m_nextButton; }
    // The option view of a type (made on first use for the picture and HTML panes); none for types without.
    std::shared_ptr<platform::View> exportOptionViewForType(int32_t type);
    QXExportViewController* pictureViewController() const { return m_pictureViewController.get(); }
    QXExportViewController* htmlViewController() const { return m_htmlViewController.get(); }
    // The file extension of a type for the current option sets.
    std::string fileExtensionForExportType(int32_t type) const;
    // The last run's outcome, for tests and the log.
    const std::optional<QXExportRun::Result>& lastResult() const { return m_lastResult; }

private:
    void initDefaults();
    void updateRootBranch();
    void loadExportPanel();
    void setupExportView(const std::shared_ptr<platform::View>& view);
    void setupMapPictureOptions();
    std::shared_ptr<platform::View> makeWordOptionsView();
    std::shared_ptr<platform::View> makePowerPointOptionsView();
    std::shared_ptr<platform::View> makeRTFOptionsView();
    void didEndExportOptionsSheet(int64_t returnCode);
    void runSavePanel(bool quick);
    void dispatch(const std::string& path);
    void performRun(int32_t type, const std::string& path, bool askResources);
    void finishRun(int32_t type, const QXExportRun::Result& result);
    bool confirmSiteReplacement(const std::string& path);
    void chooseCurrentOptionSet();
    ExportOptions& documentOptions(const std::string& name) const;
    QXDocumentNode& document() const;
    // The option sets as the export began; when it ends, sets it changed are one undoable step, and an export that
    // changed none leaves the document unedited.
    void rememberOptionSets();
    void recordOptionSetsChange();

    std::shared_ptr<platform::Panel> m_exportPanel;
    std::shared_ptr<platform::View> m_emptyBox;
    std::shared_ptr<platform::SavePanel> m_quickExportPanel;
    std::shared_ptr<platform::Matrix> m_toolMatrix;
    std::shared_ptr<platform::PopUpButton> m_rootBranchPopUp;
    std::shared_ptr<platform::Button> m_nextButton;
    std::array<std::shared_ptr<platform::View>, 10> m_exportOptionsViews;
    std::unique_ptr<QXExportViewController> m_htmlViewController, m_pictureViewController;
    ExportOptions m_exportOptions;
    // The Word controls edit this copy of the document's Word set; a confirmed run stores it back.
    ExportOptions m_wordOptions;
    std::map<std::string, ExportOptions> m_optionSetsAtStart;
    int32_t m_exportType = 0;
    QXWindowController* m_parentWindowController = nullptr;
    std::shared_ptr<QXBranchNode> m_branchToExport;
    bool m_exporting = false;
    bool m_quick = false;
    std::unique_ptr<QXSelectRootPanelController> m_selectRootPanelController;
    std::shared_ptr<platform::Button> m_wordUseCustomTemplateButton, m_wordOpenCustomTemplateButton;
    std::shared_ptr<platform::TextField> m_wordCustomTemplateField;
    std::shared_ptr<platform::PopUpButton> m_wordTemplatePopUp, m_powerPointTemplatePopUp;
    std::shared_ptr<platform::Button> m_powerPointUseCustomTemplateButton, m_powerPointOpenCustomTemplateButton;
    std::shared_ptr<platform::TextField> m_powerPointCustomTemplateField;
    std::shared_ptr<platform::Button> m_rtfMapImageButton, m_powerPointMapImageButton;
    std::optional<QXExportRun::Result> m_lastResult;
};
