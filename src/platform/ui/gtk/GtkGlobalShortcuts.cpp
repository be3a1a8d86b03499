/*
 * Binds desktop-wide hot keys by one of two routes, which the constructor picks once: the portal
 * over D-Bus, or key grabs on the X11 root window. Registration stores a HotKey in a map under its
 * identifier, and both event paths, the X event handler and the portal's Activated signal, look
 * the key up there and hand its handler to an idle callback. The X11 route knows at once whether a
 * key was won. The portal route is asynchronous: a session must exist before shortcuts can be
 * bound, so keys gather in the map until the session's answer arrives. Main loop callbacks hold
 * raw pointers to the Impl, whose destructor disconnects them.
 */
#include "platform/ui/gtk/GtkGlobalShortcuts.h"

#include "platform/foundation/Log.h"
#include "platform/ui/KeyCodes.h"
#include "platform/ui/gtk/GtkBackend.h"

#include <gdk/x11/gdkx.h>
#include <gio/gio.h>
#include <gtk/gtk.h>
#include <X11/XKBlib.h>
#include <X11/Xlib.h>

#include <cstdlib>
#include <map>
#include <vector>

namespace platform {

namespace {

constexpr const char* portalName = "org.freedesktop.portal.Desktop";
constexpr const char* portalPath = "/org/freedesktop/portal/desktop";
constexpr const char* shortcutsInterface = "org.freedesktop.portal.GlobalShortcuts";
constexpr const char* requestInterface = "org.freedesktop.portal.Request";
// Caps Lock and Num Lock must not keep a grabbed key from firing.
constexpr unsigned lockMasks[] = {0, LockMask, Mod2Mask, LockMask | Mod2Mask};
// The modifiers that tell hot keys apart. Masking an event's state with these drops the lock bits:
// Control with Num Lock on is 0x14, and 0x14 & 0x4D leaves 0x04, plain Control.
constexpr unsigned modifierMasks = ShiftMask | ControlMask | Mod1Mask | Mod4Mask;

// One registered key. The modifiers are the platform's own flags; x11Modifiers or portalTrigger
// translates them for the route in use. The description is sent only to the portal.
struct HotKey {
    std::string description;
    uint16_t keyCode = 0;
    uint64_t modifiers = 0;
    GtkGlobalShortcuts::Handler handler;
    unsigned x11Key = 0; // grabbed X key code, 0 on the portal
};

// Runs a handler once the event that fired it has been dispatched.
void callLater(const GtkGlobalShortcuts::Handler& handler, uint32_t identifier) {
    struct Call {
        GtkGlobalShortcuts::Handler handler;
        uint32_t identifier;
    };
    // The closure owns a copy of the handler and no pointer to the map, so a handler may
    // unregister its own key, or replace it, while it runs. GLib calls the last function once the
    // source is gone, which frees the copy.
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
            auto* call = static_cast<Call*>(data);
            call->handler(call->identifier);
            return G_SOURCE_REMOVE;
        },
        new Call{handler, identifier}, [](gpointer data) { delete static_cast<Call*>(data); });
}

} // namespace

// The state behind the public class. Signal callbacks receive its address as their data, so it
// must stay in one place for as long as they are connected.
struct GtkGlobalShortcuts::Impl {
    Route route = Route::Unavailable;
    std::map<uint32_t, HotKey> keys;
    // X11
    Display* display = nullptr;
    // Borrowed from GDK, like the Xlib display above; neither is closed here.
    GdkDisplay* gdkDisplay = nullptr;
    gulong xeventHandler = 0;
    // Portal
    GDBusConnection* bus = nullptr;
    // The object path of the portal session, empty until CreateSession has been answered.
    // bindPortal uses that emptiness to tell which step comes next.
    std::string session;
    bool sessionRequested = false;
    guint activatedSubscription = 0;
    // Subscriptions made by callWithRequest, kept until destruction because each holds a pointer
    // back to this object.
    std::vector<guint> requestSubscriptions;
    uint64_t nextToken = 1;

    // Undoes whichever route was used. On the portal route ungrab returns at once, as there is no
    // X display; on the X11 route the bus is null and its block is skipped.
    ~Impl() {
        for (const auto& [identifier, key] : keys)
            ungrab(key);
        if (xeventHandler)
            g_signal_handler_disconnect(gdkDisplay, xeventHandler);
        if (bus) {
            for (guint subscription : requestSubscriptions)
                g_dbus_connection_signal_unsubscribe(bus, subscription);
            if (activatedSubscription)
                g_dbus_connection_signal_unsubscribe(bus, activatedSubscription);
            // Sent without waiting for an answer. It needs the connection, so it comes before the
            // reference to the bus is given up.
            if (!session.empty())
                g_dbus_connection_call(bus, portalName, session.c_str(), "org.freedesktop.portal.Session", "Close",
                                       nullptr, nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr, nullptr);
            g_object_unref(bus);
        }
    }

    // ---- X11 ----
    void ungrab(const HotKey& key) const {
        if (!display || !key.x11Key)
            return;
        const unsigned mask = x11Modifiers(key.modifiers);
        for (unsigned lock : lockMasks)
            XUngrabKey(display, int(key.x11Key), mask | lock, DefaultRootWindow(display));
        // Given up before the call returns: a key pressed after it goes to the focused window.
        XSync(display, False);
    }

    // Finds the physical X key for a platform key code by trying every key code of the server
    // until one translates back to it. The first match wins, and 0 means the keyboard has no such
    // key.
    unsigned x11KeyFor(uint16_t keyCode) const {
        int lowest = 0, highest = 0;
        XDisplayKeycodes(display, &lowest, &highest);
        for (int code = lowest; code <= highest; ++code) {
            // Group 0, level 0 is the symbol without Shift, so the search does not depend on the
            // modifiers held down.
            KeySym symbol = XkbKeycodeToKeysym(display, KeyCode(code), 0, 0);
            if (symbol != NoSymbol && GtkBackend::keyCodeOfKeyval(uint32_t(symbol)) == keyCode)
                return unsigned(code);
        }
        return 0;
    }

    // Sees X events before GDK handles them. Returning TRUE keeps a hot key from also being
    // handled as ordinary input, while FALSE lets the event go on.
    static gboolean xevent(GdkX11Display*, gpointer event, gpointer data) {
        auto* self = static_cast<Impl*>(data);
        auto* x = static_cast<XEvent*>(event);
        // Grabs are made on the root window, so their events carry the root as the event window.
        // Key presses for the program's own windows fail this test and pass through.
        if (x->type != KeyPress || x->xkey.root != x->xkey.window)
            return FALSE;
        for (const auto& [identifier, key] : self->keys)
            if (key.x11Key == x->xkey.keycode && (x->xkey.state & modifierMasks) == x11Modifiers(key.modifiers)) {
                callLater(key.handler, identifier);
                return TRUE;
            }
        return FALSE;
    }

    // Grabs the key once per combination of lock modifiers, because X matches a grab's modifiers
    // exactly. It either holds the key under each combination and returns true, or holds none and
    // leaves x11Key at 0.
    bool grab(HotKey& key) {
        key.x11Key = x11KeyFor(key.keyCode);
        if (!key.x11Key)
            return false;
        const unsigned mask = x11Modifiers(key.modifiers);
        gdk_x11_display_error_trap_push(gdkDisplay);
        for (unsigned lock : lockMasks)
            XGrabKey(display, int(key.x11Key), mask | lock, DefaultRootWindow(display), False, GrabModeAsync,
                     GrabModeAsync);
        // XGrabKey only queues a request, and a refusal comes back later as an X error. The round
        // trip makes such errors arrive while the trap is still in place; without it they would
        // miss the check below.
        XSync(display, False);
        if (gdk_x11_display_error_trap_pop(gdkDisplay) != 0) {
            // Some of the four grabs may have succeeded, so they are released. ungrab needs the
            // key code, which is why x11Key is cleared only afterwards.
            ungrab(key);
            key.x11Key = 0;
            return false;
        }
        // Connected with the first successful grab and then shared by later keys, so a key press
        // is looked up once however many keys there are.
        if (!xeventHandler)
            xeventHandler = g_signal_connect(gdkDisplay, "xevent", G_CALLBACK(xevent), this);
        return true;
    }

    // ---- Portal ----
    std::string requestPath(const std::string& token) const {
        // Builds the object path the portal will use for the request, so that it can be watched in
        // advance. The leading colon of the unique name is skipped and dots become underscores:
        // ":1.42" gives "1_42".
        std::string sender = g_dbus_connection_get_unique_name(bus) + 1;
        for (char& c : sender)
            if (c == '.')
                c = '_';
        return std::string(portalPath) + "/request/" + sender + "/" + token;
    }

    // Calls a portal method that answers through a Request object; `done` receives the results of a success. The
    // signals are matched by path and interface (a well-known sender name is not matched against its owner here).
    void callWithRequest(const char* method, GVariant* (*parameters)(Impl&, const std::string& token),
                         void (*done)(Impl&, GVariant* results)) {
        // A fresh number for each call gives each request a path of its own, so one answer cannot
        // be taken for another's.
        const std::string token = "plexmora" + std::to_string(nextToken++);
        struct Pending {
            Impl* self;
            void (*done)(Impl&, GVariant*);
        };
        // Subscribed before the method is called: a quick portal could otherwise answer before
        // anyone listens, and the answer would be lost.
        guint subscription = g_dbus_connection_signal_subscribe(
            bus, nullptr, requestInterface, "Response", requestPath(token).c_str(), nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
            [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* answer,
               gpointer data) {
                auto* pending = static_cast<Pending*>(data);
                guint32 response = 2;
                GVariant* results = nullptr;
                g_variant_get(answer, "(u@a{sv})", &response, &results);
                if (response == 0)
                    pending->done(*pending->self, results);
                else
                    log("The desktop did not bind the global shortcuts (answer " + std::to_string(response) + ")");
                g_variant_unref(results);
            },
            new Pending{this, done}, [](gpointer data) { delete static_cast<Pending*>(data); });
        requestSubscriptions.push_back(subscription);
        // The direct reply is ignored; the outcome is taken from the Response signal alone. The
        // call takes over the floating GVariant that the parameters function returns.
        g_dbus_connection_call(bus, portalName, portalPath, shortcutsInterface, method, parameters(*this, token),
                               nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr, nullptr);
    }

    // Runs in two passes. The first, without a session, asks for one and returns; the answer
    // stores the session and calls this again, which then binds the keys. Registering keys 1, 2
    // and 3 before the answer thus sends one CreateSession and then one BindShortcuts with the
    // three of them.
    void bindPortal() {
        if (session.empty()) {
            if (sessionRequested)
                return;
            // Set before the answer is there, so that further registrations in the meantime do not
            // ask for a second session.
            sessionRequested = true;
            callWithRequest(
                "CreateSession",
                [](Impl&, const std::string& token) {
                    GVariantBuilder options;
                    g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
                    g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string(token.c_str()));
                    g_variant_builder_add(&options, "{sv}", "session_handle_token",
                                          g_variant_new_string((token + "s").c_str()));
                    return g_variant_new("(a{sv})", &options);
                },
                [](Impl& self, GVariant* results) {
                    const gchar* handle = nullptr;
                    if (g_variant_lookup(results, "session_handle", "&s", &handle) && handle) {
                        self.session = handle;
                        // The session is set now, so this call goes straight to binding whatever
                        // the map holds at this moment.
                        self.bindPortal();
                    }
                });
            return;
        }
        callWithRequest(
            "BindShortcuts",
            [](Impl& self, const std::string& token) {
                GVariantBuilder shortcuts;
                g_variant_builder_init(&shortcuts, G_VARIANT_TYPE("a(sa{sv})"));
                // The whole map is sent with each call, not just the newest key. The identifier
                // travels as decimal text and is parsed back when the shortcut fires.
                for (const auto& [identifier, key] : self.keys) {
                    GVariantBuilder properties;
                    g_variant_builder_init(&properties, G_VARIANT_TYPE_VARDICT);
                    g_variant_builder_add(&properties, "{sv}", "description",
                                          g_variant_new_string(key.description.c_str()));
                    const std::string trigger = portalTrigger(key.keyCode, key.modifiers);
                    // A key without trigger text is still offered under its description, only
                    // without a suggested key.
                    if (!trigger.empty())
                        g_variant_builder_add(&properties, "{sv}", "preferred_trigger",
                                              g_variant_new_string(trigger.c_str()));
                    g_variant_builder_add(&shortcuts, "(sa{sv})", std::to_string(identifier).c_str(), &properties);
                }
                GVariantBuilder options;
                g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
                g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string(token.c_str()));
                return g_variant_new("(oa(sa{sv})sa{sv})", self.session.c_str(), &shortcuts, "", &options);
            },
            [](Impl&, GVariant*) {});
        // One subscription serves every key and later binding, so it is made only the first time
        // through.
        if (!activatedSubscription)
            activatedSubscription = g_dbus_connection_signal_subscribe(
                bus, nullptr, shortcutsInterface, "Activated", portalPath, nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
                [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* signal,
                   gpointer data) {
                    auto* self = static_cast<Impl*>(data);
                    const gchar* session = nullptr;
                    const gchar* shortcut = nullptr;
                    g_variant_get(signal, "(&o&sta{sv})", &session, &shortcut, nullptr, nullptr);
                    // The signal is matched by path and interface, which other sessions share, so
                    // the session handle decides whether it is ours. Both strings are borrowed
                    // from the signal and valid only during this callback.
                    if (!session || self->session != session || !shortcut)
                        return;
                    char* end = nullptr;
                    const unsigned long identifier = std::strtoul(shortcut, &end, 10);
                    // Text left over after the number means it is not one of our identifiers. A
                    // key unregistered in the meantime is not found in the map, and nothing runs.
                    if (end && !*end)
                        if (auto key = self->keys.find(uint32_t(identifier)); key != self->keys.end())
                            callLater(key->second.handler, key->first);
                },
                this, nullptr);
    }
};

// Tries the portal first, X11 second, and otherwise leaves the route Unavailable. The calls are
// synchronous, and the portal has one second to answer.
GtkGlobalShortcuts::GtkGlobalShortcuts() : m_impl(std::make_unique<Impl>()) {
    if (GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr)) {
        // Reading the interface's version shows that the portal really offers global shortcuts,
        // not merely that a portal is running. The number itself is not used.
        GVariant* version = g_dbus_connection_call_sync(
            bus, portalName, portalPath, "org.freedesktop.DBus.Properties", "Get",
            g_variant_new("(ss)", shortcutsInterface, "version"), G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NONE, 1000,
            nullptr, nullptr);
        if (version) {
            g_variant_unref(version);
            // The reference to the bus passes to the Impl, whose destructor releases it. Where the
            // portal does not answer, it is released below instead.
            m_impl->bus = bus;
            m_impl->route = Route::Portal;
            return;
        }
        g_object_unref(bus);
    }
    GdkDisplay* display = gdk_display_get_default();
    if (display && GDK_IS_X11_DISPLAY(display)) {
        m_impl->gdkDisplay = display;
        m_impl->display = gdk_x11_display_get_xdisplay(display);
        m_impl->route = Route::X11;
    }
}

GtkGlobalShortcuts::~GtkGlobalShortcuts() = default;

GtkGlobalShortcuts::Route GtkGlobalShortcuts::route() const {
    return m_impl->route;
}

bool GtkGlobalShortcuts::registerHotKey(uint32_t identifier, const std::string& description, uint16_t keyCode,
                                        uint64_t modifiers, Handler handler) {
    // An identifier names at most one key, so registering it again replaces the old one. The old
    // key is gone even if the new grab then fails.
    unregisterHotKey(identifier);
    HotKey key{description, keyCode, modifiers, std::move(handler), 0};
    switch (m_impl->route) {
    case Route::Unavailable:
        return false;
    case Route::X11:
        if (!m_impl->grab(key))
            return false;
        // Stored only after the grab, so the map holds the X key code that ungrab will need.
        m_impl->keys[identifier] = std::move(key);
        return true;
    case Route::Portal:
        // Stored before binding, because bindPortal reads the keys from the map.
        m_impl->keys[identifier] = std::move(key);
        m_impl->bindPortal();
        return true;
    }
    return false;
}

void GtkGlobalShortcuts::unregisterHotKey(uint32_t identifier) {
    auto found = m_impl->keys.find(identifier);
    if (found == m_impl->keys.end())
        return;
    // Must come before the erase, which destroys the key code and modifiers being released. On the
    // portal route it does nothing, and removal from the map is what silences the key.
    m_impl->ungrab(found->second);
    m_impl->keys.erase(found);
}

std::string GtkGlobalShortcuts::portalTrigger(uint16_t keyCode, uint64_t modifiers) {
    std::string key;
    // Searches the printable ASCII range for a key symbol with this key code and stops at the
    // first match.
    for (guint keyval = 0x20; keyval < 0x7f && key.empty(); ++keyval)
        if (GtkBackend::keyCodeOfKeyval(keyval) == keyCode)
            key = gdk_keyval_name(keyval);
    // Keys outside the printable range, tried only if the search above found nothing.
    for (guint keyval : {GDK_KEY_F1, GDK_KEY_F2, GDK_KEY_F3, GDK_KEY_F4, GDK_KEY_F5, GDK_KEY_F6, GDK_KEY_F7, GDK_KEY_F8,
                         GDK_KEY_F9, GDK_KEY_F10, GDK_KEY_F11, GDK_KEY_F12, GDK_KEY_Return, GDK_KEY_Tab, GDK_KEY_space,
                         GDK_KEY_Escape, GDK_KEY_Home, GDK_KEY_End, GDK_KEY_Page_Up, GDK_KEY_Page_Down, GDK_KEY_Left,
                         GDK_KEY_Right, GDK_KEY_Up, GDK_KEY_Down})
        if (key.empty() && GtkBackend::keyCodeOfKeyval(keyval) == keyCode)
            key = gdk_keyval_name(keyval);
    if (key.empty())
        return {};
    std::string trigger;
    if (modifiers & (CommandKeyMask))
        trigger += "CTRL+";
    if (modifiers & AlternateKeyMask)
        trigger += "ALT+";
    if (modifiers & ShiftKeyMask)
        trigger += "SHIFT+";
    if (modifiers & ControlKeyMask)
        trigger += "LOGO+";
    // Modifiers come in a fixed order before the key name: the Command and Shift flags with F5
    // give "CTRL+SHIFT+F5".
    return trigger + key;
}

// Grabbing, releasing and matching events all go through this mapping, so they agree on the mask.
// Command with Shift gives ControlMask | ShiftMask, which is 5; other flags are dropped. Its pairs
// match those of portalTrigger, so a key means the same on both routes.
unsigned GtkGlobalShortcuts::x11Modifiers(uint64_t modifiers) {
    unsigned mask = 0;
    if (modifiers & CommandKeyMask)
        mask |= ControlMask;
    if (modifiers & AlternateKeyMask)
        mask |= Mod1Mask;
    if (modifiers & ShiftKeyMask)
        mask |= ShiftMask;
    if (modifiers & ControlKeyMask)
        mask |= Mod4Mask;
    return mask;
}

} // namespace platform
