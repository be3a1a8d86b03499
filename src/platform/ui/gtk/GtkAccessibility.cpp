/*
 * Mirrors the accessibility elements a window shows as a tree of undrawn GTK widgets laid over it,
 * through which GTK tells assistive technologies about them. A delayed refresh walks the elements
 * into a flat list of nodes and compares it with the list before: the same shape is updated in
 * place, any other is rebuilt. The node and widget lists run in parallel by index, which the
 * updates rely on. A press goes the other way, from a widget through the element address stored on
 * it to the live element, and ends in another refresh.
 */
#include "platform/ui/gtk/GtkAccessibility.h"

#include "platform/foundation/RunLoop.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/AccessibilityShownChildren.h"
#include "platform/ui/Application.h"
#include "platform/ui/Backend.h"
#include "platform/ui/ControlDrawing.h"
#include "platform/ui/Stepper.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>

// The widget that stands for one element: no drawing, no input, a fixed layout for the elements inside it.
struct PlexmoraAccessibleElement {
    GtkWidget parent_instance;
};
struct PlexmoraAccessibleElementClass {
    GtkWidgetClass parent_class;
};

// The macro also defines plexmora_accessible_element_parent_class, through which elementDispose()
// chains up.
G_DEFINE_TYPE(PlexmoraAccessibleElement, plexmora_accessible_element, GTK_TYPE_WIDGET)

namespace {

// Keys of the data stored on each element widget: the mirror as a plain pointer and the element's
// address as a number, neither of them owned.
const char* const MirrorKey = "plexmora-accessibility-mirror";
const char* const ElementKey = "plexmora-accessibility-element";
const char* const PressActionName = "element.press";
// More elements than a person can walk through are left out; so is what lies deeper than this.
constexpr size_t MaximumElements = 3000;
// The window's own children have depth 0, so nodes at depths 0 to 32 are kept and the children of
// one at 32 are not visited.
constexpr int MaximumDepth = 32;
// Requests made within this delay end in one refresh, since scheduleRefresh() starts no second
// timer while one waits.
constexpr guint RefreshDelayMilliseconds = 150;

// The element's address is passed on as a plain number, because the element may have gone since
// the widget was made; performAction() looks it up before using it.
void pressActivated(GtkWidget* widget, const char*, GVariant*) {
    auto* mirror = static_cast<platform::GtkAccessibilityMirror*>(g_object_get_data(G_OBJECT(widget), MirrorKey));
    if (mirror)
        mirror->performAction(GPOINTER_TO_SIZE(g_object_get_data(G_OBJECT(widget), ElementKey)),
                              platform::AccessibilityPressAction);
}

// A GTK widget has to let go of its children before it is finalized. Dispose may run more than
// once; the loop then finds no child left.
void elementDispose(GObject* object) {
    while (GtkWidget* child = gtk_widget_get_first_child(GTK_WIDGET(object)))
        gtk_widget_unparent(child);
    G_OBJECT_CLASS(plexmora_accessible_element_parent_class)->dispose(object);
}

// The role of an element; a row takes the kind of its parent (the parent's role, empty at the top).
GtkAccessibleRole gtkRole(const std::string& role, const std::string& parentRole) {
    using namespace platform;
    // These two tests must stand before the general one for rows: a row in an outline is a tree
    // item and a row in a table a table row, while under any other parent it falls through to a
    // list item.
    if (role == AccessibilityRowRole && parentRole == AccessibilityOutlineRole)
        return GTK_ACCESSIBLE_ROLE_TREE_ITEM;
    if (role == AccessibilityRowRole && parentRole == AccessibilityTableRole)
        return GTK_ACCESSIBLE_ROLE_ROW;
    if (role == AccessibilityLayoutItemRole || role == AccessibilityRowRole)
        return GTK_ACCESSIBLE_ROLE_LIST_ITEM;
    if (role == AccessibilityOutlineRole)
        return GTK_ACCESSIBLE_ROLE_TREE;
    if (role == AccessibilityTableRole)
        return GTK_ACCESSIBLE_ROLE_TABLE;
    if (role == AccessibilitySliderRole)
        return GTK_ACCESSIBLE_ROLE_SLIDER;
    if (role == AccessibilityTextAreaRole)
        return GTK_ACCESSIBLE_ROLE_TEXT_BOX;
    if (role == AccessibilityGridRole)
        return GTK_ACCESSIBLE_ROLE_GRID;
    if (role == AccessibilityButtonRole)
        return GTK_ACCESSIBLE_ROLE_BUTTON;
    if (role == AccessibilityStaticTextRole)
        return GTK_ACCESSIBLE_ROLE_LABEL;
    if (role == AccessibilityTextFieldRole)
        return GTK_ACCESSIBLE_ROLE_TEXT_BOX;
    if (role == AccessibilityIncrementorRole)
        return GTK_ACCESSIBLE_ROLE_SPIN_BUTTON;
    if (role == AccessibilityListRole)
        return GTK_ACCESSIBLE_ROLE_LIST;
    // A role without a counterpart above becomes a plain group, which can still hold its children.
    return GTK_ACCESSIBLE_ROLE_GROUP;
}

// A value as text: a number in its shortest form.
std::string valueText(const platform::AccessibilityValue& value) {
    // Values that are not numbers keep their own text. Numbers get at most six significant digits
    // without trailing zeros, so 3.0 reads "3" and 2.50 reads "2.5".
    if (!value.is<double>() && !value.is<int64_t>())
        return value.stringValue();
    const double number = value.is<double>() ? std::get<double>(value.variant()) : double(value.integerValue());
    char text[32];
    std::snprintf(text, sizeof text, "%g", number);
    return text;
}

GtkWidget* makeElementWidget(GtkAccessibleRole role) {
    GtkWidget* widget = GTK_WIDGET(g_object_new(plexmora_accessible_element_get_type(), "accessible-role", role, nullptr));
    // These widgets lie over the window's content, so they must neither be picked by the pointer
    // nor take the focus, which would keep input from what is below.
    gtk_widget_set_can_target(widget, FALSE);
    gtk_widget_set_focusable(widget, FALSE);
    gtk_widget_set_can_focus(widget, FALSE);
    return widget;
}

void place(GtkWidget* parent, GtkWidget* child, platform::Point at) {
    // The child must already have its parent, since the layout child belongs to the pair. The
    // offset is measured from the parent's top-left corner, with y down.
    GtkLayoutManager* layout = gtk_widget_get_layout_manager(parent);
    GtkLayoutChild* layoutChild = gtk_layout_manager_get_layout_child(layout, child);
    graphene_point_t offset = GRAPHENE_POINT_INIT(float(at.x), float(at.y));
    gtk_fixed_layout_child_set_transform(GTK_FIXED_LAYOUT_CHILD(layoutChild), gsk_transform_translate(nullptr, &offset));
}

// GTK gives an accessible object's extents from its window widget's origin, while assistive technologies take them
// from the window's surface, which client-side decorations widen by their border and shadow: the margin between the
// two, zero until the window is realized.
platform::Point surfaceMargin(GtkWidget* widget) {
    GtkNative* native = gtk_widget_get_native(widget);
    if (!native || !gtk_native_get_surface(native))
        return {};
    double x = 0, y = 0;
    gtk_native_get_surface_transform(native, &x, &y);
    return {x, y};
}

} // namespace

static void plexmora_accessible_element_class_init(PlexmoraAccessibleElementClass* klass) {
    G_OBJECT_CLASS(klass)->dispose = elementDispose;
    // place() casts to the fixed layout's child type, so it depends on this layout manager.
    gtk_widget_class_set_layout_manager_type(GTK_WIDGET_CLASS(klass), GTK_TYPE_FIXED_LAYOUT);
    // Installed for the class, so each element widget has the action; show() switches it on or off
    // by whether the element can be pressed.
    gtk_widget_class_install_action(GTK_WIDGET_CLASS(klass), PressActionName, nullptr, pressActivated);
}

static void plexmora_accessible_element_init(PlexmoraAccessibleElement*) {}

namespace platform {

GtkAccessibilityMirror::GtkAccessibilityMirror(Window& window, GtkWidget* overlay) : m_window(window) {
    m_root = makeElementWidget(GTK_ACCESSIBLE_ROLE_GROUP);
    // The root fills the overlay, so that top elements can be placed from its top-left corner.
    gtk_widget_set_halign(m_root, GTK_ALIGN_FILL);
    gtk_widget_set_valign(m_root, GTK_ALIGN_FILL);
    gtk_overlay_add_overlay(GTK_OVERLAY(overlay), m_root);
    gtk_overlay_set_clip_overlay(GTK_OVERLAY(overlay), m_root, TRUE);
}

GtkAccessibilityMirror::~GtkAccessibilityMirror() {
    // A waiting timer holds a plain pointer to this mirror and must not fire once it is gone.
    if (m_timeout)
        g_source_remove(m_timeout);
    if (GtkWidget* overlay = gtk_widget_get_parent(m_root))
        gtk_overlay_remove_overlay(GTK_OVERLAY(overlay), m_root);
}

void GtkAccessibilityMirror::scheduleRefresh() {
    // Below the frame clock's painting: a refresh that falls due as a window's frame waits (the first frame of a
    // newly shown window, a walk of its whole view tree) comes after that frame, not before it.
    if (!m_timeout)
        m_timeout = g_timeout_add_full(G_PRIORITY_DEFAULT_IDLE, RefreshDelayMilliseconds,
                                       &GtkAccessibilityMirror::refreshTimeout, this, nullptr);
}

gboolean GtkAccessibilityMirror::refreshTimeout(gpointer data) {
    auto* self = static_cast<GtkAccessibilityMirror*>(data);
    // Cleared before refresh(), so that a request made while it runs can start a new timer, and so
    // that the destructor does not remove a source that has already ended.
    self->m_timeout = 0;
    self->refresh();
    return G_SOURCE_REMOVE;
}

namespace {

// Visits the unignored elements the window shows depth first with their depth; the visitor answers whether to go
// into the element's children.
void walk(Window& window, const std::function<bool(AccessibilityElement*, int depth)>& visit) {
    // A named std::function lets the lambda call itself. A visitor's false skips only the children
    // of that element; its siblings are still visited.
    std::function<void(AccessibilityElement*, int)> descend = [&](AccessibilityElement* element, int depth) {
        for (AccessibilityElement* child : AccessibilityShownChildren(element))
            if (visit(child, depth) && depth < MaximumDepth)
                descend(child, depth + 1);
    };
    descend(&window, 0);
}

} // namespace

// Lists the elements depth first, so a parent has a lower index than its children. rebuild() needs
// this order to find the parent's widget already made.
std::vector<GtkAccessibilityMirror::Node> GtkAccessibilityMirror::collect() {
    std::vector<Node> nodes;
    const Rect frame = m_window.frame();
    const Rect content{0, 0, frame.width(), frame.height()};
    std::vector<int> stack; // the index of the last node at each depth
    std::vector<AccessibilityElement*> path; // the element of the last node at each depth
    // A parent's selected children, asked once per parent.
    std::map<AccessibilityElement*, AccessibilityElementList> selectedChildren;
    auto amongSelected = [&](AccessibilityElement* parent, AccessibilityElement* element) {
        auto found = selectedChildren.find(parent);
        if (found == selectedChildren.end())
            found = selectedChildren
                        .emplace(parent, parent->accessibilityAttributeValue(AccessibilitySelectedChildrenAttribute)
                                             .elementsValue())
                        .first;
        return std::find(found->second.begin(), found->second.end(), element) != found->second.end();
    };
    walk(m_window, [&](AccessibilityElement* element, int depth) {
        // This does not stop the walk: the elements still to come on the levels already entered
        // are visited and turned away here, before their attributes are asked.
        if (nodes.size() >= MaximumElements)
            return false;
        const Point position = element->accessibilityAttributeValue(AccessibilityPositionAttribute).pointValue();
        const Size size = element->accessibilityAttributeValue(AccessibilitySizeAttribute).sizeValue();
        // Positions are bottom-left corners on the screen with y up, while node frames start at
        // the window's top-left corner with y down. In a window at y 100 and 400 high, an element
        // at y 150 and 20 high has yUp 50 and its top at 400 - (50 + 20) = 330.
        const double yUp = position.y - frame.origin.y;
        Node node;
        node.frame = {position.x - frame.origin.x, frame.height() - (yUp + size.height), size.width, size.height};
        // An element outside the content area is left out with everything inside it, so it takes
        // up none of the element limit.
        if (!node.frame.intersects(content))
            return false;
        // Cutting both lists to this depth drops what an earlier branch left deeper down. After
        // nodes at depths 0, 1 and 2, another at depth 1 leaves two entries and finds its parent
        // in entry 0.
        stack.resize(size_t(depth) + 1, -1);
        path.resize(size_t(depth) + 1, nullptr);
        node.parent = depth > 0 ? stack[size_t(depth) - 1] : -1;
        AccessibilityElement* parent = depth > 0 ? path[size_t(depth) - 1] : nullptr;
        node.element = reinterpret_cast<uintptr_t>(element);
        node.role = element->accessibilityRoleValue();
        node.label = element->accessibilityAttributeValue(AccessibilityTitleAttribute).stringValue();
        if (node.label.empty())
            node.label = element->accessibilityAttributeValue(AccessibilityDescriptionAttribute).stringValue();
        node.description = element->accessibilityAttributeValue(AccessibilityRoleDescriptionAttribute).stringValue();
        // Either side may tell the selection: the element itself, or its parent through the list
        // of its selected children.
        node.selected = element->accessibilityAttributeValue(AccessibilitySelectedAttribute).boolValue() ||
                        (parent && amongSelected(parent, element));
        const AccessibilityValue enabled = element->accessibilityAttributeValue(AccessibilityEnabledAttribute);
        // An element that gives no answer about being enabled counts as enabled.
        node.enabled = enabled.isNull() || enabled.boolValue();
        // Other roles keep an empty value, which show() takes as no value to tell.
        if (node.role == AccessibilitySliderRole || node.role == AccessibilityIncrementorRole)
            node.value = valueText(element->accessibilityAttributeValue(AccessibilityValueAttribute));
        const auto actions = element->accessibilityActionNames();
        node.pressable = std::find(actions.begin(), actions.end(), AccessibilityPressAction) != actions.end();
        // Recorded before the walk goes into the children, which look up their parent here.
        stack[size_t(depth)] = int(nodes.size());
        path[size_t(depth)] = element;
        nodes.push_back(std::move(node));
        return true;
    });
    // Added before refresh() compares the lists, so that a change in the cut labels alone shows as
    // a changed description.
    if (controlLook::recordsCutLabels())
        noteCutLabels(nodes);
    return nodes;
}

void GtkAccessibilityMirror::noteCutLabels(std::vector<Node>& nodes) {
    // Each cut label is told by the smallest element it stands in, the window's own group where none holds it.
    std::string elsewhere;
    const double height = m_window.frame().height();
    for (const controlLook::CutLabel& label : m_window.cutLabels()) {
        // Label rects have y up and node frames y down: in a window 400 high, a middle at y 60
        // becomes 340.
        const Point centre{label.rect.midX(), height - label.rect.midY()};
        Node* holder = nullptr;
        // On equal areas the later node wins, so a child that fills its parent exactly is chosen
        // over the parent.
        for (Node& node : nodes)
            if (node.frame.contains(centre) &&
                (!holder || node.frame.width() * node.frame.height() <= holder->frame.width() * holder->frame.height()))
                holder = &node;
        // A label "Name" that shows 40 of the 52 it needs adds: cut: "Name" 40 of 52. It follows a
        // text already there after "; ".
        char widths[64];
        std::snprintf(widths, sizeof widths, "\" %.0f of %.0f", label.shown, label.needed);
        std::string& told = holder ? holder->description : elsewhere;
        told += (told.empty() ? "" : "; ") + std::string("cut: \"") + label.text + widths;
    }
    // The root is not among the nodes, so its last text is kept apart to tell GTK only of changes.
    if (elsewhere != m_rootDescription) {
        m_rootDescription = elsewhere;
        gtk_accessible_update_property(GTK_ACCESSIBLE(m_root), GTK_ACCESSIBLE_PROPERTY_DESCRIPTION,
                                       m_rootDescription.c_str(), -1);
    }
}

void GtkAccessibilityMirror::refresh() {
    std::vector<Node> nodes = collect();
    const Point margin = surfaceMargin(m_root);
    const bool moved = margin != m_surfaceMargin;
    // Stored before any widget is placed, because show() reads the margin from here.
    m_surfaceMargin = margin;
    if (!moved && nodes == m_nodes && m_widgets.size() == nodes.size())
        return;
    if (sameShape(nodes)) {
        // update() passes over nodes that are equal, so a new margin alone would not reach their
        // widgets without the loop below.
        update(nodes);
        // A new margin (a maximized window draws none) moves the top elements, and their children with them.
        for (size_t i = 0; moved && i < nodes.size(); ++i)
            if (nodes[i].parent < 0)
                place(m_root, m_widgets[i], {nodes[i].frame.minX() + margin.x, nodes[i].frame.minY() + margin.y});
    } else {
        rebuild(nodes);
    }
    // Replaced last, since update() and show() compare with the nodes of the refresh before.
    m_nodes = std::move(nodes);
}

// The numbers are widget addresses in node order and hold only until the next rebuild, which makes
// new widgets.
std::vector<uintptr_t> GtkAccessibilityMirror::objects() const {
    std::vector<uintptr_t> found;
    for (GtkWidget* widget : m_widgets)
        found.push_back(reinterpret_cast<uintptr_t>(widget));
    return found;
}

// The shape is the same when each index still stands for the same element with the same parent and
// role. The role counts because a widget gets its accessible role when it is made, and show() does
// not change it.
bool GtkAccessibilityMirror::sameShape(const std::vector<Node>& nodes) const {
    if (nodes.size() != m_nodes.size() || m_widgets.size() != nodes.size())
        return false;
    for (size_t i = 0; i < nodes.size(); ++i)
        if (nodes[i].element != m_nodes[i].element || nodes[i].parent != m_nodes[i].parent ||
            nodes[i].role != m_nodes[i].role)
            return false;
    return true;
}

// Brings one widget in line with its node and sends only what differs from `before`. A null
// `before` means a new widget, which has nothing to compare with yet.
void GtkAccessibilityMirror::show(GtkWidget* widget, const std::vector<Node>& nodes, size_t index, const Node* before) {
    const Node& node = nodes[index];
    if (!before || before->pressable != node.pressable)
        gtk_widget_action_set_enabled(widget, PressActionName, node.pressable);
    // Sizes are cut to whole points and kept at 1 or more: 12.7 by 0 asks for 12 by 1.
    if (!before || before->frame.size != node.frame.size)
        gtk_widget_set_size_request(widget, std::max(1, int(node.frame.width())),
                                    std::max(1, int(node.frame.height())));
    if (!before || before->label != node.label || before->description != node.description)
        gtk_accessible_update_property(GTK_ACCESSIBLE(widget), GTK_ACCESSIBLE_PROPERTY_LABEL, node.label.c_str(),
                                       GTK_ACCESSIBLE_PROPERTY_DESCRIPTION, node.description.c_str(), -1);
    // Only the roles that gtkRole() turns into list items, tree items or table rows tell a
    // selection.
    if ((node.role == AccessibilityLayoutItemRole || node.role == AccessibilityRowRole) &&
        (!before || before->selected != node.selected))
        gtk_accessible_update_state(GTK_ACCESSIBLE(widget), GTK_ACCESSIBLE_STATE_SELECTED, node.selected, -1);
    // A new widget starts out enabled and without a value, so at first only a disabled state or a
    // value that is there needs telling; after that, changes are sent.
    if (before ? before->enabled != node.enabled : !node.enabled)
        gtk_accessible_update_state(GTK_ACCESSIBLE(widget), GTK_ACCESSIBLE_STATE_DISABLED, !node.enabled, -1);
    if (before ? before->value != node.value : !node.value.empty()) {
        if (node.value.empty())
            gtk_accessible_reset_property(GTK_ACCESSIBLE(widget), GTK_ACCESSIBLE_PROPERTY_VALUE_TEXT);
        else
            gtk_accessible_update_property(GTK_ACCESSIBLE(widget), GTK_ACCESSIBLE_PROPERTY_VALUE_TEXT,
                                           node.value.c_str(), GTK_ACCESSIBLE_PROPERTY_VALUE_NOW,
                                           std::strtod(node.value.c_str(), nullptr), -1);
    }
    // Node frames are measured from the window, but a widget is placed from its parent, so the
    // parent's origin is subtracted. At the top the origin is minus the margin: with a margin of
    // 20, a node at x 30 goes to 30 + 20 = 50, and its child at x 45 goes to 45 - 30 = 15.
    const Point top{-m_surfaceMargin.x, -m_surfaceMargin.y};
    const Point origin = node.parent >= 0 ? nodes[size_t(node.parent)].frame.origin : top;
    const Point beforeOrigin = before && before->parent >= 0 ? m_nodes[size_t(before->parent)].frame.origin : top;
    if (!before || before->frame.origin != node.frame.origin || beforeOrigin != origin)
        place(gtk_widget_get_parent(widget), widget, {node.frame.minX() - origin.x, node.frame.minY() - origin.y});
}

// Call this only after sameShape() has agreed, since index i must mean the same element in both
// lists and in m_widgets.
void GtkAccessibilityMirror::update(const std::vector<Node>& nodes) {
    for (size_t i = 0; i < nodes.size(); ++i)
        if (!(nodes[i] == m_nodes[i]))
            show(m_widgets[i], nodes, i, &m_nodes[i]);
}

void GtkAccessibilityMirror::rebuild(const std::vector<Node>& nodes) {
    // Only the root's own children are taken off here; elementDispose() does the same for those
    // inside them.
    while (GtkWidget* child = gtk_widget_get_first_child(m_root))
        gtk_widget_unparent(child);
    m_widgets.clear();
    for (size_t i = 0; i < nodes.size(); ++i) {
        const Node& node = nodes[i];
        GtkWidget* widget =
            makeElementWidget(gtkRole(node.role, node.parent >= 0 ? nodes[size_t(node.parent)].role : std::string()));
        g_object_set_data(G_OBJECT(widget), MirrorKey, this);
        g_object_set_data(G_OBJECT(widget), ElementKey, GSIZE_TO_POINTER(node.element));
        // The parent's widget is already in m_widgets, as its index is lower. Parenting comes
        // before show(), which places the widget through its parent's layout.
        gtk_widget_set_parent(widget, node.parent >= 0 ? m_widgets[size_t(node.parent)] : m_root);
        show(widget, nodes, i, nullptr);
        m_widgets.push_back(widget);
    }
}

// False means that no element the window shows has this address; true says only that the action
// was sent, not what came of it.
bool GtkAccessibilityMirror::performAction(uintptr_t element, const std::string& action) {
    // The address is only compared with the elements the window has now; a gone element is never touched.
    AccessibilityElement* found = nullptr;
    walk(m_window, [&](AccessibilityElement* candidate, int) {
        if (reinterpret_cast<uintptr_t>(candidate) == element)
            found = candidate;
        return !found;
    });
    if (!found)
        return false;
    // The action or the work run after it may drop the last other reference to the window, which
    // refresh() still reads.
    auto keep = m_window.shared_from_this();
    found->accessibilityPerformAction(action);
    // Runs what the action left queued, so that the refresh below already shows its outcome.
    RunLoop::main().runUntilIdle();
    // As after an event: menus and toolbar buttons follow what the action changed (a new selection).
    Application::shared().backend().userInterfaceItemsDidChange();
    refresh();
    return true;
}

} // namespace platform
