#pragma once

#include "platform/foundation/Geometry.h"

#include <gtk/gtk.h>

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

class AccessibilityElement;
class Window;

// Shows a window's accessibility tree to the desktop's accessibility service: GTK 4 sees only widgets, so every
// unignored element of the tree becomes an invisible, untargetable widget laid over the drawing area at the
// element's frame, with the element's role, title (label), role description (description), selected state (its
// own, or being among its parent's selected children), disabled state and a slider's value, and, when the element
// answers Press, the widget action "element.press" that performs it. The mirror follows the tree a little after the
// window paints or an element posts a notification: while the same elements stand in the same places their widgets
// are updated in place, and the widgets are rebuilt when the tree changed.
class GtkAccessibilityMirror {
public:
    // `overlay` is the GtkOverlay whose main child is the window's drawing area.
    GtkAccessibilityMirror(Window& window, GtkWidget* overlay);
    ~GtkAccessibilityMirror();
    GtkAccessibilityMirror(const GtkAccessibilityMirror&) = delete;
    GtkAccessibilityMirror& operator=(const GtkAccessibilityMirror&) = delete;

    // Refreshes the mirror after a short delay; several requests make one refresh.
    void scheduleRefresh();
    // Follows the tree now when it changed.
    void refresh();
    // Performs an element's action when the element is still in the window's tree; false otherwise.
    bool performAction(uintptr_t element, const std::string& action);
    size_t elementCount() const { return m_nodes.size(); }
    GtkWidget* rootWidget() const { return m_root; }

    // An element as the mirror shows it.
    struct Node {
        uintptr_t element = 0;
        int parent = -1;
        std::string role;
        std::string label;
        std::string description;
        std::string value; // what a slider says of its value
        Rect frame; // window coordinates, y down from the top-left
        bool selected = false;
        bool enabled = true;
        bool pressable = false;
        friend bool operator==(const Node&, const Node&) = default;
    };
    const std::vector<Node>& nodes() const { return m_nodes; }
    // The addresses of the widgets standing for the nodes, in the same order.
    std::vector<uintptr_t> objects() const;

private:
    std::vector<Node> collect();
    // While cut labels are recorded (a test's hook): each element's description ends with the labels cut short in
    // it, as `cut: "text" <width shown> of <width needed>`.
    void noteCutLabels(std::vector<Node>& nodes);
    // Whether the nodes are the elements the widgets stand for now, in the same places of the tree.
    bool sameShape(const std::vector<Node>& nodes) const;
    // Gives the widgets of an unchanged tree the nodes' new labels, states and frames, so that an assistive
    // technology keeps the objects it holds while a label changes (a running time, a status).
    void update(const std::vector<Node>& nodes);
    void rebuild(const std::vector<Node>& nodes);
    // Sets what differs from `before` (everything when null) on the widget of nodes[index].
    void show(GtkWidget* widget, const std::vector<Node>& nodes, size_t index, const Node* before);
    static gboolean refreshTimeout(gpointer data);

    Window& m_window;
    GtkWidget* m_root = nullptr;
    // How far the window's surface reaches beyond its widget: the top elements are placed that much further in.
    Point m_surfaceMargin;
    std::vector<Node> m_nodes;
    std::string m_rootDescription;
    std::vector<GtkWidget*> m_widgets;
    guint m_timeout = 0;
};

} // namespace platform
