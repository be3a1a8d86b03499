#pragma once

#include "platform/foundation/Geometry.h"

#include <gtk/gtk.h>

namespace platform {

class NativeWindow;

// A native window whose drawing area lies in an overlay that hosted widgets join.
class GtkWidgetHost {
public:
    virtual ~GtkWidgetHost() = default;
    virtual GtkOverlay* hostOverlay() const = 0;
};

// A GTK widget laid over a window's drawing area: a child of the overlay that holds the area, allocated at a
// rectangle of the window's content. The widget is kept while it moves between windows or none.
class GtkHostedWidget {
public:
    // Takes a reference to the widget (sinking a floating one).
    explicit GtkHostedWidget(GtkWidget* widget);
    ~GtkHostedWidget();
    GtkHostedWidget(const GtkHostedWidget&) = delete;
    GtkHostedWidget& operator=(const GtkHostedWidget&) = delete;

    // Puts the widget into the window's overlay at `rect` (content coordinates, y down), shown or hidden there;
    // without a window that hosts widgets it leaves any window.
    void place(NativeWindow* window, const Rect& rect, bool shown);
    GtkWidget* widget() const { return m_widget; }

private:
    void detach();
    static gboolean childPosition(GtkOverlay* overlay, GtkWidget* child, GdkRectangle* allocation, gpointer data);

    GtkWidget* m_widget;
    // The overlay the widget is in; cleared by GLib when the overlay goes.
    GtkWidget* m_overlay = nullptr;
    gulong m_positionHandler = 0;
    Rect m_rect;
};

} // namespace platform
