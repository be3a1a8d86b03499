/*
 * Drives one share from menu choice to delivered files. showSettingsPanelForService puts an
 * options sheet on the window, and didEndSheet receives its return code. A confirmed sheet has
 * produceItems write the chosen files into a fresh temporary folder, and their paths then go to
 * xdg-email or to save panels. The settings controller has to live until the files are written,
 * because the writers read their options from it. An empty path stands for a file that was not
 * made, so the later steps pass over it.
 */
#include "window/QXShareManager.h"

#include "document/QXDocument.h"
#include "exporting/QXExportRun.h"
#include "importexport/ExportOptions.h"
#include "importexport/QXExportTypes.h"
#include "importexport/QXPackAndGoConverter.h"
#include "model/QXDocumentNode.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Data.h"
#include "platform/foundation/Exception.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Application.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/Panel.h"
#include "platform/ui/SavePanel.h"
#include "platform/ui/View.h"
#include "views/QXMapViewHost.h"
#include "window/QXShareViewController.h"
#include "window/QXWindowController.h"

#include <cstdlib>
#include <filesystem>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace fs = std::filesystem;

namespace {

// Runs a program with its arguments (no shell) and waits for it: true when it ran and succeeded.
bool runCommand(const std::vector<std::string>& arguments) {
    // posix_spawnp takes writable char pointers, so argv points into these copies. The copies must
    // all exist before their addresses are taken, since a growing vector would move the strings.
    std::vector<std::string> copies = arguments;
    std::vector<char*> argv;
    for (auto& argument : copies)
        argv.push_back(argument.data());
    // The null entry marks the end of the argument list for the spawned program.
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    int status = 0;
    // A signal can interrupt the wait with EINTR while the child still runs, so the wait starts
    // again. Other errors count as failure.
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return false;
    }
    // A child ended by a signal has no exit status and counts as failed, as does one with a
    // nonzero status.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Title and button names are looked up for localization here, but the message is shown as given,
// so callers localize it themselves. The result is the modal code, which didEndSheet compares with
// AlertFirstButtonReturn.
int64_t shareAlert(const std::string& title, const std::string& message, const std::vector<std::string>& buttons) {
    auto alert = std::make_shared<platform::Alert>();
    alert->setMessageText(platform::localizedString(title));
    alert->setInformativeText(message);
    for (const auto& button : buttons)
        alert->addButtonWithTitle(platform::localizedString(button));
    return alert->runModal();
}

void failed(const std::string& title) {
    shareAlert(title, {}, {"OK"});
}

} // namespace

// Pointers to the three paths let one loop skip the empty ones without copying them. With a
// document and a picture but no map picture, the result holds two paths, document first.
std::vector<std::string> QXShareManager::Items::files() const {
    std::vector<std::string> files;
    for (const std::string* path : {&mapPicture, &documentFile, &pictureFile})
        if (!path->empty())
            files.push_back(*path);
    return files;
}

QXShareManager::~QXShareManager() {
    // didEndSheet schedules its delayed release under this object's address, so pending requests
    // are cancelled before the object goes.
    platform::RunLoop::main().cancelPreviousPerformRequests(this);
    removeTemporaryFolder();
}

std::vector<std::string> QXShareManager::allowTypes() const {
    const int layout = m_controller.documentLayout();
    if (layout == QXLayoutOutline || layout == QXLayoutGantt || layout == QXLayoutPrint)
        return {QXShareFileType};
    return {QXShareFileType, QXShareImageType};
}

bool QXShareManager::isServiceSupportsType(const std::string& service, const std::string& type) {
    // Mail takes files and pictures (as attachments); a saved copy is a file.
    if (service == MailService)
        return type == QXShareFileType || type == QXShareImageType;
    if (service == SaveCopyService)
        return type == QXShareFileType;
    return false;
}

// The search in the result keeps a service from appearing twice. For file and image kinds, the
// file kind adds mail and saveCopy, and the image kind finds mail already there. For the image
// kind alone, only mail results.
std::vector<std::string> QXShareManager::servicesForTypes(const std::vector<std::string>& types) const {
    const std::vector<std::string> kinds = types.empty() ? allowTypes() : types;
    std::vector<std::string> result;
    for (const auto& kind : kinds)
        for (const char* service : {MailService, SaveCopyService})
            if (isServiceSupportsType(service, kind) &&
                std::find(result.begin(), result.end(), service) == result.end())
                result.push_back(service);
    return result;
}

std::string QXShareManager::titleForService(const std::string& service) {
    return platform::localizedString(service == MailService ? "Send by E-mail..." : "Save a Copy...");
}

// The items themselves record what the menu was built for: their represented objects are compared
// with the services on offer. A new menu has no items, so the first call fills it. Callers get the
// same menu object each time.
std::shared_ptr<platform::Menu> QXShareManager::menuShareTo() const {
    if (!m_menu)
        m_menu = std::make_shared<platform::Menu>(platform::localizedString("Share"));
    const auto offered = services();
    std::vector<std::string> shown;
    for (const auto& item : m_menu->itemArray())
        shown.push_back(item->representedObject().stringValue());
    if (shown == offered)
        return m_menu;
    m_menu->removeAllItems();
    // Tags restart at 0 on each rebuild, so mail gets 0 and saveCopy gets 1.
    int64_t tag = 0;
    for (const auto& service : offered) {
        auto item = m_menu->addItemWithTitle(titleForService(service), "shareDocument:");
        item->setRepresentedObject(platform::PropertyValue(service));
        item->setTag(tag++);
    }
    return m_menu;
}

void QXShareManager::showSettingsPanelForService(const std::string& service) {
    // A non-null m_sheet also means that a sheet is up, so a second request is ignored until
    // didEndSheet has emptied it.
    if (!m_controller.qxDocument() || !m_controller.isWindowLoaded() || m_sheet)
        return;
    m_service = service;
    m_settingsController = std::make_shared<QXShareViewController>();
    // The type is set before the service because setService ends in updateControls, which picks
    // the view by type. Only then is view() read. Both services of this class take files, so they
    // get the file view.
    m_settingsController->setType(isServiceSupportsType(service, QXShareFileType) ? QXShareFileType : QXShareImageType);
    m_settingsController->setService(service);
    auto view = m_settingsController->view();
    m_sheet = std::make_shared<platform::Panel>(platform::Rect{{0, 0}, view->frame().size},
                                                platform::Window::Titled | platform::Window::Closable);
    m_sheet->setTitle(QXShareViewController::sheetTitle(service, m_settingsController->type() == QXShareImageType));
    m_sheet->setContentView(view);
    // The controller gets a plain pointer to the sheet, so the two are kept and released together.
    m_settingsController->setSheet(m_sheet.get());
    m_sheet->setDelegate(this);
    m_controller.window()->beginSheet(m_sheet, [this](int64_t code) { didEndSheet(code); });
}

// Produces the items while the settings controller still exists, takes the sheet down, and only
// then delivers. Any code other than ShareTag ends here without writing or sending.
void QXShareManager::didEndSheet(int64_t returnCode) {
    Items items;
    std::string service = m_service;
    if (returnCode == QXShareViewController::ShareTag && m_settingsController)
        items = produceItems(m_settingsController->type());
    if (m_sheet)
        m_sheet->orderOut();
    // The sheet ends from its own button: the view and its controller go once that action has returned.
    platform::RunLoop::main().performAfterDelay(
        this, [sheet = std::move(m_sheet), controller = std::move(m_settingsController)] {}, 0);
    // With both members empty, a new sheet can be opened from here on, even while the delayed
    // block still holds the old one.
    m_sheet.reset();
    m_settingsController.reset();
    if (returnCode != QXShareViewController::ShareTag || service.empty())
        return;
    m_lastItems = items;
    // When mail starts, the folder stays, because the attachments were handed over as paths into
    // it. When it does not, the user may save the same files instead, without producing them
    // again.
    if (service == MailService) {
        if (mailItems(items))
            return;
        if (shareAlert("The mail program could not be started.", platform::localizedString("Save the files instead?"),
                       {"Save a Copy...", "Cancel"}) != platform::AlertFirstButtonReturn)
            return;
    }
    saveCopies(items);
    // The copies are read from the folder, so it can go only after saveCopies has returned.
    removeTemporaryFolder();
}

void QXShareManager::windowWillClose(platform::Window& window) {
    // The address check ignores other windows, and the controller check covers a close that comes
    // after didEndSheet has released it.
    if (&window == m_sheet.get() && m_settingsController)
        m_settingsController->saveState();
}

// The previous share's folder goes first, even if the new one cannot be made. An unset or empty
// TMPDIR falls back to /tmp.
bool QXShareManager::makeTemporaryFolder() {
    removeTemporaryFolder();
    const char* tmp = std::getenv("TMPDIR");
    std::string folder = std::string(tmp && *tmp ? tmp : "/tmp") + "/plexmora-share-XXXXXX";
    // mkdtemp replaces the six X characters inside the string's own buffer. m_folder is set only
    // on success, so removeTemporaryFolder has nothing to delete after a failure.
    if (!mkdtemp(folder.data()))
        return false;
    m_folder = folder;
    return true;
}

void QXShareManager::removeTemporaryFolder() {
    if (m_folder.empty())
        return;
    // The error_code form keeps remove_all from throwing on file system errors, which matters
    // because the destructor comes through here.
    std::error_code ignored;
    fs::remove_all(m_folder, ignored);
    m_folder.clear();
}

// Each file that fails raises its own alert and leaves its path empty, so a failed picture does
// not hold back a document that was written.
QXShareManager::Items QXShareManager::produceItems(const std::string& type) {
    Items items;
    auto* document = m_controller.qxDocument();
    if (!document)
        return items;
    if (auto* node = m_controller.documentNode())
        items.name = node->documentName();
    // Without a name from the node, the display name serves without its extension: "Plan.zvd"
    // gives "Plan". The name is kept unaltered for the mail subject, and only the path uses the
    // form made fit for file names.
    if (items.name.empty())
        items.name = fs::path(document->displayName()).stem().string();
    if (!makeTemporaryFolder()) {
        failed(type == QXShareImageType ? "Failed to create the image for sharing"
                                        : "Failed to create the document for sharing");
        return items;
    }
    const std::string base = m_folder + "/" + QXMapViewHost::safeFileNameComponent(items.name, "Untitled");
    if (type == QXShareImageType) {
        items.mapPicture = writeMapPicture(base);
        if (items.mapPicture.empty())
            failed("Failed to create the image for sharing");
        return items;
    }
    if (m_settingsController->fileZVActive()) {
        items.documentFile = writeDocumentFile(base);
        if (items.documentFile.empty())
            failed("Failed to create the document for sharing");
    }
    if (m_settingsController->fileImageActive()) {
        items.pictureFile = writePictureFile(base);
        if (items.pictureFile.empty())
            failed("Failed to create the image for sharing");
    }
    return items;
}

std::string QXShareManager::writeMapPicture(const std::string& base) {
    auto& settings = *m_settingsController;
    // These options only supply the draw mask here. The size comes from the settings, and the file
    // is always written as PNG.
    const ExportOptions options = pictureExportOptionsWithIncludeBranchConnections(
        settings.includeBranchConnections(), settings.includeFloatingPictures(), settings.includeFloatingComments(),
        settings.includeObjectIndicator(), settings.includeCommentIndicator(), 3, 0);
    auto picture =
        m_controller.generateExportPictureWithOptions(QXExportRun::drawMaskForOptions(options), settings.imageSize());
    const std::string path = base + ".png";
    if (!picture)
        return {};
    const platform::Data png = picture->pngRepresentation();
    return png.size() && png.writeToFile(path, true) ? path : std::string();
}

std::string QXShareManager::writePictureFile(const std::string& base) {
    auto& settings = *m_settingsController;
    const int64_t form = settings.fileImgSelectedType();
    // Form 1 is JPEG in the pop-up's order and the only one that passes on the chosen quality. The
    // others pass 0.
    const ExportOptions options = pictureExportOptionsWithIncludeBranchConnections(
        true, true, true, true, true, int32_t(form), form == 1 ? float(settings.fileImgQuality()) : 0.0f);
    auto data = m_controller.pictureForExportOptions(options, {-1, -1});
    const std::string path = base + "." + QXShareViewController::pictureExtension(form);
    // The checks run from left to right, so a null result is never dereferenced and empty data is
    // never written.
    return data && data->size() && data->writeToFile(path, true) ? path : std::string();
}

std::string QXShareManager::writeDocumentFile(const std::string& base) {
    auto* node = m_controller.documentNode();
    if (!node)
        return {};
    // The form is the pop-up's index: 0 zvd, 1 zvdx, 2 zip, 3 xml. documentExtension and this
    // switch both depend on that order, so a new format has to be added in all three places.
    const int64_t form = m_settingsController->fileZVSelectedType();
    const std::string path = base + "." + QXShareViewController::documentExtension(form);
    bool written = false;
    try {
        QXPackAndGoConverter converter(*node);
        switch (form) {
        case 0:
            written = converter.exportToZVD(path);
            break;
        case 1:
            written = converter.exportToZVDX(path);
            break;
        case 2:
            written = converter.saveWindowsPackageToFile(path);
            break;
        default: {
            QXExportRun::Request request;
            request.type = QXExportTypes::IntermediateXML;
            request.path = path;
            written = QXExportRun::perform(*node, request).succeeded;
        }
        }
    } catch (const platform::Exception&) {
        written = false;
    }
    std::error_code error;
    // A writer's success is not enough: the path is returned only if a regular file is really
    // there.
    return written && fs::is_regular_file(path, error) ? path : std::string();
}

// For a document named Plan the vector reads xdg-email, --subject, Plan, --attach and the file's
// path. Each value is an argument of its own, so spaces and quotes need no escaping. True means
// that xdg-email exited with 0, not that a message was sent.
bool QXShareManager::mailItems(const Items& items) {
    std::vector<std::string> arguments{"xdg-email"};
    if (!items.name.empty())
        arguments.insert(arguments.end(), {"--subject", items.name});
    for (const auto& file : items.files())
        arguments.insert(arguments.end(), {"--attach", file});
    return runCommand(arguments);
}

// Asks once per file. Cancelling a panel skips only that file and does not count as a failure.
bool QXShareManager::saveCopies(const Items& items) {
    bool all = true;
    for (const auto& file : items.files()) {
        auto panel = std::make_shared<platform::SavePanel>();
        const fs::path source(file);
        // substr(1) drops the dot, so ".zvd" becomes "zvd". It would throw on an empty extension,
        // so each file handed in needs one.
        panel->setAllowedFileTypes({source.extension().string().substr(1)});
        panel->setNameFieldStringValue(source.filename().string());
        if (panel->runModal() != platform::ModalResponseOK)
            continue;
        platform::Error error;
        const platform::Data data = platform::Data::contentsOfFile(file, false, &error);
        // Empty data is treated as a failed read, so no empty copy replaces a file the user
        // picked.
        if (data.size() == 0 || !data.writeToFile(panel->URL(), true, &error)) {
            shareAlert("The copy could not be saved.", error.failureReason, {"OK"});
            all = false;
        }
    }
    return all;
}
