#pragma once

#include "platform/foundation/Geometry.h"
#include "platform/foundation/PropertyValue.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class AccessibilityElement;
class BitmapImageRep;
class Cursor;
class Menu;
class OpenPanel;
class Pasteboard;
class PrintOperation;
class SavePanel;
class ToolbarItem;
class Window;

// A window as a windowing system shows it.
class NativeWindow {
public:
    virtual ~NativeWindow() = default;
    virtual void show(bool makeKey) = 0;
    virtual void hide() = 0;
    virtual void setTitle(const std::string& title) = 0;
    virtual void setFrame(const Rect& frame) = 0;
    // Parts of the backing bitmap (window coordinates, y-up) that changed and need showing.
    virtual void flush(const std::vector<Rect>& rects) = 0;
    virtual void setTransientFor(Window*) {}
    // Held above the parent (a sheet, a document window) while it runs modally; null ends that.
    virtual void setModalFor(Window*) {}
    // The window's toolbar or its wish to show the main menu changed.
    virtual void chromeDidChange() {}
    // Where the native toolbar shows an item, in window coordinates; none to let the window work it out.
    virtual std::optional<Rect> rectOfToolbarItem(const ToolbarItem&) { return std::nullopt; }
    // Where the window's content really lies on the screens (its bottom-left, y-up), when the window manager
    // placed it elsewhere than its frame says; none when unknown.
    virtual std::optional<Point> screenOrigin() { return std::nullopt; }
    // Calls `tick` with the frame time (seconds) before each frame the window draws, for as long as it answers
    // true and the window is shown; false when the window has no frame clock.
    virtual bool addTickCallback(std::function<bool(double)> /*tick*/) { return false; }
};

// A widget of the windowing system laid over a view's place in its window (NativeHostingView places it).
class NativeView {
public:
    virtual ~NativeView() = default;
    // Shows the widget in the window over `rect` (window content coordinates, y down from the top-left), or,
    // with no window or not shown, takes it out of any window.
    virtual void place(NativeWindow* window, const Rect& rect, bool shown) = 0;
};

// A web page shown by the windowing system.
class NativeWebView : public NativeView {
public:
    // Told when a load ends: whether the page loaded and, when it did, the text it shows.
    using LoadHandler = std::function<void(bool loaded, const std::string& text)>;
    virtual void loadURL(const std::string& url) = 0;
    virtual void stopLoading() = 0;
    // What the view shows, taken now (waiting a few seconds at most); null when it cannot be taken.
    virtual std::shared_ptr<BitmapImageRep> snapshot() = 0;
    void setLoadHandler(LoadHandler handler) { m_loadHandler = std::move(handler); }

protected:
    LoadHandler m_loadHandler;
};

// What the ui layer asks of a windowing system. The base class is the headless backend: windows exist
// only as their backing bitmaps, nothing waits for input, and dialogs answer "cancel".
class Backend {
public:
    virtual ~Backend() = default;
    virtual std::string name() const { return "headless"; }
    virtual bool isHeadless() const { return true; }

    // Null: the window has no native counterpart.
    virtual std::unique_ptr<NativeWindow> createNativeWindow(Window&) { return nullptr; }
    // Null when the backend shows no web pages; `reason` then says why.
    virtual std::unique_ptr<NativeWebView> createNativeWebView(std::string& reason) {
        reason = "no windowing system shows web pages here: the page is written but not shown";
        return nullptr;
    }
    virtual void cursorDidChange(const Cursor&) {}
    // The system's alert sound.
    virtual void beep() {}
    // Processes native input for up to `timeout` seconds (0: all that is ready now, without waiting); false when none
    // can come.
    virtual bool waitForEvents(double) { return false; }
    // Whether the window system holds the left mouse button down now, asked of it (the input it sent before its
    // answer is then waiting to be processed); none when the backend cannot ask.
    virtual std::optional<bool> isLeftMouseButtonDown(Window&) { return std::nullopt; }
    // Runs the application until stop().
    virtual void run() {}
    virtual void stop() {}

    // The system clipboard behind the general pasteboard: publish what the pasteboard declares, and read
    // what another program put there (types first, data on demand). Headless, the pasteboard stays local.
    virtual bool ownsSystemPasteboard(const Pasteboard&) const { return false; }
    virtual void publishPasteboard(Pasteboard&) {}
    virtual std::optional<std::vector<std::string>> systemPasteboardTypes(const Pasteboard&) { return std::nullopt; }
    virtual std::optional<std::vector<uint8_t>> systemPasteboardData(const Pasteboard&, const std::string&) {
        return std::nullopt;
    }

    // Asked at each step of a drag: once it has left its window (or is over another program's window),
    // carries it on as a drag of the windowing system, so that other programs may take the pasteboard's
    // data, and answers the operation of the drop (none when refused or cancelled); nothing while the drag
    // stays over its window or when the backend has no such drags.
    virtual std::optional<uint64_t> dragOutOfWindow(Window&, Pasteboard&, uint64_t /*operationMask*/,
                                                    Point /*location*/) {
        return std::nullopt;
    }

    // Native dialogs; each returns a modal response code.
    virtual int64_t runSavePanel(SavePanel&);
    virtual int64_t runOpenPanel(OpenPanel&);
    // Prints through the system's dialog; false when cancelled or unavailable.
    virtual bool runPrintDialog(PrintOperation&) { return false; }
    // The main menu changed (items added or removed); windows showing it rebuild it.
    virtual void mainMenuDidChange() {}
    // Menu items and toolbar items may have changed state; shown menus and toolbars take it over.
    virtual void userInterfaceItemsDidChange() {}

    // An accessibility notification about an element of the window (an announcement among them); the
    // backend passes on what its accessibility service can carry.
    virtual void accessibilityNotification(Window&, AccessibilityElement*, const std::string& /*notification*/,
                                           const PropertyValue::Dictionary& /*userInfo*/) {}

    // Shows a menu and answers the chosen item's index, -1 for none.
    virtual int64_t popUpMenu(const Menu&, Window&, Point) { return -1; }
    // A key pressed anywhere on the desktop, also while another program is in front: the code and modifier
    // mask as KeyCodes.h numbers them; the handler gets the identifier on the main thread. False when the
    // backend has no such keys or the desktop refuses the combination.
    virtual bool registerGlobalHotKey(uint32_t /*identifier*/, const std::string& /*description*/,
                                      uint16_t /*keyCode*/, uint64_t /*modifiers*/,
                                      std::function<void(uint32_t)> /*handler*/) {
        return false;
    }
    virtual void unregisterGlobalHotKey(uint32_t /*identifier*/) {}
};

} // namespace platform
