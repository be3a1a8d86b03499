#pragma once

#include <gtk/gtk.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class Menu;
class MenuItem;
class ToolbarItem;
class Window;

// The parts of a top-level GTK window around its drawing area: the application's main menu as a GTK menu
// model over a menu bar, and the window's toolbar as buttons in the header bar. Each menu item and toolbar
// item becomes a window action; validation decides its enabled state (and the check of toggling items) each
// time sync() runs. The menus' widgets are made as each menu first opens.
class GtkChrome {
public:
    // `keyArea` is the widget of the window's own views, which takes the keys back after an item acted.
    GtkChrome(Window& window, GtkWindow* gtkWindow, GtkBox* box, GtkWidget* keyArea);
    ~GtkChrome();
    GtkChrome(const GtkChrome&) = delete;
    GtkChrome& operator=(const GtkChrome&) = delete;

    // Builds the menu bar and the header bar again from the window's wishes and the main menu.
    void rebuild();
    // Takes over the items' validated state.
    void sync();
    // Shows or hides the menu bar and the header bar (hidden while a window presents in full screen).
    void setBarsShown(bool shown);
    bool barsShown() const { return m_barsShown; }
    bool hasMenuBar() const { return m_menuBar != nullptr; }
    // The same in the run loop's next pass: for a window that became key or main, which changes what its items
    // are validated against.
    void syncSoon();
    // The header-bar button of the toolbar item with that identifier (a segment's: the identifier, "_" and the
    // segment's number); null when it shows none.
    GtkWidget* toolButton(const std::string& identifier) const;
    // The button that offers the items the header bar has no room for; null without a toolbar.
    GtkWidget* overflowButton() const { return m_overflow; }
    // Where the header bar shows the item, in the drawing area's coordinates (y down, above it: negative).
    std::optional<graphene_rect_t> toolBounds(const ToolbarItem& item, GtkWidget* area) const;
    // A header-bar control's tool tip, once the pointer has moved in the window.
    static gboolean queryToolTip(GtkWidget* widget, int x, int y, gboolean keyboard, GtkTooltip* tip, gpointer data);

private:
    struct MenuEntry {
        std::weak_ptr<MenuItem> item;
        GSimpleAction* action;
        std::string title;
    };
    struct ToolEntry {
        std::weak_ptr<ToolbarItem> item;
        GtkWidget* button;
        std::string label;
        std::string icon;
        std::vector<GtkWidget*> segments; // the toggle buttons of a segmented control
    };
    // From the entry `from` on.
    GMenu* menuModel(const Menu& menu, size_t from = 0);
    // The menu bar's model: the main menu's model with each menu of the bar empty until it is about to open
    // (fillBarMenu), as making the widgets of every entry up front slows the window's first showing.
    GMenu* barModel(GMenuModel* mainModel);
    // Gives the bar's menu its entries, the first time only.
    void fillBarMenu(GMenuModel* shown);
    void watchBarMenus();
    static void barItemStateChanged(GtkWidget* barItem, GtkStateFlags previous, gpointer data);
    static void barMenuShown(GtkWidget* popover, gpointer data);
    static void barMenuClosed(GtkPopover* popover, gpointer data);
    // The arrow keys in the bar's menus and submenus: each (sub)menu takes them before the bar does.
    static gboolean barMenuKeyPressed(GtkEventControllerKey* controller, guint keyval, guint keycode,
                                      GdkModifierType state, gpointer data);
    // What the shown main menu's model is made of (its items' titles, key equivalents and kinds, and its
    // submenus): another one needs a rebuild. `items` receives the items that have a menu entry, in the entries'
    // order.
    std::string mainMenuSignature(std::vector<std::shared_ptr<MenuItem>>* items = nullptr) const;
    std::string addMenuAction(const std::shared_ptr<MenuItem>& item);
    void clear();
    static void activated(GSimpleAction* action, GVariant* parameter, gpointer data);
    static void toolClicked(GtkButton* button, gpointer data);
    static void segmentClicked(GtkButton* button, gpointer data);
    static void headerPressed(GtkGestureClick* gesture, int presses, double x, double y, gpointer data);
    // The start of the bar shows the items that fit; the others are offered by its overflow button.
    GtkWidget* makeStartGroup();
    static void measureStartGroup(GtkWidget* group, GtkOrientation orientation, int forSize, int* minimum,
                                  int* natural, int* minimumBaseline, int* naturalBaseline);
    static void allocateStartGroup(GtkWidget* group, int width, int height, int baseline);
    static void fillOverflow(GtkMenuButton* button, gpointer data);

    // After an item of the bars acted, the keys go back to the window's views unless the focus went elsewhere.
    void returnKeyboard();
    // Closes any menu of the menu bar that is open.
    void closeMenuBarMenus();
    bool barMenuOpen() const;
    // The rebuild that sync asked for, once no menu of the bar is open: building the bar again under an open menu
    // would leave its popover and grab behind on a bar no longer shown.
    void rebuildWhenMenusClosed();
    static void overflowActivated(GSimpleAction* action, GVariant* parameter, gpointer data);
    // An overflow menu's entry for the hidden button (a segment's toggle button) of a toolbar item: its own action,
    // enabled as the item (the segment) validates.
    GMenuItem* addOverflowEntry(const std::shared_ptr<ToolbarItem>& item, GtkWidget* button, const std::string& label,
                                int64_t segment = -1);
    void removeOverflowEntries();
    GtkWidget* makeToolWidget(const std::shared_ptr<ToolbarItem>& item, ToolEntry& entry);

    // While the toolbar's customization sheet runs, its items are dragged within the bar, out of it (which
    // removes them) and into it from the sheet. The bar takes the presses on its items then, before its buttons
    // and the handle that would move the window.
    bool customizing() const;
    void makeCustomizable();
    // The place in the toolbar's items before which a drop at `x` (header-bar coordinates) puts an item.
    size_t dropIndex(double x) const;
    // The item whose widget lies under a point of the header bar; none between items.
    std::optional<size_t> itemAt(double x, double y) const;
    // Applies the identifiers once the running drag's signals are over (the bar is built again).
    void customizeLater(std::vector<std::string> identifiers);
    void beginItemDrag(GdkEvent* event);
    static gboolean headerEvent(GtkEventControllerLegacy* controller, GdkEvent* event, gpointer data);
    static void itemDragFinished(GdkDrag* drag, gpointer data);
    static void itemDragCancelled(GdkDrag* drag, GdkDragCancelReason reason, gpointer data);
    static gboolean barDropAccept(GtkDropTargetAsync* target, GdkDrop* drop, gpointer data);
    static GdkDragAction barDropMotion(GtkDropTargetAsync* target, GdkDrop* drop, double x, double y, gpointer data);
    static gboolean barDropped(GtkDropTargetAsync* target, GdkDrop* drop, double x, double y, gpointer data);

    Window& m_window;
    GtkWindow* m_gtkWindow;
    GtkBox* m_box;
    GtkWidget* m_keyArea;
    GSimpleActionGroup* m_actions;
    GtkWidget* m_menuBar = nullptr;
    GtkWidget* m_headerBar = nullptr;
    GtkWidget* m_headerMenu = nullptr;
    bool m_barsShown = true;
    std::vector<MenuEntry> m_menuEntries;
    // Each menu of the menu bar as the bar shows it, with the entries it takes once it is about to open (none
    // after that); both held.
    struct BarMenu {
        GMenu* shown;
        GMenuModel* entries;
    };
    std::vector<BarMenu> m_barMenus;
    std::vector<ToolEntry> m_toolEntries;
    struct OverflowEntry {
        std::weak_ptr<ToolbarItem> item;
        GtkWidget* button;
        int64_t segment;
        GSimpleAction* action;
    };
    // The entries of the overflow menu last shown.
    std::vector<OverflowEntry> m_overflowEntries;
    // Each header-bar widget of a toolbar item with the item's index, in the items' order.
    std::vector<std::pair<GtkWidget*, size_t>> m_itemWidgets;
    // The item pressed while customizing, and where (surface coordinates), until a drag starts or the button
    // goes up.
    struct ItemPress {
        size_t index;
        double x, y;
    };
    std::optional<ItemPress> m_itemPress;
    // The start group's overflow button and the menu entries its last menu added (from that index on).
    GtkWidget* m_overflow = nullptr;
    GtkEventController* m_motion = nullptr;
    bool m_pointerMoved = false;
    size_t m_overflowEntriesFrom = 0;
    bool m_titlesChanged = false;
    bool m_rebuildPending = false;
    std::string m_mainMenuSignature;
    // How many of m_menuEntries the main menu made (the first ones).
    size_t m_mainMenuEntries = 0;
};

} // namespace platform
