#include "platform/ui/gtk/GtkWindowPlacement.h"

#include <gdk/x11/gdkx.h>

#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <array>

namespace platform {

namespace {

// Room kept above a window for the title bar a window manager adds to it.
constexpr int TitleBarAllowance = 32;
// Room kept between a panel in a corner of a window's content and the content's edges.
constexpr int CornerMargin = 8;

struct RootRect {
    int x = 0, y = 0, width = 0, height = 0;
};

::Window xidOf(GtkWindow* window) {
    GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(window));
    return surface && GDK_IS_X11_SURFACE(surface) ? gdk_x11_surface_get_xid(surface) : 0;
}

bool rootRectOf(::Display* display, ::Window xid, RootRect& rect) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, xid, &attributes))
        return false;
    ::Window child;
    XTranslateCoordinates(display, xid, DefaultRootWindow(display), 0, 0, &rect.x, &rect.y, &child);
    rect.width = attributes.width;
    rect.height = attributes.height;
    return true;
}

// The borders the window manager's frame adds to the window (_NET_FRAME_EXTENTS: left, right, top, bottom); none
// before it has framed the window, or without one.
std::optional<std::array<int, 4>> frameExtentsOf(::Display* display, ::Window xid) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::optional<std::array<int, 4>> extents;
    if (XGetWindowProperty(display, xid, XInternAtom(display, "_NET_FRAME_EXTENTS", False), 0, 4, False, XA_CARDINAL,
                           &type, &format, &count, &after, &data) == Success &&
        type == XA_CARDINAL && format == 32 && count == 4) {
        const auto* values = reinterpret_cast<const long*>(data);
        extents = std::array<int, 4>{int(values[0]), int(values[1]), int(values[2]), int(values[3])};
    }
    if (data)
        XFree(data);
    return extents;
}

// Moves the client window, not its frame: through the window manager when one runs, else directly.
void moveClient(GdkDisplay* display, ::Window xid, int x, int y) {
    ::Display* xdisplay = gdk_x11_display_get_xdisplay(display);
    GdkX11Screen* screen = gdk_x11_display_get_screen(display);
    if (gdk_x11_screen_supports_net_wm_hint(screen, "_NET_MOVERESIZE_WINDOW")) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = xid;
        event.xclient.message_type = XInternAtom(xdisplay, "_NET_MOVERESIZE_WINDOW", False);
        event.xclient.format = 32;
        // Static gravity (the client's own corner), x and y given, asked by an application.
        event.xclient.data.l[0] = StaticGravity | (1 << 8) | (1 << 9) | (1 << 12);
        event.xclient.data.l[1] = x;
        event.xclient.data.l[2] = y;
        XSendEvent(xdisplay, DefaultRootWindow(xdisplay), False, SubstructureRedirectMask | SubstructureNotifyMask,
                   &event);
    } else {
        XMoveWindow(xdisplay, xid, x, y);
    }
    XFlush(xdisplay);
}

} // namespace

std::optional<WindowPlace> placeOverWindow(GtkWindow* window, GtkWindow* over, GtkWidget* content,
                                           WindowPlacement placement) {
    GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window));
    if (!GDK_IS_X11_DISPLAY(display))
        return std::nullopt;
    ::Window xid = xidOf(window), overXid = xidOf(over);
    if (!xid || !overXid)
        return std::nullopt;
    ::Display* xdisplay = gdk_x11_display_get_xdisplay(display);
    RootRect self, parent;
    if (!rootRectOf(xdisplay, xid, self) || !rootRectOf(xdisplay, overXid, parent))
        return std::nullopt;
    // A window just shown may not have its size on the server yet: it takes at least the size it asked for.
    int width = 0, height = 0;
    gtk_window_get_default_size(window, &width, &height);
    self.width = std::max(self.width, width);
    self.height = std::max(self.height, height);

    // The window's own frame, or where the window manager has not framed it yet, that of the window it is placed
    // over (framed alike).
    std::array<int, 4> frame{0, 0, 0, 0};
    const auto own = frameExtentsOf(xdisplay, xid);
    if (own)
        frame = *own;
    else if (auto below = frameExtentsOf(xdisplay, overXid))
        frame = *below;

    int x = parent.x + (parent.width - self.width) / 2;
    int y = parent.y + (parent.height - self.height) / 2;
    if (placement == WindowPlacement::UnderTitleBar || placement == WindowPlacement::ContentCorner) {
        double sx = 0, sy = 0;
        gtk_native_get_surface_transform(GTK_NATIVE(over), &sx, &sy);
        graphene_point_t origin = GRAPHENE_POINT_INIT(0, 0), inWindow = origin;
        if (content && gtk_widget_compute_point(content, GTK_WIDGET(over), &origin, &inWindow))
            y = parent.y + int(sy + inWindow.y);
        else
            y = parent.y;
        // A sheet's own title bar, too, hangs below the menu bar and toolbar, which stay the user's (a frame the
        // window manager has only begun may not have its title bar yet: the one below has).
        if (placement == WindowPlacement::UnderTitleBar) {
            const auto below = frameExtentsOf(xdisplay, overXid);
            y += std::max(frame[2], below ? (*below)[2] : 0);
        }
        if (placement == WindowPlacement::ContentCorner) {
            x = parent.x + parent.width - self.width - CornerMargin;
            y += CornerMargin + TitleBarAllowance;
        }
    } else if (placement == WindowPlacement::Beside) {
        x = parent.x + parent.width;
        y = parent.y;
    } else if (placement == WindowPlacement::Cascaded) {
        x = parent.x + TitleBarAllowance;
        y = parent.y + TitleBarAllowance;
    }

    GdkRectangle area{parent.x, parent.y, parent.width, parent.height};
    GdkSurface* overSurface = gtk_native_get_surface(GTK_NATIVE(over));
    if (GdkMonitor* monitor = gdk_display_get_monitor_at_surface(display, overSurface))
        gdk_x11_monitor_get_workarea(monitor, &area);
    // Beside the parent where there is room, else beside its left edge, then wherever the screen allows.
    if (placement == WindowPlacement::Beside && x + self.width > area.x + area.width)
        x = std::max(area.x, parent.x - self.width);
    const int top = area.y + TitleBarAllowance;
    // The frame's borders stay on the screen too.
    const int left = frame[0], right = frame[1];
    x = std::clamp(x, area.x + left, std::max(area.x + left, area.x + area.width - self.width - right));
    y = std::clamp(y, top, std::max(top, area.y + area.height - self.height));
    moveClient(display, xid, x, y);
    return WindowPlace{x, y, own.has_value()};
}

bool standsAt(GtkWindow* window, const WindowPlace& place) {
    GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window));
    const ::Window xid = GDK_IS_X11_DISPLAY(display) ? xidOf(window) : 0;
    RootRect rect;
    return xid && rootRectOf(gdk_x11_display_get_xdisplay(display), xid, rect) && rect.x == place.x &&
           rect.y == place.y;
}

std::optional<GdkRectangle> screenRectOf(GtkWindow* window, bool framed) {
    GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window));
    const ::Window xid = GDK_IS_X11_DISPLAY(display) ? xidOf(window) : 0;
    ::Display* xdisplay = xid ? gdk_x11_display_get_xdisplay(display) : nullptr;
    RootRect rect;
    if (!xid || !rootRectOf(xdisplay, xid, rect))
        return std::nullopt;
    if (!framed)
        return GdkRectangle{rect.x, rect.y, rect.width, rect.height};
    const auto frame = frameExtentsOf(xdisplay, xid);
    if (!frame)
        return std::nullopt;
    const auto [left, right, top, bottom] = *frame;
    return GdkRectangle{rect.x - left, rect.y - top, rect.width + left + right, rect.height + top + bottom};
}

bool isFrameExtentsEvent(GtkWindow* window, const void* xevent) {
    const auto* event = static_cast<const XEvent*>(xevent);
    if (event->type != PropertyNotify || event->xproperty.state != PropertyNewValue)
        return false;
    const ::Window xid = xidOf(window);
    return xid && event->xproperty.window == xid &&
           event->xproperty.atom == XInternAtom(event->xproperty.display, "_NET_FRAME_EXTENTS", False);
}

} // namespace platform
