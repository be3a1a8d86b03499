#pragma once

#include "platform/foundation/RunLoop.h"
#include "platform/text/TextUtilities.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"

#include <string>

namespace uitest {

using namespace platform;

// A click: the up waits in the queue for the control's tracking loop, the down is sent.
inline void click(Window& window, Point location, int64_t clickCount = 1) {
    auto& app = Application::shared();
    app.postEvent(Event::mouseEvent(EventType::LeftMouseUp, location, 0, 0, &window, clickCount));
    app.sendEvent(Event::mouseEvent(EventType::LeftMouseDown, location, 0, 0, &window, clickCount));
    app.discardEventsMatchingMask(AnyEventMask);
}

inline void key(Window& window, uint16_t code, std::string characters, uint64_t modifiers = 0) {
    Application::shared().sendEvent(
        Event::keyEvent(EventType::KeyDown, {}, modifiers, 0, &window, characters, characters, false, code));
}

// One key event per character.
inline void type(Window& window, const std::string& text) {
    size_t offset = 0;
    while (offset < text.size()) {
        size_t start = offset;
        decodeUtf8(text, offset);
        key(window, 0xFFFF, text.substr(start, offset - start));
    }
}

// The centre of a view in its window's coordinates.
inline Point centerOf(const View& view) {
    Rect r = view.convertRectToView(view.bounds(), nullptr);
    return {r.midX(), r.midY()};
}

// Closes every window and forgets key and main status between tests.
inline void closeAllWindows() {
    for (auto& window : Application::shared().windows())
        window->close();
    Application::shared().setModalResponder(nullptr);
    RunLoop::main().runUntilIdle();
}

} // namespace uitest

#ifdef PLEXMORA_HAS_GTK
#include "platform/ui/View.h"
#include "platform/ui/gtk/GtkBackend.h"
#include "support/TestSupport.h"

#include <cstdio>
#include <functional>
#include <optional>

namespace uitest {

// How long a wait for a state may last before the test calls it a hang. A loaded machine may take many seconds to
// reach a state, so the waits below fail only for a state that never comes.
inline constexpr double hangBound = 120;

// Waits until the window is on the screen where it stays: mapped, painted, and at the same place at two looks a
// tick apart (a window manager may move a window after it maps).
inline bool waitUntilShown(platform::GtkBackend& gtk, platform::Window& window, double timeout = hangBound) {
    std::optional<platform::Point> last;
    return gtk.runUntil(
        [&] {
            auto at = gtk.screenPointOfWindowPoint(window, {0, 0});
            const bool settled =
                at && last && *at == *last && gtk.paintedFrames(window) > 0 && gtk.standsWherePlaced(window);
            last = at;
            return settled;
        },
        timeout);
}

// Waits until the window shows its present state on the screen: a whole repaint is asked for and its frame awaited.
inline bool waitUntilRepainted(platform::GtkBackend& gtk, platform::Window& window, double timeout = hangBound) {
    const uint64_t before = gtk.paintedFrames(window);
    if (auto content = window.contentView())
        content->setNeedsDisplay(true);
    return gtk.runUntil([&] { return gtk.paintedFrames(window) > before; }, timeout);
}

// Waits until the window is key and has the display's keyboard focus: keys typed now reach it.
inline bool waitUntilKeysReach(platform::GtkBackend& gtk, platform::Window& window, double timeout = hangBound) {
    return gtk.runUntil([&] { return window.isKeyWindow() && gtk.hasInputFocus(window); }, timeout);
}

// Whether the window manager has the window of that title (one not of ours, such as GTK's file chooser) active: keys
// typed now reach it.
inline bool activeWindowIs(const std::string& title) {
    return testsupport::commandOutput("xdotool getactivewindow getwindowname") == title + "\n";
}

// Clicks what `where` finds on the X screen once it has stayed in place for two looks a tick apart.
inline bool clickOnceSettled(platform::GtkBackend& gtk, const std::function<std::optional<platform::Point>()>& where,
                             double timeout = hangBound) {
    std::optional<platform::Point> at, last;
    if (!gtk.runUntil(
            [&] {
                at = where();
                const bool settled = at && last && *at == *last;
                last = at;
                return settled;
            },
            timeout))
        return false;
    char arguments[96];
    std::snprintf(arguments, sizeof arguments, "mousemove --sync %d %d click 1", int(at->x), int(at->y));
    return testsupport::xdotool(arguments);
}

} // namespace uitest
#endif
