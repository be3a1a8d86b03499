#pragma once

#include <gtk/gtk.h>

#include <optional>

namespace platform {

// Where a titled window that hangs from another opens: centred over it (alerts, modal windows), its own title bar below
// the other's menu bar and toolbar (sheets), beside its right edge (a panel that works on its parent's content), or in the top right corner of its
// content (a floating tool panel, such as the colours, which should not hide the middle of the map). A new document
// window opens cascaded from another: a title bar's height down and right of its top-left corner.
enum class WindowPlacement { Centred, UnderTitleBar, Beside, ContentCorner, Cascaded };

// Where a window was placed: its client's top-left corner on the X screen, and whether the place took the
// window's own frame into account. Before the window manager has framed the window its frame's borders are guessed
// from those of the window it is placed over, and a frame added later grows around the window where it is (its
// title bar over what lies above): such a window wants placing again once framed.
struct WindowPlace {
    int x = 0, y = 0;
    bool withOwnFrame = false;
};

// Moves the X11 window of a top-level GTK window just shown to its place over the window `over`, whose content
// (below its title bar, menus and toolbar) is the widget `content`, keeping it inside the work area of the monitor
// `over` lies on; the place asked for. Does nothing away from X11 or before either window is realized.
std::optional<WindowPlace> placeOverWindow(GtkWindow* window, GtkWindow* over, GtkWidget* content,
                                           WindowPlacement placement);

// Whether the window's client stands at that place on the X screen now.
bool standsAt(GtkWindow* window, const WindowPlace& place);

// The window's client on the X screen as the server has it (x and y from the screen's top-left), or with `framed`
// the window manager's frame around it; none away from X11, before the window is realized, or (framed) before the
// window manager has framed it.
std::optional<GdkRectangle> screenRectOf(GtkWindow* window, bool framed);

// Whether the X event (an XEvent) is the window manager setting the borders of the window's frame, as it does once
// it has framed it.
bool isFrameExtentsEvent(GtkWindow* window, const void* xevent);

} // namespace platform
