#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace platform {

// Keys pressed anywhere on the desktop. Where the session bus offers the desktop portal's global shortcuts
// (Wayland desktops and some X11 ones), the keys are bound through it (the desktop may ask the user to confirm
// them, or let the user pick other keys); otherwise, on an X11 display, the key is grabbed on the root window.
// Neither: registration fails. Handlers run on the main thread, after the key event has been dispatched.
class GtkGlobalShortcuts {
public:
    using Handler = std::function<void(uint32_t identifier)>;
    enum class Route { Unavailable, Portal, X11 };

    GtkGlobalShortcuts();
    ~GtkGlobalShortcuts();
    GtkGlobalShortcuts(const GtkGlobalShortcuts&) = delete;
    GtkGlobalShortcuts& operator=(const GtkGlobalShortcuts&) = delete;

    Route route() const;
    // False when the key has no X key, the X server refuses the grab (another program holds it) or there is
    // no route. The portal answers later; its registration counts as made.
    bool registerHotKey(uint32_t identifier, const std::string& description, uint16_t keyCode, uint64_t modifiers,
                        Handler handler);
    void unregisterHotKey(uint32_t identifier);

    // The portal's trigger text of a key ("CTRL+SHIFT+r"); empty for a key without one.
    static std::string portalTrigger(uint16_t keyCode, uint64_t modifiers);
    // The X11 modifier mask of our modifier flags (Command is Control, Option is Alt, Control is Super, as the
    // backend reads them).
    static unsigned x11Modifiers(uint64_t modifiers);

    struct Impl;

private:
    std::unique_ptr<Impl> m_impl;
};

} // namespace platform
