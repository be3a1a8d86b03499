#pragma once

#include "platform/foundation/Error.h"
#include "platform/ui/Application.h"

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace platform {
class DirectoryMonitor;
class Menu;
class MenuItem;
class Panel;
class Pasteboard;
class Popover;
class Timer;
class ToolbarItem;
class UserInterfaceItem;
class View;
class Window;
} // namespace platform

class QXAboutController;
class QXObjectListInspector;
class QXDocument;
class QXBackgroundOpening;
class QXWindowController;

inline constexpr const char QXDocumentDidCloseNotification[] = "QXDocumentDidClose";

// Preferences of the two global capture hot keys: our key code (-999: none) and modifier mask.
inline constexpr const char kHotKeyScreenRegion[] = "HotKeyScreenRegion";
inline constexpr const char kModCodeScreenRegion[] = "ModCodeScreenRegion";
inline constexpr const char kHotKeyScreenShot[] = "HotKeyScreenShot";
inline constexpr const char kModCodeScreenShot[] = "ModCodeScreenShot";

// The application's delegate, one per process: it registers the defaults and the window layer, puts the main
// menu in place, opens the files it is given (or, a moment after launch, a new document when no window is
// open), answers the application-wide menu commands and imports files by type. The process ends when its
// last document closes.
class QXAppController : public platform::ApplicationDelegate {
public:
    static QXAppController& sharedController();
    // Once per process: the default preferences and the document class's window layer.
    static void initialize();

    // Start-up: the main menu, the files given (each opened once), and the opening step after the usual delay
    // when none was given.
    void launch(const std::vector<std::string>& files);
    void applicationWillFinishLaunching();
    void applicationDidFinishLaunching();
    // Quit asks about every unsaved document as Close does; a Cancel, or a save that fails, keeps them all.
    platform::ApplicationTerminateReply applicationShouldTerminate() override;
    // Closes the documents while the windows still exist, then the application-wide state.
    void applicationWillTerminate() override;
    void applicationWillShowWindow(platform::Window& window) override;
    // The opening step: with no main window, the template chooser when "QXShowTemplateChooserOnStart" is set,
    // else the Open dialog.
    void openNewDocument();
    // The splash window: the bundle's "qx_splash" picture with the copyright line, a little above the middle of
    // the main screen; hideSplash fades it out over a second, orders it out and runs the opening step a tenth of a
    // second after that. A titled window shown meanwhile ends the splash at once, before it is mapped.
    void showSplash();
    void hideSplash();
    platform::Panel* splashWindow() const { return m_splash.get(); }
    // The splash's opacity: 1 until the fade-out begins, 0 at its end.
    double splashAlpha() const { return m_splashAlpha; }
    // The New command: the default template when "QXDontShowTemplateChooser" is set, else the chooser.
    void newDocument();
    // Ends the process when no document and no window is left after the start (a cancelled chooser or
    // Open dialog).
    void endIfNothingIsOpen();
    // Opens a file in a window, or shows its window when it is open already; null with the error shown.
    std::shared_ptr<QXDocument> openDocumentFile(const std::string& path, bool showErrors = true);
    // Opens each file as openDocumentFile does, but a native package is read and its map laid out on a worker
    // thread while the program stays live, its window shown when the work ends (see QXBackgroundOpening): a
    // package's size tells little of its map's, which may have 100,000 branches in a few hundred kilobytes.
    void openFiles(const std::vector<std::string>& paths);
    bool isOpeningInBackground() const { return !m_openings.empty(); }
    std::shared_ptr<QXDocument> openUntitledDocument();
    // Keeps the process alive while it has a document; false to let it end with its last one.
    void setTerminatesAfterLastDocument(bool terminates) { m_terminatesAfterLastDocument = terminates; }

    int32_t applicationLayoutMode() const { return m_layoutMode; }
    std::shared_ptr<platform::Menu> editorMainMenu();
    std::shared_ptr<platform::Menu> styleMainMenu();
    // Fills in the application's name in the application-menu items and drops the items tagged 88 there.
    void removeForbiddenMenu();
    static std::string applicationName() { return "Plexmora"; }

    // ---- Import by type ----
    static int64_t importTypeForDocumentType(const std::string& name);
    static std::string documentTypeNameForImportType(int64_t type);
    static std::vector<std::string> documentTypesForImportType(int64_t type);
    // The format as the Import submenu and the import chooser's title name it; empty for an unknown type.
    static std::string titleForImportType(int64_t type);
    // Asks for a file of that import type and opens it as a new untitled document.
    bool importDocumentType(int64_t type);
    // Opens a chosen file as a new untitled document of that type; an alert tells why it could not.
    bool importFile(const std::string& path, const std::string& typeName);

    bool validateMenuItem(platform::MenuItem& item) override;
    bool validateToolbarItem(platform::ToolbarItem& item) override;

    // ---- Full screen and presentation (QXAppController+Presentation.cpp) ----
    bool isFullScreenMode() const;
    // Toggles full screen of the main window when a document window exists.
    void toggleFullScreenMode();
    // The active document window controller, if any.
    static QXWindowController* activeWindowController();
    bool canEnterPresentationMode() const;
    bool isPresentationMode() const { return m_presentationMode; }
    void togglePresentationMode();
    void presentationGoPrev();
    void presentationGoNext();
    // The options popover, shown next to the sender; closing it restarts the presentation.
    void presentationOptions(platform::View* sender);
    void presentationOptionsDidClose();
    int32_t presentationBranchUpToLevel() const;
    void setPresentationBranchUpToLevel(int32_t level);
    int32_t presentationExpandLevels() const;
    void setPresentationExpandLevels(int32_t levels);
    int32_t presentationAutocollapseLevel() const;
    void setPresentationAutocollapseLevel(int32_t level);
    int32_t presentationZoomLevel() const;
    void setPresentationZoomLevel(int32_t level);
    platform::Panel* presentationPanel() const { return m_presentationPanel.get(); }
    std::optional<bool> validatePresentationItem(platform::UserInterfaceItem& item);

    // The floating object list of the active window, made on first use: shown when hidden, else hidden.
    void toggleObjectList();
    // Opens the default style ("QXDefaultMindMapStyle", else "Style21.qxstyle", of the bundle's "Styles") as a
    // new untitled style document; nothing when the file is missing.
    void createCustomStyle();

    // Restarts the program: the relaunch helper beside it is started with the program's path and this
    // process's identifier in decimal, then the application terminates; false (nothing started) without the
    // helper.
    bool relaunch();
    // The same through the system shell after a delay in seconds.
    bool relaunchAfterDelay(float seconds);
    // The helper's command line for relaunch(): helper, program, process identifier; empty without the helper.
    static std::vector<std::string> relaunchArguments();
    // The shell's command line for relaunchAfterDelay(): the program's path goes as an argument, never as text
    // of the command.
    static std::vector<std::string> delayedRelaunchArguments(float seconds);

    // ---- Help and web pages (QXAppController+Help.cpp) ----
    // Opens the help book ("CFBundleHelpBookName" of the bundle's information, its "index.html") at the anchor
    // that the "helpAnchors" table gives the key ("Home", "Shortcuts", "Timescales", "Support") with xdg-open.
    bool helpForItem(const std::string& key);
    // Opens the web address of the "urls" table under the key; without one, the help book at helpKey.
    bool openWebPage(const std::string& key, const std::string& helpKey);
    // The support request's lines: the request for a description, then the system's and the program's details.
    std::vector<std::string> prepareSupportInfo();
    // A new e-mail to the "urls" table's "SupportAddress" with the support lines; without an address, the
    // support page.
    bool requestSupport();
    // The desktop's folder of a media-library mask (1 music, 2 pictures, 4 videos) in the file manager.
    bool showSystemMedia(int64_t mask);

    // The About window's controller, made on first use.
    QXAboutController& aboutController();

    // ---- Capture from outside (QXAppController+Capture.cpp) ----
    // The two hot keys of the preferences, registered with the desktop (see Backend::registerGlobalHotKey).
    void registerGlobalShortcuts();
    void unregisterGlobalShortcuts();
    const std::set<uint32_t>& registeredHotKeys() const { return m_registeredHotKeys; }
    // Identifier 1 sends "captureScreenRegion:", 2 "captureScreen:".
    void hotKeyPressed(uint32_t identifier);
    // The hot keys as key equivalents of the two capture items of a menu and its submenus.
    static void showHotKeyInMenuItem(platform::MenuItem& item);
    static void showHotKeysInMenu(platform::Menu& menu);
    // Text, a text or rich-text file or a picture handed over by another program (plexmora --capture): into
    // the capture editor; false, with an alert, when there is nothing to capture.
    bool plexmoraCapture(platform::Pasteboard& pasteboard);
    bool captureText(const std::string& text);
    bool captureFile(const std::string& path);
    // Pictures that appear in the desktop's screenshot folders after launch go to the capture editor while
    // "QXCaptureSysScreenshots" is set.
    void startScreenshotWatch();
    void screenshotsChanged(const std::string& folder);

private:
    QXAppController();
    void registerActions();
    void windowDidBecomeMain(const platform::Window* window);
    void documentDidClose();

    void animatingSplashHide();
    void animationDidEnd();

    int32_t m_layoutMode = 0;
    std::shared_ptr<platform::Panel> m_splash;
    std::shared_ptr<platform::Timer> m_splashAnimation;
    double m_splashAlpha = 1;
    std::shared_ptr<platform::Menu> m_editorMenu, m_styleMenu;
    bool m_terminatesAfterLastDocument = true;
    bool m_launched = false;
    std::vector<std::shared_ptr<QXBackgroundOpening>> m_openings;
    // The absolute path of a native package that is not open yet, which openFiles reads on a worker.
    static std::optional<std::string> nativePackageToRead(const std::string& path);
    void openInBackground(const std::string& path);
    void backgroundOpeningFinished(QXBackgroundOpening& opening);
    std::shared_ptr<QXAboutController> m_about;
    std::shared_ptr<QXObjectListInspector> m_objectList;
    std::shared_ptr<platform::Panel> m_objectListPanel;
    void registerPresentationActions();
    void registerCaptureActions();
    void registerHelpActions();
    std::set<uint32_t> m_registeredHotKeys;
    std::set<std::string> m_knownScreenshots;
    std::vector<std::shared_ptr<platform::DirectoryMonitor>> m_screenshotMonitors;
    platform::Panel& makePresentationPanel();
    bool m_presentationMode = false;
    bool m_fullScreenForPresentation = false;
    std::shared_ptr<platform::Panel> m_presentationPanel;
    std::shared_ptr<platform::Popover> m_presentationPopover;
    bool m_popoverRestarts = false;
};
