#pragma once

#include <gtk/gtk.h>

namespace platform {

// Where a titled window that hangs from another opens: centred over it (alerts, modal windows), its own title bar below
// the other's menu bar and toolbar (sheets), beside its right edge (a panel that works on its parent's content), or in the top right corner of its
// content (a floating tool panel, such as the colours, which should not hide the middle of the map).
enum class WindowPlacement { Centred, UnderTitleBar, Beside, ContentCorner };

// Moves the X11 window of a top-level GTK window just shown to its place over the window `over`, whose content
// (below its title bar, menus and toolbar) is the widget `content`, keeping it inside the work area of the monitor
// `over` lies on. Does nothing away from X11 or before either window is realized.
void placeOverWindow(GtkWindow* window, GtkWindow* over, GtkWidget* content, WindowPlacement placement);

} // namespace platform
