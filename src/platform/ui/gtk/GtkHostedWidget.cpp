/*
 * Lays a GTK widget over a window's content by making it a child of that window's overlay. Placing
 * it only records the rectangle and asks for a new layout; the overlay then calls childPosition,
 * which supplies the recorded rectangle. Moving to another window detaches first, so the signal
 * handler and weak pointer always belong to the current overlay.
 */
#include "platform/ui/gtk/GtkHostedWidget.h"

#include "platform/ui/Backend.h"

#include <cmath>

namespace platform {

GtkHostedWidget::GtkHostedWidget(GtkWidget* widget) : m_widget(widget) {
    // This reference keeps the widget alive while it is in no overlay.
    g_object_ref_sink(m_widget);
    // Filled, so that the widget takes the whole rectangle rather than its natural size inside it.
    gtk_widget_set_halign(m_widget, GTK_ALIGN_FILL);
    gtk_widget_set_valign(m_widget, GTK_ALIGN_FILL);
}

GtkHostedWidget::~GtkHostedWidget() {
    detach();
    g_object_unref(m_widget);
}

void GtkHostedWidget::detach() {
    if (m_overlay) {
        // Runs only while the overlay exists, since the weak pointer nulls m_overlay when it is
        // destroyed.
        g_signal_handler_disconnect(m_overlay, m_positionHandler);
        g_object_remove_weak_pointer(G_OBJECT(m_overlay), reinterpret_cast<gpointer*>(&m_overlay));
        if (gtk_widget_get_parent(m_widget) == m_overlay)
            gtk_overlay_remove_overlay(GTK_OVERLAY(m_overlay), m_widget);
        m_overlay = nullptr;
    }
    // The overlay went with its window and let go of the widget already.
    if (gtk_widget_get_parent(m_widget))
        gtk_widget_unparent(m_widget);
}

void GtkHostedWidget::place(NativeWindow* window, const Rect& rect, bool shown) {
    auto* host = dynamic_cast<GtkWidgetHost*>(window);
    GtkWidget* overlay = host ? GTK_WIDGET(host->hostOverlay()) : nullptr;
    if (!overlay) {
        detach();
        return;
    }
    // Also true if something else took the widget out of the overlay.
    const bool moved = overlay != m_overlay || gtk_widget_get_parent(m_widget) != overlay;
    if (moved) {
        detach();
        m_overlay = overlay;
        g_object_add_weak_pointer(G_OBJECT(m_overlay), reinterpret_cast<gpointer*>(&m_overlay));
        m_positionHandler = g_signal_connect(m_overlay, "get-child-position", G_CALLBACK(&childPosition), this);
        gtk_overlay_add_overlay(GTK_OVERLAY(m_overlay), m_widget);
        gtk_overlay_set_clip_overlay(GTK_OVERLAY(m_overlay), m_widget, TRUE);
    }
    // Skips a needless layout when nothing changed.
    if (!moved && rect == m_rect && bool(gtk_widget_get_visible(m_widget)) == shown)
        return;
    m_rect = rect;
    gtk_widget_set_visible(m_widget, shown);
    gtk_widget_queue_allocate(m_overlay);
}

gboolean GtkHostedWidget::childPosition(GtkOverlay*, GtkWidget* child, GdkRectangle* allocation, gpointer data) {
    auto* self = static_cast<GtkHostedWidget*>(data);
    // FALSE leaves other overlay children to GTK's default placement.
    if (child != self->m_widget)
        return FALSE;
    allocation->x = int(std::lround(self->m_rect.minX()));
    allocation->y = int(std::lround(self->m_rect.minY()));
    allocation->width = int(std::lround(self->m_rect.width()));
    allocation->height = int(std::lround(self->m_rect.height()));
    return TRUE;
}

} // namespace platform
