/*
 * Runs the application from launch to quit and opens documents of every origin: files given at
 * launch, files picked in a panel, imports, styles and new untitled maps. launch() installs the
 * menus and the splash, while native packages are read by background openings whose completion
 * comes back to this object. The document controller's list, m_openings, m_splash and m_launched
 * are the shared state: they decide whether to offer a new document, wait, or quit. Each opening
 * path adds its document to the list before making and showing its windows. Menu actions reach the
 * methods through handlers registered by selector name.
 */
#include "shell/QXAppController.h"

#include "document/QXDocument.h"
#include "document/QXIconsStorageManager.h"
#include "exporting/QXMapPreview.h"
#include "inspectors/QXAdditionalFoldersController.h"
#include "inspectors/QXDocumentSettingsManager.h"
#include "inspectors/QXDocumentWarningsInspector.h"
#include "inspectors/QXIconsInspector.h"
#include "inspectors/QXInspectorManager.h"
#include "inspectors/QXLegendInspector.h"
#include "inspectors/QXObjectListInspector.h"
#include "inspectors/QXOverviewInspector.h"
#include "inspectors/QXTextNoteInspector.h"
#include "media/QXMCMediaController.h"
#include "media/QXMCStorage.h"
#include "model/QXReferenceNode.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Timer.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/Alert.h"
#include "platform/ui/DocumentController.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MenuDelegate.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/NativeWindowEffects.h"
#include "platform/ui/OpenPanel.h"
#include "platform/ui/Panel.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "project/QXProjectModelGlue.h"
#include "shell/QXAboutController.h"
#include "shell/QXApplication.h"
#include "shell/QXBackgroundOpening.h"
#include "shell/QXMainMenu.h"
#include "shell/QXMainWindowReferenceHost.h"
#include "shell/QXPreferences.h"
#include "shell/QXTemplateController.h"
#include "shell/QXTemplateStorage.h"
#include "shell/QXUpdateCheck.h"
#include "window/QXMediaLibraryInspector.h"
#include "window/QXShareManager.h"
#include "window/QXWindowController.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>

#include <spawn.h>
#include <unistd.h>

namespace {

// One row of the import table. The numeric type is the key that ties a menu item's tag, the file
// panel and the document reader together; the strings serve different lookups and need not agree
// with each other.
struct ImportKind {
    int64_t type;
    const char* title; // the format as the File menu's Import submenu names it
    // The type name handed to readFromData, and the label of the dialect choice in the generic XML
    // import.
    const char* name;
    // The name importTypeForDocumentType compares with. It can differ from the name above: for
    // 8884 they are "MS Project XML" and "MS Project XML Document", so a name taken from one
    // lookup does not necessarily lead back through the other.
    const char* recognised;
    // Extensions and readable type names mixed in one list. importDocumentType tells them apart by
    // the space in a type name, so a one-word type name added here would be taken for an
    // extension.
    std::vector<std::string> fileTypes;
};

// The table is built on the first call and lives until the program ends, so the reference may be
// kept. The lookups below take the first row that matches, which means that a new row needs a type
// number and a recognised name of its own.
const std::vector<ImportKind>& importKinds() {
    static const std::vector<ImportKind> kinds{
        {8880,
         "Cross-platform Document",
         "Plexmora Windows Document",
         "Plexmora Windows Document",
         {"zvdx", "zvtx", "Plexmora Document for Windows"}},
        {8881,
         "Windows Document",
         "Quennix Windows Document",
         "Quennix Windows Document",
         {"qxp", "Quennix Document for Windows"}},
        {8882, "Intermediate XML", "Plexmora XML Document", "Plexmora XML Document", {"xml", "Plexmora XML Document"}},
        {8883,
         "Word Document",
         "MS Word 2007 Document",
         "MS Word 2007 Document",
         {"docx", "docm", "doc", "MS Word 2007 Document"}},
        {8884, "Project XML", "MS Project XML Document", "MS Project XML", {"xml", "MS Project XML"}},
        {8885,
         "PowerPoint Document",
         "MS PowerPoint Document",
         "MS PowerPoint Document",
         {"pptx", "ppt", "MS PowerPoint Document"}},
        {8886, "MindManager Map", "MindJet Document", "MindJet Document", {"mmap", "MindJet Document"}},
        {8887, "FreeMind Map", "FreeMind Document", "FreeMind Document", {"mm", "FreeMind Document"}},
        {8888, "OPML Outline", "OPML Document", "OPML Document", {"opml", "OPML Document"}},
        {8889,
         "Visual Mind XML",
         "Visual Mind XML Document",
         "Visual Mind XML Document",
         {"xml", "Visual Mind XML Document"}},
        {8899,
         "XML Document",
         "XML Document",
         "XML Document",
         {"xml", "XML Document", "opml", "OPML Document", "mm", "FreeMind Document"}},
    };
    return kinds;
}

// Runs the alert modally, so the caller goes on only after the user has answered it.
void appShowAlert(const std::string& title, const std::string& message) {
    auto alert = std::make_shared<platform::Alert>();
    alert->setMessageText(title);
    alert->setInformativeText(message);
    alert->addButtonWithTitle("OK");
    alert->runModal();
}

// Prefers the specific failure reason and falls back to the general description. The result can
// still be empty when the error carries neither; importFile tests for that case and supplies its
// own text.
std::string reasonOf(const platform::Error& error) {
    return error.failureReason.empty() ? error.localizedDescription() : error.failureReason;
}

// The search resumes after the inserted text, so a replacement that contains the pattern is not
// replaced again. The pattern must not be empty: it would match at each position and the loop
// would not end.
void replaceAll(std::string& text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

} // namespace

// The controller is allocated once and not deleted, so the handlers and observers that capture its
// address stay valid until the process ends. Code run by the constructor must not call this
// function, because entering a static's initialisation again from within it is undefined; the
// lambdas capture this instead.
QXAppController& QXAppController::sharedController() {
    static QXAppController* controller = new QXAppController();
    return *controller;
}

// The hooks and defaults are installed before the actions and observers, so a handler finds them
// in place when it first runs.
QXAppController::QXAppController() {
    initialize();
    registerActions();
    auto& center = platform::NotificationCenter::defaultCenter();
    center.addObserver(this, QXDocumentDidCloseNotification, nullptr,
                       [this](const platform::Notification&) { documentDidClose(); });
    center.addObserver(this, "QXDocumentWasSavedAsTemplate", nullptr,
                       [](const platform::Notification&) { QXTemplateStorage::sharedStorage().updateDynamicItems(); });
    center.addObserver(this, platform::WindowDidBecomeMainNotification, nullptr,
                       [this](const platform::Notification& notification) {
                           // The cast is unchecked: whoever posts this notification has to pass a
                           // platform::Window as its object.
                           windowDidBecomeMain(static_cast<const platform::Window*>(notification.object));
                       });
}

// A document window that becomes main installs the main menu its document needs: the style menu for a style
// document, the editor menu for any other.
void QXAppController::windowDidBecomeMain(const platform::Window* window) {
    // Panels and other windows without a QXWindowController, and controllers that have no document
    // node yet, leave the installed menu as it is.
    auto* controller = window ? dynamic_cast<QXWindowController*>(window->windowController()) : nullptr;
    if (!controller || !controller->documentNode())
        return;
    auto menu = controller->isStyleTemplate() ? styleMainMenu() : editorMainMenu();
    auto& application = platform::Application::shared();
    // Comparing pointers is enough, since both menu getters build their menu once and return the
    // same object afterwards. Moving between two windows of the same kind therefore stops here,
    // without a new menu bar.
    if (menu == application.mainMenu())
        return;
    showHotKeysInMenu(*menu);
    application.setMainMenu(menu);
    controller->updateMainMenu();
}

namespace {

// A sheet of the document window, made on first use and kept by the window controller.
class QXSheetPanel : public QXWindowPanel {
public:
    // The state is asked of the callbacks and not stored here, so a sheet that the user closes by
    // its own buttons is reported correctly. The callbacks also hold the shared pointer that keeps
    // the sheet's controller alive.
    QXSheetPanel(std::function<bool()> isOpen, std::function<void()> show, std::function<void()> hide)
        : m_isOpen(std::move(isOpen)), m_show(std::move(show)), m_hide(std::move(hide)) {}
    bool isVisible() const override { return m_isOpen(); }
    // Showing an open sheet or hiding a closed one does nothing, so callers need not check first.
    void show() override {
        if (!m_isOpen())
            m_show();
    }
    void hide() override {
        if (m_isOpen())
            m_hide();
    }

private:
    std::function<bool()> m_isOpen;
    std::function<void()> m_show, m_hide;
};

} // namespace

// Connects the layers below to the windows and inspectors by handing them factories, so that they
// can create these without including them. The static flag makes a second call harmless, where it
// would otherwise install the factories and default settings again.
void QXAppController::initialize() {
    static bool done = false;
    if (done)
        return;
    done = true;
    QXPreferences::setupDefaultSettings();
    // Seeds std::rand from the clock in whole seconds; two processes started within the same
    // second get the same sequence.
    std::srand(unsigned(std::time(nullptr)));
    QXProjectModelGlue::install();
    QXMCStorage::installGlue();
    auto& hooks = QXDocument::windowHooks();
    hooks.makeWindowControllers = [](QXDocument& document) {
        auto controller = std::make_shared<QXWindowController>();
        // shared_from_this requires that a shared_ptr already owns the document, so windows cannot
        // be made from a document's constructor or for one on the stack. The controller is
        // attached to the document first and given its document second.
        auto shared = std::static_pointer_cast<QXDocument>(document.shared_from_this());
        document.addWindowController(controller);
        controller->setQXDocument(shared);
    };
    hooks.drawPreviews = [](QXDocumentNode& node) { QXMapPreview::storePreviewImages(node); };
    QXMediaLibraryInspector::registerWithInspectorManager();
    QXWindowController::setInspectorManagerMaker(
        [](QXWindowController& controller) { return QXInspectorManager::sidebarForWindow(controller); });
    QXWindowController::setTextNoteEditorMaker(
        [](QXWindowController& controller) { return QXTextNoteInspector::editorForWindow(controller); });
    QXWindowController::setOverviewMaker(
        [](QXWindowController& controller) { return QXOverviewInspector::overviewForWindow(controller); });
    QXWindowController::setLegendMaker([](QXWindowController& controller) -> std::shared_ptr<QXWindowPanel> {
        // The legend is pointed at the window that asks for it each time the maker runs.
        auto legend = QXLegendInspector::legendInspector();
        legend->setController(&controller);
        return legend;
    });
    // The icons inspector's edit buttons open the custom icon groups, the one clicked shown.
    QXIconsInspector::setGroupEditor([](const std::string& group) {
        auto manager = std::make_shared<QXIconsStorageManager>();
        manager->beginModalWithGroup(group);
    });
    QXWindowController::setDocumentPanelMaker("showDocummentSettings:", [](QXWindowController& controller) {
        auto settings = QXDocumentSettingsManager::manager();
        // The lambdas hold the settings manager by shared pointer but the window controller by
        // plain reference, so the panel must not outlive its window controller. Hiding this sheet
        // cancels it, whereas hiding the additional folders sheet below runs its done action.
        return std::make_shared<QXSheetPanel>(
            [settings] { return settings->isOpen(); },
            [settings, &controller] { settings->beginSheetForWindowController(&controller); },
            [settings] { settings->cancel(); });
    });
    QXWindowController::setDocumentPanelMaker("showAdditionalFoldersPanel:", [](QXWindowController& controller) {
        auto folders = std::make_shared<QXAdditionalFoldersController>(controller);
        return std::make_shared<QXSheetPanel>([folders] { return folders->isRunningAsSheet(); },
                                              [folders] { folders->runModalSheet(); },
                                              [folders] { folders->doneAction(); });
    });
}

// Binds each selector name to its handler. The names are the link to the menu items and to
// sendAction, as in openNewDocument, so renaming one here means renaming it in those places too.
// Handlers for presentation, capture and help are registered by their own methods at the end.
void QXAppController::registerActions() {
    setActionHandler("newDocument:", [this](auto*) { newDocument(); });
    setActionHandler("newFromTemplate:", [](auto*) { QXTemplateController::sharedController().showChoosePanel(); });
    setActionHandler("openDocument:", [this](auto*) {
        auto panel = std::make_shared<platform::OpenPanel>();
        panel->setCanChooseFiles(true);
        panel->setCanChooseDirectories(false);
        panel->setAllowsMultipleSelection(true);
        // Cancelling matters at launch: with no files given, openNewDocument may bring up this
        // very panel, and turning it down can leave a process with nothing on the screen.
        // endIfNothingIsOpen then quits it.
        if (panel->runModal() == platform::ModalResponseOK)
            openFiles(panel->URLs());
        else
            endIfNothingIsOpen();
    });
    setActionHandler("importDocument:", [this](platform::UserInterfaceItem* sender) {
        // The sender's tag is the import type, for example 8883 for a Word file. Without a sender
        // there is no type to import, and a tag that is not in the table makes importDocumentType
        // return false before a panel appears.
        if (sender)
            importDocumentType(sender->tag());
    });
    setActionHandler("checkAvailaibleUpdate:", [](auto*) { QXUpdateCheck::shared().checkAvailaibleUpdate(false); });
    setActionHandler("showPreferences:", [](auto*) { QXPreferences::showPreferences(); });
    setActionHandler("orderFrontStandardAboutPanel:", [this](auto*) { aboutController().show(); });
    setActionHandler("terminate:", [](auto*) { platform::Application::shared().terminate(); });
    setActionHandler("toggleOverview:", [](auto*) { QXOverviewInspector::sharedPanel()->toggle(); });
    setActionHandler("showDocumentWarningsPanel:",
                     [](auto*) { QXDocumentWarningsInspector::sharedInspector()->showWindow(); });
    setActionHandler("toggleObjectList:", [this](auto*) { toggleObjectList(); });
    setActionHandler("resetInterface:", [](auto*) { QXPreferences::setupDefaultInterface(); });
    setActionHandler("resetMediaCatalog:", [](auto*) { QXMCMediaController::confirmAndResetCatalog(); });
    setActionHandler("createCustomStyle:", [this](auto*) { createCustomStyle(); });
    registerPresentationActions();
    registerCaptureActions();
    registerHelpActions();
}

// The panel and its inspector are built on the first toggle and kept in members. Hiding only takes
// the panel off the screen, so the next toggle brings back the same panel and not a new one.
void QXAppController::toggleObjectList() {
    if (!m_objectList) {
        m_objectList = std::make_shared<QXObjectListInspector>();
        m_objectList->setTracksActiveController(true);
        m_objectListPanel = std::make_shared<platform::Panel>(
            platform::Rect{0, 0, 300, 420}, platform::Window::Titled | platform::Window::Closable |
                                                platform::Window::Resizable | platform::Window::UtilityWindow);
        m_objectListPanel->setTitle(platform::localizedString("Objects"));
        m_objectListPanel->setFloatingPanel(true);
        m_objectListPanel->setBecomesKeyOnlyIfNeeded(true);
        // An inspector without a view still gives a panel, with its default content.
        if (auto view = m_objectList->inspectorView())
            m_objectListPanel->setContentView(view);
        m_objectListPanel->setFrameAutosaveName("QXMainObjectListFrame");
    }
    if (m_objectListPanel->isVisible())
        m_objectListPanel->orderOut();
    else
        m_objectListPanel->orderFront();
}

namespace {

// On Linux this link leads to the executable of the running process, whatever directory or name it
// was started by. If it can't be read the result is an empty path and nothing is thrown; both
// relaunch paths test for that.
std::filesystem::path programPath() {
    std::error_code error;
    return std::filesystem::read_symlink("/proc/self/exe", error);
}

// Starts a program and does not wait for it. True means that the process was created, not that it
// did its work. The first argument must be a path to the program, because posix_spawn does not
// search PATH.
bool spawn(const std::vector<std::string>& arguments) {
    if (arguments.empty())
        return false;
    // The array points into the strings of arguments, which must stay unchanged until posix_spawn
    // returns. The const_cast only satisfies its signature; the strings are not written to. The
    // null pointer added after the loop marks the end of the list.
    std::vector<char*> argv;
    for (const auto& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    return posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) == 0;
}

} // namespace

// Gives the command line of the helper: its own path, the path of this program and this process's
// id. An empty list means that the program's path or the helper was not found, and spawn turns
// that into a failure.
std::vector<std::string> QXAppController::relaunchArguments() {
    const auto program = programPath();
    if (program.empty())
        return {};
    // Installed beside the program; in the build tree in its own folder next to the program's.
    for (const auto& helper : {program.parent_path() / "plexmora-relaunch",
                               program.parent_path().parent_path() / "plexmora-relaunch" / "plexmora-relaunch"}) {
        std::error_code error;
        // For a program at /opt/x/bin/app the first candidate is /opt/x/bin/plexmora-relaunch and
        // the second is /opt/x/plexmora-relaunch/plexmora-relaunch. The first regular file wins; a
        // directory of that name is passed over, and so is a path that gives an error.
        if (std::filesystem::is_regular_file(helper, error))
            return {helper.string(), program.string(), std::to_string(getpid())};
    }
    return {};
}

// Here a shell does the waiting in place of the helper. After the script, "sh" fills $0, the delay
// $1 and the program's path $2. Passing them as arguments, quoted in the script, keeps a path with
// spaces or shell characters in one piece. A delay of 2.5 is passed as "2.500000".
std::vector<std::string> QXAppController::delayedRelaunchArguments(float seconds) {
    char delay[32];
    std::snprintf(delay, sizeof delay, "%f", double(seconds));
    return {"/bin/sh", "-c", "sleep \"$1\"; exec \"$2\"", "sh", delay, programPath().string()};
}

// The new process is started before this one is asked to quit, so a failed start leaves the
// application running and returns false.
bool QXAppController::relaunch() {
    if (!spawn(relaunchArguments()))
        return false;
    platform::Application::shared().terminate();
    return true;
}

bool QXAppController::relaunchAfterDelay(float seconds) {
    // The path is tested here because the argument list is not empty even without a program path,
    // so spawn alone would start a shell with nothing to launch.
    if (programPath().empty() || !spawn(delayedRelaunchArguments(seconds)))
        return false;
    platform::Application::shared().terminate();
    return true;
}

// Opens a bundled style as a document to edit. The default style named in the settings is used, or
// Style21.qxstyle if none is set. A file that is missing or can't be read ends the action without
// an alert.
void QXAppController::createCustomStyle() {
    std::string name = platform::UserDefaults::standardUserDefaults().stringForKey("QXDefaultMindMapStyle");
    if (name.empty())
        name = "Style21.qxstyle";
    const std::string path = platform::Bundle::main().resourcePath() + "/Styles/" + name;
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        return;
    platform::Data data;
    if (!platform::Data::readFile(path, data, true))
        return;
    auto document = std::make_shared<QXDocument>();
    // Only the bytes and the type are passed on, not the path in the bundle.
    if (!document->readFromData(data, QXPlexmoraStyleType))
        return;
    platform::DocumentController::sharedDocumentController().addDocument(document);
    document->makeWindowControllers();
    document->showWindows();
}

// The order carries the start-up: the delegate and the reference host are in place before a
// document is opened, the menus before the first window, and m_launched is set last.
void QXAppController::launch(const std::vector<std::string>& files) {
    auto& application = platform::Application::shared();
    application.setDelegate(this);
    QXApplication::shared().install();
    QXReferenceNode::setHost(std::make_shared<QXMainWindowReferenceHost>());
    // The native packages are read from the first moment: the splash and the menus take a tenth of a second that
    // the reading would otherwise wait for. openFiles then passes over those being read.
    for (const auto& path : files)
        if (auto package = nativePackageToRead(path))
            openInBackground(*package);
    applicationWillFinishLaunching();
    // A file whose background read has already ended by now is an open document, so
    // nativePackageToRead declines it and openDocumentFile merely shows its windows.
    openFiles(files);
    applicationDidFinishLaunching();
    // Until this is set, closing a document, cancelling the open panel or a failed background read
    // neither quits the application nor asks for a new document, since launch may still be opening
    // the other files.
    m_launched = true;
}

void QXAppController::applicationWillFinishLaunching() {
    // The menus come before the splash, whose showing may let a map read in the background open its window.
    m_layoutMode = QXPreferences::applicationLayoutMode();
    platform::Application::shared().setMainMenu(editorMainMenu());
    // The titles are whole before the first window builds its bar, which is otherwise built again as they change.
    removeForbiddenMenu();
    showSplash();
}

void QXAppController::applicationDidFinishLaunching() {
    registerGlobalShortcuts();
    // Copies of packed files that an earlier run could not remove.
    QXReferenceOpener::removePrivateCopies(std::chrono::hours(24));
    startScreenshotWatch();
    // With a delay of zero the work is left to the main loop, so it does not hold up the rest of
    // the launch.
    platform::RunLoop::main().performAfterDelay(
        this, [] { QXPreferences::grantAccessForExternalFolders(); }, 0);
    // windowDidBecomeMain adds the shortcuts only when it changes the menu. The first menu was
    // installed directly, so it gets them here.
    if (auto menu = platform::Application::shared().mainMenu())
        showHotKeysInMenu(*menu);
    QXPreferences::updateSettings();
    if (QXPreferences::checkForUpdateOnStart())
        QXUpdateCheck::shared().checkAvailaibleUpdate(true);
    // Running this twice does no harm: titles already filled in no longer hold the placeholder,
    // and items already removed are not found again.
    removeForbiddenMenu();
}

// Asks the documents one after another and stops at the first refusal. Nothing is closed here, so
// after a Cancel the documents agreed to earlier are still open; the closing itself belongs to
// applicationWillTerminate.
platform::ApplicationTerminateReply QXAppController::applicationShouldTerminate() {
    // A presenting window would only end its presentation when asked to close.
    if (m_presentationMode)
        togglePresentationMode();
    // The loop runs over a copy of the list, so a change to the controller's own list while a
    // document asks its question does not upset it.
    const auto documents = platform::DocumentController::sharedDocumentController().documents();
    for (const auto& document : documents) {
        auto qxDocument = std::dynamic_pointer_cast<QXDocument>(document);
        if (qxDocument && !qxDocument->canCloseDocument())
            return platform::ApplicationTerminateReply::Cancel;
    }
    return platform::ApplicationTerminateReply::Now;
}

void QXAppController::applicationWillTerminate() {
    // Reads still running are dropped; each waits for its worker.
    for (const auto& opening : m_openings)
        opening->cancel();
    m_openings.clear();
    // A copy again: closing a document may take it out of the controller's list during the loop.
    const auto documents = platform::DocumentController::sharedDocumentController().documents();
    for (const auto& document : documents)
        document->close();
    unregisterGlobalShortcuts();
    QXMCStorage::sharedInstance().applicationWillTerminate();
    QXReferenceOpener::removePrivateCopies();
    // Comes last, so that settings changed by the steps above are written out as well.
    platform::UserDefaults::standardUserDefaults().synchronize();
}

// Builds the splash, shows it and arranges its end. The end may come while this method is still
// running, which is why m_splash is compared again further down.
void QXAppController::showSplash() {
    if (m_splash)
        return;
    auto picture = platform::Image::named("qx_splash");
    // A missing picture gives a size of zero, which is tested below once the window is up.
    const platform::Size size = picture ? picture->size() : platform::Size{};
    auto imageView = std::make_shared<platform::ImageView>(platform::Rect{{0, 0}, size});
    imageView->setImage(picture);
    imageView->setImageScaling(platform::ImageScaling::None);
    imageView->setEditable(false);
    m_splash = std::make_shared<platform::Panel>(platform::Rect{{0, 0}, size},
                                                 platform::Window::Borderless | platform::Window::NonactivatingPanel);
    m_splash->setTitle(applicationName());
    m_splash->setHidesOnDeactivate(false);
    m_splash->setFloatingPanel(true);
    m_splash->setBackgroundColor(platform::Color::clearColor());
    m_splash->setContentView(imageView);
    std::string copyright;
    const auto info = QXAboutController::infoDictionary();
    if (auto found = info.find("NSHumanReadableCopyright"); found != info.end() && found->second.isString())
        copyright = found->second.stringValue();
    std::erase(copyright, '\n');
    auto label = platform::TextField::labelWithString(copyright);
    label->setFrame({0, 12, size.width, 14});
    label->setTextColor(platform::Color::whiteColor());
    label->setDrawsBackground(false);
    label->setBezeled(false);
    label->setFont(platform::Font::systemFont(8));
    label->setAlignment(platform::TextAlignment::Center);
    label->setSelectable(false);
    imageView->addSubview(label);
    // Centres the splash across the screen and puts 70 percent of the free height on one side of
    // it. A 600 by 400 picture on a 1920 by 1080 area gets the origin 660, 476: half of 1320, and
    // 0.7 of 680. Rounding up keeps it on whole pixels.
    const platform::Rect screen = platform::Screen::mainScreen().visibleFrame();
    m_splash->setFrameOrigin(
        {std::ceil((screen.width() - size.width) * 0.5), std::ceil((screen.height() - size.height) * 0.7)});
    // A picture only: clicks go to the windows below it.
    m_splash->setIgnoresMouseEvents(true);
    m_splash->makeKeyAndOrderFront();
    // In the usual case the picture stays for 2 seconds and fades for 1, and the opening step
    // follows 0.1 seconds later, about 3.1 seconds after the picture was drawn.
    auto hideLater = [this] { platform::RunLoop::main().performAfterDelay(this, [this] { hideSplash(); }, 2.0); };
    // The loop run while the picture is drawn may show the first map, which ends the splash: the window stays alive
    // until the drawing returns.
    const auto splash = m_splash;
    auto* effects = dynamic_cast<platform::NativeWindowEffects*>(splash->nativeWindow());
    // A missing picture leaves an empty window with nothing to show.
    if (!effects || size.width <= 0 || size.height <= 0) {
        // This path still needs the timer, because the end of the splash is what leads on to
        // openNewDocument.
        hideLater();
        return;
    }
    // The rest of the start-up holds the main loop: the picture shows first.
    effects->displayNow();
    // Another window may have ended the splash during the drawing. Its end has then already
    // arranged the opening step, and no further timers are needed.
    if (m_splash != splash)
        return;
    // Its seconds count from its picture on the screen, which a busy machine may draw late; it goes in any case once
    // the picture has been waited for a while.
    if ((effects = dynamic_cast<platform::NativeWindowEffects*>(splash->nativeWindow())))
        effects->whenDrawn(hideLater);
    else
        hideLater();
    // Both timers may fire. The later one finds no splash, or a fade already running, and
    // hideSplash returns.
    platform::RunLoop::main().performAfterDelay(this, [this] { hideSplash(); }, 10.0);
}

// Only titled windows count, so a borderless one can appear without ending the splash. It goes at
// once, without the fade, and a fade already running is cut short.
void QXAppController::applicationWillShowWindow(platform::Window& window) {
    // The splash never lies over a window of the user's: the first map, the progress of a long opening or an alert
    // takes its place, the splash leaving the screen before that window is asked onto it.
    if (m_splash && &window != m_splash.get() && (window.styleMask() & platform::Window::Titled))
        animationDidEnd();
}

// Starts the fade once: a splash that is gone or already fading is left alone.
void QXAppController::hideSplash() {
    if (!m_splash || m_splashAnimation)
        return;
    animatingSplashHide();
}

// The opacity follows the clock and not the number of steps, so a slow machine shows fewer steps
// but not a longer fade. After 0.25 seconds it is 0.75; a step that comes late, at 1.4 seconds, is
// held at 0 and does not go negative.
void QXAppController::animatingSplashHide() {
    constexpr double Duration = 1.0, Step = 1.0 / 30;
    const double start = platform::RunLoop::main().now();
    m_splashAnimation = platform::Timer::scheduledTimer(Step, true, [this, start](platform::Timer&) {
        const double elapsed = platform::RunLoop::main().now() - start;
        m_splashAlpha = 1 - std::min(1.0, elapsed / Duration);
        if (auto* effects = dynamic_cast<platform::NativeWindowEffects*>(m_splash ? m_splash->nativeWindow() : nullptr))
            effects->setAlphaValue(m_splashAlpha);
        // This invalidates the very timer that is calling, so it stays the last thing a step does.
        if (elapsed >= Duration)
            animationDidEnd();
    });
}

// Reached from the last step of the fade and also directly from applicationWillShowWindow, where
// there may be no timer. Clearing both members is what lets the other splash methods see that it
// is over.
void QXAppController::animationDidEnd() {
    if (m_splashAnimation)
        m_splashAnimation->invalidate();
    m_splashAnimation.reset();
    if (m_splash)
        m_splash->orderOut();
    m_splash.reset();
    // The opening step follows the splash's end, not a clock of its own: a late last step of the fade (a busy
    // machine) would leave the splash over the template chooser.
    platform::RunLoop::main().performAfterDelay(
        this, [this] { openNewDocument(); }, 0.1);
}

// Offers a start without documents something to do. A reading in progress, a main window or an
// open document means that there is something to show already, and the step is skipped. It runs
// after the splash has ended, and again when a background opening leaves nothing behind.
void QXAppController::openNewDocument() {
    if (isOpeningInBackground() || platform::Application::shared().mainWindow() ||
        !platform::DocumentController::sharedDocumentController().documents().empty())
        return;
    if (platform::UserDefaults::standardUserDefaults().boolForKey("QXShowTemplateChooserOnStart"))
        QXTemplateController::sharedController().showWelcomePanel();
    else
        platform::RunLoop::main().performAfterDelay(
            this, [] { platform::Application::shared().sendAction("openDocument:", nullptr, nullptr); }, 0);
}

// This setting is separate from the one openNewDocument reads: QXShowTemplateChooserOnStart
// governs the start, QXDontShowTemplateChooser the New command.
void QXAppController::newDocument() {
    if (platform::UserDefaults::standardUserDefaults().boolForKey("QXDontShowTemplateChooser"))
        QXTemplateController::sharedController().openNewDocumentWithDefaultTemplate();
    else
        QXTemplateController::sharedController().showChoosePanel();
}

// Unlike documentDidClose this also looks for a key window, so cancelling the open panel while
// some other window is in use does not quit the application.
void QXAppController::endIfNothingIsOpen() {
    // A desktop process without any window cannot be reached: it ends instead of lingering.
    if (m_terminatesAfterLastDocument && m_launched && m_openings.empty() &&
        platform::DocumentController::sharedDocumentController().documents().empty() &&
        !platform::Application::shared().keyWindow())
        platform::Application::shared().terminate();
}

// Opens a file on the calling thread and returns its document, or null if that fails. A file that
// is already open is brought forward and not read twice.
std::shared_ptr<QXDocument> QXAppController::openDocumentFile(const std::string& path, bool showErrors) {
    auto& controller = platform::DocumentController::sharedDocumentController();
    std::error_code ignored;
    // Brings different spellings of a path to one form for the lookup: from /home/u, both
    // "plan.xml" and "maps/../plan.xml" become /home/u/plan.xml. The work is on the text alone, so
    // a symbolic link and its target count as two files.
    std::string absolute = std::filesystem::absolute(path, ignored).lexically_normal().string();
    if (auto open = controller.documentForURL(absolute)) {
        open->showWindows();
        return std::dynamic_pointer_cast<QXDocument>(open);
    }
    platform::Error error;
    auto document = QXDocument::withContentsOfFile(absolute, &error);
    if (!document) {
        // A user who cancelled, for instance, gets no alert, but the caller still receives null as
        // for a failure.
        if (showErrors && !platform::isUserCancelledError(error))
            appShowAlert("The document \u201c" + std::filesystem::path(path).filename().string() +
                             "\u201d could not be opened.",
                         reasonOf(error));
        return nullptr;
    }
    // The document joins the list first, so that a second request for the same path finds it and
    // the checks for an empty application see it while its windows are being made.
    controller.addDocument(document);
    controller.noteNewRecentDocumentURL(absolute);
    document->makeWindowControllers();
    document->showWindows();
    return document;
}

// Gives the normalised path if the file can be read in the background: a regular file, with the
// extension of the native type, that is not open yet. For the rest, missing files included, it
// gives nothing, and openFiles passes them to openDocumentFile, which reports the errors.
std::optional<std::string> QXAppController::nativePackageToRead(const std::string& path) {
    std::error_code failed;
    std::string absolute = std::filesystem::absolute(path, failed).lexically_normal().string();
    const bool file = !failed && std::filesystem::is_regular_file(absolute, failed);
    const auto extension = std::filesystem::path(absolute).extension().string();
    // The extension comes with its dot, which substr(1) drops. "plan" gives an empty extension and
    // "plan." just the dot, and both fail the length test.
    if (file && extension.size() > 1 && QXDocument::typeForExtension(extension.substr(1)) == QXPlexmoraDocumentType &&
        !platform::DocumentController::sharedDocumentController().documentForURL(absolute))
        return absolute;
    return std::nullopt;
}

// Native packages are only started here and their windows come later, while other files are opened
// before the loop moves on. The windows can therefore appear in another order than the paths.
void QXAppController::openFiles(const std::vector<std::string>& paths) {
    for (const auto& path : paths) {
        if (auto package = nativePackageToRead(path))
            openInBackground(*package);
        else
            openDocumentFile(path);
    }
}

// A path already being read is not started again. The comparison is by exact text, so callers have
// to pass the form nativePackageToRead returns.
void QXAppController::openInBackground(const std::string& path) {
    for (const auto& opening : m_openings)
        if (opening->path() == path)
            return;
    m_openings.push_back(
        QXBackgroundOpening::start(path, [this](QXBackgroundOpening& opening) { backgroundOpeningFinished(opening); }));
}

// Turns a finished reading into an open document, or reports why it can't. It is the counterpart
// of openInBackground and takes the entry off the list.
void QXAppController::backgroundOpeningFinished(QXBackgroundOpening& opening) {
    // Kept until this returns: letting it go joins its (ended) worker.
    auto kept = opening.shared_from_this();
    // Removed before the rest, so that a modal alert below and the test at the end already see the
    // list without this opening.
    std::erase(m_openings, kept);
    auto& controller = platform::DocumentController::sharedDocumentController();
    if (!opening.isCancelled()) {
        // The file may have been opened by another way while it was being read. The open document
        // is kept and shown, and the result of the reading is dropped.
        if (auto open = controller.documentForURL(opening.path())) {
            open->showWindows();
        } else if (!opening.isNative()) {
            // The extension promised a native package but the reading found otherwise, so the
            // ordinary route works out the type and reports errors itself.
            openDocumentFile(opening.path());
        } else if (auto node = opening.takeNode()) {
            // The node and the laid-out context are taken over from the opening, not read again,
            // so what remains to be done here is the document and its windows.
            auto document = QXDocument::withReadNode(opening.path(), std::move(node), opening.takeLaidOutContext());
            controller.addDocument(document);
            controller.noteNewRecentDocumentURL(opening.path());
            document->makeWindowControllers();
            document->showWindows();
        } else {
            appShowAlert("The document \u201c" + std::filesystem::path(opening.path()).filename().string() +
                             "\u201d could not be opened.",
                         reasonOf(opening.error()));
        }
    }
    // A start whose only file was dropped or failed goes on as a start without files.
    if (m_launched && !m_splash && m_openings.empty())
        openNewDocument();
}

// Nothing is noted among the recent documents, as there is no file yet. A failure gives null
// without an alert, so telling the user is up to the caller.
std::shared_ptr<QXDocument> QXAppController::openUntitledDocument() {
    platform::Error error;
    auto document = QXDocument::withType(QXPlexmoraDocumentType, &error);
    if (!document)
        return nullptr;
    platform::DocumentController::sharedDocumentController().addDocument(document);
    document->makeWindowControllers();
    document->showWindows();
    return document;
}

QXAboutController& QXAppController::aboutController() {
    if (!m_about)
        m_about = std::make_shared<QXAboutController>();
    return *m_about;
}

// Counts on the closing document having left the controller's list by the time the notification
// arrives; otherwise the list would not be empty and the application would stay. A reading still
// in progress also keeps it running, because it may bring the next document.
void QXAppController::documentDidClose() {
    if (!m_terminatesAfterLastDocument || !m_launched)
        return;
    if (m_openings.empty() && platform::DocumentController::sharedDocumentController().documents().empty())
        platform::Application::shared().terminate();
}

// Built on the first call and then returned as the same object, which the pointer comparison in
// windowDidBecomeMain relies on.
std::shared_ptr<platform::Menu> QXAppController::editorMainMenu() {
    if (!m_editorMenu) {
        m_editorMenu = QXMainMenu::makeEditorMenu();
        for (int64_t tag : {int64_t(777), QXShareManager::ShareMenuItemTag})
            if (auto* holder = platform::menuHoldingItemWithTag(*m_editorMenu, tag))
                platform::setMenuDelegate(*holder, &QXApplication::shared());
    }
    return m_editorMenu;
}

std::shared_ptr<platform::Menu> QXAppController::styleMainMenu() {
    if (!m_styleMenu) {
        m_styleMenu = QXMainMenu::makeStyleMenu();
        for (int64_t tag : {int64_t(777), QXShareManager::ShareMenuItemTag})
            if (auto* holder = platform::menuHoldingItemWithTag(*m_styleMenu, tag))
                platform::setMenuDelegate(*holder, &QXApplication::shared());
    }
    return m_styleMenu;
}

// Does two jobs: fills the application's name into the titles of both menus, and takes the items
// tagged 88 out of the first submenu. Asking for both menus also builds them, so the style menu is
// ready before a style is opened.
void QXAppController::removeForbiddenMenu() {
    const std::string name = applicationName();
    for (const auto& menu : {editorMainMenu(), styleMainMenu()})
        for (const auto& top : menu->itemArray()) {
            if (!top->hasSubmenu())
                continue;
            for (const auto& item : top->submenu()->itemArray()) {
                const auto& action = item->action();
                if (action != "orderFrontStandardAboutPanel:" && action != "hide:" && action != "showHelp:" &&
                    action != "terminate:")
                    continue;
                std::string title = item->title();
                // Titles without the placeholder are not set again, since changing a title can
                // make a window rebuild its menu bar.
                if (title.find("${PRODUCT_NAME}") == std::string::npos)
                    continue;
                replaceAll(title, "${PRODUCT_NAME}", name);
                item->setTitle(title);
            }
        }
    // This part works on the installed main menu, so setMainMenu has to come before it.
    auto main = platform::Application::shared().mainMenu();
    if (!main || main->itemArray().empty() || !main->itemAtIndex(0)->hasSubmenu())
        return;
    auto first = main->itemAtIndex(0)->submenu();
    // The index moves on only when nothing was removed, because the next item slides into the
    // freed place. With tags 1, 88, 88, 2 both removals happen at index 1; counting on after the
    // first would skip the second.
    for (int64_t index = 0; index < first->numberOfItems();) {
        auto item = first->itemAtIndex(index);
        if (!item->hasSubmenu() && item->tag() == 88)
            first->removeItemAtIndex(index);
        else
            ++index;
    }
}

// Compares with the recognised name, exactly and with case. A name that is not in the table gives
// -1.
int64_t QXAppController::importTypeForDocumentType(const std::string& name) {
    for (const auto& kind : importKinds())
        if (name == kind.recognised)
            return kind.type;
    return -1;
}

// An unknown type gives an empty string, which importDocumentType takes as a refusal.
std::string QXAppController::documentTypeNameForImportType(int64_t type) {
    for (const auto& kind : importKinds())
        if (kind.type == type)
            return kind.name;
    return {};
}

std::string QXAppController::titleForImportType(int64_t type) {
    for (const auto& kind : importKinds())
        if (kind.type == type)
            return kind.title;
    return {};
}

std::vector<std::string> QXAppController::documentTypesForImportType(int64_t type) {
    for (const auto& kind : importKinds())
        if (kind.type == type)
            return kind.fileTypes;
    return {};
}

// Asks for a file of the given format and imports it. False stands for an unknown type, a
// cancelled panel or a failed import alike; importFile has by then shown its own alert where one
// is due.
bool QXAppController::importDocumentType(int64_t type) {
    const std::string name = documentTypeNameForImportType(type);
    auto fileTypes = documentTypesForImportType(type);
    if (name.empty() || fileTypes.empty())
        return false;
    auto panel = std::make_shared<platform::OpenPanel>();
    // The chooser says which format it imports.
    panel->setTitle("Import " + titleForImportType(type));
    panel->setCanChooseFiles(true);
    panel->setCanChooseDirectories(false);
    panel->setAllowsMultipleSelection(false);
    // The panel starts where the last document was opened or imported from.
    const std::string last = platform::UserDefaults::standardUserDefaults().stringForKey("QXLastDocumentFolder");
    // A remembered folder that has since been moved or deleted is passed over, and the panel
    // chooses its own start.
    if (std::error_code error; !last.empty() && std::filesystem::is_directory(last, error))
        panel->setDirectoryURL(last);
    // The extensions among the accepted file types (the others are type names).
    auto extensionsOf = [](const std::vector<std::string>& types) {
        std::vector<std::string> extensions;
        for (const auto& fileType : types)
            if (fileType.find(' ') == std::string::npos)
                extensions.push_back(fileType);
        return extensions;
    };
    panel->setAllowedFileTypes(extensionsOf(fileTypes));
    // The generic XML import asks which dialect the file is; the dialect chosen narrows the files listed to its
    // own types.
    constexpr int64_t GenericXML = 8899;
    if (type == GenericXML) {
        platform::SavePanel::Choice dialect{
            "dialect", platform::localizedString("XML format:"), {}, std::to_string(type)};
        // The two lists run in parallel: the file types at a position belong to the option at the
        // same position, so both must be extended together. The generic type comes first and is
        // the one selected at the start.
        for (int64_t each : {GenericXML, int64_t(8882), int64_t(8884), int64_t(8887), int64_t(8888), int64_t(8889)}) {
            dialect.options.emplace_back(std::to_string(each), documentTypeNameForImportType(each));
            dialect.optionFileTypes.push_back(extensionsOf(documentTypesForImportType(each)));
        }
        panel->addChoice(std::move(dialect));
    }
    if (panel->runModal() != platform::ModalResponseOK || panel->URLs().empty())
        return false;
    // The choice comes back as the type number in text form. Choosing 8888, for example, imports
    // the file as "OPML Document". An answer that matches no row falls through to the generic
    // name.
    if (type == GenericXML)
        for (const auto& kind : importKinds())
            if (std::to_string(kind.type) == panel->selectedChoice("dialect"))
                return importFile(panel->URLs().front(), documentTypeNameForImportType(kind.type));
    return importFile(panel->URLs().front(), name);
}

// Reads the file, converts it and shows the result as a new document. For /a/b/plan.docx the
// remembered folder is /a/b and the document is called "plan".
bool QXAppController::importFile(const std::string& path, const std::string& typeName) {
    auto fail = [&](const std::string& reason) {
        appShowAlert("Plexmora was unable to open the " + std::filesystem::path(path).filename().string(), reason);
        return false;
    };
    platform::Data data;
    platform::Error error;
    if (!QXDocumentNode::readDocumentFile(path, data, &error))
        return fail(reasonOf(error));
    // Stored as soon as the file could be read, so the next panel starts in this folder even if
    // the conversion below fails.
    platform::UserDefaults::standardUserDefaults().setObjectForKey(
        platform::PropertyValue(std::filesystem::path(path).parent_path().string()), "QXLastDocumentFolder");
    auto document = std::make_shared<QXDocument>();
    // Untitled, named after the file it came from.
    document->setDisplayName(std::filesystem::path(path).stem().string());
    if (!document->readFromData(data, typeName, &error)) {
        if (platform::isUserCancelledError(error))
            return false;
        // A reader may fail without saying why; the alert then gets a general sentence in place of
        // an empty one.
        bool silent = error.failureReason.empty() && error.localizedDescription().empty();
        return fail(silent ? "The file is not in a format Plexmora recognises." : reasonOf(error));
    }
    // The document keeps no link to the file it was imported from, so it counts as untitled and
    // the source is not taken for its own file.
    document->setFileURL({});
    auto& controller = platform::DocumentController::sharedDocumentController();
    controller.addDocument(document);
    document->makeWindowControllers();
    document->showWindows();
    return true;
}

// The result says whether the item is enabled. The presentation check is asked first, and an
// answer from it is final; without one, an item is enabled if it has no action or if a handler
// responds to its action.
bool QXAppController::validateMenuItem(platform::MenuItem& item) {
    const std::string& action = item.action();
    const bool implemented = action.empty() || respondsToAction(action);
    if (auto answer = validatePresentationItem(item))
        return *answer;
    if (action == "toggleOverview:" || action == "toggleInspector:")
        return true;
    // When New skips the chooser, this item is the way to reach it and says so in its title. The
    // title is set at each validation, so a changed setting shows the next time the menu is
    // validated.
    if (action == "newFromTemplate:")
        item.setTitle(platform::UserDefaults::standardUserDefaults().boolForKey("QXDontShowTemplateChooser")
                          ? "New from Template Chooser..."
                          : "New...");
    return implemented;
}
