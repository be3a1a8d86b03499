#pragma once

#include "platform/graphics/BitmapImageRep.h"
#include "platform/ui/Backend.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class GtkAccessibilityMirror;

// The windowing backend over GTK 4: each Window is a top-level GTK window holding one drawing area that
// shows the window's backing bitmap; GTK input becomes our Events (Control is the command key, Alt the
// option key, Super the control key); the GDK clipboard backs the general pasteboard; the native file
// chooser backs the open and save panels; GTK's print operation prints. The main run loop runs inside
// GLib's main loop. GTK headers stay inside this folder.
class GtkBackend : public Backend {
public:
    // Null when GTK cannot open a display.
    static std::unique_ptr<GtkBackend> make();
    // At start: makes this the application's backend when a display is set and GTK can open it; false
    // (the application stays headless) otherwise.
    static bool installIfDisplayAvailable();
    ~GtkBackend() override;

    std::string name() const override { return "gtk"; }
    bool isHeadless() const override { return false; }
    std::unique_ptr<NativeWindow> createNativeWindow(Window& window) override;
    // Pages are shown through WebKitGTK.
    std::unique_ptr<NativeWebView> createNativeWebView(std::string& reason) override;
    void cursorDidChange(const Cursor& cursor) override;
    void beep() override;
    bool waitForEvents(double timeout) override;
    std::optional<bool> isLeftMouseButtonDown(Window& window) override;
    // The user's double-click interval in seconds.
    double doubleClickInterval() const;
    void run() override;
    void stop() override;

    bool ownsSystemPasteboard(const Pasteboard& pasteboard) const override;
    void publishPasteboard(Pasteboard& pasteboard) override;
    std::optional<std::vector<std::string>> systemPasteboardTypes(const Pasteboard& pasteboard) override;
    std::optional<std::vector<uint8_t>> systemPasteboardData(const Pasteboard& pasteboard,
                                                             const std::string& type) override;

    std::optional<uint64_t> dragOutOfWindow(Window& window, Pasteboard& pasteboard, uint64_t operationMask,
                                            Point location) override;
    int64_t runSavePanel(SavePanel& panel) override;
    int64_t runOpenPanel(OpenPanel& panel) override;
    bool runPrintDialog(PrintOperation& operation) override;
    int64_t popUpMenu(const Menu& menu, Window& window, Point location) override;
    // Through the desktop portal's screenshot when the session bus has it, else the X11 root window; both
    // are installed as the process's ScreenAccess while the backend lives.
    std::shared_ptr<BitmapImageRep> captureScreenRect(const Rect& rect);
    std::optional<Point> mouseLocation();
    void mainMenuDidChange() override;
    // Announcements are not carried: GTK 4.8 has no way to post one; other notifications refresh the mirror.
    void accessibilityNotification(Window& window, AccessibilityElement* element, const std::string& notification,
                                   const PropertyValue::Dictionary& userInfo) override;
    // The mirror of the window's accessibility tree; null when the window is not shown through GTK.
    GtkAccessibilityMirror* accessibilityMirror(Window& window);
    // The role and label of each element the mirror shows, in order, refreshed now; empty when not shown.
    std::vector<std::pair<std::string, std::string>> accessibleElements(Window& window);
    // The identity of the accessible object standing for each of those elements, in the same order: it stays while
    // the element keeps its place in the tree.
    std::vector<uintptr_t> accessibleObjects(Window& window);
    void userInterfaceItemsDidChange() override;

    // One instance per session: registers the application id on the session bus. In a later process the files
    // (or, without files, an activation) go to the running instance and the answer is false; in the first,
    // `open` receives what later processes hand over (no files: an empty list) and the answer is true. Without
    // a session bus the process runs alone and the answer is true.
    // With `action` (a name and its text), a later process activates that application action in the running
    // instance in place of handing over files.
    bool registerSingleInstance(const std::string& applicationId, const std::vector<std::string>& files,
                                std::function<void(const std::vector<std::string>&)> open,
                                const std::optional<std::pair<std::string, std::string>>& action = std::nullopt);
    // An action of the application with a text parameter, run on the main thread when a later process or a
    // notification activates it. Added before or after registerSingleInstance.
    void addApplicationAction(const std::string& name, std::function<void(const std::string&)> handler);
    // A desktop notification of the registered application (GNotification); a click on it activates the
    // application action "notification-activated" with the identifier. False without a registered application.
    bool sendNotification(const std::string& identifier, const std::string& title, const std::string& body);
    void withdrawNotification(const std::string& identifier);
    bool registerGlobalHotKey(uint32_t identifier, const std::string& description, uint16_t keyCode,
                              uint64_t modifiers, std::function<void(uint32_t)> handler) override;
    void unregisterGlobalHotKey(uint32_t identifier) override;
    // Hands GTK's dark or light preference, interface font and its scale and accent colour to the controls'
    // look, now and whenever the settings change, and repaints the windows then; called again, it reads them anew
    // (the accent comes from a window once one is up).
    void followDesktopAppearance();

    // Runs the main context until the condition holds or the time is up; true when it held.
    bool runUntil(const std::function<bool()>& condition, double timeout);
    // Where a window location (base coordinates) lies on the X screen (y-down from its top-left); none
    // when the window is not shown on an X display.
    std::optional<Point> screenPointOfWindowPoint(Window& window, Point point);
    // Whether a window shown over another (a sheet, an alert, a panel) stands where the backend placed it, with
    // the frame the window manager gave it; true for a window placed over none, false when not shown through GTK.
    bool standsWherePlaced(Window& window);
    // The middle of a toolbar item's button in the window's header bar on the X screen; none when not shown.
    std::optional<Point> screenPointOfToolbarItem(Window& window, const std::string& identifier);
    // The middle of the entry with that title in a menu the window shows open (a header-bar pop-up, the header
    // bar's context menu, a context menu, a menu of the menu bar) or among the menu bar's titles, on the X screen;
    // none when no open menu of the window has it.
    std::optional<Point> screenPointOfOpenMenuEntry(Window& window, const std::string& title);
    // The rectangle of that entry's title on the X screen (y down from its top-left).
    std::optional<Rect> screenRectOfOpenMenuEntry(Window& window, const std::string& title);
    // Whether that entry can be chosen: false where GTK shows it greyed (and reports it disabled to assistive
    // technologies), as its own action or the submenu it opens is disabled; none when no open menu has it.
    std::optional<bool> isOpenMenuEntryEnabled(Window& window, const std::string& title);
    // The middle of the item with that title on the window's menu bar on the X screen; none when not shown.
    std::optional<Point> screenPointOfMenuBarItem(Window& window, const std::string& title);
    // Emits the commit of the window's input method context, as an input method does when it has
    // composed text; false when the window is not shown through GTK.
    bool commitInputMethodText(Window& window, const std::string& text);
    // How many frames GTK has had the window's drawing area paint (0 when the window is not shown through GTK).
    uint64_t paintedFrames(Window& window);
    // How many key presses (modifier keys too) the display has sent the window, whichever of its widgets took them
    // (0 when the window is not shown through GTK).
    uint64_t keyPressesReceived(Window& window);
    // Whether the keyboard map GTK holds now has a key for every one of the keysyms (by name, as xmodmap and
    // xdotool name them): a map another client changed reaches GTK only as the display's events are read.
    bool keyboardHasKeysyms(const std::vector<std::string>& names);
    // Whether the window has the keyboard focus of the display, as the window manager gave it.
    bool hasInputFocus(Window& window);
    // The window on the X screen (y down from its top-left) as the X server has it, or with `framed` the window
    // manager's frame around it; none when not shown on an X display or (framed) not framed yet.
    std::optional<Rect> screenRectOfWindow(Window& window, bool framed = false);
    // Whether the X server has the window marked transient for the other (WM_TRANSIENT_FOR), as the window manager
    // reads it.
    bool isTransientFor(Window& window, Window& parent);
    // Emits a pinch on the window's zoom gesture, as GTK does for touch points or a touchpad: its begin, the
    // scale growing in steps to `scale`, its end; located at the pointer. False when the window is not shown.
    bool pinchWindow(Window& window, double scale, int steps = 5);
    // Sends the window the delete request a window manager sends for a click on its title bar's close button;
    // false when the window is not shown on an X display.
    bool sendCloseRequest(Window& window);
    // The names a shown file chooser of that title lists now; none when no such chooser shows.
    std::optional<std::vector<std::string>> fileNamesListedInChooser(const std::string& title);
    // The middle of the pop-up of a chooser's choice (by its label) on the X screen; none when not shown.
    std::optional<Point> screenPointOfChooserChoice(const std::string& title, const std::string& label);
    // Whether that choice's list of options is open on the screen.
    bool chooserChoiceListShown(const std::string& title, const std::string& label);
    // Whether keys typed now reach a shown chooser of that title: the window manager made it the active window and,
    // with a choice's label, that choice's list of options is open and holds the chooser's focus.
    bool chooserHasKeys(const std::string& title, const std::string& choiceLabel = {});
    // The middle of the row of a file a shown chooser lists, on the X screen; none when not listed in view.
    std::optional<Point> screenPointOfChooserFile(const std::string& title, const std::string& name);
    // What the X server shows of the window's content area, read back from the screen.
    std::shared_ptr<BitmapImageRep> captureContent(Window& window);

    // Our key code of a GDK key value (0xFFFF for none).
    static uint16_t keyCodeOfKeyval(uint32_t keyval);
    // The MIME type a pasteboard type travels as, and back.
    static std::string mimeTypeForPasteboardType(const std::string& type);
    static std::string pasteboardTypeForMimeType(const std::string& mime);

    // The backend's state, shared with its windows.
    struct Impl;

private:
    GtkBackend();
    std::unique_ptr<Impl> m_impl;
};

} // namespace platform
