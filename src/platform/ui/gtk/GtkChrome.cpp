/*
 * Turns a window's menu and toolbar models into a GTK menu bar and header bar, and turns clicks
 * and drops on them back into commands. A rebuild makes the widgets and their GIO actions. A sync
 * afterwards writes enabled state, check marks, labels and icons into them, and asks for another
 * rebuild when the menu's shape or titles changed. Signal handlers look up the entry behind a
 * widget or action, validate its item, then send its action through the application. Changes that
 * would replace widgets still in use are put off to the run loop. A dragged toolbar item is kept
 * in one file-level record.
 */
#include "platform/ui/gtk/GtkChrome.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/KeyCodes.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MenuDelegate.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/ModalInput.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/PopUpButton.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/ToolbarCustomizationSheet.h"
#include "platform/ui/ToolbarItem.h"
#include "platform/ui/Window.h"
#include "platform/ui/gtk/GtkBackend.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>
#include <utility>

namespace platform {

namespace {

// Items whose check mark follows validation.
bool showsState(const MenuItem& item) {
    // Searching backwards from position 0 can match only at the start, so this is a prefix test:
    // "toggleRuler:" passes, "autotoggle:" does not. The answer decides whether addMenuAction()
    // makes a stateful action, and it is part of the menu signature.
    return item.action().rfind("toggle", 0) == 0 || item.action() == "switchToView:" ||
           item.action() == "autolayoutBranches:";
}

// The GTK accelerator text of a key equivalent ("<Control><Shift>s"); Command is the Control key.
std::string acceleratorOf(const MenuItem& item) {
    const std::string& key = item.keyEquivalent();
    if (key.empty())
        return {};
    std::string text;
    // The modifiers are written in a fixed order, Control, Shift, Alt, so equal shortcuts give
    // equal text; the menu signature compares that text.
    uint64_t mask = item.keyEquivalentModifierMask();
    if (mask & CommandKeyMask)
        text += "<Control>";
    if (mask & ShiftKeyMask)
        text += "<Shift>";
    if (mask & AlternateKeyMask)
        text += "<Alt>";
    // Return and Tab come before the punctuation test, which they would also pass as single
    // characters that are not alphanumeric. "=" with Command becomes "<Control>equal"; a letter, a
    // digit, a longer key or a character GDK has no name for is appended as it is.
    if (key == "\r")
        text += "Return";
    else if (key == "\t")
        text += "Tab";
    else if (const char* name = key.size() == 1 && !std::isalnum(static_cast<unsigned char>(key[0]))
                                    ? gdk_keyval_name(gdk_unicode_to_keyval(static_cast<unsigned char>(key[0])))
                                    : nullptr)
        text += name; // punctuation by its key name: "equal", "bracketleft"
    else
        text += key;
    return text;
}

// Whether the desktop's icon theme has the icon a toolbar item names; without it the item shows its label.
bool hasIcon(const std::string& name) {
    // Without a display there is no icon theme to ask, so the answer is no and the caller falls
    // back to the label.
    GdkDisplay* display = gdk_display_get_default();
    return !name.empty() && display && gtk_icon_theme_has_icon(gtk_icon_theme_get_for_display(display), name.c_str());
}

// Names under which data is attached to widgets with g_object_set_data; the text and the menu
// model stored this way live as long as the widget unless replaced or taken out.
constexpr const char* ToolTipKey = "plexmora-tool-tip";
// The model of a toolbar pull-down's menu until the menu is first opened.
constexpr const char* PendingMenuKey = "plexmora-pending-menu";
// How far the pointer moves, pressed on an item while customizing, before the item is dragged.
constexpr double DragThreshold = 8;

// The item dragged out of a header bar, while its drag runs.
struct ItemDrag {
    // A plain pointer that does not keep the chrome alive; the chrome's destructor drops the whole
    // record if it still points there.
    const GtkChrome* chrome;
    // Holds the reference gdk_drag_begin() returned. It is given back once, either when the drag
    // ends or in the destructor of the chrome.
    GdkDrag* drag;
    // The item's position in the toolbar when the drag began. The toolbar may change meanwhile, so
    // the position is checked against the identifier before it is used to remove the item.
    size_t from;
    std::string identifier;
    // Set by barDropped() on the bar the item came from; it tells the end of the drag not to take
    // the item out of the toolbar.
    bool dropped;
};
// One drag at a time for the whole program. While it is empty, a drop on a bar takes its
// identifier from the drag pasteboard instead.
std::optional<ItemDrag> s_itemDrag;

std::string toolbarItemMimeType() {
    // The drag source and the drop target both ask here, so the type offered and the type accepted
    // cannot differ.
    return GtkBackend::mimeTypeForPasteboardType(PasteboardTypeToolbarItem);
}

// What assistive applications read of a header-bar control, its label and its tool tip; the tool tip shows once
// the pointer has moved in the window (`chrome`'s query), not for a window that appears under a still pointer.
void describe(GtkWidget* widget, const std::string& label, const std::string& toolTip, GtkChrome* chrome) {
    // The variable argument list of properties and values must end with -1.
    gtk_accessible_update_property(GTK_ACCESSIBLE(widget), GTK_ACCESSIBLE_PROPERTY_LABEL, label.c_str(),
                                   GTK_ACCESSIBLE_PROPERTY_DESCRIPTION, toolTip.c_str(), -1);
    // Read before the text is stored: existing text means an earlier call has connected the
    // signal. sync() calls this again when a label changes, and without the test the handler would
    // be connected a second time.
    const bool connected = g_object_get_data(G_OBJECT(widget), ToolTipKey) != nullptr;
    // The text is copied, since the caller's strings may be temporaries; storing a new copy frees
    // the old one. An empty tool tip falls back to the label.
    g_object_set_data_full(G_OBJECT(widget), ToolTipKey, g_strdup((toolTip.empty() ? label : toolTip).c_str()),
                           g_free);
    gtk_widget_set_has_tooltip(widget, TRUE);
    if (!connected)
        g_signal_connect(widget, "query-tooltip", G_CALLBACK(&GtkChrome::queryToolTip), chrome);
}

// Lets the work waiting in the run loop happen before a command handler goes on. Window and chrome
// may be affected by that work, so the handlers hold a shared pointer to the window across the
// call.
void pump() {
    RunLoop::main().runUntilIdle();
}

// Whether a modal session (an alert the window asks) keeps the window's bars from sending commands, as it keeps the
// window's keys and clicks; the modal window is brought to the front then.
bool heldByModal(Window& window) {
    // The test has a side effect, raising the modal window, so its place in a condition matters:
    // put last, it is reached only for a command that would otherwise have been sent.
    Window* modal = modalWindowBlocking(window);
    if (modal)
        modal->makeKeyAndOrderFront();
    return modal != nullptr;
}

} // namespace

// The box receives the menu bar as its first child, and the key area is the widget that gets the
// keyboard back after a bar was used. No bar is made here; that waits for rebuild().
GtkChrome::GtkChrome(Window& window, GtkWindow* gtkWindow, GtkBox* box, GtkWidget* keyArea)
    : m_window(window), m_gtkWindow(gtkWindow), m_box(box), m_keyArea(keyArea), m_actions(g_simple_action_group_new()) {
    // Actions in this group are addressed with the prefix "win.", as in "win.m0". The widget takes
    // its own reference to the group; the one from the constructor is released in the destructor.
    gtk_widget_insert_action_group(GTK_WIDGET(m_gtkWindow), "win", G_ACTION_GROUP(m_actions));
    m_motion = gtk_event_controller_motion_new();
    // In the capture phase the window sees the motion before its children do, so a child that
    // handles the event cannot hide it.
    gtk_event_controller_set_propagation_phase(m_motion, GTK_PHASE_CAPTURE);
    g_signal_connect(m_motion, "motion", G_CALLBACK(+[](GtkEventControllerMotion*, double, double, gpointer data) {
                         static_cast<GtkChrome*>(data)->m_pointerMoved = true;
                     }),
                     this);
    gtk_widget_add_controller(GTK_WIDGET(m_gtkWindow), m_motion);
    // This action is not recorded among the menu entries, so clear() leaves it in the group and it
    // outlasts every rebuild.
    GSimpleAction* customize = g_simple_action_new("customize-toolbar", nullptr);
    g_signal_connect(customize, "activate", G_CALLBACK(+[](GSimpleAction*, GVariant*, gpointer data) {
                         auto* self = static_cast<GtkChrome*>(data);
                         // Keeps the window, and with it the object this handler works on, while
                         // the palette opens and the run loop is drained.
                         auto keep = self->m_window.shared_from_this();
                         if (auto toolbar = self->m_window.toolbar())
                             toolbar->runCustomizationPalette();
                         pump();
                     }),
                     this);
    g_action_map_add_action(G_ACTION_MAP(m_actions), G_ACTION(customize));
    g_object_unref(customize);
}

GtkChrome::~GtkChrome() {
    // The deferred blocks capture a bare pointer to this object, so those still waiting must go
    // before anything is torn down.
    RunLoop::main().cancelPreviousPerformRequests(this);
    if (s_itemDrag && s_itemDrag->chrome == this) {
        // The drag goes on without the bar it came from.
        g_signal_handlers_disconnect_by_data(s_itemDrag->drag, this);
        // With the handlers gone itemDragCancelled() will not run for this drag, so its reference
        // is given back here.
        g_object_unref(s_itemDrag->drag);
        s_itemDrag.reset();
    }
    // A popover attached with gtk_widget_set_parent() has to be detached by hand; its parent does
    // not do it as a container would.
    if (m_headerMenu)
        gtk_widget_unparent(m_headerMenu);
    clear();
    gtk_widget_remove_controller(GTK_WIDGET(m_gtkWindow), m_motion);
    // The overflow button has a tool tip handler too but is no tool entry, so clear() does not
    // reach it.
    if (m_overflow)
        g_signal_handlers_disconnect_by_data(m_overflow, this);
    // Passing null takes the group off the window; the release after it drops the reference held
    // since the constructor.
    gtk_widget_insert_action_group(GTK_WIDGET(m_gtkWindow), "win", nullptr);
    g_object_unref(m_actions);
}

// Undoes what rebuild() recorded: actions, tool entries, the menu bar and the models behind it.
// The header bar stays in place, with its handlers cut, until rebuild() replaces it. Handlers are
// disconnected before their objects are let go, since GTK may hold those objects a little longer.
void GtkChrome::clear() {
    for (auto& entry : m_menuEntries) {
        g_signal_handlers_disconnect_by_data(entry.action, this);
        // The group holds the reference that keeps the action alive, so the entry's pointer must
        // not be used after this line; the list is emptied right after the loop.
        g_action_map_remove_action(G_ACTION_MAP(m_actions), g_action_get_name(G_ACTION(entry.action)));
    }
    m_menuEntries.clear();
    m_mainMenuEntries = 0;
    removeOverflowEntries();
    for (auto& entry : m_toolEntries) {
        g_signal_handlers_disconnect_by_data(entry.button, this);
        // A segmented item's handlers sit on its segments, not on the box around them.
        for (GtkWidget* segment : entry.segments)
            g_signal_handlers_disconnect_by_data(segment, this);
    }
    m_toolEntries.clear();
    m_itemWidgets.clear();
    m_itemPress.reset();
    if (m_menuBar) {
        // Two levels are enough: watchBarMenus() connects to the bar's items and to the menus
        // directly below them, and handlers inside the menus go with their widgets.
        for (GtkWidget* item = gtk_widget_get_first_child(m_menuBar); item; item = gtk_widget_get_next_sibling(item)) {
            g_signal_handlers_disconnect_by_data(item, this);
            for (GtkWidget* child = gtk_widget_get_first_child(item); child; child = gtk_widget_get_next_sibling(child))
                g_signal_handlers_disconnect_by_data(child, this);
        }
        gtk_box_remove(m_box, m_menuBar);
        m_menuBar = nullptr;
    }
    // Both models carry a reference owned by this list. The entries are null once fillBarMenu()
    // has moved them into the shown model.
    for (auto& menu : m_barMenus) {
        g_object_unref(menu.shown);
        if (menu.entries)
            g_object_unref(menu.entries);
    }
    m_barMenus.clear();
}

// Makes the action behind one menu entry and returns the name the model refers to it by. The
// number is the entry's index, so the fourth entry is "m3", addressed as "win.m3". Names stay
// unique because entries are removed from the end of the list or all together.
std::string GtkChrome::addMenuAction(const std::shared_ptr<MenuItem>& item) {
    std::string name = "m" + std::to_string(m_menuEntries.size());
    // A boolean state is what makes GTK draw a check mark; a stateless action gives a plain entry.
    // sync() tells the two apart by the state type.
    GSimpleAction* action = showsState(*item)
                                ? g_simple_action_new_stateful(name.c_str(), nullptr, g_variant_new_boolean(FALSE))
                                : g_simple_action_new(name.c_str(), nullptr);
    g_signal_connect(action, "activate", G_CALLBACK(&GtkChrome::activated), this);
    g_action_map_add_action(G_ACTION_MAP(m_actions), G_ACTION(action));
    // The group has its own reference now, so the pointer kept in the entry stays valid until the
    // action is removed from the group.
    g_object_unref(action);
    // The title is kept as it was put into the model, so that sync() can notice when validation
    // changes it.
    m_menuEntries.push_back({item, action, item->title()});
    return "win." + name;
}

// Builds a GTK model for the menu from the given index on and registers an action per command; the
// caller owns the result. Separators become section borders. Actions are registered in the order
// of the walk, a submenu's before that of the item holding it, and appendSignature() must keep to
// the same order.
GMenu* GtkChrome::menuModel(const Menu& menu, size_t from) {
    GMenu* model = g_menu_new();
    GMenu* section = g_menu_new();
    const auto& items = menu.itemArray();
    for (size_t i = from; i < items.size(); ++i) {
        const auto& item = items[i];
        if (item->isSeparatorItem()) {
            // An empty section is not added, so leading or doubled separators leave no trace: New,
            // separator, separator, Open gives two sections with one entry each.
            if (g_menu_model_get_n_items(G_MENU_MODEL(section)) > 0) {
                g_menu_append_section(model, nullptr, G_MENU_MODEL(section));
                g_object_unref(section);
                section = g_menu_new();
            }
            continue;
        }
        if (item->hasSubmenu()) {
            // The recursion comes first, so the submenu's entries get lower numbers than the
            // item's own action registered below.
            GMenu* sub = menuModel(*item->submenu());
            GMenuItem* entry = g_menu_item_new_submenu(item->title().c_str(), G_MENU_MODEL(sub));
            // An item with an action of its own (Share) is greyed, its submenu closed to the user, when validation
            // disables it; GTK opens the submenu and does not send the action.
            if (!item->action().empty())
                g_menu_item_set_attribute(entry, G_MENU_ATTRIBUTE_ACTION, "s", addMenuAction(item).c_str());
            g_menu_append_item(section, entry);
            g_object_unref(entry);
            // The menu item holds the submenu now; the reference from the recursive call is no
            // longer needed.
            g_object_unref(sub);
            continue;
        }
        GMenuItem* entry = g_menu_item_new(item->title().c_str(), addMenuAction(item).c_str());
        if (auto accel = acceleratorOf(*item); !accel.empty())
            g_menu_item_set_attribute(entry, "accel", "s", accel.c_str());
        g_menu_append_item(section, entry);
        g_object_unref(entry);
    }
    // The last section has no separator after it to close it, so it is added here unless it is
    // empty.
    if (g_menu_model_get_n_items(G_MENU_MODEL(section)) > 0)
        g_menu_append_section(model, nullptr, G_MENU_MODEL(section));
    g_object_unref(section);
    return model;
}

GMenu* GtkChrome::barModel(GMenuModel* mainModel) {
    // The entries' actions are all made with the main menu's model, in the order sync() expects, whether or not a
    // menu is ever opened; only the widgets wait.
    GMenu* bar = g_menu_new();
    for (int i = 0; i < g_menu_model_get_n_items(mainModel); ++i) {
        // The top level made by menuModel() consists of sections, so the menus are found one level
        // down. The link comes with a reference, released at the end of the round.
        GMenuModel* section = g_menu_model_get_item_link(mainModel, i, G_MENU_LINK_SECTION);
        if (!section)
            continue;
        GMenu* barSection = g_menu_new();
        for (int j = 0; j < g_menu_model_get_n_items(section); ++j) {
            // The copy brings the title, the action and the link to the full submenu; the link is
            // then overwritten with the empty model.
            GMenuItem* item = g_menu_item_new_from_model(section, j);
            if (GMenuModel* entries = g_menu_model_get_item_link(section, j, G_MENU_LINK_SUBMENU)) {
                GMenu* shown = g_menu_new();
                g_menu_item_set_submenu(item, G_MENU_MODEL(shown));
                // Both references pass to the list: the one from g_menu_new() and the one the
                // submenu link came with. They are released in fillBarMenu() or clear().
                m_barMenus.push_back({shown, entries});
            }
            g_menu_append_item(barSection, item);
            g_object_unref(item);
        }
        g_menu_append_section(bar, nullptr, G_MENU_MODEL(barSection));
        g_object_unref(barSection);
        g_object_unref(section);
    }
    return bar;
}

// Moves a menu's entries into the model its popover already shows. The menu is recognised by the
// model's address, so the shown model must be the very object the bar was built with.
void GtkChrome::fillBarMenu(GMenuModel* shown) {
    for (auto& menu : m_barMenus) {
        if (G_MENU_MODEL(menu.shown) != shown || !menu.entries)
            continue;
        // The entries are taken out before the first is appended, because appending makes GTK
        // build widgets. A later call, or one arriving meanwhile, finds null and adds nothing
        // twice.
        GMenuModel* entries = std::exchange(menu.entries, nullptr);
        for (int i = 0; i < g_menu_model_get_n_items(entries); ++i) {
            GMenuItem* item = g_menu_item_new_from_model(entries, i);
            g_menu_append_item(menu.shown, item);
            g_object_unref(item);
        }
        g_object_unref(entries);
        return;
    }
}

namespace {

// The menu a menu bar's item opens.
GtkWidget* barItemMenu(GtkWidget* barItem) {
    // Looks at direct children only, where the menu bar places the popover of an item.
    for (GtkWidget* child = gtk_widget_get_first_child(barItem); child; child = gtk_widget_get_next_sibling(child))
        if (GTK_IS_POPOVER_MENU(child))
            return child;
    return nullptr;
}

// The menu bar's item whose menu holds the widget.
GtkWidget* barItemOf(GtkWidget* bar, GtkWidget* widget) {
    // Gives null without a bar, and also when the widget belongs to none of the bar's items.
    GtkWidget* item = bar ? gtk_widget_get_first_child(bar) : nullptr;
    while (item && !gtk_widget_is_ancestor(widget, item))
        item = gtk_widget_get_next_sibling(item);
    return item;
}

} // namespace

void GtkChrome::watchBarMenus() {
    for (GtkWidget* item = gtk_widget_get_first_child(m_menuBar); item; item = gtk_widget_get_next_sibling(item)) {
        GtkWidget* menu = barItemMenu(item);
        if (!menu)
            continue;
        // The bar selects its item before it opens the item's menu, whether by a click, the pointer moving on from
        // an open menu, or the keyboard; the pointer resting on the item selects it too.
        g_signal_connect(item, "state-flags-changed", G_CALLBACK(&GtkChrome::barItemStateChanged), this);
        // Should the menu open unselected, it is filled as it shows (and takes its size again).
        g_signal_connect(menu, "show", G_CALLBACK(&GtkChrome::barMenuShown), this);
    }
}

void GtkChrome::barItemStateChanged(GtkWidget* barItem, GtkStateFlags, gpointer data) {
    // The signal reports every change of state, hovering and focus included; only a state with the
    // selected flag needs the menu. Repeats cost little, as a filled menu is left alone.
    if (!(gtk_widget_get_state_flags(barItem) & GTK_STATE_FLAG_SELECTED))
        return;
    if (GtkWidget* menu = barItemMenu(barItem))
        static_cast<GtkChrome*>(data)->fillBarMenu(gtk_popover_menu_get_menu_model(GTK_POPOVER_MENU(menu)));
}

void GtkChrome::barMenuShown(GtkWidget* popover, gpointer data) {
    auto* self = static_cast<GtkChrome*>(data);
    // Filling comes before the walk below: the submenus' popovers are looked for among the widgets
    // that the entries bring.
    self->fillBarMenu(gtk_popover_menu_get_menu_model(GTK_POPOVER_MENU(popover)));
    // The menu and each of its submenus take the arrow keys first, once.
    constexpr const char* Watched = "plexmora-menu-keys";
    // A std::function, since the lambda calls itself to reach popovers nested at any depth.
    std::function<void(GtkWidget*)> watch = [&](GtkWidget* widget) {
        // The mark on the widget keeps a second showing of the same menu from adding another key
        // controller.
        if (GTK_IS_POPOVER_MENU(widget) && !g_object_get_data(G_OBJECT(widget), Watched)) {
            g_object_set_data(G_OBJECT(widget), Watched, self);
            GtkEventController* keys = gtk_event_controller_key_new();
            // The capture phase puts this handler ahead of GTK's own arrow-key handling, which
            // would otherwise act first.
            gtk_event_controller_set_propagation_phase(keys, GTK_PHASE_CAPTURE);
            g_signal_connect(keys, "key-pressed", G_CALLBACK(&GtkChrome::barMenuKeyPressed), self);
            gtk_widget_add_controller(widget, keys);
            // An entry that opens a submenu says so to assistive applications, and whether the submenu is open.
            if (gtk_widget_get_ancestor(gtk_widget_get_parent(widget), GTK_TYPE_POPOVER_MENU)) {
                // The leading plus turns the lambda into a plain function pointer, as the signal
                // needs. It works from the submenu alone and is connected without data, so it does
                // not depend on this object.
                auto expanded = +[](GtkWidget* submenu, GParamSpec*, gpointer) {
                    gtk_accessible_update_state(GTK_ACCESSIBLE(gtk_widget_get_parent(submenu)),
                                                GTK_ACCESSIBLE_STATE_EXPANDED, gtk_widget_get_visible(submenu), -1);
                };
                // Called once by hand to set the state at the start; the signal reports later
                // changes only.
                expanded(widget, nullptr, nullptr);
                g_signal_connect(widget, "notify::visible", G_CALLBACK(expanded), nullptr);
            }
        }
        for (GtkWidget* child = gtk_widget_get_first_child(widget); child; child = gtk_widget_get_next_sibling(child))
            watch(child);
    };
    watch(popover);
    // Only the bar's menu itself is watched for closing, not its submenus, and once however often
    // it is shown.
    if (!g_object_get_data(G_OBJECT(popover), "plexmora-menu-closed")) {
        g_object_set_data(G_OBJECT(popover), "plexmora-menu-closed", self);
        g_signal_connect(popover, "closed", G_CALLBACK(&GtkChrome::barMenuClosed), self);
    }
}

void GtkChrome::barMenuClosed(GtkPopover*, gpointer data) {
    // Once no menu of the bar is open (the bar moving from one menu to the next closes one and opens the other), the
    // keyboard goes back to the views rather than staying on the bar's title.
    auto* self = static_cast<GtkChrome*>(data);
    // Waiting one turn lets the next menu open first, so barMenuOpen() sees the outcome of a move
    // along the bar. It also keeps a rebuild from destroying the popover while it is still sending
    // this signal.
    RunLoop::main().performAfterDelay(self, [self] {
        // A rebuild in between may have left the window without a menu bar.
        if (!self->m_menuBar || self->barMenuOpen())
            return;
        self->returnKeyboard();
        self->rebuildWhenMenusClosed();
    }, 0);
}

// Adds two moves to GTK's handling of menus: Left in a submenu goes back to the entry that opened
// it, and Right in a submenu goes on to the bar's next menu. Returning FALSE leaves the key to
// GTK.
gboolean GtkChrome::barMenuKeyPressed(GtkEventControllerKey* controller, guint keyval, guint, GdkModifierType state,
                                      gpointer data) {
    auto* self = static_cast<GtkChrome*>(data);
    // An arrow pressed together with a modifier key is not navigation here and is passed on.
    if (state & gtk_accelerator_get_default_mod_mask())
        return FALSE;
    GtkWidget* menu = gtk_event_controller_get_widget(GTK_EVENT_CONTROLLER(controller));
    GtkWidget* focus = gtk_root_get_focus(GTK_ROOT(self->m_gtkWindow));
    // The innermost menu holding the focus acts; the menus around it let the key through to it.
    if (!focus || gtk_widget_get_ancestor(focus, GTK_TYPE_POPOVER_MENU) != menu)
        return FALSE;
    // A submenu's parent is the entry that opens it, which itself lies inside a menu. The parent
    // of a top menu is the bar's item, which has no menu above it.
    GtkWidget* opener = gtk_widget_get_parent(menu);
    const bool submenu = opener && gtk_widget_get_ancestor(opener, GTK_TYPE_POPOVER_MENU);
    switch (keyval) {
    case GDK_KEY_Left:
    case GDK_KEY_KP_Left:
        if (!submenu)
            return FALSE; // the bar goes on to the menu before
        // Back to the entry that opened the submenu (the bar alone closed every menu and kept the keyboard).
        // Closing a submenu alone closed its menu too: the menu opens again with the focus on that entry.
        if (GtkWidget* barItem = barItemOf(self->m_menuBar, menu)) {
            // The references keep both widgets valid until the deferred block has run, even if the
            // bar is rebuilt before that.
            g_object_ref(barItem);
            g_object_ref(opener);
            RunLoop::main().performAfterDelay(self, [self, opener, barItem] {
                self->closeMenuBarMenus();
                // After a rebuild the old item no longer sits in the current bar; activating it
                // would open nothing the user can see.
                if (gtk_widget_get_parent(barItem) == self->m_menuBar) {
                    gtk_widget_activate(barItem);
                    gtk_widget_grab_focus(opener);
                }
                g_object_unref(opener);
                g_object_unref(barItem);
            }, 0);
        }
        return TRUE;
    case GDK_KEY_Right:
    case GDK_KEY_KP_Right: {
        GtkPopover* opens = nullptr;
        // The focused entry is asked for its property by name, and only if its class has one,
        // since reading an unknown property makes GLib print a warning.
        if (g_object_class_find_property(G_OBJECT_GET_CLASS(focus), "popover"))
            g_object_get(focus, "popover", &opens, nullptr);
        if (opens) {
            // Reading an object property yields a new reference. Only the fact that there is a
            // popover matters, so it is given back at once.
            g_object_unref(opens);
            return FALSE; // the entry opens its submenu
        }
        if (!submenu)
            return FALSE; // the bar goes on to the next menu
        // From a submenu too the bar's next menu opens, as from its menu.
        GtkWidget* barItem = barItemOf(self->m_menuBar, menu);
        if (!barItem)
            return FALSE;
        // Past the last item the bar starts over: with File, Edit and View, Right in a submenu of
        // View opens File.
        GtkWidget* next = gtk_widget_get_next_sibling(barItem);
        gtk_widget_activate(next ? next : gtk_widget_get_first_child(self->m_menuBar));
        return TRUE;
    }
    default:
        return FALSE;
    }
}

namespace {

// Follows menuModel: a submenu's entries come before the entry of its own item.
void appendSignature(const Menu& menu, std::string& signature, std::vector<std::shared_ptr<MenuItem>>* items) {
    signature += '[';
    for (const auto& item : menu.itemArray()) {
        if (item->isSeparatorItem()) {
            signature += "-;";
            continue;
        }
        // The control character divides the fields, so a title running into its accelerator cannot
        // be mistaken for another pair.
        signature += item->title() + '\x1f' + acceleratorOf(*item) + '\x1f' + (showsState(*item) ? 's' : ' ');
        if (item->hasSubmenu()) {
            appendSignature(*item->submenu(), signature, items);
            // A submenu without an action of its own registered none in menuModel(), so it must
            // not be pushed here either, or the later items would be paired with the wrong
            // entries.
            if (item->action().empty()) {
                signature += ';';
                continue;
            }
            // Marks a submenu with an action, so that gaining or losing the action changes the
            // signature.
            signature += 'a';
        }
        signature += ';';
        if (items)
            items->push_back(item);
    }
    signature += ']';
}

// The window whose bar is built or brought up to date is the one the menu's delegates fill the menu for.
class MenuWindowScope {
public:
    // Sets the window on construction and restores the one before on destruction, also on an early
    // return. Scopes may nest, as they do when rebuild() calls sync().
    explicit MenuWindowScope(Window& window) : m_previous(Application::shared().setMenuWindow(&window)) {}
    ~MenuWindowScope() { Application::shared().setMenuWindow(m_previous); }
    // A copy would restore the earlier window a second time, and at the wrong moment.
    MenuWindowScope(const MenuWindowScope&) = delete;
    MenuWindowScope& operator=(const MenuWindowScope&) = delete;

private:
    Window* m_previous;
};

} // namespace

// Empty when the window shows no main menu. With a list given, it also returns the items in the
// order of the main menu's entries.
std::string GtkChrome::mainMenuSignature(std::vector<std::shared_ptr<MenuItem>>* items) const {
    std::string signature;
    auto main = Application::shared().mainMenu();
    if (m_window.showsMainMenu() && main)
        appendSignature(*main, signature, items);
    return signature;
}

void GtkChrome::setBarsShown(bool shown) {
    // Remembered as well as applied, because rebuild() makes new bars and has to give them the
    // same visibility.
    m_barsShown = shown;
    for (GtkWidget* bar : {m_menuBar, m_headerBar})
        if (bar)
            gtk_widget_set_visible(bar, shown);
}

// Makes both bars anew from the current models. The order matters: old entries go first, then the
// main menu's entries are registered, then those of the toolbar's pull-downs. Later code finds
// each group by its index range in m_menuEntries.
void GtkChrome::rebuild() {
    MenuWindowScope scope(m_window);
    // Cleared at the start, so that the sync() at the end can ask for another rebuild and not have
    // the request wiped out.
    m_rebuildPending = false;
    clear();
    auto main = Application::shared().mainMenu();
    if (m_window.showsMainMenu() && main) {
        // The menu is validated first, so that titles that change with the state are shown right away.
        Application::shared().updateMenu(*main);
        // Taken after validation and before the model is made, so it describes the titles the
        // model really holds.
        m_mainMenuSignature = mainMenuSignature();
        GMenu* model = menuModel(*main);
        // The main menu's entries are those below this count; sync() pairs them with the menu's
        // items by index.
        m_mainMenuEntries = m_menuEntries.size();
        GMenu* bar = barModel(G_MENU_MODEL(model));
        // The parts still needed are held by m_barMenus and by the bar's own model, so the full
        // model can go.
        g_object_unref(model);
        m_menuBar = gtk_popover_menu_bar_new_from_model(G_MENU_MODEL(bar));
        g_object_unref(bar);
        watchBarMenus();
        gtk_box_prepend(m_box, m_menuBar);
    }
    const auto& toolbar = m_window.toolbar();
    if (m_headerMenu) {
        // The popover hangs on the old header bar and must be detached before that bar is
        // replaced; headerPressed() makes a new one when needed.
        gtk_widget_unparent(m_headerMenu);
        m_headerMenu = nullptr;
    }
    // A header bar is made afresh each time rather than emptied.
    if (toolbar) {
        m_headerBar = gtk_header_bar_new();
        gtk_window_set_titlebar(m_gtkWindow, m_headerBar);
    } else if (m_headerBar) {
        gtk_window_set_titlebar(m_gtkWindow, nullptr);
        m_headerBar = nullptr;
        m_overflow = nullptr;
    }
    if (toolbar && m_headerBar) {
        // Items after the last flexible space sit at the end of the bar, the others at its start.
        const auto& items = toolbar->items();
        // Without a flexible space this stays at the item count, and everything goes to the start.
        // For A, space, B, space, C it ends at 4: A and B sit at the start and C at the end.
        size_t endGroup = items.size();
        for (size_t i = 0; i < items.size(); ++i)
            if (items[i]->itemIdentifier() == Toolbar::FlexibleSpaceItemIdentifier)
                endGroup = i + 1;
        std::vector<GtkWidget*> atEnd;
        // Made before the items, because it also creates the overflow button that each of them is
        // inserted in front of.
        GtkWidget* startGroup = makeStartGroup();
        gtk_header_bar_pack_start(GTK_HEADER_BAR(m_headerBar), startGroup);
        for (size_t i = 0; i < items.size(); ++i) {
            const auto& item = items[i];
            if (item->itemIdentifier() == Toolbar::FlexibleSpaceItemIdentifier)
                continue;
            ToolEntry entry{item, nullptr, item->label(), item->iconName(), {}};
            GtkWidget* widget = makeToolWidget(item, entry);
            // The index counts all toolbar items, flexible spaces included, although those have no
            // widget. The list stays in toolbar order, which dropIndex() relies on.
            m_itemWidgets.emplace_back(widget, i);
            if (i >= endGroup)
                atEnd.push_back(widget);
            else
                gtk_widget_insert_before(widget, startGroup, m_overflow);
            // Separators and fixed spaces leave the button null: they have a widget but nothing to
            // validate or click.
            if (entry.button)
                m_toolEntries.push_back(std::move(entry));
        }
        // Each widget packed at the end lands to the left of those packed before it, so going
        // backwards keeps the toolbar's order.
        for (auto it = atEnd.rbegin(); it != atEnd.rend(); ++it)
            gtk_header_bar_pack_end(GTK_HEADER_BAR(m_headerBar), *it);
        if (toolbar->allowsUserCustomization()) {
            // A right click on the bar offers its customization.
            GtkGesture* click = gtk_gesture_click_new();
            gtk_gesture_single_set_button(GTK_GESTURE_SINGLE(click), GDK_BUTTON_SECONDARY);
            // Before the bar's own window handle, which offers the window manager's menu there.
            gtk_event_controller_set_propagation_phase(GTK_EVENT_CONTROLLER(click), GTK_PHASE_CAPTURE);
            g_signal_connect(click, "pressed", G_CALLBACK(&GtkChrome::headerPressed), this);
            gtk_widget_add_controller(m_headerBar, GTK_EVENT_CONTROLLER(click));
            makeCustomizable();
        }
    }
    // Everything registered from here on belongs to the overflow menu, which drops and remakes its
    // entries each time it is filled.
    m_overflowEntriesFrom = m_menuEntries.size();
    setBarsShown(m_barsShown);
    sync();
}

// Brings the existing widgets in line with the models without making new ones. Where that is not
// enough, because the menu's entries or a title changed, it schedules a rebuild.
void GtkChrome::sync() {
    MenuWindowScope scope(m_window);
    auto& application = Application::shared();
    // Delegates fill their menus first (the branch information); a menu that changed what its model shows is built
    // again. One whose items were replaced by others that show the same (a submenu of each window's own, such as
    // Share, filled for another window) keeps its model, its entries then standing for the items now in the menu.
    if (auto main = application.mainMenu(); main && m_window.showsMainMenu()) {
        updateMenuFromDelegates(*main);
        std::vector<std::shared_ptr<MenuItem>> items;
        // When both text and count match, the items can be paired with the entries one to one in
        // the loop below; otherwise the model is out of date.
        if (mainMenuSignature(&items) != m_mainMenuSignature || items.size() != m_mainMenuEntries)
            m_titlesChanged = true;
        else
            for (size_t i = 0; i < items.size(); ++i)
                m_menuEntries[i].item = items[i];
    }
    // These include the entries of toolbar pull-downs and of the overflow menu, which the main
    // menu's signature does not cover; the title comparison here notices changes in them.
    for (auto& entry : m_menuEntries) {
        auto item = entry.item.lock();
        if (!item)
            continue;
        bool enabled = application.isMenuItemEnabled(*item);
        g_simple_action_set_enabled(entry.action, enabled);
        // Only actions made with a state may be given one; a plain action has no state type.
        if (g_action_get_state_type(G_ACTION(entry.action)))
            g_simple_action_set_state(entry.action, g_variant_new_boolean(item->state() == ControlStateValue::On));
        if (item->title() != entry.title)
            m_titlesChanged = true;
    }
    auto toolbar = m_window.toolbar();
    for (auto& entry : m_toolEntries) {
        auto item = entry.item.lock();
        if (!item)
            continue;
        item->validate();
        gtk_widget_set_sensitive(entry.button, item->isEnabled());
        if (auto* segmented = dynamic_cast<SegmentedControl*>(item->view().get())) {
            for (size_t i = 0; i < entry.segments.size(); ++i) {
                GtkWidget* segment = entry.segments[i];
                // An item can be enabled as a whole while one of its segments is not, so
                // sensitivity is set on both levels.
                gtk_widget_set_sensitive(segment, segmented->isEnabledForSegment(int64_t(i)));
                // Setting the state emits "toggled" only, not the "clicked" that sends the action.
                gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(segment), segmented->isSelectedForSegment(int64_t(i)));
            }
            continue;
        }
        // An empty identifier means that nothing is selected and must not match an item.
        const bool selected = toolbar && !toolbar->selectedItemIdentifier().empty() &&
                              toolbar->selectedItemIdentifier() == item->itemIdentifier();
        // The checked flag makes an ordinary button look pressed in. FALSE means the other state
        // flags are kept.
        if (selected)
            gtk_widget_set_state_flags(entry.button, GTK_STATE_FLAG_CHECKED, FALSE);
        else
            gtk_widget_unset_state_flags(entry.button, GTK_STATE_FLAG_CHECKED);
        // If the theme lacks the new icon, the button keeps its old look and the stored name stays
        // as it was, so the test is made again at the next sync.
        const bool iconChanged = item->iconName() != entry.icon && hasIcon(item->iconName());
        if (iconChanged) {
            entry.icon = item->iconName();
            if (GTK_IS_MENU_BUTTON(entry.button))
                gtk_menu_button_set_icon_name(GTK_MENU_BUTTON(entry.button), entry.icon.c_str());
            else
                gtk_button_set_icon_name(GTK_BUTTON(entry.button), entry.icon.c_str());
        }
        if (item->label() != entry.label) {
            entry.label = item->label();
            describe(entry.button, entry.label, item->toolTip().empty() ? entry.label : item->toolTip(), this);
            // A button showing an icon keeps it: setting a label would replace the icon. The new
            // text has already gone to the tool tip and to assistive applications.
            if (hasIcon(entry.icon))
                continue;
            if (GTK_IS_MENU_BUTTON(entry.button))
                gtk_menu_button_set_label(GTK_MENU_BUTTON(entry.button), entry.label.c_str());
            else
                gtk_button_set_label(GTK_BUTTON(entry.button), entry.label.c_str());
        }
    }
    // These items also have a tool entry, so the loop above has validated them already. An entry
    // whose item is gone is disabled.
    for (const auto& entry : m_overflowEntries) {
        auto item = entry.item.lock();
        auto* segmented = item ? dynamic_cast<SegmentedControl*>(item->view().get()) : nullptr;
        const bool enabled = item && item->isEnabled() && (!segmented || segmented->isEnabledForSegment(entry.segment));
        g_simple_action_set_enabled(entry.action, enabled);
    }
    if (m_titlesChanged) {
        m_titlesChanged = false;
        // Titles that validation changed ("Show Print View") or items that came or went (the Gantt menu): the
        // model is built again once nothing is shown.
        m_rebuildPending = true;
        RunLoop::main().performAfterDelay(this, [this] { rebuildWhenMenusClosed(); }, 0);
    }
}

bool GtkChrome::barMenuOpen() const {
    for (GtkWidget* item = m_menuBar ? gtk_widget_get_first_child(m_menuBar) : nullptr; item;
         item = gtk_widget_get_next_sibling(item))
        if (GtkWidget* menu = barItemMenu(item); menu && gtk_widget_get_visible(menu))
            return true;
    return false;
}

// Reached both from sync() and from a closing menu. The first to find the menus closed rebuilds
// and clears the flag, and the other then does nothing.
void GtkChrome::rebuildWhenMenusClosed() {
    if (m_rebuildPending && !barMenuOpen())
        rebuild();
}

void GtkChrome::syncSoon() {
    // Waits for the run loop to come round, so the caller's own work is finished before the state
    // is read.
    RunLoop::main().performAfterDelay(this, [this] { sync(); }, 0);
}

// Returns the widget for one item and records in the entry what sync() must keep up to date. The
// item's view chooses the form: segments, a menu button for a pop-up with a menu, or else a plain
// button.
GtkWidget* GtkChrome::makeToolWidget(const std::shared_ptr<ToolbarItem>& item, ToolEntry& entry) {
    const std::string& identifier = item->itemIdentifier();
    if (identifier == Toolbar::SeparatorItemIdentifier)
        return gtk_separator_new(GTK_ORIENTATION_VERTICAL);
    if (identifier == Toolbar::SpaceItemIdentifier) {
        GtkWidget* space = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
        // 24 pixels wide; -1 leaves the height to the widget.
        gtk_widget_set_size_request(space, 24, -1);
        return space;
    }
    const std::string toolTip = item->toolTip().empty() ? item->label() : item->toolTip();
    GtkWidget* button = nullptr;
    if (auto* segmented = dynamic_cast<SegmentedControl*>(item->view().get())) {
        // A row of linked toggle buttons, one per segment.
        button = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
        gtk_widget_add_css_class(button, "linked");
        for (int64_t i = 0; i < segmented->segmentCount(); ++i) {
            const std::string& label = segmented->labelForSegment(i);
            GtkWidget* segment = gtk_toggle_button_new_with_label(label.c_str());
            // The name is the item's identifier plus the segment's index, such as "view_0";
            // toolButton() composes the same text to find a segment.
            gtk_widget_set_name(segment, (identifier + "_" + std::to_string(i)).c_str());
            describe(segment, label, segmented->toolTipForSegment(i), this);
            // The "clicked" signal comes from a user's click, while sync() setting the button's
            // state does not raise it, so syncing sends no commands.
            g_signal_connect(segment, "clicked", G_CALLBACK(&GtkChrome::segmentClicked), this);
            gtk_box_append(GTK_BOX(button), segment);
            entry.segments.push_back(segment);
        }
        gtk_accessible_update_property(GTK_ACCESSIBLE(button), GTK_ACCESSIBLE_PROPERTY_LABEL, item->label().c_str(),
                                       -1);
    } else if (auto* popUp = dynamic_cast<PopUpButton*>(item->view().get()); popUp && popUp->menu()) {
        // A pull-down's first entry is its face, not a choice.
        GMenu* model = menuModel(*popUp->menu(), popUp->pullsDown() ? 1 : 0);
        button = gtk_menu_button_new();
        if (hasIcon(item->iconName()))
            gtk_menu_button_set_icon_name(GTK_MENU_BUTTON(button), item->iconName().c_str());
        else
            gtk_menu_button_set_label(GTK_MENU_BUTTON(button), item->label().c_str());
        // The button's menu is made as it first opens; its entries' actions are there from now on.
        g_object_set_data_full(G_OBJECT(button), PendingMenuKey, model, g_object_unref);
        gtk_menu_button_set_create_popup_func(
            GTK_MENU_BUTTON(button),
            +[](GtkMenuButton* button, gpointer) {
                // Stealing hands over the reference without running the release function, hence
                // the unref after the button has taken its own. At later openings nothing is
                // pending and the model stays.
                if (auto* pending = static_cast<GMenuModel*>(g_object_steal_data(G_OBJECT(button), PendingMenuKey))) {
                    gtk_menu_button_set_menu_model(button, pending);
                    g_object_unref(pending);
                }
            },
            nullptr, nullptr);
        describe(button, item->label(), toolTip, this);
    } else {
        button = hasIcon(item->iconName()) ? gtk_button_new_from_icon_name(item->iconName().c_str())
                                           : gtk_button_new_with_label(item->label().c_str());
        g_signal_connect(button, "clicked", G_CALLBACK(&GtkChrome::toolClicked), this);
        describe(button, item->label(), toolTip, this);
    }
    gtk_widget_set_name(button, identifier.c_str());
    entry.button = button;
    return button;
}

// Finds a button by item identifier, or a single segment by identifier and index: for an item
// "view", "view_1" is its second segment. Null if there is none.
GtkWidget* GtkChrome::toolButton(const std::string& identifier) const {
    for (const auto& entry : m_toolEntries) {
        auto item = entry.item.lock();
        if (!item)
            continue;
        if (item->itemIdentifier() == identifier)
            return entry.button;
        for (size_t i = 0; i < entry.segments.size(); ++i)
            if (item->itemIdentifier() + "_" + std::to_string(i) == identifier)
                return entry.segments[i];
    }
    return nullptr;
}

// The item's place in the coordinates of the given area. An item pushed into the overflow menu is
// not mapped and therefore gives no bounds.
std::optional<graphene_rect_t> GtkChrome::toolBounds(const ToolbarItem& item, GtkWidget* area) const {
    for (const auto& entry : m_toolEntries) {
        graphene_rect_t bounds;
        if (entry.item.lock().get() == &item && gtk_widget_get_mapped(entry.button) &&
            gtk_widget_compute_bounds(entry.button, area, &bounds))
            return bounds;
    }
    return std::nullopt;
}

void GtkChrome::segmentClicked(GtkButton* button, gpointer data) {
    auto* self = static_cast<GtkChrome*>(data);
    for (auto& entry : self->m_toolEntries) {
        // Tool entries without segments, or with other segments, are passed over; the position
        // found is also the segment's index in the control.
        auto found = std::find(entry.segments.begin(), entry.segments.end(), GTK_WIDGET(button));
        if (found == entry.segments.end())
            continue;
        auto item = entry.item.lock();
        auto* segmented = item ? dynamic_cast<SegmentedControl*>(item->view().get()) : nullptr;
        if (!segmented)
            return;
        auto keep = self->m_window.shared_from_this();
        const int64_t segment = found - entry.segments.begin();
        // Validated again at the click, since the state shown dates from the last sync.
        item->validate();
        // The control is the sender, its clicked segment selected, as when it is clicked itself.
        if (item->isEnabled() && segmented->isEnabledForSegment(segment) && !self->customizing() &&
            !heldByModal(self->m_window)) {
            // Selected before the action is sent, so a receiver that asks its sender for the
            // selection gets the new segment.
            segmented->setSelectedSegment(segment);
            Application::shared().sendAction(item->action(), item->target().get(), segmented);
        }
        pump();
        self->returnKeyboard();
        // GTK has already toggled the clicked button, even if the command was refused. Syncing
        // sets the whole row back to what the control says.
        self->sync();
        // The loop must not go on: the command or the drained run loop may have replaced the
        // entries being walked.
        return;
    }
}

void GtkChrome::headerPressed(GtkGestureClick* gesture, int, double x, double y, gpointer data) {
    auto* self = static_cast<GtkChrome*>(data);
    // The menu is made at the first right click on the current header bar and reused until
    // rebuild() discards it with that bar.
    if (!self->m_headerMenu) {
        GMenu* model = g_menu_new();
        g_menu_append(model, localizedString("Customize Toolbar…").c_str(), "win.customize-toolbar");
        self->m_headerMenu = gtk_popover_menu_new_from_model(G_MENU_MODEL(model));
        g_object_unref(model);
        gtk_widget_set_parent(self->m_headerMenu, self->m_headerBar);
        gtk_popover_set_has_arrow(GTK_POPOVER(self->m_headerMenu), FALSE);
    }
    // A rectangle of one pixel under the pointer, in the bar's coordinates, so the menu opens
    // where the click was.
    GdkRectangle at{int(x), int(y), 1, 1};
    gtk_popover_set_pointing_to(GTK_POPOVER(self->m_headerMenu), &at);
    gtk_popover_popup(GTK_POPOVER(self->m_headerMenu));
    // Claiming the sequence stops the other gestures on the bar from handling the same click.
    gtk_gesture_set_state(GTK_GESTURE(gesture), GTK_EVENT_SEQUENCE_CLAIMED);
}

namespace {

// Measuring and allocating must use the same gap, or the items would overflow at the very width
// the group asked for.
constexpr int StartGroupSpacing = 6;

// The start group's children before its overflow button, its last child.
std::vector<GtkWidget*> startGroupItems(GtkWidget* group) {
    // Depends on the overflow button staying last; rebuild() inserts the items in front of it. A
    // child without a next sibling is that button and is left out.
    std::vector<GtkWidget*> items;
    for (GtkWidget* child = gtk_widget_get_first_child(group); child; child = gtk_widget_get_next_sibling(child))
        if (gtk_widget_get_next_sibling(child))
            items.push_back(child);
    return items;
}

} // namespace

GtkWidget* GtkChrome::makeStartGroup() {
    GtkWidget* group = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
    // The two functions replace the box's own layout, which would neither hide items nor let the
    // bar become narrower than the items together.
    gtk_widget_set_layout_manager(group, gtk_custom_layout_new(nullptr, &GtkChrome::measureStartGroup,
                                                               &GtkChrome::allocateStartGroup));
    m_overflow = gtk_menu_button_new();
    if (hasIcon("view-more-symbolic"))
        gtk_menu_button_set_icon_name(GTK_MENU_BUTTON(m_overflow), "view-more-symbolic");
    else
        gtk_menu_button_set_label(GTK_MENU_BUTTON(m_overflow), "»");
    describe(m_overflow, localizedString("More Tools"), {}, this);
    // Called when the menu is about to open, so its content follows what is hidden at that moment.
    gtk_menu_button_set_create_popup_func(GTK_MENU_BUTTON(m_overflow), &GtkChrome::fillOverflow, this, nullptr);
    gtk_box_append(GTK_BOX(group), m_overflow);
    return group;
}

// Reports the overflow button alone as the minimum width, which lets the window shrink below the
// width of its tools, and all items with their gaps as the natural width.
void GtkChrome::measureStartGroup(GtkWidget* group, GtkOrientation orientation, int forSize, int* minimum,
                                  int* natural, int*, int*) {
    GtkWidget* overflow = gtk_widget_get_last_child(group);
    // The height is that of the tallest child. The overflow button counts too, so the bar does not
    // change height when it appears.
    if (orientation == GTK_ORIENTATION_VERTICAL) {
        *minimum = *natural = 0;
        for (GtkWidget* child = gtk_widget_get_first_child(group); child; child = gtk_widget_get_next_sibling(child)) {
            int childMinimum = 0, childNatural = 0;
            gtk_widget_measure(child, orientation, -1, &childMinimum, &childNatural, nullptr, nullptr);
            *minimum = std::max(*minimum, childMinimum);
            *natural = std::max(*natural, childNatural);
        }
        return;
    }
    (void)forSize;
    // At least the overflow button; at best every item side by side.
    gtk_widget_measure(overflow, orientation, -1, minimum, nullptr, nullptr, nullptr);
    *natural = 0;
    // Items of 40, 60 and 50 pixels give 40 + 6 + 60 + 6 + 50 = 162. The overflow button is not
    // added, since it is not shown when everything fits.
    for (GtkWidget* child : startGroupItems(group)) {
        int childNatural = 0;
        gtk_widget_measure(child, orientation, -1, nullptr, &childNatural, nullptr, nullptr);
        *natural += (*natural ? StartGroupSpacing : 0) + childNatural;
    }
    *natural = std::max(*natural, *minimum);
}

// Places items from the left at their natural width and hides those that do not fit; the overflow
// button takes the place after the last one shown.
void GtkChrome::allocateStartGroup(GtkWidget* group, int width, int height, int baseline) {
    GtkWidget* overflow = gtk_widget_get_last_child(group);
    auto items = startGroupItems(group);
    std::vector<int> widths;
    int total = 0;
    for (GtkWidget* child : items) {
        int childNatural = 0;
        gtk_widget_measure(child, GTK_ORIENTATION_HORIZONTAL, -1, nullptr, &childNatural, nullptr, nullptr);
        widths.push_back(childNatural);
        total += (total ? StartGroupSpacing : 0) + childNatural;
    }
    int overflowWidth = 0;
    gtk_widget_measure(overflow, GTK_ORIENTATION_HORIZONTAL, -1, nullptr, &overflowWidth, nullptr, nullptr);
    const bool allFit = total <= width;
    // Room for the overflow button is set aside only if something must be hidden. With items of
    // 40, 60 and 50, a width of 150 and a button of 30, the room is 114: the first two end at 106,
    // the third would end at 162 and is hidden, and the button goes to 112.
    const int room = allFit ? width : width - overflowWidth - StartGroupSpacing;
    int x = 0;
    bool hiding = false;
    for (size_t i = 0; i < items.size(); ++i) {
        // Items keep their order: once one does not fit, the rest go to the overflow menu too.
        hiding = hiding || x + widths[i] > room;
        // fillOverflow() reads this same flag to learn which items its menu has to offer.
        gtk_widget_set_child_visible(items[i], !hiding);
        if (hiding)
            continue;
        GtkAllocation allocation{x, 0, widths[i], height};
        gtk_widget_size_allocate(items[i], &allocation, baseline);
        x += widths[i] + StartGroupSpacing;
    }
    gtk_widget_set_child_visible(overflow, !allFit);
    if (!allFit) {
        GtkAllocation allocation{std::min(x, width - overflowWidth), 0, overflowWidth, height};
        gtk_widget_size_allocate(overflow, &allocation, baseline);
    }
}

// Builds the menu of the items that are hidden now. The earlier set is dropped first, because the
// hidden items change with the window's width and leftover actions would pile up in the group.
void GtkChrome::fillOverflow(GtkMenuButton* button, gpointer data) {
    auto* self = static_cast<GtkChrome*>(data);
    // The entries the last overflow menu added go first.
    for (size_t i = self->m_overflowEntriesFrom; i < self->m_menuEntries.size(); ++i) {
        auto& entry = self->m_menuEntries[i];
        g_signal_handlers_disconnect_by_data(entry.action, self);
        g_action_map_remove_action(G_ACTION_MAP(self->m_actions), g_action_get_name(G_ACTION(entry.action)));
    }
    // Cutting the list back to this length makes the numbered names of the removed actions free
    // for the entries added below.
    self->m_menuEntries.resize(std::min(self->m_overflowEntriesFrom, self->m_menuEntries.size()));
    self->removeOverflowEntries();
    GMenu* model = g_menu_new();
    // The button's parent is the start group, so its siblings before it are the tools, in their
    // order on the bar.
    for (GtkWidget* child : startGroupItems(gtk_widget_get_parent(GTK_WIDGET(button)))) {
        if (gtk_widget_get_child_visible(child))
            continue;
        // Hidden separators and fixed spaces have no tool entry and therefore add no line to the
        // menu.
        for (const auto& entry : self->m_toolEntries) {
            auto item = entry.button == child ? entry.item.lock() : nullptr;
            if (!item)
                continue;
            if (auto* segmented = dynamic_cast<SegmentedControl*>(item->view().get())) {
                // The segments get a section of their own, which sets them apart from the
                // neighbouring tools.
                GMenu* section = g_menu_new();
                for (size_t i = 0; i < entry.segments.size(); ++i) {
                    GMenuItem* line = self->addOverflowEntry(item, entry.segments[i],
                                                             segmented->labelForSegment(int64_t(i)), int64_t(i));
                    g_menu_append_item(section, line);
                    g_object_unref(line);
                }
                g_menu_append_section(model, nullptr, G_MENU_MODEL(section));
                g_object_unref(section);
            } else if (auto* popUp = dynamic_cast<PopUpButton*>(item->view().get()); popUp && popUp->menu()) {
                // The pull-down's commands get a second set of actions, appended after
                // m_overflowEntriesFrom and so removed at the next filling.
                GMenu* sub = self->menuModel(*popUp->menu(), popUp->pullsDown() ? 1 : 0);
                g_menu_append_submenu(model, item->label().c_str(), G_MENU_MODEL(sub));
                g_object_unref(sub);
            } else {
                GMenuItem* line = self->addOverflowEntry(item, entry.button, item->label());
                g_menu_append_item(model, line);
                g_object_unref(line);
            }
        }
    }
    gtk_menu_button_set_menu_model(button, G_MENU_MODEL(model));
    g_object_unref(model);
    // The actions were just created enabled and unchecked; this sets their real state before the
    // menu shows.
    self->sync();
}

// Makes one line of the overflow menu, whose action clicks the given hidden button. Its action
// names, "overflow0" and on, cannot clash with the "m" names of menu entries. The caller owns the
// returned menu item.
GMenuItem* GtkChrome::addOverflowEntry(const std::shared_ptr<ToolbarItem>& item, GtkWidget* button,
                                       const std::string& label, int64_t segment) {
    const std::string name = "overflow" + std::to_string(m_overflowEntries.size());
    GSimpleAction* action = g_simple_action_new(name.c_str(), nullptr);
    g_signal_connect(action, "activate", G_CALLBACK(&GtkChrome::overflowActivated), this);
    g_action_map_add_action(G_ACTION_MAP(m_actions), G_ACTION(action));
    g_object_unref(action);
    m_overflowEntries.push_back({item, button, segment, action});
    return g_menu_item_new(label.c_str(), ("win." + name).c_str());
}

void GtkChrome::removeOverflowEntries() {
    for (const auto& entry : m_overflowEntries) {
        g_signal_handlers_disconnect_by_data(entry.action, this);
        g_action_map_remove_action(G_ACTION_MAP(m_actions), g_action_get_name(G_ACTION(entry.action)));
    }
    m_overflowEntries.clear();
}

void GtkChrome::overflowActivated(GSimpleAction* action, GVariant*, gpointer data) {
    auto* self = static_cast<GtkChrome*>(data);
    for (const auto& entry : self->m_overflowEntries) {
        // As a click on the hidden button would.
        if (entry.action == action && GTK_IS_BUTTON(entry.button)) {
            // The click runs toolClicked() or segmentClicked(), with the same validation and modal
            // checks as a visible button. Nothing of the list is touched afterwards, since the
            // command may lead to its being emptied.
            g_signal_emit_by_name(entry.button, "clicked");
            return;
        }
    }
}

// Returning FALSE shows no tip. A request from the keyboard is answered even if the pointer has
// not moved yet.
gboolean GtkChrome::queryToolTip(GtkWidget* widget, int, int, gboolean keyboard, GtkTooltip* tip, gpointer data) {
    const auto* text = static_cast<const char*>(g_object_get_data(G_OBJECT(widget), ToolTipKey));
    if (!text || (!keyboard && !static_cast<GtkChrome*>(data)->m_pointerMoved))
        return FALSE;
    gtk_tooltip_set_text(tip, text);
    return TRUE;
}

// Handles the commands of the main menu, of toolbar pull-downs and of the overflow menu's
// submenus; the action's address identifies the entry.
void GtkChrome::activated(GSimpleAction* action, GVariant*, gpointer data) {
    auto* self = static_cast<GtkChrome*>(data);
    for (auto& entry : self->m_menuEntries) {
        if (entry.action != action)
            continue;
        auto item = entry.item.lock();
        // A click on an item with a submenu opens the submenu only.
        if (!item || item->hasSubmenu())
            return;
        auto keep = self->m_window.shared_from_this();
        // The modal test comes first here, so choosing an entry during a modal session raises the
        // modal window even if the item is disabled. Enabling is asked anew, as it may have
        // changed since the last sync.
        if (!heldByModal(self->m_window) && Application::shared().isMenuItemEnabled(*item))
            Application::shared().sendAction(item->action(), item->target().get(), item.get());
        pump();
        self->returnKeyboard();
        // An entry of a submenu chosen with the pointer leaves the bar's first menu opened behind it as the
        // submenus close; it would hold the pointer and keyboard grab against the windows the command shows.
        RunLoop::main().performAfterDelay(self, [self] { self->closeMenuBarMenus(); }, 0);
        // As the command may have rebuilt the bars, neither the entry nor the list may be used
        // after it has been sent.
        return;
    }
}

void GtkChrome::toolClicked(GtkButton* button, gpointer data) {
    auto* self = static_cast<GtkChrome*>(data);
    for (auto& entry : self->m_toolEntries) {
        if (entry.button != GTK_WIDGET(button))
            continue;
        auto item = entry.item.lock();
        if (!item)
            return;
        auto keep = self->m_window.shared_from_this();
        item->validate();
        // The modal test comes last, so a click that would send nothing anyway does not raise the
        // modal window.
        if (item->isEnabled() && !self->customizing() && !heldByModal(self->m_window))
            Application::shared().sendAction(item->action(), item->target().get(), item.get());
        pump();
        self->returnKeyboard();
        // An entry of a submenu chosen with the pointer leaves the bar's first menu opened behind it as the
        // submenus close; it would hold the pointer and keyboard grab against the windows the command shows.
        RunLoop::main().performAfterDelay(self, [self] { self->closeMenuBarMenus(); }, 0);
        return;
    }
}

void GtkChrome::closeMenuBarMenus() {
    // Goes through the whole widget tree below the bar, closing a menu before it looks at the
    // submenus inside.
    std::function<void(GtkWidget*)> close = [&](GtkWidget* widget) {
        for (GtkWidget* child = gtk_widget_get_first_child(widget); child; child = gtk_widget_get_next_sibling(child)) {
            // A submenu left open under a closed menu is closed too: it showed again with its menu.
            if (GTK_IS_POPOVER(child) && gtk_widget_get_visible(child))
                gtk_popover_popdown(GTK_POPOVER(child));
            close(child);
        }
    };
    if (m_menuBar)
        close(m_menuBar);
}

// Gives the keyboard to the key area if no widget has it or if it is in one of the bars. Focus
// elsewhere in the window, such as in a text field a command has just opened, is left alone.
void GtkChrome::returnKeyboard() {
    GtkWidget* focus = gtk_root_get_focus(GTK_ROOT(m_gtkWindow));
    // Called only when there is a focus widget, since the condition below tests for null first.
    auto inBars = [&] {
        return (m_menuBar && gtk_widget_is_ancestor(focus, m_menuBar)) ||
               (m_headerBar && (focus == m_headerBar || gtk_widget_is_ancestor(focus, m_headerBar)));
    };
    if (focus != m_keyArea && (!focus || inBars()))
        gtk_widget_grab_focus(m_keyArea);
}

// ---- Customization by dragging ----

bool GtkChrome::customizing() const {
    const auto& toolbar = m_window.toolbar();
    return toolbar && toolbar->customizationPaletteIsRunning();
}

void GtkChrome::makeCustomizable() {
    GtkEventController* presses = gtk_event_controller_legacy_new();
    // Seeing raw events before the buttons do lets headerEvent() swallow a press, so that a tool
    // can be dragged without being clicked.
    gtk_event_controller_set_propagation_phase(presses, GTK_PHASE_CAPTURE);
    g_signal_connect(presses, "event", G_CALLBACK(&GtkChrome::headerEvent), this);
    gtk_widget_add_controller(m_headerBar, presses);

    const std::string mime = toolbarItemMimeType();
    // The array points into the string above, which must live until the formats have been made
    // from it.
    const char* mimes[] = {mime.c_str()};
    GtkDropTargetAsync* target = gtk_drop_target_async_new(gdk_content_formats_new(mimes, 1),
                                                           GdkDragAction(GDK_ACTION_MOVE | GDK_ACTION_COPY));
    g_signal_connect(target, "accept", G_CALLBACK(&GtkChrome::barDropAccept), this);
    g_signal_connect(target, "drag-enter", G_CALLBACK(&GtkChrome::barDropMotion), this);
    g_signal_connect(target, "drag-motion", G_CALLBACK(&GtkChrome::barDropMotion), this);
    g_signal_connect(target, "drop", G_CALLBACK(&GtkChrome::barDropped), this);
    gtk_widget_add_controller(m_headerBar, GTK_EVENT_CONTROLLER(target));
}

// Returns the toolbar index of the item under a point given in the bar's coordinates. Left and top
// edges count as inside, right and bottom edges do not, so two touching items cannot both match.
std::optional<size_t> GtkChrome::itemAt(double x, double y) const {
    for (const auto& [widget, index] : m_itemWidgets) {
        graphene_rect_t bounds;
        if (gtk_widget_get_mapped(widget) && gtk_widget_compute_bounds(widget, m_headerBar, &bounds) &&
            x >= bounds.origin.x && x < bounds.origin.x + bounds.size.width && y >= bounds.origin.y &&
            y < bounds.origin.y + bounds.size.height)
            return index;
    }
    return std::nullopt;
}

// Returns the index before which a dropped item belongs, counted in the toolbar as it is now, with
// a dragged item still in its old place.
size_t GtkChrome::dropIndex(double x) const {
    const auto& toolbar = m_window.toolbar();
    if (!toolbar)
        return 0;
    const auto& items = toolbar->items();
    for (const auto& [widget, index] : m_itemWidgets) {
        graphene_rect_t bounds;
        if (!gtk_widget_get_mapped(widget) || !gtk_widget_compute_bounds(widget, m_headerBar, &bounds))
            continue;
        // The middle of an item decides: for one at 100 that is 40 wide, a drop at 110 goes before
        // it, while one at 125 moves on to the next item.
        if (x >= bounds.origin.x + bounds.size.width / 2)
            continue;
        // In the gap a flexible space leaves, the item joins the group on the left.
        if (x < bounds.origin.x && index > 0 &&
            items[index - 1]->itemIdentifier() == Toolbar::FlexibleSpaceItemIdentifier)
            return index - 1;
        // With A, a flexible space and B at 300, a drop at 200 took the return above with index 1,
        // next to A. A drop on B's left half comes here with index 2.
        return index;
    }
    // Right of every item: at the end, before a trailing flexible space.
    size_t end = items.size();
    if (end > 0 && items[end - 1]->itemIdentifier() == Toolbar::FlexibleSpaceItemIdentifier)
        --end;
    return end;
}

// Applies a new list of items once the drag's signal handler has returned. The closure owns the
// list, and the toolbar is fetched again because the window may have none by then.
void GtkChrome::customizeLater(std::vector<std::string> identifiers) {
    RunLoop::main().performAfterDelay(
        this,
        [this, identifiers = std::move(identifiers)] {
            if (auto toolbar = m_window.toolbar())
                ToolbarCustomizationSheet::customizeItemIdentifiers(*toolbar, identifiers);
        },
        0);
}

gboolean GtkChrome::headerEvent(GtkEventControllerLegacy*, GdkEvent* event, gpointer data) {
    auto* self = static_cast<GtkChrome*>(data);
    // Outside customization the events go to the buttons untouched, and a press left over from an
    // ended session is forgotten.
    if (!self->customizing()) {
        self->m_itemPress.reset();
        return FALSE;
    }
    double x = 0, y = 0;
    gdk_event_get_position(event, &x, &y);
    switch (gdk_event_get_event_type(event)) {
    case GDK_BUTTON_PRESS: {
        if (gdk_button_event_get_button(event) != GDK_BUTTON_PRIMARY)
            return FALSE;
        // Surface coordinates to the bar's.
        double sx = 0, sy = 0;
        gtk_native_get_surface_transform(GTK_NATIVE(self->m_gtkWindow), &sx, &sy);
        // Event positions count from the surface's corner, which can lie outside the window's
        // content because of shadows. With a press at x = 120 and an offset of 20, the point is at
        // 100 in the window.
        graphene_point_t at = GRAPHENE_POINT_INIT(float(x - sx), float(y - sy)), inBar = at;
        if (!gtk_widget_compute_point(GTK_WIDGET(self->m_gtkWindow), self->m_headerBar, &at, &inBar))
            return FALSE;
        auto index = self->itemAt(inBar.x, inBar.y);
        if (!index)
            return FALSE; // between the items the bar still moves the window
        // The raw event position is kept, not the one in the bar, because the motion events it is
        // compared with come in the same coordinates.
        self->m_itemPress = ItemPress{*index, x, y};
        return TRUE;
    }
    case GDK_MOTION_NOTIFY:
        if (!self->m_itemPress)
            return FALSE;
        // The distance is measured in a straight line: 5 across and 5 down is about 7.1 and still
        // a press, while 6 and 6 is about 8.5 and starts the drag.
        if (std::hypot(x - self->m_itemPress->x, y - self->m_itemPress->y) >= DragThreshold)
            self->beginItemDrag(event);
        return TRUE;
    case GDK_BUTTON_RELEASE:
        if (!self->m_itemPress)
            return FALSE;
        // A click on an item while customizing does nothing.
        self->m_itemPress.reset();
        // The button never saw the press, so the release is kept from it too.
        return TRUE;
    default:
        return FALSE;
    }
}

void GtkChrome::beginItemDrag(GdkEvent* event) {
    // Copied before the record is cleared; clearing it first means that further motion cannot
    // start a second drag.
    const ItemPress press = *m_itemPress;
    m_itemPress.reset();
    const auto& toolbar = m_window.toolbar();
    GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(m_gtkWindow));
    GdkDevice* device = gdk_event_get_device(event);
    // The toolbar may have lost items since the press, so the index is checked before it is used.
    if (!toolbar || !surface || !device || press.index >= toolbar->items().size())
        return;
    const std::string identifier = toolbar->items()[press.index]->itemIdentifier();
    auto& pasteboard = Pasteboard::pasteboardWithName(PasteboardNameDrag);
    pasteboard.declareTypes({PasteboardTypeToolbarItem}, nullptr);
    // The identifier travels both ways, on the program's drag pasteboard and in the content GDK
    // offers under the toolbar item's type.
    pasteboard.setStringForType(identifier, PasteboardTypeToolbarItem);
    GBytes* bytes = g_bytes_new(identifier.data(), identifier.size());
    GdkContentProvider* content = gdk_content_provider_new_for_bytes(toolbarItemMimeType().c_str(), bytes);
    g_bytes_unref(bytes);
    GdkDrag* drag = gdk_drag_begin(surface, device, content, GDK_ACTION_MOVE, press.x, press.y);
    g_object_unref(content);
    if (!drag)
        return;
    s_itemDrag = ItemDrag{this, drag, press.index, identifier, false};
    // The item's picture goes with the pointer.
    for (const auto& [widget, index] : m_itemWidgets)
        if (index == press.index) {
            GdkPaintable* picture = gtk_widget_paintable_new(widget);
            // Half the width and height as the hot spot puts the middle of the picture under the
            // pointer.
            gtk_drag_icon_set_from_paintable(drag, picture, gtk_widget_get_width(widget) / 2,
                                             gtk_widget_get_height(widget) / 2);
            g_object_unref(picture);
        }
    g_signal_connect(drag, "dnd-finished", G_CALLBACK(&GtkChrome::itemDragFinished), this);
    g_signal_connect(drag, "cancel", G_CALLBACK(&GtkChrome::itemDragCancelled), this);
}

void GtkChrome::itemDragFinished(GdkDrag* drag, gpointer data) {
    // Both endings share one path; the reason passed on is not looked at there.
    itemDragCancelled(drag, GDK_DRAG_CANCEL_NO_TARGET, data);
}

void GtkChrome::itemDragCancelled(GdkDrag* drag, GdkDragCancelReason, gpointer data) {
    auto* self = static_cast<GtkChrome*>(data);
    // Done first, so that the other ending signal cannot run this function again for the same drag
    // and release it twice.
    g_signal_handlers_disconnect_by_data(drag, data);
    // Copied out and cleared before GDK is told, so the record no longer names a drag that has
    // ended.
    const std::optional<ItemDrag> ended = s_itemDrag;
    s_itemDrag.reset();
    // GDK learns whether the drop succeeded; for a failed one it shows the drag as cancelled.
    gdk_drag_drop_done(drag, ended && ended->dropped);
    g_object_unref(drag);
    const auto& toolbar = self->m_window.toolbar();
    if (!ended || ended->chrome != self || ended->dropped || !toolbar)
        return;
    // Let go anywhere but on the bar: the item leaves the toolbar.
    auto identifiers = toolbar->itemIdentifiers();
    // If the toolbar changed during the drag, another item may stand at this position, and then
    // nothing is removed.
    if (ended->from >= identifiers.size() || identifiers[ended->from] != ended->identifier)
        return;
    // Removed by position, not by name: of two spaces with the same identifier only the dragged
    // one goes.
    identifiers.erase(identifiers.begin() + std::ptrdiff_t(ended->from));
    self->customizeLater(std::move(identifiers));
}

gboolean GtkChrome::barDropAccept(GtkDropTargetAsync*, GdkDrop* drop, gpointer data) {
    auto* self = static_cast<GtkChrome*>(data);
    // Only this program's drags, while the toolbar is being customized.
    return gdk_drop_get_drag(drop) && self->customizing() &&
           gdk_content_formats_contain_mime_type(gdk_drop_get_formats(drop), toolbarItemMimeType().c_str());
}

GdkDragAction GtkChrome::barDropMotion(GtkDropTargetAsync*, GdkDrop* drop, double, double, gpointer) {
    // Moving is preferred, as for an item dragged along the bar; a source that does not offer it
    // gets a copy.
    return (gdk_drop_get_actions(drop) & GDK_ACTION_MOVE) ? GDK_ACTION_MOVE : GDK_ACTION_COPY;
}

gboolean GtkChrome::barDropped(GtkDropTargetAsync*, GdkDrop* drop, double x, double, gpointer data) {
    auto* self = static_cast<GtkChrome*>(data);
    const auto& toolbar = self->m_window.toolbar();
    std::optional<size_t> from;
    std::string identifier;
    // There are three cases. An item of this bar brings its old position. With no bar drag
    // running, the pasteboard names the item and there is no old position. An item dragged from
    // another window's bar leaves the identifier empty and is refused below.
    if (s_itemDrag && s_itemDrag->chrome == self) {
        from = s_itemDrag->from;
        identifier = s_itemDrag->identifier;
        // Set before the checks below, so the end of the drag leaves the toolbar's list to this
        // function.
        s_itemDrag->dropped = true;
    } else if (!s_itemDrag) {
        identifier = Pasteboard::pasteboardWithName(PasteboardNameDrag)
                         .stringForType(PasteboardTypeToolbarItem)
                         .value_or(std::string());
    }
    if (!toolbar || identifier.empty()) {
        // An action of 0 tells the source that the drop was not taken.
        gdk_drop_finish(drop, GdkDragAction(0));
        return FALSE;
    }
    const size_t to = self->dropIndex(x);
    gdk_drop_finish(drop, (gdk_drop_get_actions(drop) & GDK_ACTION_MOVE) ? GDK_ACTION_MOVE : GDK_ACTION_COPY);
    // Old position, if there is one, and new position both refer to the list as it was before the
    // drop. The result is applied later, when this handler and the drag are finished with the bar.
    self->customizeLater(
        ToolbarCustomizationSheet::identifiersAfterDrop(toolbar->itemIdentifiers(), identifier, from, to));
    return TRUE;
}

} // namespace platform
