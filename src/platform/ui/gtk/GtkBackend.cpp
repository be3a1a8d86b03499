#include "platform/ui/gtk/GtkBackend.h"

#include "platform/ui/NativeWindowEffects.h"

#include "platform/ui/gtk/GtkAccessibility.h"
#include "platform/ui/gtk/GtkChrome.h"
#include "platform/ui/gtk/GtkGlobalShortcuts.h"
#include "platform/ui/gtk/GtkHostedWidget.h"
#include "platform/ui/gtk/GtkScreenCapture.h"
#include "platform/ui/gtk/GtkWebView.h"
#include "platform/ui/gtk/GtkWindowPlacement.h"
#include "platform/ui/gtk/WebKitModule.h"
#include "platform/ui/ScreenAccess.h"
#include "platform/ui/ScreenOrigin.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/Screen.h"
#include "platform/text/TextUtilities.h"
#include "platform/ui/Application.h"
#include "platform/ui/ClickCounter.h"
#include "platform/ui/ControlDrawing.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/FullScreen.h"
#include "platform/ui/Menu.h"
#include "platform/ui/OpenPanel.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/PrintOperation.h"
#include "platform/ui/SavePanel.h"
#include "platform/ui/TextInputClient.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowController.h"

#include <gdk/x11/gdkx.h>
#include <gtk/gtk.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <utility>

// A window's drawing area: it hands GTK the window's backing bitmap as nodes of its own (snapshotWindowArea).
struct PlexmoraWindowArea {
    GtkDrawingArea parent_instance;
};
struct PlexmoraWindowAreaClass {
    GtkDrawingAreaClass parent_class;
};

G_DEFINE_TYPE(PlexmoraWindowArea, plexmora_window_area, GTK_TYPE_DRAWING_AREA)

static void snapshotWindowArea(GtkWidget* area, GtkSnapshot* snapshot);

static void plexmora_window_area_class_init(PlexmoraWindowAreaClass* type) {
    GTK_WIDGET_CLASS(type)->snapshot = snapshotWindowArea;
}

static void plexmora_window_area_init(PlexmoraWindowArea*) {}

namespace platform {

namespace {

constexpr const char* privatePrefix = "application/x-plexmora-";
// How long a window's active state must hold before the window becomes key.
constexpr guint ActiveSettleMilliseconds = 30;

double seconds(guint32 time) {
    return time / 1000.0;
}

// The user's double-click interval.
double doubleClickSeconds() {
    int interval = 400;
    if (GtkSettings* settings = gtk_settings_get_default())
        g_object_get(settings, "gtk-double-click-time", &interval, nullptr);
    return interval / 1000.0;
}

uint64_t modifiersFromGdk(GdkModifierType state) {
    uint64_t flags = 0;
    if (state & GDK_SHIFT_MASK)
        flags |= ShiftKeyMask;
    if (state & GDK_CONTROL_MASK)
        flags |= CommandKeyMask;
    if (state & GDK_ALT_MASK)
        flags |= AlternateKeyMask;
    if (state & GDK_SUPER_MASK)
        flags |= ControlKeyMask;
    if (state & GDK_LOCK_MASK)
        flags |= AlphaShiftKeyMask;
    return flags;
}

// The key code and the characters of a GDK key.
struct KeyInfo {
    uint16_t code = 0xFFFF;
    std::string characters;
    std::string ignoringModifiers;
};

KeyInfo keyInfo(guint keyval) {
    auto functionKey = [](uint16_t code, char32_t c) {
        KeyInfo info{code, {}, {}};
        appendUtf8(info.characters, c);
        info.ignoringModifiers = info.characters;
        return info;
    };
    switch (keyval) {
    case GDK_KEY_Return:
        return {keycode::Return, "\r", "\r"};
    case GDK_KEY_KP_Enter:
        return {keycode::KeypadEnter, "\x03", "\x03"};
    case GDK_KEY_Tab:
        return {keycode::Tab, "\t", "\t"};
    case GDK_KEY_ISO_Left_Tab:
        return {keycode::Tab, "\x19", "\t"};
    case GDK_KEY_BackSpace:
        return {keycode::Delete, "\x7f", "\x7f"};
    case GDK_KEY_Escape:
        return {keycode::Escape, "\x1b", "\x1b"};
    case GDK_KEY_space:
        return {keycode::Space, " ", " "};
    case GDK_KEY_Delete:
        return functionKey(keycode::ForwardDelete, 0xF728);
    case GDK_KEY_Left:
        return functionKey(keycode::LeftArrow, LeftArrowFunctionKey);
    case GDK_KEY_Right:
        return functionKey(keycode::RightArrow, RightArrowFunctionKey);
    case GDK_KEY_Up:
        return functionKey(keycode::UpArrow, UpArrowFunctionKey);
    case GDK_KEY_Down:
        return functionKey(keycode::DownArrow, DownArrowFunctionKey);
    case GDK_KEY_Home:
        return functionKey(keycode::Home, HomeFunctionKey);
    case GDK_KEY_End:
        return functionKey(keycode::End, EndFunctionKey);
    case GDK_KEY_Page_Up:
        return functionKey(keycode::PageUp, PageUpFunctionKey);
    case GDK_KEY_Page_Down:
        return functionKey(keycode::PageDown, PageDownFunctionKey);
    default:
        break;
    }
    if (keyval >= GDK_KEY_F1 && keyval <= GDK_KEY_F12) {
        static const uint16_t codes[] = {keycode::F1, keycode::F2,  keycode::F3,  keycode::F4,
                                         keycode::F5, keycode::F6,  keycode::F7,  keycode::F8,
                                         keycode::F9, keycode::F10, keycode::F11, keycode::F12};
        return functionKey(codes[keyval - GDK_KEY_F1], F1FunctionKey + (keyval - GDK_KEY_F1));
    }
    KeyInfo info;
    gunichar c = gdk_keyval_to_unicode(keyval);
    gunichar lower = gdk_keyval_to_unicode(gdk_keyval_to_lower(keyval));
    if (c)
        appendUtf8(info.characters, c);
    if (lower)
        appendUtf8(info.ignoringModifiers, lower);
    static const std::map<char32_t, uint16_t> codes = {
        {'a', keycode::A},     {'s', keycode::S},        {'d', keycode::D},     {'f', keycode::F},
        {'h', keycode::H},     {'g', keycode::G},        {'z', keycode::Z},     {'x', keycode::X},
        {'c', keycode::C},     {'v', keycode::V},        {'b', keycode::B},     {'q', keycode::Q},
        {'w', keycode::W},     {'e', keycode::E},        {'r', keycode::R},     {'y', keycode::Y},
        {'t', keycode::T},     {'o', keycode::O},        {'u', keycode::U},     {'i', keycode::I},
        {'p', keycode::P},     {'l', keycode::L},        {'j', keycode::J},     {'k', keycode::K},
        {'n', keycode::N},     {'m', keycode::M},        {'1', keycode::One},   {'2', keycode::Two},
        {'3', keycode::Three}, {'4', keycode::Four},     {'5', keycode::Five},  {'6', keycode::Six},
        {'7', keycode::Seven}, {'8', keycode::Eight},    {'9', keycode::Nine},  {'0', keycode::Zero},
        {'-', keycode::Minus}, {'=', keycode::Equal},    {',', keycode::Comma}, {'.', keycode::Period},
        {'/', keycode::Slash}, {';', keycode::Semicolon}};
    if (auto it = codes.find(lower); it != codes.end())
        info.code = it->second;
    return info;
}

class GtkNativeWindow;

} // namespace

struct GtkBackend::Impl {
    GMainLoop* loop = nullptr;
    GApplication* application = nullptr;
    std::function<void(const std::vector<std::string>&)> openFiles;
    std::map<std::string, std::function<void(const std::string&)>> actions;
    std::unique_ptr<GtkGlobalShortcuts> shortcuts;
    bool followsAppearance = false;
    guint runLoopSource = 0;
    std::set<GtkNativeWindow*> windows;
    std::string cursorName = "default";
    bool publishScheduled = false;
};

namespace {

GtkBackend::Impl* s_impl = nullptr;

void pumpRunLoop() {
    RunLoop::main().runUntilIdle();
}

// One top-level GTK window with a drawing area that shows the window's backing bitmap; native widgets of its
// views lie over the area in the same overlay as the accessibility mirror.
class GtkNativeWindow : public NativeWindow, public GtkWidgetHost, public NativeWindowEffects {
    friend void snapshotNativeWindowArea(GtkWidget* area, GtkSnapshot* snapshot);

public:
    explicit GtkNativeWindow(Window& window) : m_window(window) {
        m_gtkWindow = GTK_WINDOW(gtk_window_new());
        g_object_ref_sink(m_gtkWindow);
        m_area = GTK_WIDGET(g_object_new(plexmora_window_area_get_type(), nullptr));
        g_object_set_data(G_OBJECT(m_area), "plexmora-native-window", this);
        gtk_widget_set_focusable(m_area, TRUE);
        gtk_widget_set_has_tooltip(m_area, TRUE);
        gtk_window_set_resizable(m_gtkWindow, (window.styleMask() & Window::Resizable) != 0);
        gtk_window_set_decorated(m_gtkWindow, (window.styleMask() & Window::Titled) != 0);
        gtk_window_set_title(m_gtkWindow, window.title().c_str());
        m_box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
        gtk_widget_set_vexpand(m_area, TRUE);
        gtk_widget_set_hexpand(m_area, TRUE);
        // The drawing area carries the mirror of the window's accessibility tree over it.
        GtkWidget* overlay = gtk_overlay_new();
        m_overlay = GTK_OVERLAY(overlay);
        gtk_overlay_set_child(GTK_OVERLAY(overlay), m_area);
        gtk_box_append(GTK_BOX(m_box), overlay);
        m_accessibility = std::make_unique<GtkAccessibilityMirror>(window, overlay);
        gtk_window_set_child(m_gtkWindow, m_box);
        m_chrome = std::make_unique<GtkChrome>(window, m_gtkWindow, GTK_BOX(m_box), m_area);
        if (window.showsMainMenu() || window.toolbar())
            m_chrome->rebuild();
        sizeTo(window.frame().size);
        g_signal_connect(m_area, "resize", G_CALLBACK(&GtkNativeWindow::resized), this);
        g_signal_connect(m_area, "query-tooltip", G_CALLBACK(&GtkNativeWindow::queryTooltip), this);
        g_signal_connect(m_gtkWindow, "close-request", G_CALLBACK(&GtkNativeWindow::closeRequest), this);
        // A titled window follows where the window manager puts it and where the user moves it, and so do its
        // child windows.
        if (GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(m_gtkWindow));
            (window.styleMask() & Window::Titled) && GDK_IS_X11_DISPLAY(display))
            m_moveWatch = g_signal_connect(display, "xevent", G_CALLBACK(&GtkNativeWindow::configured), this);
        g_signal_connect(m_gtkWindow, "notify::is-active", G_CALLBACK(&GtkNativeWindow::activeChanged), this);

        // GTK sends a press to the widget it last saw the pointer over, and the drag that follows to the same
        // widget. A borderless panel that we move under a resting pointer (one that follows the pointer) has seen
        // it over none, so its press and the drag's implicit grab land on the toplevel: there the click and motion
        // controllers listen on the toplevel, which the area's own events reach as well.
        const bool followsPointer =
            (window.styleMask() & Window::NonactivatingPanel) && !(window.styleMask() & Window::Titled);
        m_pointerWidget = followsPointer ? GTK_WIDGET(m_gtkWindow) : m_area;
        GtkGesture* click = gtk_gesture_click_new();
        gtk_gesture_single_set_button(GTK_GESTURE_SINGLE(click), 0);
        g_signal_connect(click, "pressed", G_CALLBACK(&GtkNativeWindow::pressed), this);
        g_signal_connect(click, "released", G_CALLBACK(&GtkNativeWindow::released), this);
        gtk_widget_add_controller(m_pointerWidget, GTK_EVENT_CONTROLLER(click));

        GtkEventController* motion = gtk_event_controller_motion_new();
        g_signal_connect(motion, "motion", G_CALLBACK(&GtkNativeWindow::motion), this);
        gtk_widget_add_controller(m_pointerWidget, motion);

        GtkEventController* scroll = gtk_event_controller_scroll_new(GTK_EVENT_CONTROLLER_SCROLL_BOTH_AXES);
        g_signal_connect(scroll, "scroll", G_CALLBACK(&GtkNativeWindow::scrolled), this);
        gtk_widget_add_controller(m_area, scroll);

        GtkGesture* zoom = gtk_gesture_zoom_new();
        g_signal_connect(zoom, "scale-changed", G_CALLBACK(&GtkNativeWindow::zoomed), this);
        g_signal_connect(zoom, "begin", G_CALLBACK(&GtkNativeWindow::zoomBegan), this);
        g_signal_connect(zoom, "end", G_CALLBACK(&GtkNativeWindow::zoomEnded), this);
        m_zoom = zoom;
        gtk_widget_add_controller(m_area, GTK_EVENT_CONTROLLER(zoom));

        GtkEventController* keys = gtk_event_controller_key_new();
        g_signal_connect(keys, "key-pressed", G_CALLBACK(&GtkNativeWindow::keyPressed), this);
        g_signal_connect(keys, "key-released", G_CALLBACK(&GtkNativeWindow::keyReleased), this);
        // Text comes through the input method: a key it takes (a letter, a compose sequence, a character of
        // a script typed through a method) arrives as its commit.
        m_inputMethod = gtk_im_multicontext_new();
        gtk_im_context_set_client_widget(m_inputMethod, m_area);
        g_signal_connect(m_inputMethod, "commit", G_CALLBACK(&GtkNativeWindow::committed), this);
        g_signal_connect(m_inputMethod, "preedit-changed", G_CALLBACK(&GtkNativeWindow::preeditChanged), this);
        gtk_event_controller_key_set_im_context(GTK_EVENT_CONTROLLER_KEY(keys), m_inputMethod);
        m_keys = keys;
        gtk_widget_add_controller(GTK_WIDGET(m_gtkWindow), keys);
        // Tab and Shift+Tab typed into the drawing area are the window's own keys (its views', then its key-view
        // loop), taken before GTK's focus chain moves the focus out of the area, and so is Shift+F10 (the views'
        // context menu), before the menu bar takes it for F10; in GTK's own widgets they stay theirs.
        GtkEventController* tabs = gtk_event_controller_key_new();
        gtk_event_controller_set_propagation_phase(tabs, GTK_PHASE_CAPTURE);
        g_signal_connect(tabs, "key-pressed", G_CALLBACK(&GtkNativeWindow::tabPressed), this);
        gtk_widget_add_controller(GTK_WIDGET(m_gtkWindow), tabs);

        GtkDropTarget* drop =
            gtk_drop_target_new(G_TYPE_INVALID, GdkDragAction(GDK_ACTION_COPY | GDK_ACTION_MOVE | GDK_ACTION_LINK));
        GType types[] = {GDK_TYPE_FILE_LIST, G_TYPE_STRING};
        gtk_drop_target_set_gtypes(drop, types, G_N_ELEMENTS(types));
        g_signal_connect(drop, "enter", G_CALLBACK(&GtkNativeWindow::dropMotion), this);
        g_signal_connect(drop, "motion", G_CALLBACK(&GtkNativeWindow::dropMotion), this);
        g_signal_connect(drop, "leave", G_CALLBACK(&GtkNativeWindow::dropLeave), this);
        g_signal_connect(drop, "drop", G_CALLBACK(&GtkNativeWindow::dropped), this);
        gtk_widget_add_controller(m_area, GTK_EVENT_CONTROLLER(drop));
        // Drags between this program's own windows carry private types: the drag pasteboard already holds
        // what the source put there, so the drop is taken without reading it through GDK.
        g_signal_connect(drop, "accept", G_CALLBACK(+[](GtkDropTarget*, GdkDrop* d, gpointer) -> gboolean {
                             GdkContentFormats* formats = gdk_drop_get_formats(d);
                             return !gdk_drop_get_drag(d) &&
                                    (gdk_content_formats_contain_gtype(formats, GDK_TYPE_FILE_LIST) ||
                                     gdk_content_formats_contain_gtype(formats, G_TYPE_STRING));
                         }),
                         nullptr);
        GtkDropTargetAsync* local = gtk_drop_target_async_new(
            nullptr, GdkDragAction(GDK_ACTION_COPY | GDK_ACTION_MOVE | GDK_ACTION_LINK));
        g_signal_connect(local, "accept", G_CALLBACK(+[](GtkDropTargetAsync*, GdkDrop* d, gpointer) -> gboolean {
                             return gdk_drop_get_drag(d) != nullptr;
                         }),
                         nullptr);
        g_signal_connect(local, "drag-enter", G_CALLBACK(&GtkNativeWindow::localDropMotion), this);
        g_signal_connect(local, "drag-motion", G_CALLBACK(&GtkNativeWindow::localDropMotion), this);
        g_signal_connect(local, "drag-leave", G_CALLBACK(&GtkNativeWindow::localDropLeave), this);
        g_signal_connect(local, "drop", G_CALLBACK(&GtkNativeWindow::localDropped), this);
        gtk_widget_add_controller(m_area, GTK_EVENT_CONTROLLER(local));

        gtk_widget_set_cursor_from_name(m_area, s_impl->cursorName.c_str());
        s_impl->windows.insert(this);
    }

    ~GtkNativeWindow() override {
        if (s_impl)
            s_impl->windows.erase(this);
        if (m_activeSettling)
            g_source_remove(m_activeSettling);
        if (m_framingWatch)
            g_signal_handler_disconnect(gtk_widget_get_display(GTK_WIDGET(m_gtkWindow)), m_framingWatch);
        if (m_moveWatch)
            g_signal_handler_disconnect(gtk_widget_get_display(GTK_WIDGET(m_gtkWindow)), m_moveWatch);
        if (m_placeTaking)
            g_source_remove(m_placeTaking);
        g_signal_handlers_disconnect_by_data(m_gtkWindow, this);
        g_signal_handlers_disconnect_by_data(m_area, this);
        g_signal_handlers_disconnect_by_data(m_inputMethod, this);
        gtk_im_context_set_client_widget(m_inputMethod, nullptr);
        g_object_unref(m_inputMethod);
        m_accessibility.reset();
        m_chrome.reset();
        g_object_set_data(G_OBJECT(m_area), "plexmora-native-window", nullptr);
        clearShownNodes();
        gtk_window_destroy(m_gtkWindow);
        g_object_unref(m_gtkWindow);
        if (m_modalGroup)
            g_object_unref(m_modalGroup);
    }

    void show(bool makeKey) override {
        const bool visible = gtk_widget_get_visible(GTK_WIDGET(m_gtkWindow));
        if (!visible && m_window.ignoresMouseEvents())
            passClicksFromTheStart();
        GtkNativeWindow* over = visible ? nullptr : windowToHangFrom();
        if (over)
            gtk_window_set_transient_for(m_gtkWindow, over->m_gtkWindow);
        else if (!visible)
            over = documentWindowToCascadeFrom();
        if (!makeKey && !visible && !takesFocusWhenShown()) {
            // Mapped with a user time of 0, which tells the window manager not to give it the keyboard.
            gtk_widget_realize(GTK_WIDGET(m_gtkWindow));
            GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(m_gtkWindow));
            if (surface && GDK_IS_X11_SURFACE(surface))
                gdk_x11_surface_set_user_time(surface, 0);
            gtk_widget_set_visible(GTK_WIDGET(m_gtkWindow), TRUE);
        } else if (makeKey || !visible) {
            gtk_window_present(m_gtkWindow);
            gtk_widget_grab_focus(m_area);
        }
        placeOnScreen(m_window.frame());
        if (!visible && !m_unmanaged)
            raiseUnmanagedWindows();
        if (over && placeOver(*over) && !m_place->withOwnFrame)
            placeAgainOnceFramed();
        // The bar was built before the window became key and main, its items validated for the window then main.
        if (makeKey)
            m_chrome->syncSoon();
    }
    bool placeOver(GtkNativeWindow& over) {
        m_place = placeOverWindow(m_gtkWindow, over.m_gtkWindow, over.m_area,
                                  m_window.isSheet()                               ? WindowPlacement::UnderTitleBar
                                  : m_window.parentWindow()                        ? WindowPlacement::Beside
                                  : (m_window.styleMask() & Window::UtilityWindow) ? WindowPlacement::ContentCorner
                                  : isDocumentWindow(m_window)                     ? WindowPlacement::Cascaded
                                                                                   : WindowPlacement::Centred);
        return m_place.has_value();
    }
    // Whether the window stands where it was placed over its window, its own frame taken into account; also true
    // for a window placed over none.
    bool standsWherePlaced() const {
        return !m_framingWatch && (!m_place || (m_place->withOwnFrame && standsAt(m_gtkWindow, *m_place)));
    }
    // A window placed before the window manager framed it is placed again once framed, with its own frame's borders
    // (the title bar a frame adds above a sheet would else cover its window's menu bar).
    void placeAgainOnceFramed() {
        GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(m_gtkWindow));
        if (m_framingWatch || !GDK_IS_X11_DISPLAY(display))
            return;
        // A window left to no window manager, or one without a manager that tells its frames' extents, gets no
        // frame: the place is final.
        if (m_unmanaged ||
            !gdk_x11_screen_supports_net_wm_hint(gdk_x11_display_get_screen(display), "_NET_FRAME_EXTENTS")) {
            m_place->withOwnFrame = true;
            return;
        }
        m_framingWatch = g_signal_connect(display, "xevent", G_CALLBACK(&GtkNativeWindow::framingEvent), this);
    }
    static gboolean framingEvent(GdkX11Display* display, gpointer event, gpointer data) {
        auto* self = static_cast<GtkNativeWindow*>(data);
        if (!isFrameExtentsEvent(self->m_gtkWindow, event))
            return FALSE;
        g_signal_handler_disconnect(display, self->m_framingWatch);
        self->m_framingWatch = 0;
        if (GtkNativeWindow* over = gtk_widget_get_visible(GTK_WIDGET(self->m_gtkWindow)) ? self->windowToPlaceOver()
                                                                                          : nullptr)
            self->placeOver(*over);
        return FALSE;
    }
    // A window that takes no clicks gets its empty input region before it is mapped. A window manager frames a
    // window with the region it had when the manager took it and follows only later changes: the frame around
    // one made empty at the map or before it took the pointer, all along or until the manager caught up. A
    // borderless one (a splash picture) is left to no window manager at all: it shows without a frame, where its
    // frame says, and takes neither the keyboard nor the pointer.
    void passClicksFromTheStart() {
        gtk_widget_realize(GTK_WIDGET(m_gtkWindow));
        GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(m_gtkWindow));
        GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(m_gtkWindow));
        if (!(m_window.styleMask() & Window::Titled) && surface && GDK_IS_X11_DISPLAY(display)) {
            XSetWindowAttributes attributes{};
            attributes.override_redirect = True;
            XChangeWindowAttributes(gdk_x11_display_get_xdisplay(display), gdk_x11_surface_get_xid(surface),
                                    CWOverrideRedirect, &attributes);
            m_unmanaged = true;
        }
        setIgnoresMouseEvents(true);
    }
    // A window the window manager does not stack stays above the program's windows shown after it.
    void raiseUnmanagedWindows() {
        GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(m_gtkWindow));
        if (!GDK_IS_X11_DISPLAY(display))
            return;
        for (GtkNativeWindow* other : s_impl->windows) {
            GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(other->m_gtkWindow));
            if (other != this && other->m_unmanaged && surface && gtk_widget_get_visible(GTK_WIDGET(other->m_gtkWindow)))
                XRaiseWindow(gdk_x11_display_get_xdisplay(display), gdk_x11_surface_get_xid(surface));
        }
        XFlush(gdk_x11_display_get_xdisplay(display));
    }
    static bool isDocumentWindow(const Window& window) {
        return window.windowController() && window.windowController()->document();
    }
    Window* frontmostOtherDocumentWindow() const {
        for (auto& window : Application::shared().windows())
            if (window.get() != &m_window && window->isVisible() && isDocumentWindow(*window))
                return window.get();
        return nullptr;
    }
    // The window a titled window hangs from while it shows, as its transient parent: a sheet's parent, a titled
    // child window's parent, else (for an alert, a panel, a tool window) the frontmost document window.
    GtkNativeWindow* windowToHangFrom() const {
        if (!(m_window.styleMask() & Window::Titled) || (m_window.styleMask() & Window::NonactivatingPanel))
            return nullptr;
        Window* parent = m_window.isSheet() ? m_window.sheetParent() : m_window.parentWindow();
        if (!parent && !isDocumentWindow(m_window))
            parent = frontmostOtherDocumentWindow();
        return shownOtherThanThis(parent);
    }
    // A new document window opens a step down and right of the frontmost other one, not hanging from it: the window
    // manager would put it where it overlaps least, as often as not the screen's corner.
    GtkNativeWindow* documentWindowToCascadeFrom() const {
        return isDocumentWindow(m_window) ? shownOtherThanThis(frontmostOtherDocumentWindow()) : nullptr;
    }
    GtkNativeWindow* windowToPlaceOver() const {
        GtkNativeWindow* over = windowToHangFrom();
        return over ? over : documentWindowToCascadeFrom();
    }
    GtkNativeWindow* shownOtherThanThis(Window* window) const {
        auto* native = window ? dynamic_cast<GtkNativeWindow*>(window->nativeWindow()) : nullptr;
        return native && native != this && gtk_widget_get_visible(GTK_WIDGET(native->m_gtkWindow)) ? native : nullptr;
    }
    // Windows that never take the keyboard (a borderless legend or picker, a non-activating panel) leave it
    // where it is when they appear.
    bool takesFocusWhenShown() const {
        return m_window.canBecomeKeyWindow() && !(m_window.styleMask() & Window::NonactivatingPanel);
    }
    void hide() override { gtk_widget_set_visible(GTK_WIDGET(m_gtkWindow), FALSE); }
    // Without a compositor a translucent window shows black where its picture was: it stays opaque instead.
    void setAlphaValue(double alpha) override {
        if (gdk_display_is_composited(gtk_widget_get_display(GTK_WIDGET(m_gtkWindow))))
            gtk_widget_set_opacity(GTK_WIDGET(m_gtkWindow), alpha);
    }
    void displayNow() override {
        const uint64_t before = m_drawings;
        const gint64 deadline = g_get_monotonic_time() + G_USEC_PER_SEC;
        while (m_drawings == before && gtk_widget_get_visible(GTK_WIDGET(m_gtkWindow)) &&
               g_get_monotonic_time() < deadline) {
            if (!g_main_context_iteration(nullptr, FALSE))
                g_usleep(2000);
            // The loop may have closed the window and freed this native window with it.
            if (!s_impl || !s_impl->windows.count(this))
                return;
        }
    }
    void whenDrawn(std::function<void()> then) override {
        if (m_drawings > 0)
            then();
        else
            m_whenDrawn = std::move(then);
    }
    // An empty input region passes every click to the window below; none takes the whole surface again.
    void setIgnoresMouseEvents(bool ignores) override {
        GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(m_gtkWindow));
        if (!surface)
            return;
        cairo_region_t* empty = ignores ? cairo_region_create() : nullptr;
        gdk_surface_set_input_region(surface, empty);
        if (empty)
            cairo_region_destroy(empty);
    }
    void setTitle(const std::string& title) override { gtk_window_set_title(m_gtkWindow, title.c_str()); }
    void setFrame(const Rect& frame) override {
        if (m_applyingNativeSize)
            return;
        sizeTo(frame.size);
        placeOnScreen(frame);
    }
    // The window's size for a content of the given size, as its default size: the content and the chrome around it
    // (title bar, menu bar, borders), measured with the drawing area asking for that content for a moment. The area
    // then asks only for the window's minimum size, so that the user and the window manager can make a resizable
    // window smaller again; a window of a fixed size keeps asking for its size. A full-screen window leaves out its
    // bars: there, and once they are hidden on the way into full screen, the chrome measured before is used.
    void sizeTo(Size content) {
        const int width = std::max(1, int(content.width)), height = std::max(1, int(content.height));
        GtkDrawingArea* area = GTK_DRAWING_AREA(m_area);
        gtk_drawing_area_set_content_width(area, width);
        gtk_drawing_area_set_content_height(area, height);
        if (!gtk_window_is_fullscreen(m_gtkWindow) && m_chrome->barsShown()) {
            int windowWidth = 0, windowHeight = 0;
            gtk_widget_measure(GTK_WIDGET(m_gtkWindow), GTK_ORIENTATION_HORIZONTAL, -1, &windowWidth, nullptr, nullptr,
                               nullptr);
            gtk_widget_measure(GTK_WIDGET(m_gtkWindow), GTK_ORIENTATION_VERTICAL, windowWidth, &windowHeight, nullptr,
                               nullptr, nullptr);
            m_chromeWidth = std::max(0, windowWidth - width);
            m_chromeHeight = std::max(0, windowHeight - height);
        }
        if (gtk_window_get_resizable(m_gtkWindow)) {
            const Size least = m_window.minSize();
            gtk_drawing_area_set_content_width(area, std::clamp(int(least.width), 1, width));
            gtk_drawing_area_set_content_height(area, std::clamp(int(least.height), 1, height));
        }
        gtk_window_set_default_size(m_gtkWindow, width + m_chromeWidth, height + m_chromeHeight);
    }
    // The chrome as the window shows it now, for a window about to fill the screen: measured at the least width
    // it may be lower than at the window's real width, where header bar items may take more rows.
    void keepShownChrome() {
        GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(m_gtkWindow));
        if (!surface || gtk_window_is_fullscreen(m_gtkWindow) || !m_chrome->barsShown() ||
            !gtk_widget_get_mapped(m_area) || gtk_widget_get_width(m_area) <= 0)
            return;
        m_chromeWidth = std::max(0, gdk_surface_get_width(surface) - gtk_widget_get_width(m_area));
        m_chromeHeight = std::max(0, gdk_surface_get_height(surface) - gtk_widget_get_height(m_area));
    }
    void flush(const std::vector<Rect>& rects) override {
        // The painted rects in the area's pixels, from the top left.
        const double height = m_window.frame().height();
        for (const Rect& rect : rects) {
            const Rect integral = rect.integral();
            m_painted.push_back({int(integral.minX()), int(height - integral.maxY()), int(integral.width()),
                                 int(integral.height())});
        }
        gtk_widget_queue_draw(m_area);
        m_accessibility->scheduleRefresh();
    }
    void setTransientFor(Window* parent) override {
        auto* native = parent ? dynamic_cast<GtkNativeWindow*>(parent->nativeWindow()) : nullptr;
        gtk_window_set_transient_for(m_gtkWindow, native ? native->m_gtkWindow : nullptr);
        // A sheet is modal to its window alone, which takes no input while it shows (Window::sendEvent); it is not
        // modal to GTK or the window manager, which would hold the rest of the program, and the menu bar of its
        // window, from the user.
    }

    void setModalFor(Window* parent) override {
        // Only stacked above its parent: the application keeps other windows from input while it runs. With
        // GTK's modal flag set here, the alert took no clicks under a window manager.
        auto* native = parent ? dynamic_cast<GtkNativeWindow*>(parent->nativeWindow()) : nullptr;
        if (native == this || m_window.isSheet())
            return;
        gtk_window_set_transient_for(m_gtkWindow, native ? native->m_gtkWindow : nullptr);
        // The modal window stands in a window group of its own while it runs, so that no grab held in its
        // parent's group swallows its clicks and keys.
        if (parent) {
            if (!m_modalGroup)
                m_modalGroup = gtk_window_group_new();
            gtk_window_group_add_window(m_modalGroup, m_gtkWindow);
        } else if (m_modalGroup && gtk_window_has_group(m_gtkWindow) &&
                   gtk_window_get_group(m_gtkWindow) == m_modalGroup) {
            // Ended once already (a window closed while its session ends is ended again): GTK warns of a window
            // that is not in the group.
            gtk_window_group_remove_window(m_modalGroup, m_gtkWindow);
        }
    }

    // The content keeps its size: the window grows or shrinks by the chrome's change.
    void chromeDidChange() override {
        m_chrome->rebuild();
        sizeTo(m_window.frame().size);
    }
    // A main menu set after the window was made brings its menu bar, which changes the chrome as well.
    void mainMenuDidChange() {
        const bool hadMenuBar = m_chrome->hasMenuBar();
        m_chrome->rebuild();
        if (m_chrome->hasMenuBar() != hadMenuBar)
            sizeTo(m_window.frame().size);
    }
    std::optional<Rect> rectOfToolbarItem(const ToolbarItem& item) override {
        auto bounds = m_chrome->toolBounds(item, m_area);
        if (!bounds)
            return std::nullopt;
        const double height = m_window.frame().height();
        return Rect{bounds->origin.x, height - bounds->origin.y - bounds->size.height, bounds->size.width,
                    bounds->size.height};
    }
    bool addTickCallback(std::function<bool(double)> tick) override {
        if (!gtk_widget_get_mapped(m_area))
            return false;
        using Tick = std::function<bool(double)>;
        gtk_widget_add_tick_callback(
            m_area,
            [](GtkWidget*, GdkFrameClock* clock, gpointer data) -> gboolean {
                const double time = double(gdk_frame_clock_get_frame_time(clock)) / 1e6;
                return (*static_cast<Tick*>(data))(time) ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
            },
            new Tick(std::move(tick)), [](gpointer data) { delete static_cast<Tick*>(data); });
        return true;
    }
    std::optional<Point> screenOrigin() override {
        GdkDisplay* display = gdk_display_get_default();
        GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(m_gtkWindow));
        // A window just mapped has its area laid out only in the next frame: until then the area stands at the
        // window's top, over the place of the bars.
        if (!surface || !GDK_IS_X11_DISPLAY(display) || !gtk_widget_get_mapped(m_area) ||
            gtk_widget_get_width(m_area) <= 0 || gtk_widget_get_height(m_area) <= 0)
            return std::nullopt;
        double sx = 0, sy = 0;
        gtk_native_get_surface_transform(GTK_NATIVE(m_gtkWindow), &sx, &sy);
        graphene_point_t origin = GRAPHENE_POINT_INIT(0, 0), inWindow;
        if (!gtk_widget_compute_point(m_area, GTK_WIDGET(m_gtkWindow), &origin, &inWindow))
            return std::nullopt;
        ::Display* xdisplay = gdk_x11_display_get_xdisplay(display);
        ::Window child;
        int rootX = 0, rootY = 0;
        XTranslateCoordinates(xdisplay, gdk_x11_surface_get_xid(surface), DefaultRootWindow(xdisplay), 0, 0, &rootX,
                              &rootY, &child);
        const double top = rootY + sy + inWindow.y;
        return Point{rootX + sx + inWindow.x, DisplayHeight(xdisplay, DefaultScreen(xdisplay)) - top -
                                                  m_window.frame().height()};
    }
    GtkChrome& chrome() { return *m_chrome; }
    GtkAccessibilityMirror& accessibility() { return *m_accessibility; }
    uint64_t paintedFrames() const { return m_paintedFrames; }
    uint64_t keyPresses() const { return m_keyPresses; }
    void setCursorName(const std::string& name) { gtk_widget_set_cursor_from_name(m_area, name.c_str()); }
    GtkWindow* gtkWindow() const { return m_gtkWindow; }
    GtkWidget* area() const { return m_area; }
    GtkOverlay* hostOverlay() const override { return m_overlay; }
    GtkIMContext* inputMethod() const { return m_inputMethod; }
    GtkGesture* zoomGesture() const { return m_zoom; }
    Window& window() const { return m_window; }

    // A non-activating panel (such as one that follows the pointer) and a borderless child window (a popover
    // beside its anchor) are placed where their frames say, above the other windows; GTK leaves the places of
    // other windows to the window manager.
    void placeOnScreen(const Rect& frame) {
        const bool borderlessChild = m_window.parentWindow() && !(m_window.styleMask() & Window::Titled);
        if (!(m_window.styleMask() & Window::NonactivatingPanel) && !borderlessChild)
            return;
        GdkDisplay* display = gdk_display_get_default();
        GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(m_gtkWindow));
        if (!surface || !GDK_IS_X11_DISPLAY(display))
            return;
        ::Display* xdisplay = gdk_x11_display_get_xdisplay(display);
        const int rootWidth = DisplayWidth(xdisplay, DefaultScreen(xdisplay));
        const int rootHeight = DisplayHeight(xdisplay, DefaultScreen(xdisplay));
        const int width = int(std::max(1.0, frame.width())), height = int(std::max(1.0, frame.height()));
        // Only ever inside the screen: GTK lays out nothing sound for a surface that lies partly beyond it.
        const int x = std::clamp(int(frame.origin.x), 0, std::max(0, rootWidth - width));
        const int y =
            std::clamp(rootHeight - int(frame.origin.y + frame.height()), 0, std::max(0, rootHeight - height));
        XMoveResizeWindow(xdisplay, gdk_x11_surface_get_xid(surface), x, y, unsigned(width), unsigned(height));
        if (gtk_widget_get_visible(GTK_WIDGET(m_gtkWindow)))
            XRaiseWindow(xdisplay, gdk_x11_surface_get_xid(surface));
        XFlush(xdisplay);
    }

private:
    Point toWindow(double x, double y) const { return {x, m_window.frame().height() - y}; }
    // A point of the pointer controllers' widget in the window's coordinates.
    Point pointerToWindow(double x, double y) const {
        graphene_point_t at = GRAPHENE_POINT_INIT(float(x), float(y)), inArea = at;
        if (m_pointerWidget != m_area && !gtk_widget_compute_point(m_pointerWidget, m_area, &at, &inArea))
            inArea = at;
        return toWindow(inArea.x, inArea.y);
    }

    void deliver(const Event& event) {
        auto keep = m_window.shared_from_this();
        Application::shared().handleNativeEvent(event);
        pumpRunLoop();
        if (s_impl && s_impl->windows.count(this))
            m_chrome->sync();
    }

    // The backing bitmap goes to GTK as a picture of the whole with patches over it, one for each rect painted
    // since: GTK then redraws only where a patch came or went, not the whole window for a small change (a
    // progress bar's step, a caret). A window that is not opaque throughout, or whose patches would be many or
    // large, is given whole again.
    void snapshotArea(GtkSnapshot* snapshot) {
        ++m_paintedFrames;
        m_window.displayIfNeeded();
        auto& bitmap = m_window.backingBitmap();
        if (!bitmap) {
            m_painted.clear();
            return;
        }
        const int width = bitmap->pixelsWide(), height = bitmap->pixelsHigh();
        const cairo_rectangle_int_t whole{0, 0, width, height};
        int64_t patchedArea = 0;
        for (const auto& rect : m_painted)
            patchedArea += int64_t(rect.width) * rect.height;
        if (!m_wholeNode || bitmap.get() != m_shownBitmap || width != m_shownSize.width ||
            height != m_shownSize.height || m_window.backgroundColor().alphaComponent() < 1 ||
            m_patches.size() + m_painted.size() > MaximumPatches || patchedArea * 4 > int64_t(width) * height) {
            clearShownNodes();
            m_wholeNode = nodeOfBitmap(*bitmap, whole);
            m_shownBitmap = bitmap.get();
            m_shownSize = {0, 0, width, height};
        } else {
            for (auto rect : m_painted) {
                int x1 = std::max(0, rect.x), y1 = std::max(0, rect.y);
                int x2 = std::min(width, rect.x + rect.width), y2 = std::min(height, rect.y + rect.height);
                if (x2 <= x1 || y2 <= y1)
                    continue;
                rect = {x1, y1, x2 - x1, y2 - y1};
                // A patch that the new one covers goes.
                std::erase_if(m_patches, [&](const Patch& patch) {
                    const auto& old = patch.rect;
                    const bool covered = old.x >= rect.x && old.y >= rect.y && old.x + old.width <= rect.x + rect.width &&
                                         old.y + old.height <= rect.y + rect.height;
                    if (covered)
                        gsk_render_node_unref(patch.node);
                    return covered;
                });
                m_patches.push_back({rect, nodeOfBitmap(*bitmap, rect)});
            }
        }
        m_painted.clear();
        gtk_snapshot_append_node(snapshot, m_wholeNode);
        for (const auto& patch : m_patches)
            gtk_snapshot_append_node(snapshot, patch.node);
        if (m_window.draggedImage()) {
            const graphene_rect_t bounds = GRAPHENE_RECT_INIT(0, 0, float(width), float(height));
            cairo_t* cr = gtk_snapshot_append_cairo(snapshot, &bounds);
            drawDraggedImage(cr);
            cairo_destroy(cr);
        }
        ++m_drawings;
        if (m_whenDrawn)
            std::exchange(m_whenDrawn, nullptr)();
    }

    // A node showing the rect of the bitmap, from a copy of its pixels: a node drawing from the bitmap itself
    // would keep it as a snapshot that cairo copies whole once the bitmap is painted again. The copy lives as
    // long as the node's recording: freed before, it would be copied again for the snapshot the recording holds
    // (a whole window's pixels for the first frame).
    static GskRenderNode* nodeOfBitmap(const BitmapImageRep& bitmap, const cairo_rectangle_int_t& rect) {
        cairo_surface_t* source = bitmap.surface();
        cairo_surface_flush(source);
        // Not cleared first: the copy covers it whole.
        const cairo_format_t format = cairo_image_surface_get_format(source);
        const int stride = cairo_format_stride_for_width(format, rect.width);
        auto* data = static_cast<unsigned char*>(g_malloc(size_t(stride) * size_t(std::max(rect.height, 1))));
        cairo_surface_t* pixels = cairo_image_surface_create_for_data(data, format, rect.width, rect.height, stride);
        static cairo_user_data_key_t dataKey;
        if (cairo_surface_set_user_data(pixels, &dataKey, data, g_free) != CAIRO_STATUS_SUCCESS)
            g_free(data); // an error surface, which draws nothing
        cairo_t* copy = cairo_create(pixels);
        cairo_set_source_surface(copy, source, -rect.x, -rect.y);
        cairo_set_operator(copy, CAIRO_OPERATOR_SOURCE);
        cairo_paint(copy);
        cairo_destroy(copy);
        const graphene_rect_t bounds = GRAPHENE_RECT_INIT(float(rect.x), float(rect.y), float(rect.width),
                                                          float(rect.height));
        GskRenderNode* node = gsk_cairo_node_new(&bounds);
        cairo_t* cr = gsk_cairo_node_get_draw_context(node);
        cairo_set_source_surface(cr, pixels, rect.x, rect.y);
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_paint(cr);
        cairo_destroy(cr);
        static cairo_user_data_key_t pixelsKey;
        cairo_surface_t* recording = gsk_cairo_node_get_surface(node);
        if (!recording || cairo_surface_set_user_data(recording, &pixelsKey, pixels, [](void* copy) {
                              cairo_surface_destroy(static_cast<cairo_surface_t*>(copy));
                          }) != CAIRO_STATUS_SUCCESS)
            cairo_surface_destroy(pixels);
        return node;
    }

    void clearShownNodes() {
        if (m_wholeNode)
            gsk_render_node_unref(m_wholeNode);
        m_wholeNode = nullptr;
        for (const auto& patch : m_patches)
            gsk_render_node_unref(patch.node);
        m_patches.clear();
    }

    // The image of a drag of ours over the window, over the content.
    void drawDraggedImage(cairo_t* cr) const {
        const auto& image = m_window.draggedImage();
        auto rep = image ? image->bestRepresentationForScale(1) : nullptr;
        if (!rep || rep->pixelsWide() <= 0 || rep->pixelsHigh() <= 0)
            return;
        Size size = image->size();
        Point at = m_window.draggedImageLocation();
        cairo_save(cr);
        cairo_translate(cr, at.x, m_window.frame().height() - at.y - size.height);
        cairo_scale(cr, size.width / rep->pixelsWide(), size.height / rep->pixelsHigh());
        cairo_surface_flush(rep->surface());
        cairo_set_source_surface(cr, rep->surface(), 0, 0);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        cairo_paint(cr);
        cairo_restore(cr);
    }

    // The window's place on the screen is taken over once the events of a move or a layout have been handled. The
    // place comes from this window, which is not told of it again.
    void takeScreenOriginSoon() {
        if (m_placeTaking || !m_moveWatch)
            return;
        m_placeTaking = g_idle_add(
            [](gpointer data) -> gboolean {
                auto* self = static_cast<GtkNativeWindow*>(data);
                self->m_placeTaking = 0;
                auto keep = self->m_window.shared_from_this();
                self->m_applyingNativeSize = true;
                takeScreenOrigin(self->m_window);
                self->m_applyingNativeSize = false;
                pumpRunLoop();
                return G_SOURCE_REMOVE;
            },
            this);
    }
    static gboolean configured(GdkX11Display*, gpointer xevent, gpointer data) {
        auto* self = static_cast<GtkNativeWindow*>(data);
        const auto* event = static_cast<const XEvent*>(xevent);
        GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(self->m_gtkWindow));
        if (event->type == ConfigureNotify && surface && event->xconfigure.window == gdk_x11_surface_get_xid(surface))
            self->takeScreenOriginSoon();
        return FALSE;
    }
    static void resized(GtkDrawingArea*, int width, int height, gpointer data) {
        auto* self = static_cast<GtkNativeWindow*>(data);
        // The first layout of a window just mapped tells where its area is.
        self->takeScreenOriginSoon();
        Rect frame = self->m_window.frame();
        if (int(frame.width()) == width && int(frame.height()) == height)
            return;
        self->m_applyingNativeSize = true;
        self->m_window.setFrame({frame.origin.x, frame.maxY() - height, double(width), double(height)}, false);
        self->m_applyingNativeSize = false;
        pumpRunLoop();
    }

    static gboolean queryTooltip(GtkWidget*, int x, int y, gboolean, GtkTooltip* tooltip, gpointer data) {
        auto* self = static_cast<GtkNativeWindow*>(data);
        std::string text = self->m_window.toolTipAtPoint(self->toWindow(x, y));
        if (text.empty())
            return FALSE;
        gtk_tooltip_set_text(tooltip, text.c_str());
        return TRUE;
    }

    static gboolean closeRequest(GtkWindow*, gpointer data) {
        auto* self = static_cast<GtkNativeWindow*>(data);
        auto keep = self->m_window.shared_from_this();
        self->m_window.performClose();
        pumpRunLoop();
        return TRUE;
    }

    static void activeChanged(GObject*, GParamSpec*, gpointer data) {
        auto* self = static_cast<GtkNativeWindow*>(data);
        bool active = gtk_window_is_active(self->m_gtkWindow);
        active ? gtk_im_context_focus_in(self->m_inputMethod) : gtk_im_context_focus_out(self->m_inputMethod);
        if (!self->m_activeSettling)
            self->m_activeSettling = g_timeout_add(ActiveSettleMilliseconds, &GtkNativeWindow::activeSettled, self);
    }

    // The window becomes key once it has stayed active: a menu's grab takes the focus away and gives it back in one
    // go, which must not take the key state from a popover that the menu's command has just shown.
    static gboolean activeSettled(gpointer data) {
        auto* self = static_cast<GtkNativeWindow*>(data);
        self->m_activeSettling = 0;
        const bool active = gtk_window_is_active(self->m_gtkWindow);
        const bool was = std::exchange(self->m_settledActive, active);
        // Brought to the front by the user, a window that can be main becomes main as well as key.
        const bool becomesMain = self->m_window.canBecomeMainWindow() && !self->m_window.isMainWindow();
        if (active && !was && (!self->m_window.isKeyWindow() || becomesMain)) {
            auto keep = self->m_window.shared_from_this();
            self->m_window.makeKeyWindow();
            self->m_window.makeMainWindow();
            pumpRunLoop();
            if (s_impl && s_impl->windows.count(self))
                self->m_chrome->sync();
        }
        return G_SOURCE_REMOVE;
    }

    static EventType mouseType(guint button, bool down) {
        if (button == GDK_BUTTON_SECONDARY)
            return down ? EventType::RightMouseDown : EventType::RightMouseUp;
        if (button == GDK_BUTTON_MIDDLE)
            return down ? EventType::OtherMouseDown : EventType::OtherMouseUp;
        return down ? EventType::LeftMouseDown : EventType::LeftMouseUp;
    }

    void mouse(GtkGestureClick* gesture, int clicks, double x, double y, bool down) {
        auto* controller = GTK_EVENT_CONTROLLER(gesture);
        guint button = gtk_gesture_single_get_current_button(GTK_GESTURE_SINGLE(gesture));
        if (down) {
            gtk_widget_grab_focus(m_area);
            m_buttons |= 1u << button;
        } else {
            m_buttons &= ~(1u << button);
        }
        GdkEvent* current = gtk_event_controller_get_current_event(controller);
        double time = current ? seconds(gdk_event_get_time(current)) : 0;
        // The gesture's own count ends when a timer runs out after it reads the first press, which a busy program
        // reads late: the count comes from the events' times instead.
        if (current) {
            if (down) {
                int distance = 5;
                g_object_get(gtk_widget_get_settings(m_area), "gtk-double-click-distance", &distance, nullptr);
                clicks = int(m_clicks.press(button, time, {x, y}, doubleClickSeconds(), distance));
            } else {
                clicks = int(m_clicks.count());
            }
        }
        uint64_t flags = modifiersFromGdk(gtk_event_controller_get_current_event_state(controller));
        deliver(Event::mouseEvent(mouseType(button, down), pointerToWindow(x, y), flags, time, &m_window, clicks));
    }

    static void pressed(GtkGestureClick* gesture, int clicks, double x, double y, gpointer data) {
        static_cast<GtkNativeWindow*>(data)->mouse(gesture, clicks, x, y, true);
    }
    static void released(GtkGestureClick* gesture, int clicks, double x, double y, gpointer data) {
        static_cast<GtkNativeWindow*>(data)->mouse(gesture, clicks, x, y, false);
    }

    static void motion(GtkEventControllerMotion* controller, double x, double y, gpointer data) {
        auto* self = static_cast<GtkNativeWindow*>(data);
        EventType type = EventType::MouseMoved;
        if (self->m_buttons & (1u << GDK_BUTTON_PRIMARY))
            type = EventType::LeftMouseDragged;
        else if (self->m_buttons & (1u << GDK_BUTTON_SECONDARY))
            type = EventType::RightMouseDragged;
        else if (self->m_buttons & (1u << GDK_BUTTON_MIDDLE))
            type = EventType::OtherMouseDragged;
        uint64_t flags =
            modifiersFromGdk(gtk_event_controller_get_current_event_state(GTK_EVENT_CONTROLLER(controller)));
        self->deliver(Event::mouseEvent(type, self->pointerToWindow(x, y), flags, 0, &self->m_window, 0));
    }

    static gboolean scrolled(GtkEventControllerScroll* controller, double dx, double dy, gpointer data) {
        auto* self = static_cast<GtkNativeWindow*>(data);
        auto* c = GTK_EVENT_CONTROLLER(controller);
        bool precise = gtk_event_controller_scroll_get_unit(controller) == GDK_SCROLL_UNIT_SURFACE;
        Point at = self->m_window.mouseLocationOutsideOfEventStream();
        self->deliver(Event::scrollEvent(
            at, -dx, -dy, modifiersFromGdk(gtk_event_controller_get_current_event_state(c)), &self->m_window, precise));
        return TRUE;
    }

    // Where a pinch is: the middle of its touch points, else (a touchpad's pinch) the pointer.
    Point zoomLocation(GtkGesture* gesture) {
        double x = 0, y = 0;
        if (gtk_gesture_get_bounding_box_center(gesture, &x, &y))
            return pointerToWindow(x, y);
        return m_window.mouseLocationOutsideOfEventStream();
    }

    static void zoomBegan(GtkGesture* gesture, GdkEventSequence*, gpointer data) {
        auto* self = static_cast<GtkNativeWindow*>(data);
        self->m_lastScale = 1;
        self->deliver(Event::magnifyEvent(self->zoomLocation(gesture), 0, 0, &self->m_window, EventPhase::Began));
    }

    static void zoomed(GtkGestureZoom* gesture, double scale, gpointer data) {
        auto* self = static_cast<GtkNativeWindow*>(data);
        // A relative change, as the platform's magnification: 1.2 after 1.0 is 0.2, 1.44 after 1.2 is 0.2 too.
        double delta = self->m_lastScale > 0 ? scale / self->m_lastScale - 1 : 0;
        self->m_lastScale = scale;
        self->deliver(Event::magnifyEvent(self->zoomLocation(GTK_GESTURE(gesture)), delta, 0, &self->m_window));
    }

    static void zoomEnded(GtkGesture* gesture, GdkEventSequence*, gpointer data) {
        auto* self = static_cast<GtkNativeWindow*>(data);
        self->deliver(Event::magnifyEvent(self->zoomLocation(gesture), 0, 0, &self->m_window, EventPhase::Ended));
    }

    static gboolean keyPressed(GtkEventControllerKey*, guint keyval, guint, GdkModifierType state, gpointer data) {
        auto* self = static_cast<GtkNativeWindow*>(data);
        // A key typed into a window that has just become active goes to it: its key state settles at once.
        if (self->m_activeSettling) {
            g_source_remove(self->m_activeSettling);
            activeSettled(self);
        }
        KeyInfo info = keyInfo(keyval);
        if (info.characters.empty() && info.code == 0xFFFF)
            return FALSE; // modifier keys alone
        uint64_t flags = modifiersFromGdk(state);
        if (keyval == GDK_KEY_ISO_Left_Tab)
            flags |= ShiftKeyMask;
        self->deliver(Event::keyEvent(EventType::KeyDown, self->m_window.mouseLocationOutsideOfEventStream(), flags, 0,
                                      &self->m_window, info.characters, info.ignoringModifiers, false, info.code));
        return TRUE;
    }

    static gboolean tabPressed(GtkEventControllerKey* controller, guint keyval, guint keycode, GdkModifierType state,
                               gpointer data) {
        auto* self = static_cast<GtkNativeWindow*>(data);
        ++self->m_keyPresses; // every key reaching the window passes here first, whichever widget takes it
        const bool contextMenu = keyval == GDK_KEY_F10 && (state & GDK_SHIFT_MASK);
        if (keyval != GDK_KEY_Tab && keyval != GDK_KEY_ISO_Left_Tab && !contextMenu)
            return FALSE;
        if (gtk_root_get_focus(GTK_ROOT(self->m_gtkWindow)) != self->m_area)
            return FALSE;
        return keyPressed(controller, keyval, keycode, state, data);
    }

    // Committed text is typed as one key event: the key's own event when the commit is the character of
    // the key being pressed, else text without a key code.
    static void committed(GtkIMContext*, const char* text, gpointer data) {
        auto* self = static_cast<GtkNativeWindow*>(data);
        std::string characters = text ? text : "";
        if (characters.empty())
            return;
        GdkEvent* current = gtk_event_controller_get_current_event(self->m_keys);
        uint64_t flags = current ? modifiersFromGdk(gdk_event_get_modifier_state(current)) : 0;
        if (current && gdk_event_get_event_type(current) == GDK_KEY_PRESS) {
            KeyInfo info = keyInfo(gdk_key_event_get_keyval(current));
            if (info.characters == characters) {
                self->deliver(Event::keyEvent(EventType::KeyDown, self->m_window.mouseLocationOutsideOfEventStream(),
                                              flags, 0, &self->m_window, info.characters, info.ignoringModifiers, false,
                                              info.code));
                return;
            }
        }
        self->deliver(Event::keyEvent(EventType::KeyDown, self->m_window.mouseLocationOutsideOfEventStream(),
                                      flags & ShiftKeyMask, 0, &self->m_window, characters, characters, false, 0xFFFF));
    }

    // The text being composed shows as the first responder's marked text, the method's cursor in it; the
    // candidate window goes to the caret.
    static void preeditChanged(GtkIMContext* context, gpointer data) {
        auto* self = static_cast<GtkNativeWindow*>(data);
        auto* client = dynamic_cast<TextInputClient*>(self->m_window.firstResponder());
        if (!client)
            return;
        char* text = nullptr;
        int cursor = 0;
        gtk_im_context_get_preedit_string(context, &text, nullptr, &cursor);
        std::string preedit = text ? text : "";
        g_free(text);
        if (preedit.empty() && !client->hasMarkedText())
            return;
        const char* end =
            g_utf8_offset_to_pointer(preedit.c_str(), std::clamp<long>(cursor, 0, g_utf8_strlen(preedit.c_str(), -1)));
        size_t caret = utf16OffsetFromUtf8Offset(preedit, size_t(end - preedit.c_str()));
        auto keep = self->m_window.shared_from_this();
        client->setMarkedText(preedit, {caret, 0});
        if (client->hasMarkedText()) {
            Rect caretRect = client->firstRectForCharacterRange(client->markedRange());
            Point topLeft = self->toWindow(caretRect.minX(), caretRect.maxY()); // the flip is its own inverse
            GdkRectangle area{int(topLeft.x), int(topLeft.y), std::max(1, int(caretRect.width())),
                              int(caretRect.height())};
            gtk_im_context_set_cursor_location(context, &area);
        }
        pumpRunLoop();
    }

    static void keyReleased(GtkEventControllerKey*, guint keyval, guint, GdkModifierType state, gpointer data) {
        auto* self = static_cast<GtkNativeWindow*>(data);
        KeyInfo info = keyInfo(keyval);
        self->deliver(Event::keyEvent(EventType::KeyUp, self->m_window.mouseLocationOutsideOfEventStream(),
                                      modifiersFromGdk(state), 0, &self->m_window, info.characters,
                                      info.ignoringModifiers, false, info.code));
    }

    // Drags from other programs: the drag pasteboard offers the types of the drop (file lists as file
    // names, text as plain text); the data arrives with the drop.
    static Pasteboard& declareDrop(GtkDropTarget* target) {
        auto& pasteboard = Pasteboard::pasteboardWithName(PasteboardNameDrag);
        GdkDrop* drop = gtk_drop_target_get_current_drop(target);
        GdkContentFormats* formats = drop ? gdk_drop_get_formats(drop) : nullptr;
        std::vector<std::string> types;
        if (formats && gdk_content_formats_contain_gtype(formats, GDK_TYPE_FILE_LIST))
            types.push_back(PasteboardTypeFileNames);
        if (formats && gdk_content_formats_contain_gtype(formats, G_TYPE_STRING))
            types.push_back(PasteboardTypeString);
        pasteboard.declareTypes(types, nullptr);
        return pasteboard;
    }

    static uint64_t sourceMask(GtkDropTarget* target) { return sourceMask(gtk_drop_target_get_current_drop(target)); }
    static uint64_t sourceMask(GdkDrop* drop) {
        GdkDragAction actions = drop ? gdk_drop_get_actions(drop) : GDK_ACTION_COPY;
        uint64_t mask = 0;
        if (actions & GDK_ACTION_COPY)
            mask |= DragOperationCopy | DragOperationGeneric;
        if (actions & GDK_ACTION_MOVE)
            mask |= DragOperationMove;
        if (actions & GDK_ACTION_LINK)
            mask |= DragOperationLink;
        return mask;
    }

    static GdkDragAction gdkAction(uint64_t operation) {
        if (operation & (DragOperationCopy | DragOperationGeneric))
            return GDK_ACTION_COPY;
        if (operation & DragOperationMove)
            return GDK_ACTION_MOVE;
        if (operation & DragOperationLink)
            return GDK_ACTION_LINK;
        return GdkDragAction(0);
    }

    static GdkDragAction dropMotion(GtkDropTarget* target, double x, double y, gpointer data) {
        auto* self = static_cast<GtkNativeWindow*>(data);
        DraggingInfo info(declareDrop(target), &self->m_window, self->toWindow(x, y), sourceMask(target));
        GdkDragAction action = gdkAction(self->m_window.dragMoved(info));
        pumpRunLoop();
        return action;
    }

    static void dropLeave(GtkDropTarget*, gpointer data) {
        auto* self = static_cast<GtkNativeWindow*>(data);
        DraggingInfo info(Pasteboard::pasteboardWithName(PasteboardNameDrag), &self->m_window, {}, 0);
        self->m_window.dragExited(info);
        pumpRunLoop();
    }

    static gboolean dropped(GtkDropTarget* target, const GValue* value, double x, double y, gpointer data) {
        auto* self = static_cast<GtkNativeWindow*>(data);
        auto& pasteboard = Pasteboard::pasteboardWithName(PasteboardNameDrag);
        if (G_VALUE_HOLDS(value, GDK_TYPE_FILE_LIST)) {
            std::vector<std::string> paths;
            for (GSList* l = static_cast<GSList*>(g_value_get_boxed(value)); l; l = l->next) {
                if (char* path = g_file_get_path(G_FILE(l->data))) {
                    paths.emplace_back(path);
                    g_free(path);
                }
            }
            pasteboard.declareTypes({PasteboardTypeFileNames}, nullptr);
            pasteboard.writeFileNames(paths);
        } else if (G_VALUE_HOLDS(value, G_TYPE_STRING)) {
            const char* text = g_value_get_string(value);
            pasteboard.declareTypes({PasteboardTypeString}, nullptr);
            pasteboard.setStringForType(text ? text : "", PasteboardTypeString);
        } else {
            return FALSE;
        }
        DraggingInfo info(pasteboard, &self->m_window, self->toWindow(x, y), sourceMask(target));
        auto keep = self->m_window.shared_from_this();
        self->m_window.dragMoved(info);
        bool taken = self->m_window.dragDropped(info);
        pumpRunLoop();
        return taken;
    }

    // A drag from another window of this program: its pasteboard is the drag pasteboard as the source filled it.
    static GdkDragAction localDropMotion(GtkDropTargetAsync*, GdkDrop* drop, double x, double y, gpointer data) {
        auto* self = static_cast<GtkNativeWindow*>(data);
        DraggingInfo info(Pasteboard::pasteboardWithName(PasteboardNameDrag), &self->m_window, self->toWindow(x, y),
                          sourceMask(drop));
        GdkDragAction action = gdkAction(self->m_window.dragMoved(info));
        pumpRunLoop();
        return action;
    }

    static void localDropLeave(GtkDropTargetAsync*, GdkDrop*, gpointer data) { dropLeave(nullptr, data); }

    static gboolean localDropped(GtkDropTargetAsync*, GdkDrop* drop, double x, double y, gpointer data) {
        auto* self = static_cast<GtkNativeWindow*>(data);
        DraggingInfo info(Pasteboard::pasteboardWithName(PasteboardNameDrag), &self->m_window, self->toWindow(x, y),
                          sourceMask(drop));
        auto keep = self->m_window.shared_from_this();
        const GdkDragAction action = gdkAction(self->m_window.dragMoved(info));
        const bool taken = self->m_window.dragDropped(info);
        pumpRunLoop();
        gdk_drop_finish(drop, taken ? (action ? action : GDK_ACTION_COPY) : GdkDragAction(0));
        return taken;
    }

    Window& m_window;
    GtkWindow* m_gtkWindow = nullptr;
    GtkWidget* m_area = nullptr;
    GtkOverlay* m_overlay = nullptr;
    // Where the click and motion controllers listen: the area, or the toplevel of a panel that follows the pointer.
    GtkWidget* m_pointerWidget = nullptr;
    GtkIMContext* m_inputMethod = nullptr;
    GtkEventController* m_keys = nullptr;
    GtkWidget* m_box = nullptr;
    std::unique_ptr<GtkChrome> m_chrome;
    std::unique_ptr<GtkAccessibilityMirror> m_accessibility;
    uint64_t m_paintedFrames = 0;
    uint64_t m_keyPresses = 0;
    unsigned m_buttons = 0;
    ClickCounter m_clicks;
    double m_lastScale = 1;
    GtkGesture* m_zoom = nullptr;
    bool m_applyingNativeSize = false;
    // Shown without the window manager (override-redirect).
    bool m_unmanaged = false;
    // What the window adds around its drawing area out of full screen, as last measured.
    int m_chromeWidth = 0;
    int m_chromeHeight = 0;
    GtkWindowGroup* m_modalGroup = nullptr;
    uint64_t m_drawings = 0;
    std::function<void()> m_whenDrawn;
    // What the area shows (snapshotArea): the bitmap whole as it was, the patches painted over it since, and the
    // rects painted and not shown yet.
    struct Patch {
        cairo_rectangle_int_t rect;
        GskRenderNode* node;
    };
    static constexpr size_t MaximumPatches = 8;
    GskRenderNode* m_wholeNode = nullptr;
    std::vector<Patch> m_patches;
    std::vector<cairo_rectangle_int_t> m_painted;
    const BitmapImageRep* m_shownBitmap = nullptr;
    cairo_rectangle_int_t m_shownSize{};
    // The active state last seen settled, and the wait for it to settle.
    bool m_settledActive = false;
    guint m_activeSettling = 0;
    // Where the window was last placed over another, and the wait for the window manager to frame it, to place it
    // again then.
    std::optional<WindowPlace> m_place;
    gulong m_framingWatch = 0;
    gulong m_moveWatch = 0;
    guint m_placeTaking = 0;
};

GtkNativeWindow* nativeOf(Window& window) {
    return dynamic_cast<GtkNativeWindow*>(window.nativeWindow());
}

void snapshotNativeWindowArea(GtkWidget* area, GtkSnapshot* snapshot) {
    if (auto* window = static_cast<GtkNativeWindow*>(g_object_get_data(G_OBJECT(area), "plexmora-native-window")))
        window->snapshotArea(snapshot);
}

void updateScreens() {
    GListModel* monitors = gdk_display_get_monitors(gdk_display_get_default());
    guint count = g_list_model_get_n_items(monitors);
    std::vector<GdkRectangle> areas;
    int bottom = 0;
    for (guint i = 0; i < count; ++i) {
        auto* monitor = GDK_MONITOR(g_list_model_get_item(monitors, i));
        GdkRectangle area;
        gdk_monitor_get_geometry(monitor, &area);
        g_object_unref(monitor);
        areas.push_back(area);
        bottom = std::max(bottom, area.y + area.height);
    }
    std::vector<Screen> screens;
    for (auto& a : areas) {
        Rect frame{double(a.x), double(bottom - a.y - a.height), double(a.width), double(a.height)};
        screens.emplace_back(frame, frame, 1);
    }
    if (!screens.empty())
        Screen::setScreens(screens);
}

// Gives every source that is ready now its turn. One iteration of the main context dispatches only the sources of
// the highest priority ready: the run loop's source, of default priority and ready again whenever more than its
// period passed since it last ran, would be the only one dispatched when the caller does something slow between
// iterations, so GDK's event flush and painting (lower priorities) would never run.
void dispatchReadySources() {
    for (int i = 0; i < 64 && g_main_context_iteration(nullptr, FALSE); ++i) {
    }
}

// One wait of the main context, for an event or at most `timeout` seconds, then the run loop's work.
void iterateOnce(double timeout) {
    bool fired = false;
    guint id = g_timeout_add(
        guint(std::clamp(timeout, 0.0, 3600.0) * 1000),
        [](gpointer flag) -> gboolean {
            *static_cast<bool*>(flag) = true;
            return G_SOURCE_REMOVE;
        },
        &fired);
    g_main_context_iteration(nullptr, TRUE);
    if (!fired)
        g_source_remove(id);
    pumpRunLoop();
}

// Runs the main context until done() or the timeout; true when done.
bool iterateUntil(const std::function<bool()>& done, double timeout) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        iterateOnce(0.02);
    }
    return true;
}

GtkWindow* parentOf(Window* window) {
    if (!window)
        window = Application::shared().keyWindow();
    auto* native = window ? nativeOf(*window) : nullptr;
    return native ? native->gtkWindow() : nullptr;
}

} // namespace

GtkBackend::GtkBackend() : m_impl(std::make_unique<Impl>()) {
    ScreenAccess::shared() = {[this](const Rect& rect) { return captureScreenRect(rect); },
                              [this] { return mouseLocation(); }};
}

// GLib's session bus: the address in the environment, else the user's runtime folder's socket.
static bool sessionBusReachable() {
    const char* address = g_getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address && *address)
        return true;
    const char* runtime = g_getenv("XDG_RUNTIME_DIR");
    std::error_code ignored;
    return runtime && *runtime && std::filesystem::exists(std::filesystem::path(runtime) / "bus", ignored);
}

std::unique_ptr<GtkBackend> GtkBackend::make() {
    // Without a session bus GTK finds the accessibility bus through the display, registers no accessible
    // object there and crashes when a window is unmapped: such a process runs without accessibility.
    if (!g_getenv("GTK_A11Y") && !sessionBusReachable())
        g_setenv("GTK_A11Y", "none", FALSE);
    // Our windows paint themselves through cairo into a bitmap. GTK's GL renderer would draw that bitmap into a
    // texture and upload it whole for every frame, tens of milliseconds a frame where GL is rendered in software
    // (a virtual display, a remote session); the cairo renderer puts it on the screen as it is. A renderer the user
    // names in the environment is kept.
    g_setenv("GSK_RENDERER", "cairo", FALSE);
    if (!g_get_prgname())
        g_set_prgname("plexmora");
    if (!g_get_application_name() || std::string(g_get_application_name()) == g_get_prgname())
        g_set_application_name("Plexmora");
    if (s_impl || !gtk_init_check())
        return nullptr;
    // For the tests that read the screen's labels: each element tells the labels cut short in it.
    if (const char* cut = g_getenv("PLEXMORA_CUT_LABELS"); cut && *cut)
        controlLook::setRecordsCutLabels(true);
    std::unique_ptr<GtkBackend> backend(new GtkBackend());
    s_impl = backend->m_impl.get();
    s_impl->loop = g_main_loop_new(nullptr, FALSE);
    // The main run loop's work runs between GLib's events.
    s_impl->runLoopSource = g_timeout_add(
        5,
        [](gpointer) -> gboolean {
            pumpRunLoop();
            return G_SOURCE_CONTINUE;
        },
        nullptr);
    updateScreens();
    // Without a compositor GTK frames a window it decorates itself with a solid resize border, which it keeps in
    // full screen; there the content fills the screen.
    GtkCssProvider* fullScreenStyle = gtk_css_provider_new();
    gtk_css_provider_load_from_data(fullScreenStyle, "window.solid-csd.fullscreen { padding: 0; border: none; }", -1);
    gtk_style_context_add_provider_for_display(gdk_display_get_default(), GTK_STYLE_PROVIDER(fullScreenStyle),
                                               GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_unref(fullScreenStyle);
    // The window manager's full-screen state; the window asks for the screen's size as well, for window
    // managers that do not take the request (or none).
    setFullScreenHandler([](Window& window, bool on, bool barsHidden) {
        auto* native = nativeOf(window);
        if (!native)
            return;
        // A presenting window shows its content alone in full screen, and comes back with the chrome it had.
        if (on)
            native->keepShownChrome();
        native->chrome().setBarsShown(!(on && barsHidden));
        if (on)
            gtk_window_fullscreen(native->gtkWindow());
        else
            gtk_window_unfullscreen(native->gtkWindow());
    });
    return backend;
}

bool GtkBackend::installIfDisplayAvailable() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((!x11 || !*x11) && (!wayland || !*wayland))
        return false;
    auto backend = make();
    if (!backend)
        return false;
    Application::shared().setBackend(std::move(backend));
    return true;
}

GtkBackend::~GtkBackend() {
    m_impl->shortcuts.reset();
    ScreenAccess::shared() = {};
    RunLoop::main().cancelPreviousPerformRequests(m_impl.get());
    if (m_impl->application) {
        g_signal_handlers_disconnect_by_data(m_impl->application, m_impl.get());
        g_application_release(m_impl->application);
        g_object_unref(m_impl->application);
    }
    if (m_impl->followsAppearance)
        if (auto* settings = gtk_settings_get_default())
            g_signal_handlers_disconnect_by_data(settings, m_impl.get());
    if (m_impl->runLoopSource)
        g_source_remove(m_impl->runLoopSource);
    if (m_impl->loop)
        g_main_loop_unref(m_impl->loop);
    s_impl = nullptr;
}

std::unique_ptr<NativeWindow> GtkBackend::createNativeWindow(Window& window) {
    return std::make_unique<GtkNativeWindow>(window);
}

std::unique_ptr<NativeWebView> GtkBackend::createNativeWebView(std::string& reason) {
    const PlexmoraWebKitCalls* calls = WebKitModule::calls(reason);
    if (!calls)
        return nullptr;
    return std::make_unique<GtkWebView>(*calls);
}

void GtkBackend::cursorDidChange(const Cursor& cursor) {
    m_impl->cursorName = cursor.name() == "custom" ? "default" : cursor.name();
    for (auto* window : m_impl->windows)
        window->setCursorName(m_impl->cursorName);
}

void GtkBackend::beep() {
    if (auto* display = gdk_display_get_default())
        gdk_display_beep(display);
}

bool GtkBackend::waitForEvents(double timeout) {
    if (timeout > 0) {
        iterateOnce(timeout);
        return true;
    }
    // A look without waiting gives every ready source its turn, so that a polled modal session's panel paints and
    // takes clicks.
    dispatchReadySources();
    pumpRunLoop();
    return true;
}

void GtkBackend::run() {
    if (!Application::shared().isTerminated())
        g_main_loop_run(m_impl->loop);
}

void GtkBackend::stop() {
    if (g_main_loop_is_running(m_impl->loop))
        g_main_loop_quit(m_impl->loop);
}

bool GtkBackend::runUntil(const std::function<bool()>& condition, double timeout) {
    // The condition may take long to answer (a look at the screen): GTK paints between looks all the same.
    return iterateUntil(
        [&] {
            dispatchReadySources();
            return condition();
        },
        timeout);
}

std::string GtkBackend::mimeTypeForPasteboardType(const std::string& type) {
    if (type.find('/') != std::string::npos)
        return type;
    // X11 loses the case of MIME types: capitals travel as '_' and the small letter, '_' as "__".
    std::string mime = privatePrefix;
    for (char c : type) {
        if (c >= 'A' && c <= 'Z') {
            mime += '_';
            mime += char(c - 'A' + 'a');
        } else if (c == '_') {
            mime += "__";
        } else {
            mime += c;
        }
    }
    return mime;
}

std::string GtkBackend::pasteboardTypeForMimeType(const std::string& mime) {
    if (mime.rfind(privatePrefix, 0) == 0) {
        std::string type;
        for (size_t i = std::char_traits<char>::length(privatePrefix); i < mime.size(); ++i) {
            if (mime[i] == '_' && i + 1 < mime.size()) {
                char next = mime[++i];
                type += next == '_' ? '_' : char(std::toupper(static_cast<unsigned char>(next)));
            } else {
                type += mime[i];
            }
        }
        return type;
    }
    if (mime == "text/plain" || mime == "UTF8_STRING" || mime == "STRING")
        return PasteboardTypeString;
    return mime;
}

namespace {

GdkClipboard* clipboard() {
    return gdk_display_get_clipboard(gdk_display_get_default());
}

// File names travel as a URI list; other types as their bytes.
std::vector<uint8_t> systemBytesForType(Pasteboard& pasteboard, const std::string& type) {
    auto data = pasteboard.localDataForType(type);
    if (!data)
        return {};
    if (type != PasteboardTypeFileNames)
        return data->toVector();
    // The local list: the clipboard may still belong to another program while this is published.
    PropertyValue paths;
    if (!PropertyValue::fromXMLPropertyList(*data, paths) || !paths.isArray())
        return {};
    std::string list;
    for (auto& value : paths.arrayValue()) {
        if (!value.isString())
            continue;
        gchar* uri = g_filename_to_uri(value.stringValue().c_str(), nullptr, nullptr);
        if (uri) {
            list += uri;
            list += "\r\n";
            g_free(uri);
        }
    }
    return {list.begin(), list.end()};
}

// What a pasteboard offers other programs: each type as its MIME type (plain text also as "text/plain").
GdkContentProvider* contentProviderFor(Pasteboard& pasteboard) {
    std::vector<GdkContentProvider*> providers;
    for (auto& type : pasteboard.localTypes()) {
        auto bytes = systemBytesForType(pasteboard, type);
        GBytes* data = g_bytes_new(bytes.data(), bytes.size());
        providers.push_back(
            gdk_content_provider_new_for_bytes(GtkBackend::mimeTypeForPasteboardType(type).c_str(), data));
        if (type == PasteboardTypeString)
            providers.push_back(gdk_content_provider_new_for_bytes("text/plain", data));
        g_bytes_unref(data);
    }
    return gdk_content_provider_new_union(providers.data(), providers.size());
}

} // namespace

bool GtkBackend::ownsSystemPasteboard(const Pasteboard&) const {
    return gdk_clipboard_is_local(clipboard());
}

void GtkBackend::publishPasteboard(Pasteboard& pasteboard) {
    // Data is usually given just after the types are declared: publish once at the end of the pass.
    if (m_impl->publishScheduled)
        return;
    m_impl->publishScheduled = true;
    Pasteboard* target = &pasteboard;
    RunLoop::main().performAtEndOfPass(m_impl.get(), [this, target] {
        m_impl->publishScheduled = false;
        GdkContentProvider* provider = contentProviderFor(*target);
        gdk_clipboard_set_content(clipboard(), provider);
        g_object_unref(provider);
    });
}

std::optional<std::vector<std::string>> GtkBackend::systemPasteboardTypes(const Pasteboard&) {
    if (gdk_clipboard_is_local(clipboard()))
        return std::nullopt;
    GdkContentFormats* formats = gdk_clipboard_get_formats(clipboard());
    gsize count = 0;
    const char* const* mimes = gdk_content_formats_get_mime_types(formats, &count);
    std::vector<std::string> types;
    for (gsize i = 0; i < count; ++i) {
        std::string type = pasteboardTypeForMimeType(mimes[i]);
        if (std::find(types.begin(), types.end(), type) == types.end())
            types.push_back(type);
    }
    return types;
}

std::optional<std::vector<uint8_t>> GtkBackend::systemPasteboardData(const Pasteboard&, const std::string& type) {
    if (gdk_clipboard_is_local(clipboard()))
        return std::nullopt;
    std::vector<std::string> mimes{mimeTypeForPasteboardType(type)};
    if (type == PasteboardTypeString) {
        mimes.push_back("text/plain");
    }
    std::vector<const char*> list;
    for (auto& m : mimes)
        list.push_back(m.c_str());
    list.push_back(nullptr);
    struct Read {
        GInputStream* stream = nullptr;
        bool done = false;
    } read;
    gdk_clipboard_read_async(
        clipboard(), list.data(), G_PRIORITY_DEFAULT, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            auto* r = static_cast<Read*>(data);
            r->stream = gdk_clipboard_read_finish(GDK_CLIPBOARD(source), result, nullptr, nullptr);
            r->done = true;
        },
        &read);
    iterateUntil([&] { return read.done; }, 5);
    if (!read.stream)
        return std::nullopt;
    // The stream fills as the main context runs: copy it asynchronously into memory.
    struct Copy {
        bool done = false;
        bool ok = false;
    } copy;
    GOutputStream* memory = g_memory_output_stream_new_resizable();
    g_output_stream_splice_async(
        memory, read.stream,
        GOutputStreamSpliceFlags(G_OUTPUT_STREAM_SPLICE_CLOSE_SOURCE | G_OUTPUT_STREAM_SPLICE_CLOSE_TARGET),
        G_PRIORITY_DEFAULT, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            auto* c = static_cast<Copy*>(data);
            c->ok = g_output_stream_splice_finish(G_OUTPUT_STREAM(source), result, nullptr) >= 0;
            c->done = true;
        },
        &copy);
    iterateUntil([&] { return copy.done; }, 10);
    g_object_unref(read.stream);
    std::vector<uint8_t> bytes;
    if (copy.done && copy.ok) {
        auto* data = static_cast<const uint8_t*>(g_memory_output_stream_get_data(G_MEMORY_OUTPUT_STREAM(memory)));
        bytes.assign(data, data + g_memory_output_stream_get_data_size(G_MEMORY_OUTPUT_STREAM(memory)));
    }
    g_object_unref(memory);
    if (!copy.done || !copy.ok)
        return std::nullopt;
    if (type != PasteboardTypeFileNames)
        return bytes;
    // A URI list becomes the property list of paths.
    PropertyValue::Array paths;
    std::string text(bytes.begin(), bytes.end());
    for (auto& line : lineRanges(text)) {
        std::string uri = trimmedWhitespace(substringWithRange(text, line));
        if (uri.empty() || uri[0] == '#')
            continue;
        if (gchar* path = g_filename_from_uri(uri.c_str(), nullptr, nullptr)) {
            paths.push_back(std::string(path));
            g_free(path);
        }
    }
    Data plist;
    if (!PropertyValue(paths).toXMLPropertyList(plist))
        return std::nullopt;
    return plist.toVector();
}

namespace {

// The drop-down that shows a choice in GTK's own chooser: the one after the label of that text.
GtkDropDown* choiceDropDown(GtkWidget* widget, const std::string& label) {
    for (GtkWidget* child = gtk_widget_get_first_child(widget); child; child = gtk_widget_get_next_sibling(child)) {
        GtkWidget* before = gtk_widget_get_prev_sibling(child);
        if (GTK_IS_DROP_DOWN(child) && before && GTK_IS_LABEL(before) && label == gtk_label_get_text(GTK_LABEL(before)))
            return GTK_DROP_DOWN(child);
        if (GtkDropDown* found = choiceDropDown(child, label))
            return found;
    }
    return nullptr;
}

// The text field of an editable choice, beside its drop-down; it shows each option chosen in the drop-down.
struct ChoiceEntry {
    std::string identifier;
    GtkEntry* entry;
    GtkDropDown* dropDown;
    std::vector<std::string> values;
};

GtkEntry* addChoiceEntry(GtkDropDown* dropDown, const SavePanel::Choice& choice, std::vector<ChoiceEntry>& entries) {
    GtkWidget* box = gtk_widget_get_parent(GTK_WIDGET(dropDown));
    if (!GTK_IS_BOX(box))
        return nullptr;
    auto* entry = GTK_ENTRY(gtk_entry_new());
    gtk_editable_set_text(GTK_EDITABLE(entry), choice.selected.c_str());
    gtk_editable_set_width_chars(GTK_EDITABLE(entry), 16);
    gtk_accessible_update_property(GTK_ACCESSIBLE(entry), GTK_ACCESSIBLE_PROPERTY_LABEL, choice.label.c_str(), -1);
    gtk_box_insert_child_after(GTK_BOX(box), GTK_WIDGET(entry), GTK_WIDGET(dropDown));
    g_object_ref(entry);
    g_object_ref(dropDown);
    ChoiceEntry added{choice.identifier, entry, dropDown, {}};
    for (const auto& option : choice.options)
        added.values.push_back(option.first);
    entries.push_back(std::move(added));
    return entry;
}

// The visible file chooser dialog of that title; null when none shows.
GtkWidget* shownChooserDialog(const std::string& title) {
    GListModel* toplevels = gtk_window_get_toplevels();
    GtkWidget* dialog = nullptr;
    for (guint i = g_list_model_get_n_items(toplevels); i > 0 && !dialog; --i) {
        auto* window = GTK_WIDGET(g_list_model_get_item(toplevels, i - 1));
        const char* windowTitle = gtk_window_get_title(GTK_WINDOW(window));
        if (GTK_IS_FILE_CHOOSER_DIALOG(window) && gtk_widget_get_visible(window) && windowTitle && title == windowTitle)
            dialog = window;
        g_object_unref(window);
    }
    return dialog;
}

// A choice whose options carry file types: its drop-down sets the chooser dialog's filter of the chosen option.
struct ChoiceFilters {
    GtkFileChooser* dialog;
    GtkDropDown* dropDown;
    std::vector<GtkFileFilter*> filters; // one per option, referenced
};

// GTK 4.8's own chooser ignores gtk_file_chooser_set_choice for a choice of options (its drop-down stays on the
// first one), so the selected options are set on the drop-downs of the chooser dialog that has just been shown,
// and editable choices get their text fields there. A portal chooser is no window of ours and takes the choices
// as they were set. Gives the key handler it adds to the dialog (a reference the caller drops), or null.
GtkEventController* selectChoiceOptions(const SavePanel& panel, const std::string& title,
                                        std::vector<ChoiceEntry>& entries, std::vector<ChoiceFilters>& filtered) {
    GtkWidget* dialog = shownChooserDialog(title);
    if (!dialog)
        return nullptr;
    // The chooser sends keys typed anywhere in it to its file search; keys typed into a text field of ours go to
    // that field instead (its shortcuts, with Control or Alt, stay the chooser's).
    GtkEventController* keys = gtk_event_controller_key_new();
    gtk_event_controller_set_propagation_phase(keys, GTK_PHASE_CAPTURE);
    g_signal_connect(
        keys, "key-pressed",
        G_CALLBACK(+[](GtkEventControllerKey* controller, guint, guint, GdkModifierType state, gpointer data) {
            auto* typed = static_cast<std::vector<ChoiceEntry>*>(data);
            if (state & (GDK_CONTROL_MASK | GDK_ALT_MASK))
                return gboolean(FALSE);
            GtkWidget* widget = gtk_event_controller_get_widget(GTK_EVENT_CONTROLLER(controller));
            GtkWidget* focus = gtk_root_get_focus(GTK_ROOT(widget));
            for (const ChoiceEntry& entry : *typed)
                if (focus && gtk_widget_is_ancestor(focus, GTK_WIDGET(entry.entry)))
                    return gboolean(gtk_event_controller_key_forward(controller, focus));
            return gboolean(FALSE);
        }),
        &entries);
    gtk_widget_add_controller(dialog, GTK_EVENT_CONTROLLER(g_object_ref(keys)));
    for (const SavePanel::Choice& choice : panel.choices()) {
        auto option = std::find_if(choice.options.begin(), choice.options.end(),
                                   [&](const auto& entry) { return entry.first == choice.selected; });
        GtkDropDown* dropDown = choice.options.empty() ? nullptr : choiceDropDown(dialog, choice.label);
        if (!dropDown)
            continue;
        if (option != choice.options.end())
            gtk_drop_down_set_selected(dropDown, guint(option - choice.options.begin()));
        for (ChoiceFilters& follow : filtered)
            if (!follow.dropDown) {
                // The first choice with file types (runChooser made its filters in order).
                follow.dialog = GTK_FILE_CHOOSER(dialog);
                follow.dropDown = GTK_DROP_DOWN(g_object_ref(dropDown));
                g_signal_connect(dropDown, "notify::selected",
                                 G_CALLBACK(+[](GtkDropDown* changed, GParamSpec*, gpointer data) {
                                     auto* follow = static_cast<ChoiceFilters*>(data);
                                     const guint index = gtk_drop_down_get_selected(changed);
                                     if (index < follow->filters.size())
                                         gtk_file_chooser_set_filter(follow->dialog, follow->filters[index]);
                                 }),
                                 &follow);
                break;
            }
        if (!choice.editable || !addChoiceEntry(dropDown, choice, entries))
            continue;
        g_signal_connect(dropDown, "notify::selected",
                         G_CALLBACK(+[](GtkDropDown* changed, GParamSpec*, gpointer data) {
                             auto* entry = static_cast<ChoiceEntry*>(data);
                             const guint index = gtk_drop_down_get_selected(changed);
                             if (index < entry->values.size())
                                 gtk_editable_set_text(GTK_EDITABLE(entry->entry), entry->values[index].c_str());
                         }),
                         &entries.back());
    }
    return keys;
}

// How a chooser was answered; `typed`, a file whose path was typed into the location field and Return pressed.
struct ChooserAnswer {
    int response = GTK_RESPONSE_NONE;
    bool done = false;
    GFile* typed = nullptr;
};

// Return in the location field of an Open chooser dialog, with the path of an existing file typed there, answers the
// chooser with that file at once, and lists it among the recent files as the chooser's own answer would: GTK's field
// took the first Return to finish its completion now and then, and the chooser stayed. Gives the key handler added
// to the dialog (a reference the caller drops).
GtkEventController* openTypedFileOnReturn(GtkWidget* dialog, ChooserAnswer& answer) {
    GtkEventController* keys = gtk_event_controller_key_new();
    gtk_event_controller_set_propagation_phase(keys, GTK_PHASE_CAPTURE);
    g_signal_connect(
        keys, "key-pressed",
        G_CALLBACK(+[](GtkEventControllerKey* controller, guint keyval, guint, GdkModifierType state, gpointer data) {
            auto* answer = static_cast<ChooserAnswer*>(data);
            if ((keyval != GDK_KEY_Return && keyval != GDK_KEY_KP_Enter && keyval != GDK_KEY_ISO_Enter) ||
                (state & gtk_accelerator_get_default_mod_mask()) || answer->done)
                return gboolean(FALSE);
            GtkWidget* dialog = gtk_event_controller_get_widget(GTK_EVENT_CONTROLLER(controller));
            GtkWidget* focus = gtk_root_get_focus(GTK_ROOT(dialog));
            // The chooser's own location field, not a text field of a choice.
            const GType location = g_type_from_name("GtkFileChooserEntry");
            GtkWidget* field = focus && location ? gtk_widget_get_ancestor(focus, location) : nullptr;
            if (!field)
                return gboolean(FALSE);
            std::string typed = gtk_editable_get_text(GTK_EDITABLE(field));
            if (typed.empty())
                return gboolean(FALSE);
            if (typed == "~" || typed.rfind("~/", 0) == 0)
                typed = g_get_home_dir() + typed.substr(1);
            GFile* file = nullptr;
            if (g_path_is_absolute(typed.c_str())) {
                file = g_file_new_for_path(typed.c_str());
            } else if (GFile* folder = gtk_file_chooser_get_current_folder(GTK_FILE_CHOOSER(dialog))) {
                file = g_file_resolve_relative_path(folder, typed.c_str());
                g_object_unref(folder);
            }
            // A folder is entered as the chooser enters it.
            if (!file || g_file_query_file_type(file, G_FILE_QUERY_INFO_NONE, nullptr) != G_FILE_TYPE_REGULAR) {
                if (file)
                    g_object_unref(file);
                return gboolean(FALSE);
            }
            if (char* uri = g_file_get_uri(file)) {
                gtk_recent_manager_add_item(gtk_recent_manager_get_default(), uri);
                g_free(uri);
            }
            answer->typed = file;
            answer->response = GTK_RESPONSE_ACCEPT;
            answer->done = true;
            return gboolean(TRUE);
        }),
        &answer);
    gtk_widget_add_controller(dialog, GTK_EVENT_CONTROLLER(g_object_ref(keys)));
    return keys;
}

int64_t runChooser(SavePanel& panel, GtkFileChooserAction action, bool multiple) {
    // GTK's chooser shows no message of its own: a panel with a message and no title shows it as its title.
    std::string title = !panel.title().empty()                   ? panel.title()
                        : !panel.message().empty()               ? panel.message()
                        : action == GTK_FILE_CHOOSER_ACTION_SAVE ? "Save"
                                                                 : "Open";
    const char* accept = panel.prompt().empty() ? nullptr : panel.prompt().c_str();
    GtkFileChooserNative* dialog =
        gtk_file_chooser_native_new(title.c_str(), parentOf(nullptr), action, accept, nullptr);
    auto* chooser = GTK_FILE_CHOOSER(dialog);
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
    gtk_file_chooser_set_select_multiple(chooser, multiple);
    if (action == GTK_FILE_CHOOSER_ACTION_SAVE && !panel.nameFieldStringValue().empty())
        gtk_file_chooser_set_current_name(chooser, panel.nameFieldStringValue().c_str());
    if (!panel.directoryURL().empty()) {
        GFile* folder = g_file_new_for_path(panel.directoryURL().c_str());
        gtk_file_chooser_set_current_folder(chooser, folder, nullptr);
        g_object_unref(folder);
    }
    // A choice with file types lists its options as the chooser's filters, the selected one current; its drop-down
    // changes the filter once the dialog is up.
    std::vector<ChoiceFilters> filtered;
    filtered.reserve(1);
    for (const SavePanel::Choice& choice : panel.choices()) {
        if (choice.optionFileTypes.size() != choice.options.size() || choice.options.empty() ||
            action == GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER)
            continue;
        ChoiceFilters follow{nullptr, nullptr, {}};
        for (size_t i = 0; i < choice.options.size(); ++i) {
            GtkFileFilter* filter = gtk_file_filter_new();
            gtk_file_filter_set_name(filter, choice.options[i].second.c_str());
            for (const auto& type : choice.optionFileTypes[i])
                gtk_file_filter_add_suffix(filter, type.c_str());
            gtk_file_chooser_add_filter(chooser, filter);
            if (choice.options[i].first == choice.selected)
                gtk_file_chooser_set_filter(chooser, filter);
            follow.filters.push_back(filter);
        }
        filtered.push_back(std::move(follow));
        break;
    }
    if (filtered.empty() && !panel.allowedFileTypes().empty() && action != GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER) {
        GtkFileFilter* filter = gtk_file_filter_new();
        // The chooser lists the filter by its name: the patterns it lets through.
        std::string name;
        for (auto& type : panel.allowedFileTypes()) {
            gtk_file_filter_add_suffix(filter, type.c_str());
            name += (name.empty() ? "*." : ", *.") + type;
        }
        gtk_file_filter_set_name(filter, name.c_str());
        gtk_file_chooser_add_filter(chooser, filter);
        g_object_unref(filter);
    }
    for (const SavePanel::Choice& choice : panel.choices()) {
        std::vector<const char*> values, titles;
        for (const auto& [value, title] : choice.options) {
            values.push_back(value.c_str());
            titles.push_back(title.c_str());
        }
        values.push_back(nullptr);
        titles.push_back(nullptr);
        const bool toggle = choice.options.empty();
        gtk_file_chooser_add_choice(chooser, choice.identifier.c_str(), choice.label.c_str(),
                                    toggle ? nullptr : values.data(), toggle ? nullptr : titles.data());
        if (!choice.selected.empty())
            gtk_file_chooser_set_choice(chooser, choice.identifier.c_str(), choice.selected.c_str());
    }
    ChooserAnswer answer;
    g_signal_connect(dialog, "response", G_CALLBACK(+[](GtkNativeDialog*, int response, gpointer data) {
                         auto* a = static_cast<ChooserAnswer*>(data);
                         a->response = response;
                         a->done = true;
                     }),
                     &answer);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
    std::vector<ChoiceEntry> entries;
    entries.reserve(panel.choices().size());
    GtkEventController* keys = selectChoiceOptions(panel, title, entries, filtered);
    GtkEventController* typed = nullptr;
    if (action == GTK_FILE_CHOOSER_ACTION_OPEN)
        if (GtkWidget* shown = shownChooserDialog(title))
            typed = openTypedFileOnReturn(shown, answer);
    iterateUntil([&] { return answer.done || Application::shared().isTerminated(); }, 1e9);
    if (answer.typed)
        gtk_native_dialog_hide(GTK_NATIVE_DIALOG(dialog));
    std::vector<std::string> paths;
    if (answer.response == GTK_RESPONSE_ACCEPT) {
        for (const SavePanel::Choice& choice : panel.choices())
            if (const char* value = gtk_file_chooser_get_choice(chooser, choice.identifier.c_str()))
                panel.setSelectedChoice(choice.identifier, value);
        for (const ChoiceEntry& entry : entries)
            panel.setSelectedChoice(entry.identifier, gtk_editable_get_text(GTK_EDITABLE(entry.entry)));
        GListModel* files = answer.typed ? nullptr : gtk_file_chooser_get_files(chooser);
        const guint count = files ? g_list_model_get_n_items(files) : 1;
        for (guint i = 0; i < count; ++i) {
            auto* file = files ? G_FILE(g_list_model_get_item(files, i)) : G_FILE(g_object_ref(answer.typed));
            if (char* path = g_file_get_path(file)) {
                paths.emplace_back(path);
                g_free(path);
            }
            g_object_unref(file);
        }
        if (files)
            g_object_unref(files);
        else
            g_object_unref(answer.typed);
    }
    for (GtkEventController* added : {keys, typed}) {
        if (!added)
            continue;
        if (GtkWidget* owner = gtk_event_controller_get_widget(added))
            gtk_widget_remove_controller(owner, added);
        g_object_unref(added);
    }
    for (ChoiceFilters& follow : filtered) {
        if (follow.dropDown) {
            g_signal_handlers_disconnect_by_data(follow.dropDown, &follow);
            g_object_unref(follow.dropDown);
        }
        for (GtkFileFilter* filter : follow.filters)
            g_object_unref(filter);
    }
    for (ChoiceEntry& entry : entries) {
        g_signal_handlers_disconnect_by_data(entry.dropDown, &entry);
        g_object_unref(entry.dropDown);
        g_object_unref(entry.entry);
    }
    g_object_unref(dialog);
    if (paths.empty())
        return ModalResponseCancel;
    if (auto* open = dynamic_cast<OpenPanel*>(&panel))
        open->setURLs(paths);
    else
        panel.setURL(paths.front());
    return ModalResponseOK;
}

} // namespace

namespace {

// Where the pointer is now: the root's child under it and the buttons held.
struct PointerState {
    ::Window child = 0;
    unsigned mask = 0;
};

std::optional<PointerState> pointerState(GdkSurface* surface) {
    GdkDisplay* display = gdk_surface_get_display(surface);
    if (!GDK_IS_X11_DISPLAY(display))
        return std::nullopt;
    ::Display* xdisplay = gdk_x11_display_get_xdisplay(display);
    ::Window rootReturn = 0;
    int rootX, rootY, x, y;
    PointerState state;
    if (!XQueryPointer(xdisplay, DefaultRootWindow(xdisplay), &rootReturn, &state.child, &rootX, &rootY, &x, &y,
                       &state.mask))
        return std::nullopt;
    return state;
}

// Whether the top-level window under the pointer (another program's window lying over ours, say) is not
// the one of `surface`.
bool otherTopLevelUnderPointer(GdkSurface* surface, ::Window child) {
    ::Display* xdisplay = gdk_x11_display_get_xdisplay(gdk_surface_get_display(surface));
    ::Window root = DefaultRootWindow(xdisplay), rootReturn = 0;
    if (!child)
        return false;
    // Our window's ancestor among the root's children (a window manager's frame, or the window itself).
    ::Window ours = gdk_x11_surface_get_xid(surface);
    for (;;) {
        ::Window parent = 0, *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(xdisplay, ours, &rootReturn, &parent, &children, &count))
            return false;
        if (children)
            XFree(children);
        if (parent == root || !parent)
            break;
        ours = parent;
    }
    return child != ours;
}

} // namespace

// A texture of the image's bitmap for one point per pixel; null without one.
static GdkTexture* textureOf(const Image& image) {
    auto rep = image.bestRepresentationForScale(1);
    if (!rep || rep->pixelsWide() <= 0 || rep->pixelsHigh() <= 0)
        return nullptr;
    cairo_surface_flush(rep->surface());
    // Cairo's ARGB32 is premultiplied, in native byte order: GDK's default memory format.
    GBytes* bytes = g_bytes_new(rep->bitmapData(), size_t(rep->bytesPerRow()) * size_t(rep->pixelsHigh()));
    GdkTexture* texture = gdk_memory_texture_new(rep->pixelsWide(), rep->pixelsHigh(), GDK_MEMORY_DEFAULT, bytes,
                                                 size_t(rep->bytesPerRow()));
    g_bytes_unref(bytes);
    return texture;
}

std::optional<uint64_t> GtkBackend::dragOutOfWindow(Window& window, Pasteboard& pasteboard, uint64_t operationMask,
                                                    Point location) {
    GtkNativeWindow* native = nativeOf(window);
    if (!native)
        return std::nullopt;
    GtkNative* gtkNative = GTK_NATIVE(native->gtkWindow());
    GdkSurface* surface = gtk_native_get_surface(gtkNative);
    GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default()));
    if (!surface || !pointer)
        return std::nullopt;
    // A button let go before this step was handled ends the drag here, with the release still to come.
    auto state = pointerState(surface);
    if (!state || !(state->mask & Button1Mask))
        return std::nullopt;
    bool inside = window.contentView()->frame().contains(location);
    if (inside && !otherTopLevelUnderPointer(surface, state->child))
        return std::nullopt; // still over this window: our own drag goes on
    // Where the drag is, in the surface's coordinates.
    graphene_point_t inArea = GRAPHENE_POINT_INIT(float(location.x), float(window.frame().height() - location.y));
    graphene_point_t inNative = inArea;
    if (!gtk_widget_compute_point(native->area(), GTK_WIDGET(gtkNative), &inArea, &inNative))
        inNative = inArea;
    double sx = 0, sy = 0;
    gtk_native_get_surface_transform(gtkNative, &sx, &sy);
    int actions = 0;
    if (operationMask & (DragOperationCopy | DragOperationGeneric))
        actions |= GDK_ACTION_COPY;
    if (operationMask & DragOperationMove)
        actions |= GDK_ACTION_MOVE;
    if (operationMask & DragOperationLink)
        actions |= GDK_ACTION_LINK;
    if (!actions)
        return DragOperationNone;
    GdkContentProvider* content = contentProviderFor(pasteboard);
    GdkDrag* drag = gdk_drag_begin(surface, pointer, content, GdkDragAction(actions), inNative.x + sx, inNative.y + sy);
    g_object_unref(content);
    if (!drag)
        return DragOperationNone;
    // The drag's image goes with it, the mouse at the same place on it; the window stops showing it.
    if (const auto& image = window.draggedImage()) {
        if (GdkTexture* texture = textureOf(*image)) {
            Point at = window.draggedImageLocation();
            gtk_drag_icon_set_from_paintable(drag, GDK_PAINTABLE(texture), int(location.x - at.x),
                                             int(at.y + image->size().height - location.y));
            g_object_unref(texture);
        }
        window.setDraggedImage(nullptr);
    }
    // The drag runs in GDK until it is dropped (and the data read) or cancelled.
    struct Outcome {
        bool ended = false;
        bool dropped = false;
    } outcome;
    g_signal_connect(drag, "dnd-finished", G_CALLBACK(+[](GdkDrag*, gpointer data) {
                         static_cast<Outcome*>(data)->ended = static_cast<Outcome*>(data)->dropped = true;
                     }),
                     &outcome);
    g_signal_connect(drag, "cancel", G_CALLBACK(+[](GdkDrag*, GdkDragCancelReason, gpointer data) {
                         static_cast<Outcome*>(data)->ended = true;
                     }),
                     &outcome);
    while (!outcome.ended)
        g_main_context_iteration(nullptr, TRUE);
    GdkDragAction action = gdk_drag_get_selected_action(drag);
    g_signal_handlers_disconnect_by_data(drag, &outcome);
    gdk_drag_drop_done(drag, outcome.dropped);
    g_object_unref(drag);
    if (!outcome.dropped)
        return DragOperationNone;
    if (action & GDK_ACTION_MOVE)
        return DragOperationMove;
    if (action & GDK_ACTION_LINK)
        return DragOperationLink;
    return action & GDK_ACTION_COPY ? DragOperationCopy : DragOperationNone;
}

int64_t GtkBackend::runSavePanel(SavePanel& panel) {
    return runChooser(panel, GTK_FILE_CHOOSER_ACTION_SAVE, false);
}

int64_t GtkBackend::runOpenPanel(OpenPanel& panel) {
    auto action = panel.canChooseDirectories() && !panel.canChooseFiles() ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER
                                                                          : GTK_FILE_CHOOSER_ACTION_OPEN;
    return runChooser(panel, action, panel.allowsMultipleSelection());
}

bool GtkBackend::runPrintDialog(PrintOperation& operation) {
    GtkPrintOperation* print = gtk_print_operation_new();
    auto pages = operation.pageRects();
    gtk_print_operation_set_n_pages(print, int(pages.size()));
    gtk_print_operation_set_unit(print, GTK_UNIT_POINTS);
    gtk_print_operation_set_use_full_page(print, TRUE);
    if (!operation.jobTitle().empty())
        gtk_print_operation_set_job_name(print, operation.jobTitle().c_str());
    Size paper = operation.printInfo().paperSize();
    GtkPageSetup* setup = gtk_page_setup_new();
    GtkPaperSize* size =
        gtk_paper_size_new_custom(operation.printInfo().paperName().c_str(), operation.printInfo().paperName().c_str(),
                                  paper.width, paper.height, GTK_UNIT_POINTS);
    gtk_page_setup_set_paper_size(setup, size);
    gtk_print_operation_set_default_page_setup(print, setup);
    GtkPrintSettings* settings = gtk_print_settings_new();
    // Saving: the dialog starts on its file printer, writing a PDF where the print info says; otherwise that path
    // is only what its file printer proposes.
    if (!operation.printInfo().savePath().empty()) {
        if (char* uri = g_filename_to_uri(operation.printInfo().savePath().c_str(), nullptr, nullptr)) {
            if (operation.printInfo().jobDisposition() == PrintInfo::JobDisposition::Save)
                gtk_print_settings_set_printer(settings, "Print to File");
            gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
            gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_URI, uri);
            g_free(uri);
        }
    }
    gtk_print_operation_set_print_settings(print, settings);
    g_signal_connect(print, "draw-page",
                     G_CALLBACK(+[](GtkPrintOperation*, GtkPrintContext* context, int page, gpointer data) {
                         auto* op = static_cast<PrintOperation*>(data);
                         Size paperSize = op->printInfo().paperSize();
                         // Pages are drawn at 300 dots per inch into a bitmap, then placed on the page.
                         constexpr double scale = 300.0 / 72.0;
                         auto bitmap = BitmapImageRep::make(int(std::ceil(paperSize.width * scale)),
                                                            int(std::ceil(paperSize.height * scale)), paperSize);
                         {
                             auto graphics = Graphics::withBitmap(bitmap);
                             graphics->setFillColor(Color::whiteColor());
                             graphics->fillRect({{0, 0}, paperSize});
                             op->drawPage(*graphics, size_t(page));
                         }
                         cairo_t* cr = gtk_print_context_get_cairo_context(context);
                         cairo_save(cr);
                         cairo_scale(cr, 1 / scale, 1 / scale);
                         cairo_set_source_surface(cr, bitmap->surface(), 0, 0);
                         cairo_paint(cr);
                         cairo_restore(cr);
                     }),
                     &operation);
    GError* error = nullptr;
    auto result = gtk_print_operation_run(print, GTK_PRINT_OPERATION_ACTION_PRINT_DIALOG, parentOf(nullptr), &error);
    if (error) {
        logf("printing failed: %s", error->message);
        g_error_free(error);
    }
    gtk_paper_size_free(size);
    g_object_unref(setup);
    g_object_unref(settings);
    g_object_unref(print);
    return result == GTK_PRINT_OPERATION_RESULT_APPLY;
}

int64_t GtkBackend::popUpMenu(const Menu& menu, Window& window, Point location) {
    auto* native = nativeOf(window);
    if (!native)
        return -1;
    GtkWidget* popover = gtk_popover_new();
    gtk_widget_set_parent(popover, native->area());
    GdkRectangle at{int(location.x), int(window.frame().height() - location.y), 1, 1};
    gtk_popover_set_pointing_to(GTK_POPOVER(popover), &at);
    // Assistive applications see a menu of menu items named by their titles.
    GtkWidget* list = GTK_WIDGET(g_object_new(GTK_TYPE_LIST_BOX, "accessible-role", GTK_ACCESSIBLE_ROLE_MENU, nullptr));
    // When an item is on, every item keeps a column for the check mark, so that the titles line up.
    const auto& items = menu.itemArray();
    const bool checks = std::any_of(items.begin(), items.end(), [](const auto& item) {
        return !item->isSeparatorItem() && item->state() == ControlStateValue::On;
    });
    for (auto& item : items) {
        GtkWidget* content = item->isSeparatorItem() ? gtk_separator_new(GTK_ORIENTATION_HORIZONTAL)
                                                     : gtk_label_new(item->title().c_str());
        if (!item->isSeparatorItem())
            gtk_label_set_xalign(GTK_LABEL(content), 0);
        const bool submenu = item->hasSubmenu();
        const bool check = checks && !item->isSeparatorItem();
        const bool on = item->state() == ControlStateValue::On;
        GdkTexture* picture = item->image() ? textureOf(*item->image()) : nullptr;
        if (submenu || picture || check) {
            // The check mark's column, then the item's picture before its title; a submenu's row shows its arrow
            // (choosing it opens the submenu in its place).
            GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
            if (check) {
                GtkWidget* mark = on ? gtk_image_new_from_icon_name("object-select-symbolic") : gtk_image_new();
                gtk_image_set_pixel_size(GTK_IMAGE(mark), 16);
                gtk_widget_set_size_request(mark, 16, 16);
                gtk_box_append(GTK_BOX(box), mark);
            }
            if (picture) {
                GtkWidget* image = gtk_image_new_from_paintable(GDK_PAINTABLE(picture));
                gtk_image_set_pixel_size(GTK_IMAGE(image), int(std::max(16.0, item->image()->size().height)));
                gtk_box_append(GTK_BOX(box), image);
                g_object_unref(picture);
            }
            gtk_widget_set_hexpand(content, TRUE);
            gtk_box_append(GTK_BOX(box), content);
            if (submenu)
                gtk_box_append(GTK_BOX(box), gtk_image_new_from_icon_name("pan-end-symbolic"));
            content = box;
        }
        GtkWidget* row = GTK_WIDGET(g_object_new(GTK_TYPE_LIST_BOX_ROW, "accessible-role",
                                                 item->isSeparatorItem() ? GTK_ACCESSIBLE_ROLE_SEPARATOR
                                                 : check                 ? GTK_ACCESSIBLE_ROLE_MENU_ITEM_CHECKBOX
                                                                         : GTK_ACCESSIBLE_ROLE_MENU_ITEM,
                                                 nullptr));
        gtk_list_box_row_set_child(GTK_LIST_BOX_ROW(row), content);
        if (!item->isSeparatorItem())
            gtk_accessible_update_property(GTK_ACCESSIBLE(row), GTK_ACCESSIBLE_PROPERTY_LABEL, item->title().c_str(),
                                           -1);
        if (check)
            gtk_accessible_update_state(GTK_ACCESSIBLE(row), GTK_ACCESSIBLE_STATE_CHECKED,
                                        on ? GTK_ACCESSIBLE_TRISTATE_TRUE : GTK_ACCESSIBLE_TRISTATE_FALSE, -1);
        gtk_list_box_append(GTK_LIST_BOX(list), row);
        gtk_widget_set_sensitive(row, item->isEnabled() && !item->isSeparatorItem() &&
                                          (!submenu || item->submenu()->numberOfItems() > 0));
    }
    gtk_popover_set_child(GTK_POPOVER(popover), list);
    struct Choice {
        int64_t index = -1;
        bool done = false;
    } choice;
    g_signal_connect(list, "row-activated", G_CALLBACK(+[](GtkListBox*, GtkListBoxRow* row, gpointer data) {
                         auto* c = static_cast<Choice*>(data);
                         c->index = gtk_list_box_row_get_index(row);
                         c->done = true;
                     }),
                     &choice);
    g_signal_connect(popover, "closed",
                     G_CALLBACK(+[](GtkPopover*, gpointer data) { static_cast<Choice*>(data)->done = true; }), &choice);
    gtk_popover_popup(GTK_POPOVER(popover));
    iterateUntil([&] { return choice.done; }, 1e9);
    g_signal_handlers_disconnect_by_data(popover, &choice);
    g_signal_handlers_disconnect_by_data(list, &choice);
    // Close the popover (releasing its grab) before it goes.
    gtk_popover_popdown(GTK_POPOVER(popover));
    iterateUntil([&] { return !gtk_widget_get_mapped(popover); }, 1);
    gtk_widget_unparent(popover);
    return choice.index;
}

bool GtkBackend::commitInputMethodText(Window& window, const std::string& text) {
    GtkNativeWindow* native = nativeOf(window);
    if (!native)
        return false;
    g_signal_emit_by_name(native->inputMethod(), "commit", text.c_str());
    return true;
}

uint64_t GtkBackend::paintedFrames(Window& window) {
    GtkNativeWindow* native = nativeOf(window);
    return native ? native->paintedFrames() : 0;
}

uint64_t GtkBackend::keyPressesReceived(Window& window) {
    GtkNativeWindow* native = nativeOf(window);
    return native ? native->keyPresses() : 0;
}

bool GtkBackend::keyboardHasKeysyms(const std::vector<std::string>& names) {
    GdkDisplay* display = gdk_display_get_default();
    if (!display)
        return false;
    for (const auto& name : names) {
        // "U" and the character's hexadecimal code, as xmodmap takes it, names the character's keysym.
        const bool character = name.size() > 1 && name[0] == 'U' && std::isxdigit(static_cast<unsigned char>(name[1]));
        const guint keyval = character ? gdk_unicode_to_keyval(guint32(std::stoul(name.substr(1), nullptr, 16)))
                                       : gdk_keyval_from_name(name.c_str());
        GdkKeymapKey* keys = nullptr;
        int count = 0;
        if (keyval == GDK_KEY_VoidSymbol || !gdk_display_map_keyval(display, keyval, &keys, &count))
            return false;
        g_free(keys);
        if (count == 0)
            return false;
    }
    return true;
}

double GtkBackend::doubleClickInterval() const {
    return doubleClickSeconds();
}

std::optional<bool> GtkBackend::isLeftMouseButtonDown(Window& window) {
    GtkNativeWindow* native = nativeOf(window);
    GdkDisplay* display = gdk_display_get_default();
    GdkSurface* surface = native ? gtk_native_get_surface(GTK_NATIVE(native->gtkWindow())) : nullptr;
    GdkSeat* seat = display ? gdk_display_get_default_seat(display) : nullptr;
    GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
    // Only X11 asks the server (a round trip, which reads the events sent before its answer); elsewhere GDK answers
    // from the last event it read.
    if (!surface || !pointer || !GDK_IS_X11_DISPLAY(display))
        return std::nullopt;
    double x = 0, y = 0;
    GdkModifierType mask = GdkModifierType(0);
    gdk_surface_get_device_position(surface, pointer, &x, &y, &mask);
    return (mask & GDK_BUTTON1_MASK) != 0;
}

bool GtkBackend::hasInputFocus(Window& window) {
    GtkNativeWindow* native = nativeOf(window);
    return native && gtk_window_is_active(native->gtkWindow());
}

std::optional<Rect> GtkBackend::screenRectOfWindow(Window& window, bool framed) {
    auto* native = nativeOf(window);
    auto rect = native ? screenRectOf(native->gtkWindow(), framed) : std::nullopt;
    if (!rect)
        return std::nullopt;
    return Rect{double(rect->x), double(rect->y), double(rect->width), double(rect->height)};
}

bool GtkBackend::isTransientFor(Window& window, Window& parent) {
    auto* native = nativeOf(window);
    auto* over = nativeOf(parent);
    GdkSurface* surface = native ? gtk_native_get_surface(GTK_NATIVE(native->gtkWindow())) : nullptr;
    GdkSurface* parentSurface = over ? gtk_native_get_surface(GTK_NATIVE(over->gtkWindow())) : nullptr;
    GdkDisplay* display = gdk_display_get_default();
    if (!surface || !parentSurface || !GDK_IS_X11_DISPLAY(display))
        return false;
    ::Display* xdisplay = gdk_x11_display_get_xdisplay(display);
    ::Window hint = 0;
    return XGetTransientForHint(xdisplay, gdk_x11_surface_get_xid(surface), &hint) &&
           hint == gdk_x11_surface_get_xid(parentSurface);
}

bool GtkBackend::pinchWindow(Window& window, double scale, int steps) {
    GtkNativeWindow* native = nativeOf(window);
    if (!native || steps < 1)
        return false;
    GtkGesture* zoom = native->zoomGesture();
    g_signal_emit_by_name(zoom, "begin", nullptr);
    for (int i = 1; i <= steps; ++i)
        g_signal_emit_by_name(zoom, "scale-changed", std::pow(scale, double(i) / steps));
    g_signal_emit_by_name(zoom, "end", nullptr);
    return true;
}

bool GtkBackend::sendCloseRequest(Window& window) {
    auto* native = nativeOf(window);
    GdkSurface* surface = native ? gtk_native_get_surface(GTK_NATIVE(native->gtkWindow())) : nullptr;
    GdkDisplay* display = gdk_display_get_default();
    if (!surface || !GDK_IS_X11_DISPLAY(display))
        return false;
    ::Display* xdisplay = gdk_x11_display_get_xdisplay(display);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = gdk_x11_surface_get_xid(surface);
    event.xclient.message_type = XInternAtom(xdisplay, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(xdisplay, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    const bool sent = XSendEvent(xdisplay, event.xclient.window, False, NoEventMask, &event) != 0;
    XFlush(xdisplay);
    return sent;
}

std::optional<Point> GtkBackend::screenPointOfWindowPoint(Window& window, Point point) {
    auto* native = nativeOf(window);
    if (!native)
        return std::nullopt;
    GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(native->gtkWindow()));
    GdkDisplay* display = gdk_display_get_default();
    if (!surface || !GDK_IS_X11_DISPLAY(display))
        return std::nullopt;
    double sx = 0, sy = 0;
    gtk_native_get_surface_transform(GTK_NATIVE(native->gtkWindow()), &sx, &sy);
    graphene_point_t origin = GRAPHENE_POINT_INIT(0, 0), inWindow;
    if (!gtk_widget_compute_point(native->area(), GTK_WIDGET(native->gtkWindow()), &origin, &inWindow))
        return std::nullopt;
    ::Display* xdisplay = gdk_x11_display_get_xdisplay(display);
    ::Window child;
    int rootX = 0, rootY = 0;
    XTranslateCoordinates(xdisplay, gdk_x11_surface_get_xid(surface), DefaultRootWindow(xdisplay), 0, 0, &rootX, &rootY,
                          &child);
    return Point{rootX + sx + inWindow.x + point.x, rootY + sy + inWindow.y + (window.frame().height() - point.y)};
}

std::optional<Point> GtkBackend::screenPointOfToolbarItem(Window& window, const std::string& identifier) {
    auto* native = nativeOf(window);
    GtkWidget* button = native ? native->chrome().toolButton(identifier) : nullptr;
    // An item the bar has no room for is reached through its overflow button.
    if (button && !gtk_widget_get_mapped(button))
        button = native->chrome().overflowButton();
    auto origin = native ? screenPointOfWindowPoint(window, {0, window.frame().height()}) : std::nullopt;
    if (!button || !origin || !gtk_widget_is_drawable(button))
        return std::nullopt;
    graphene_point_t middle = GRAPHENE_POINT_INIT(float(gtk_widget_get_width(button)) / 2,
                                                  float(gtk_widget_get_height(button)) / 2),
                     inArea;
    if (!gtk_widget_compute_point(button, native->area(), &middle, &inArea))
        return std::nullopt;
    return Point{origin->x + inArea.x, origin->y + inArea.y};
}

namespace {

// A shown widget under `root` that is, or holds, a label reading `title` inside a mapped popover or the menu bar.
GtkWidget* openMenuEntry(GtkWidget* root, const std::string& title, bool inPopover) {
    if (!gtk_widget_get_mapped(root))
        return nullptr;
    inPopover = inPopover || GTK_IS_POPOVER(root) || GTK_IS_POPOVER_MENU_BAR(root);
    // A label not yet given its place (a popover menu holds a second, unallocated one of its first entry) is
    // passed over.
    if (inPopover && GTK_IS_LABEL(root) && gtk_label_get_text(GTK_LABEL(root)) == title &&
        gtk_widget_get_width(root) > 0 && gtk_widget_get_height(root) > 0)
        return root;
    for (GtkWidget* child = gtk_widget_get_first_child(root); child; child = gtk_widget_get_next_sibling(child))
        if (GtkWidget* found = openMenuEntry(child, title, inPopover))
            return found;
    return nullptr;
}

// A shown label reading `title` on the menu bar, outside any popover.
GtkWidget* menuBarLabel(GtkWidget* root, const std::string& title, bool inMenuBar = false) {
    if (!gtk_widget_get_mapped(root) || GTK_IS_POPOVER(root))
        return nullptr;
    inMenuBar = inMenuBar || GTK_IS_POPOVER_MENU_BAR(root);
    if (inMenuBar && GTK_IS_LABEL(root) && gtk_label_get_text(GTK_LABEL(root)) == title)
        return root;
    for (GtkWidget* child = gtk_widget_get_first_child(root); child; child = gtk_widget_get_next_sibling(child))
        if (GtkWidget* found = menuBarLabel(child, title, inMenuBar))
            return found;
    return nullptr;
}

// The rectangle of a shown widget on the X screen (y down from its top-left); none before it has its place (a
// widget made anew is mapped a frame before it is allocated) or before the X server shows its surface.
std::optional<Rect> screenRectOfWidget(GtkWidget* widget) {
    GdkDisplay* display = gdk_display_get_default();
    if (!widget || !GDK_IS_X11_DISPLAY(display) || !gtk_widget_is_drawable(widget) ||
        gtk_widget_get_width(widget) <= 0 || gtk_widget_get_height(widget) <= 0)
        return std::nullopt;
    GtkNative* native = gtk_widget_get_native(widget);
    GdkSurface* surface = native ? gtk_native_get_surface(native) : nullptr;
    if (!surface)
        return std::nullopt;
    double sx = 0, sy = 0;
    gtk_native_get_surface_transform(native, &sx, &sy);
    graphene_point_t corner = GRAPHENE_POINT_INIT(0, 0), inNative;
    if (!gtk_widget_compute_point(widget, GTK_WIDGET(native), &corner, &inNative))
        return std::nullopt;
    ::Display* xdisplay = gdk_x11_display_get_xdisplay(display);
    XWindowAttributes attributes{};
    if (!gdk_surface_get_mapped(surface) ||
        !XGetWindowAttributes(xdisplay, gdk_x11_surface_get_xid(surface), &attributes) ||
        attributes.map_state != IsViewable)
        return std::nullopt;
    ::Window child;
    int rootX = 0, rootY = 0;
    XTranslateCoordinates(xdisplay, gdk_x11_surface_get_xid(surface), DefaultRootWindow(xdisplay), 0, 0, &rootX, &rootY,
                          &child);
    return Rect{rootX + sx + inNative.x, rootY + sy + inNative.y, double(gtk_widget_get_width(widget)),
                double(gtk_widget_get_height(widget))};
}

} // namespace

std::optional<Rect> GtkBackend::screenRectOfOpenMenuEntry(Window& window, const std::string& title) {
    auto* native = nativeOf(window);
    return native ? screenRectOfWidget(openMenuEntry(GTK_WIDGET(native->gtkWindow()), title, false)) : std::nullopt;
}

bool GtkBackend::standsWherePlaced(Window& window) {
    auto* native = nativeOf(window);
    return native && native->standsWherePlaced();
}

std::optional<bool> GtkBackend::isOpenMenuEntryEnabled(Window& window, const std::string& title) {
    auto* native = nativeOf(window);
    GtkWidget* label = native ? openMenuEntry(GTK_WIDGET(native->gtkWindow()), title, false) : nullptr;
    if (!label)
        return std::nullopt;
    // The label is insensitive with the entry that holds it.
    return gtk_widget_is_sensitive(label) != FALSE;
}

std::optional<Point> GtkBackend::screenPointOfOpenMenuEntry(Window& window, const std::string& title) {
    auto rect = screenRectOfOpenMenuEntry(window, title);
    if (!rect)
        return std::nullopt;
    return Point{rect->midX(), rect->midY()};
}

namespace {

GtkTreeView* chooserFileList(GtkWidget* widget) {
    if (GTK_IS_TREE_VIEW(widget) && gtk_widget_get_mapped(widget))
        return GTK_TREE_VIEW(widget);
    for (GtkWidget* child = gtk_widget_get_first_child(widget); child; child = gtk_widget_get_next_sibling(child))
        if (GtkTreeView* found = chooserFileList(child))
            return found;
    return nullptr;
}

} // namespace

std::optional<std::vector<std::string>> GtkBackend::fileNamesListedInChooser(const std::string& title) {
    GtkWidget* dialog = shownChooserDialog(title);
    GtkTreeView* list = dialog ? chooserFileList(dialog) : nullptr;
    GtkTreeModel* model = list ? gtk_tree_view_get_model(list) : nullptr;
    if (!model)
        return std::nullopt;
    // The first text column holds the names shown.
    int column = -1;
    for (int i = 0; i < gtk_tree_model_get_n_columns(model) && column < 0; ++i)
        if (gtk_tree_model_get_column_type(model, i) == G_TYPE_STRING)
            column = i;
    std::vector<std::string> names;
    GtkTreeIter row;
    for (bool more = column >= 0 && gtk_tree_model_get_iter_first(model, &row); more;
         more = gtk_tree_model_iter_next(model, &row)) {
        char* name = nullptr;
        gtk_tree_model_get(model, &row, column, &name, -1);
        if (name)
            names.emplace_back(name);
        g_free(name);
    }
    return names;
}

namespace {

// A point of a widget of a shown chooser dialog on the X screen.
std::optional<Point> screenPointInChooser(GtkWidget* dialog, GtkWidget* widget, graphene_point_t point) {
    GdkDisplay* display = gdk_display_get_default();
    GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(dialog));
    graphene_point_t inDialog;
    if (!surface || !GDK_IS_X11_DISPLAY(display) || !gtk_widget_compute_point(widget, dialog, &point, &inDialog))
        return std::nullopt;
    double sx = 0, sy = 0;
    gtk_native_get_surface_transform(GTK_NATIVE(dialog), &sx, &sy);
    ::Display* xdisplay = gdk_x11_display_get_xdisplay(display);
    ::Window child;
    int rootX = 0, rootY = 0;
    XTranslateCoordinates(xdisplay, gdk_x11_surface_get_xid(surface), DefaultRootWindow(xdisplay), 0, 0, &rootX, &rootY,
                          &child);
    return Point{rootX + sx + inDialog.x, rootY + sy + inDialog.y};
}

} // namespace

std::optional<Point> GtkBackend::screenPointOfChooserChoice(const std::string& title, const std::string& label) {
    GtkWidget* dialog = shownChooserDialog(title);
    GtkDropDown* dropDown = dialog ? choiceDropDown(dialog, label) : nullptr;
    if (!dropDown)
        return std::nullopt;
    return screenPointInChooser(dialog, GTK_WIDGET(dropDown),
                                GRAPHENE_POINT_INIT(float(gtk_widget_get_width(GTK_WIDGET(dropDown))) / 2,
                                                    float(gtk_widget_get_height(GTK_WIDGET(dropDown))) / 2));
}

std::optional<Point> GtkBackend::screenPointOfChooserFile(const std::string& title, const std::string& name) {
    GtkWidget* dialog = shownChooserDialog(title);
    GtkTreeView* list = dialog ? chooserFileList(dialog) : nullptr;
    GtkTreeModel* model = list ? gtk_tree_view_get_model(list) : nullptr;
    GtkTreeViewColumn* nameColumn = list ? gtk_tree_view_get_column(list, 0) : nullptr;
    if (!model || !nameColumn)
        return std::nullopt;
    int column = -1;
    for (int i = 0; i < gtk_tree_model_get_n_columns(model) && column < 0; ++i)
        if (gtk_tree_model_get_column_type(model, i) == G_TYPE_STRING)
            column = i;
    GtkTreeIter row;
    for (bool more = column >= 0 && gtk_tree_model_get_iter_first(model, &row); more;
         more = gtk_tree_model_iter_next(model, &row)) {
        char* listed = nullptr;
        gtk_tree_model_get(model, &row, column, &listed, -1);
        const bool found = listed && name == listed;
        g_free(listed);
        if (!found)
            continue;
        GtkTreePath* path = gtk_tree_model_get_path(model, &row);
        GdkRectangle cell{};
        gtk_tree_view_get_cell_area(list, path, nameColumn, &cell);
        gtk_tree_path_free(path);
        int x = 0, y = 0;
        gtk_tree_view_convert_bin_window_to_widget_coords(list, cell.x + cell.width / 2, cell.y + cell.height / 2, &x,
                                                          &y);
        // A row scrolled out of the list's view is no place to click.
        if (cell.height <= 0 || y < 0 || y >= gtk_widget_get_height(GTK_WIDGET(list)))
            return std::nullopt;
        return screenPointInChooser(dialog, GTK_WIDGET(list), GRAPHENE_POINT_INIT(float(x), float(y)));
    }
    return std::nullopt;
}

namespace {

// The open list of options of a chooser's choice (a popover among the drop-down's own children), or null.
GtkWidget* shownChoiceList(GtkWidget* dialog, const std::string& label) {
    GtkDropDown* dropDown = dialog ? choiceDropDown(dialog, label) : nullptr;
    for (GtkWidget* child = dropDown ? gtk_widget_get_first_child(GTK_WIDGET(dropDown)) : nullptr; child;
         child = gtk_widget_get_next_sibling(child))
        if (GTK_IS_POPOVER(child) && gtk_widget_get_mapped(child))
            return child;
    return nullptr;
}

} // namespace

bool GtkBackend::chooserChoiceListShown(const std::string& title, const std::string& label) {
    return shownChoiceList(shownChooserDialog(title), label) != nullptr;
}

bool GtkBackend::chooserHasKeys(const std::string& title, const std::string& choiceLabel) {
    GtkWidget* dialog = shownChooserDialog(title);
    if (!dialog || !gtk_widget_get_mapped(dialog) || !gtk_window_is_active(GTK_WINDOW(dialog)))
        return false;
    if (choiceLabel.empty())
        return true;
    GtkWidget* list = shownChoiceList(dialog, choiceLabel);
    GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(dialog));
    return list && focus && gtk_widget_is_ancestor(focus, list);
}

std::optional<Point> GtkBackend::screenPointOfMenuBarItem(Window& window, const std::string& title) {
    auto* native = nativeOf(window);
    auto rect = native ? screenRectOfWidget(menuBarLabel(GTK_WIDGET(native->gtkWindow()), title)) : std::nullopt;
    if (!rect)
        return std::nullopt;
    return Point{rect->midX(), rect->midY()};
}

std::shared_ptr<BitmapImageRep> GtkBackend::captureContent(Window& window) {
    auto topLeft = screenPointOfWindowPoint(window, {0, window.frame().height()});
    if (!topLeft)
        return nullptr;
    return grabRootWindowRect(int(topLeft->x), int(topLeft->y), int(window.frame().width()),
                              int(window.frame().height()));
}

} // namespace platform

namespace platform {

void GtkBackend::accessibilityNotification(Window& window, AccessibilityElement*, const std::string&,
                                           const PropertyValue::Dictionary&) {
    if (auto* native = dynamic_cast<GtkNativeWindow*>(window.nativeWindow()))
        native->accessibility().scheduleRefresh();
}

GtkAccessibilityMirror* GtkBackend::accessibilityMirror(Window& window) {
    auto* native = dynamic_cast<GtkNativeWindow*>(window.nativeWindow());
    return native ? &native->accessibility() : nullptr;
}

std::vector<std::pair<std::string, std::string>> GtkBackend::accessibleElements(Window& window) {
    std::vector<std::pair<std::string, std::string>> elements;
    auto* mirror = accessibilityMirror(window);
    if (!mirror)
        return elements;
    mirror->refresh();
    for (const auto& node : mirror->nodes())
        elements.emplace_back(node.role, node.label);
    return elements;
}

std::vector<uintptr_t> GtkBackend::accessibleObjects(Window& window) {
    auto* mirror = accessibilityMirror(window);
    if (!mirror)
        return {};
    mirror->refresh();
    return mirror->objects();
}

void GtkBackend::mainMenuDidChange() {
    for (auto* window : m_impl->windows)
        if (window->window().showsMainMenu())
            window->mainMenuDidChange();
}

void GtkBackend::userInterfaceItemsDidChange() {
    for (auto* window : m_impl->windows)
        window->chrome().sync();
}

namespace {

void openReceived(GApplication*, GFile** files, gint count, const gchar*, gpointer data) {
    auto* impl = static_cast<GtkBackend::Impl*>(data);
    std::vector<std::string> paths;
    for (gint i = 0; i < count; ++i)
        if (char* path = g_file_get_path(files[i])) {
            paths.emplace_back(path);
            g_free(path);
        }
    if (impl->openFiles)
        impl->openFiles(paths);
    pumpRunLoop();
}

void activateReceived(GApplication*, gpointer data) {
    auto* impl = static_cast<GtkBackend::Impl*>(data);
    if (impl->openFiles)
        impl->openFiles({});
    pumpRunLoop();
}

void actionActivated(GSimpleAction* action, GVariant* parameter, gpointer data) {
    auto* impl = static_cast<GtkBackend::Impl*>(data);
    auto found = impl->actions.find(g_action_get_name(G_ACTION(action)));
    if (found == impl->actions.end())
        return;
    auto handler = found->second;
    handler(parameter && g_variant_is_of_type(parameter, G_VARIANT_TYPE_STRING) ? g_variant_get_string(parameter, nullptr)
                                                                               : "");
    pumpRunLoop();
}

void addAction(GtkBackend::Impl* impl, const std::string& name) {
    GSimpleAction* action = g_simple_action_new(name.c_str(), G_VARIANT_TYPE_STRING);
    g_signal_connect(action, "activate", G_CALLBACK(actionActivated), impl);
    g_action_map_add_action(G_ACTION_MAP(impl->application), G_ACTION(action));
    g_object_unref(action);
}

} // namespace

bool GtkBackend::registerSingleInstance(const std::string& applicationId, const std::vector<std::string>& files,
                                        std::function<void(const std::vector<std::string>&)> open,
                                        const std::optional<std::pair<std::string, std::string>>& action) {
    if (m_impl->application || !g_application_id_is_valid(applicationId.c_str()))
        return true;
    GApplication* application = g_application_new(applicationId.c_str(), G_APPLICATION_HANDLES_OPEN);
    GError* error = nullptr;
    if (!g_application_register(application, nullptr, &error)) {
        log(std::string("Running alone: ") + (error ? error->message : "the session bus is not available"));
        if (error)
            g_error_free(error);
        g_object_unref(application);
        return true;
    }
    if (g_application_get_is_remote(application)) {
        if (action) {
            g_action_group_activate_action(G_ACTION_GROUP(application), action->first.c_str(),
                                           g_variant_new_string(action->second.c_str()));
        } else if (files.empty()) {
            g_application_activate(application);
        } else {
            std::vector<GFile*> handles;
            for (const auto& path : files)
                handles.push_back(g_file_new_for_path(path.c_str()));
            g_application_open(application, handles.data(), gint(handles.size()), "");
            for (auto* handle : handles)
                g_object_unref(handle);
        }
        if (auto* connection = g_application_get_dbus_connection(application))
            g_dbus_connection_flush_sync(connection, nullptr, nullptr);
        g_object_unref(application);
        return false;
    }
    m_impl->application = application;
    m_impl->openFiles = std::move(open);
    g_signal_connect(application, "open", G_CALLBACK(openReceived), m_impl.get());
    g_signal_connect(application, "activate", G_CALLBACK(activateReceived), m_impl.get());
    for (const auto& [name, handler] : m_impl->actions)
        addAction(m_impl.get(), name);
    g_application_hold(application);
    return true;
}

void GtkBackend::addApplicationAction(const std::string& name, std::function<void(const std::string&)> handler) {
    const bool added = m_impl->actions.count(name);
    m_impl->actions[name] = std::move(handler);
    if (m_impl->application && !added)
        addAction(m_impl.get(), name);
}

bool GtkBackend::sendNotification(const std::string& identifier, const std::string& title, const std::string& body) {
    if (!m_impl->application)
        return false;
    GNotification* notification = g_notification_new(title.c_str());
    if (!body.empty())
        g_notification_set_body(notification, body.c_str());
    g_notification_set_default_action_and_target_value(notification, "app.notification-activated",
                                                       g_variant_new_string(identifier.c_str()));
    g_application_send_notification(m_impl->application, identifier.c_str(), notification);
    g_object_unref(notification);
    return true;
}

void GtkBackend::withdrawNotification(const std::string& identifier) {
    if (m_impl->application)
        g_application_withdraw_notification(m_impl->application, identifier.c_str());
}

bool GtkBackend::registerGlobalHotKey(uint32_t identifier, const std::string& description, uint16_t keyCode,
                                      uint64_t modifiers, std::function<void(uint32_t)> handler) {
    if (!m_impl->shortcuts)
        m_impl->shortcuts = std::make_unique<GtkGlobalShortcuts>();
    return m_impl->shortcuts->registerHotKey(identifier, description, keyCode, modifiers, [handler](uint32_t pressed) {
        handler(pressed);
        pumpRunLoop();
    });
}

void GtkBackend::unregisterGlobalHotKey(uint32_t identifier) {
    if (m_impl->shortcuts)
        m_impl->shortcuts->unregisterHotKey(identifier);
}

uint16_t GtkBackend::keyCodeOfKeyval(uint32_t keyval) {
    return keyInfo(keyval).code;
}

namespace {

// The accent colour of the theme, as its style sheet names it.
std::optional<Color> themeAccent(GtkWidget* widget) {
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    GtkStyleContext* style = gtk_widget_get_style_context(widget);
    GdkRGBA rgba;
    for (const char* name : {"accent_bg_color", "accent_color", "theme_selected_bg_color"})
        if (gtk_style_context_lookup_color(style, name, &rgba))
            return Color::rgb(rgba.red, rgba.green, rgba.blue, rgba.alpha);
    G_GNUC_END_IGNORE_DEPRECATIONS
    return std::nullopt;
}

void readAppearance(gpointer data) {
    auto* impl = static_cast<GtkBackend::Impl*>(data);
    auto* settings = gtk_settings_get_default();
    if (!settings)
        return;
    gboolean preferDark = FALSE;
    gchar* theme = nullptr;
    gchar* font = nullptr;
    gint dpi = -1;
    g_object_get(settings, "gtk-application-prefer-dark-theme", &preferDark, "gtk-theme-name", &theme,
                 "gtk-font-name", &font, "gtk-xft-dpi", &dpi, nullptr);
    controlLook::Appearance look;
    // GTK_THEME (as "Adwaita:dark") overrides the theme setting without changing it.
    const char* forced = std::getenv("GTK_THEME");
    std::string themeName = forced && *forced ? forced : theme ? theme : "";
    look.dark = preferDark || themeName.find("-dark") != std::string::npos ||
                themeName.find(":dark") != std::string::npos;
    if (font) {
        PangoFontDescription* description = pango_font_description_from_string(font);
        if (const char* family = pango_font_description_get_family(description))
            look.fontFamily = family;
        int size = pango_font_description_get_size(description);
        // The controls' own sizes stand for the desktop's usual 11 points.
        if (size > 0)
            look.fontScale = double(size) / PANGO_SCALE / 11.0;
        pango_font_description_free(description);
    }
    if (dpi > 0)
        look.fontScale *= (dpi / 1024.0) / 96.0;
    for (auto* window : impl->windows) {
        look.accent = themeAccent(window->area());
        break;
    }
    g_free(theme);
    g_free(font);
    controlLook::setAppearance(look);
    for (auto* window : impl->windows)
        if (auto content = window->window().contentView())
            content->setNeedsDisplay(true);
    pumpRunLoop();
}

void appearanceChanged(GObject*, GParamSpec*, gpointer data) {
    readAppearance(data);
}

} // namespace

void GtkBackend::followDesktopAppearance() {
    auto* settings = gtk_settings_get_default();
    if (!settings)
        return;
    if (!m_impl->followsAppearance) {
        m_impl->followsAppearance = true;
        for (const char* property : {"notify::gtk-application-prefer-dark-theme", "notify::gtk-theme-name",
                                     "notify::gtk-font-name", "notify::gtk-xft-dpi"})
            g_signal_connect(settings, property, G_CALLBACK(appearanceChanged), m_impl.get());
    }
    readAppearance(m_impl.get());
}

} // namespace platform

static void snapshotWindowArea(GtkWidget* area, GtkSnapshot* snapshot) {
    platform::snapshotNativeWindowArea(area, snapshot);
}
