/*
 * Carries out the export, packing and unpacking commands of a document window. Registered actions
 * first commit pending edits, then either open a sheet through the export panel controller or ask
 * for a destination and write the file directly. The direct paths share the save panel and the
 * folder lookup, stop quietly when the user cancels, report failures in an alert and open the
 * destination folder on success. User defaults remember the folders between runs, and panel makers
 * registered from outside supply two further sheets.
 */
#include "document/QXDocument.h"
#include "exporting/QXExportRun.h"
#include "importexport/QXExportTypes.h"
#include "importexport/QXPackAndGoConverter.h"
#include "model/QXDocumentNode.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/UserDirectories.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Application.h"
#include "platform/ui/OpenPanel.h"
#include "platform/ui/SavePanel.h"
#include "utilities/QXReferenceOpener.h"
#include "window/QXExportPanelController.h"
#include "window/QXWindowController.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace {

// A static inside a function is built on first use, so makers can be registered even during static
// initialisation of other source files. The one map serves all windows.
std::map<std::string, QXWindowController::PanelMaker>& documentPanelMakers() {
    static std::map<std::string, QXWindowController::PanelMaker> makers;
    return makers;
}

platform::UserDefaults& defaults() {
    return platform::UserDefaults::standardUserDefaults();
}

int64_t exportAlert(const std::string& title, const std::string& message, std::vector<std::string> buttons,
                    const std::string& windowTitle = {}) {
    return QXExportPanelController::runAlert(title, message, std::move(buttons), windowTitle);
}

void reveal(const std::string& path) {
    QXReferenceOpener::openFolder(fs::path(path).parent_path().string());
}

} // namespace

// A later maker for the same action replaces the earlier one. A window looks the action up in
// registerExportActions, so the maker has to be in place before that runs.
void QXWindowController::setDocumentPanelMaker(const std::string& action, PanelMaker maker) {
    documentPanelMakers()[action] = std::move(maker);
}

// Created on first request and then kept, until exportWithType drops it to start afresh.
QXExportPanelController& QXWindowController::exportPanelController() {
    if (!m_exportPanelController)
        m_exportPanelController = std::make_shared<QXExportPanelController>();
    return *m_exportPanelController;
}

std::optional<platform::Data> QXWindowController::pictureForExportOptions(const ExportOptions& options,
                                                                          platform::Size maxImageSize) {
    auto* node = documentNode();
    return node ? QXExportRun::pictureForExportOptions(*node, m_documentLayout, options, maxImageSize, nullptr,
                                                       &viewsBridge())
                : std::nullopt;
}

// A missing document node counts as having no branches and raises the same alert, so a true result
// also guarantees that documentNode() is not null.
bool QXWindowController::checkRootBranches() {
    auto* node = documentNode();
    if (node && !node->rootBranches().empty())
        return true;
    exportAlert(platform::localizedString("Could not export"),
                platform::localizedString("The document has no branches."), {platform::localizedString("OK")});
    return false;
}

void QXWindowController::exportWithType(int64_t type) {
    // A sheet still open, or its run still to come, keeps its controller: the window holds the sheet, whose
    // handlers call that controller.
    if (m_exportPanelController && m_exportPanelController->isExporting())
        return;
    // The previous export is over at this point, so its controller can go. The calls below build a
    // new one that carries over no state from the last sheet.
    m_exportPanelController.reset();
    if (!checkRootBranches())
        return;
    exportPanelController().setExportType(int32_t(type));
    exportPanelController().beginSheetForWindowController(*this);
}

void QXWindowController::quickExport() {
    if (checkRootBranches())
        exportPanelController().beginQuickExportSheetForWindowController(*this);
}

// The remembered folder wins. With the fallback, an empty one is replaced by the folder of the
// saved document, or by the chooser's start directory if the document has no file yet. Without the
// fallback the result may be empty, and chooseSaveFile then leaves the panel's own directory
// alone.
std::string QXWindowController::saveFolder(const std::string& folderKey, bool documentFolderFallback) {
    std::string folder = defaults().stringForKey(folderKey);
    if (folder.empty() && documentFolderFallback) {
        auto* document = qxDocument();
        folder = document && !document->fileURL().empty() ? fs::path(document->fileURL()).parent_path().string()
                                                          : platform::chooserStartDirectory();
    }
    return folder;
}

// Returns an empty string when the user cancels, which callers take as the signal to stop. The
// suggested name drops its extension, so a document shown as "Plan.xml" is offered as "Plan".
std::string QXWindowController::chooseSaveFile(const std::vector<std::string>& types, const std::string& folderKey,
                                               bool documentFolderFallback) {
    auto* document = qxDocument();
    auto panel = std::make_shared<platform::SavePanel>();
    panel->setAllowedFileTypes(types);
    if (document)
        panel->setNameFieldStringValue(fs::path(document->displayName()).stem().string());
    if (const std::string folder = saveFolder(folderKey, documentFolderFallback); !folder.empty())
        panel->setDirectoryURL(folder);
    if (panel->runModal() != platform::ModalResponseOK)
        return {};
    return panel->URL();
}

// Writes one file without the export sheet. The intermediate XML may be saved from a document
// without branches, whereas the other types need at least one.
void QXWindowController::directExport(int32_t type) {
    auto* node = documentNode();
    if (type != QXExportTypes::IntermediateXML && !checkRootBranches())
        return;
    // Still needed after the check above, because the intermediate type skips checkRootBranches
    // and with it the test for a node.
    if (!node)
        return;
    const bool intermediate = type == QXExportTypes::IntermediateXML;
    const std::string path =
        chooseSaveFile({type == QXExportTypes::OPML ? "opml" : "xml"},
                       intermediate ? "QXLastDocumentFolder" : "QXLastExportFolder", !intermediate);
    if (path.empty())
        return;
    // Remembered as soon as a path is chosen, so the next panel opens there even if this export
    // fails. The intermediate type reads its folder from another key and leaves that key
    // untouched.
    if (!intermediate)
        defaults().setObjectForKey(fs::path(path).parent_path().string(), "QXLastExportFolder");
    QXExportRun::Request request;
    request.type = type;
    request.path = path;
    auto result = QXExportRun::perform(*node, request);
    // Only a file that was written is shown and remembered.
    if (!result.succeeded) {
        exportAlert(platform::localizedString("Failed to create the document"), result.error.failureReason,
                    {platform::localizedString("OK")});
        return;
    }
    reveal(path);
    // The type goes into the document's own export options, not into the user defaults, so it
    // belongs to this document.
    node->optionsForName("export")[ExportLastViewKey] = int64_t(type);
}

void QXWindowController::packAndGo() {
    auto* node = documentNode();
    if (!node)
        return;
    const std::string path = chooseSaveFile({"zip"}, "QXLastPackAndGoFolder", false);
    if (path.empty())
        return;
    defaults().setObjectForKey(fs::path(path).parent_path().string(), "QXLastPackAndGoFolder");
    try {
        // Declared before the converter, which holds its address while it works.
        QXPackAndGoConverter::PanelProgress progress;
        QXPackAndGoConverter(*node, &progress).savePackAndGoFile(path);
    } catch (const platform::Exception& exception) {
        exportAlert(platform::localizedString("Could not export"), exception.reason(),
                    {platform::localizedString("OK")});
        return;
    }
    reveal(path);
}

void QXWindowController::archiveForWindows() {
    auto* node = documentNode();
    if (!node)
        return;
    const std::string path = chooseSaveFile({"zip"}, "QXLastPackageFolder", true);
    if (path.empty())
        return;
    defaults().setObjectForKey(fs::path(path).parent_path().string(), "QXLastPackageFolder");
    // Collects both kinds of failure, a false result and a thrown exception, so that a single
    // alert below reports either.
    std::string failure;
    try {
        QXPackAndGoConverter::PanelProgress progress;
        if (!QXPackAndGoConverter(*node, &progress).saveWindowsPackageToFile(path))
            failure = platform::localizedString("Destination file cannot be written.");
    } catch (const platform::Exception& exception) {
        failure = exception.reason();
    }
    if (!failure.empty()) {
        exportAlert(platform::localizedString("Could not export"), failure, {platform::localizedString("OK")});
        return;
    }
    reveal(path);
}

// The document's current state picks the direction: an unpacked one is packed after a
// confirmation, a packed one is unpacked into a folder the user selects.
void QXWindowController::togglePack() {
    auto* document = qxDocument();
    auto* node = documentNode();
    if (!document || !node)
        return;
    platform::Error error;
    const std::string packTitle = platform::localizedString("Pack Document");
    const std::string unpackTitle = platform::localizedString("Unpack Document");
    if (!document->isDocumentPacked()) {
        // The result is the index of the pressed button, so 0 is OK and anything else leaves the
        // document unpacked.
        if (exportAlert(platform::localizedString("Pack the document."),
                        platform::localizedString("The document will be packed in single file, containing all the "
                                                  "files that are attached to it."),
                        {platform::localizedString("OK"), platform::localizedString("Cancel")}, packTitle) != 0)
            return;
        if (!document->packDocument(document->linkedFiles(), {}, &error))
            exportAlert(platform::localizedString("Pack the document."), error.failureReason, {"OK"}, packTitle);
        return;
    }
    if (node->internalResources().empty()) {
        exportAlert(platform::localizedString("Unpacking of resources is impossible."),
                    platform::localizedString("The document doesn't contain internal resources."), {"OK"}, unpackTitle);
        return;
    }
    auto panel = std::make_shared<platform::OpenPanel>();
    panel->setCanChooseFiles(false);
    panel->setCanChooseDirectories(true);
    panel->setMessage(platform::localizedString("Select the folder in which to unpack packed resources."));
    panel->setPrompt(platform::localizedString("Select"));
    // The order is the reverse of saveFolder: the document's own folder comes first, and the
    // remembered one serves a document that has no file yet.
    const std::string folder = !document->fileURL().empty() ? fs::path(document->fileURL()).parent_path().string()
                                                            : defaults().stringForKey("QXLastUnpackFolder");
    if (!folder.empty())
        panel->setDirectoryURL(folder);
    if (panel->runModal() != platform::ModalResponseOK || panel->URLs().empty())
        return;
    defaults().setObjectForKey(panel->URLs().front(), "QXLastUnpackFolder");
    if (!document->unpackDocumentWithFolder(panel->URLs().front(), {}, &error))
        exportAlert(platform::localizedString("Unpacking of resources is impossible."), error.failureReason, {"OK"},
                    unpackTitle);
}

void QXWindowController::registerExportActions() {
    // Every export writes what is still being typed too.
    auto on = [this](const char* action, std::function<void(platform::UserInterfaceItem*)> handler) {
        // The handler is moved into the stored lambda, because the local helper is gone once
        // registration returns.
        setActionHandler(action, [this, handler = std::move(handler)](platform::UserInterfaceItem* sender) {
            if (auto* document = qxDocument())
                document->commitEditing(platform::EditingCommit::Record);
            handler(sender);
        });
    };
    on("export:", [this](auto* sender) { exportWithType(numberFromSender(sender, 0)); });
    on("quickExport:", [this](auto*) { quickExport(); });
    on("exportMSProject:", [this](auto*) { directExport(QXExportTypes::ProjectXML); });
    on("exportOPML:", [this](auto*) { directExport(QXExportTypes::OPML); });
    on("saveIntermediateXML:", [this](auto*) { directExport(QXExportTypes::IntermediateXML); });
    on("packAndGo:", [this](auto*) { packAndGo(); });
    on("archiveForWindows:", [this](auto*) { archiveForWindows(); });
    on("togglePack:", [this](auto*) { togglePack(); });
    // The document settings and additional folders sheets belong to the inspectors, which plug them in.
    for (const char* action : {"showDocummentSettings:", "showAdditionalFoldersPanel:"})
        if (auto maker = documentPanelMakers().find(action); maker != documentPanelMakers().end())
            on(action, [this, action](auto*) {
                // The panel is made on first use and kept by this window, so later calls show the
                // same one. If the maker returns null, nothing is shown and the next call tries
                // again.
                auto& panel = m_documentPanels[action];
                if (!panel)
                    panel = documentPanelMakers()[action](*this);
                if (panel)
                    panel->show();
            });
}
