#include "platform/ui/gtk/GtkChrome.h"

#include "platform/foundation/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/KeyCodes.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MenuDelegate.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/PopUpButton.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/ToolbarItem.h"
#include "platform/ui/Window.h"

#include <map>

namespace platform {

namespace {

// Items whose check mark follows validation.
bool showsState(const MenuItem& item) {
    return item.action().rfind("toggle", 0) == 0 || item.action() == "switchToView:";
}

// The GTK accelerator text of a key equivalent ("<Control><Shift>s"); Command is the Control key.
std::string acceleratorOf(const MenuItem& item) {
    const std::string& key = item.keyEquivalent();
    if (key.empty() || key == "\r" || key == "\t")
        return {};
    std::string text;
    uint64_t mask = item.keyEquivalentModifierMask();
    if (mask & CommandKeyMask)
        text += "<Control>";
    if (mask & ShiftKeyMask)
        text += "<Shift>";
    if (mask & AlternateKeyMask)
        text += "<Alt>";
    if (key == "=")
        text += "equal";
    else if (key == "-")
        text += "minus";
    else if (key == ",")
        text += "comma";
    else if (key == "?")
        text += "question";
    else
        text += key;
    return text;
}

// The desktop's icon for a toolbar item of ours; none shows the label.
const char* iconNameFor(const std::string& identifier) {
    static const std::map<std::string, const char*> icons{
        {"QXViews", "view-grid-symbolic"},
        {"QXAddBranch", "list-add-symbolic"},
        {"QXAddSubBranch", "format-indent-more-symbolic"},
        {"QXAddPreBranch", "format-indent-less-symbolic"},
        {"QXAddRootBranch", "document-new-symbolic"},
        {"QXTextEditor", "accessories-text-editor-symbolic"},
        {"QXAddPicture", "insert-image-symbolic"},
        {"QXIcons", "face-smile-symbolic"},
        {"QXBranchCnct", "insert-link-symbolic"},
        {"QXSuggestions", "tools-check-spelling-symbolic"},
        {"QXCaptureItem", "camera-photo-symbolic"},
        {"QXNarration", "audio-volume-high-symbolic"},
        {"QXShareDocument", "send-to-symbolic"},
        {"QXFocusMode", "zoom-in-symbolic"},
        {"QXFitToScreen", "zoom-fit-best-symbolic"},
        {"QXFilter", "edit-find-symbolic"},
        {"QXNumbering", "view-list-ordered-symbolic"},
        {"QXLevels", "view-list-symbolic"},
        {"QXInspector", "document-properties-symbolic"},
        {"QXPrintPreview", "document-print-preview-symbolic"},
        {"QXOverview", "view-paged-symbolic"},
        {"QXLegend", "dialog-information-symbolic"},
    };
    auto found = icons.find(identifier);
    return found == icons.end() ? nullptr : found->second;
}

void pump() {
    RunLoop::main().runUntilIdle();
}

} // namespace

GtkChrome::GtkChrome(Window& window, GtkWindow* gtkWindow, GtkBox* box)
    : m_window(window), m_gtkWindow(gtkWindow), m_box(box), m_actions(g_simple_action_group_new()) {
    gtk_widget_insert_action_group(GTK_WIDGET(m_gtkWindow), "win", G_ACTION_GROUP(m_actions));
}

GtkChrome::~GtkChrome() {
    RunLoop::main().cancelPreviousPerformRequests(this);
    clear();
    gtk_widget_insert_action_group(GTK_WIDGET(m_gtkWindow), "win", nullptr);
    g_object_unref(m_actions);
}

void GtkChrome::clear() {
    for (auto& entry : m_menuEntries) {
        g_signal_handlers_disconnect_by_data(entry.action, this);
        g_action_map_remove_action(G_ACTION_MAP(m_actions), g_action_get_name(G_ACTION(entry.action)));
    }
    m_menuEntries.clear();
    for (auto& entry : m_toolEntries)
        g_signal_handlers_disconnect_by_data(entry.button, this);
    m_toolEntries.clear();
    if (m_menuBar) {
        gtk_box_remove(m_box, m_menuBar);
        m_menuBar = nullptr;
    }
}

std::string GtkChrome::addMenuAction(const std::shared_ptr<MenuItem>& item) {
    std::string name = "m" + std::to_string(m_menuEntries.size());
    GSimpleAction* action = showsState(*item)
                                ? g_simple_action_new_stateful(name.c_str(), nullptr, g_variant_new_boolean(FALSE))
                                : g_simple_action_new(name.c_str(), nullptr);
    g_signal_connect(action, "activate", G_CALLBACK(&GtkChrome::activated), this);
    g_action_map_add_action(G_ACTION_MAP(m_actions), G_ACTION(action));
    g_object_unref(action);
    m_menuEntries.push_back({item, action, item->title()});
    return "win." + name;
}

GMenu* GtkChrome::menuModel(const Menu& menu) {
    GMenu* model = g_menu_new();
    GMenu* section = g_menu_new();
    for (const auto& item : menu.itemArray()) {
        if (item->isSeparatorItem()) {
            if (g_menu_model_get_n_items(G_MENU_MODEL(section)) > 0) {
                g_menu_append_section(model, nullptr, G_MENU_MODEL(section));
                g_object_unref(section);
                section = g_menu_new();
            }
            continue;
        }
        if (item->hasSubmenu()) {
            GMenu* sub = menuModel(*item->submenu());
            g_menu_append_submenu(section, item->title().c_str(), G_MENU_MODEL(sub));
            g_object_unref(sub);
            continue;
        }
        GMenuItem* entry = g_menu_item_new(item->title().c_str(), addMenuAction(item).c_str());
        if (auto accel = acceleratorOf(*item); !accel.empty())
            g_menu_item_set_attribute(entry, "accel", "s", accel.c_str());
        g_menu_append_item(section, entry);
        g_object_unref(entry);
    }
    if (g_menu_model_get_n_items(G_MENU_MODEL(section)) > 0)
        g_menu_append_section(model, nullptr, G_MENU_MODEL(section));
    g_object_unref(section);
    return model;
}

namespace {

void appendSignature(const Menu& menu, std::string& signature) {
    signature += '[';
    for (const auto& item : menu.itemArray()) {
        signature += std::to_string(reinterpret_cast<uintptr_t>(item.get())) + ':' + item->title() + ';';
        if (item->hasSubmenu())
            appendSignature(*item->submenu(), signature);
    }
    signature += ']';
}

} // namespace

std::string GtkChrome::mainMenuSignature() const {
    std::string signature;
    auto main = Application::shared().mainMenu();
    if (m_window.showsMainMenu() && main)
        appendSignature(*main, signature);
    return signature;
}

void GtkChrome::rebuild() {
    clear();
    auto main = Application::shared().mainMenu();
    if (m_window.showsMainMenu() && main) {
        // The menu is validated first, so that titles that change with the state are shown right away.
        Application::shared().updateMenu(*main);
        m_mainMenuSignature = mainMenuSignature();
        GMenu* model = menuModel(*main);
        m_menuBar = gtk_popover_menu_bar_new_from_model(G_MENU_MODEL(model));
        g_object_unref(model);
        gtk_box_prepend(m_box, m_menuBar);
    }
    const auto& toolbar = m_window.toolbar();
    // A header bar is made afresh each time rather than emptied.
    if (toolbar) {
        m_headerBar = gtk_header_bar_new();
        gtk_window_set_titlebar(m_gtkWindow, m_headerBar);
    } else if (m_headerBar) {
        gtk_window_set_titlebar(m_gtkWindow, nullptr);
        m_headerBar = nullptr;
    }
    if (toolbar && m_headerBar) {
        for (const auto& item : toolbar->items()) {
            GtkWidget* button = nullptr;
            auto* popUp = dynamic_cast<PopUpButton*>(item->view().get());
            if (popUp && popUp->menu()) {
                GMenu* model = menuModel(*popUp->menu());
                button = gtk_menu_button_new();
                if (const char* icon = iconNameFor(item->itemIdentifier()))
                    gtk_menu_button_set_icon_name(GTK_MENU_BUTTON(button), icon);
                else
                    gtk_menu_button_set_label(GTK_MENU_BUTTON(button), item->label().c_str());
                gtk_menu_button_set_menu_model(GTK_MENU_BUTTON(button), G_MENU_MODEL(model));
                g_object_unref(model);
            } else {
                const char* icon = iconNameFor(item->itemIdentifier());
                button = icon ? gtk_button_new_from_icon_name(icon) : gtk_button_new_with_label(item->label().c_str());
                g_signal_connect(button, "clicked", G_CALLBACK(&GtkChrome::toolClicked), this);
            }
            gtk_widget_set_tooltip_text(button, (item->toolTip().empty() ? item->label() : item->toolTip()).c_str());
            gtk_widget_set_name(button, item->itemIdentifier().c_str());
            if (item->itemIdentifier() == "QXInspector")
                gtk_header_bar_pack_end(GTK_HEADER_BAR(m_headerBar), button);
            else
                gtk_header_bar_pack_start(GTK_HEADER_BAR(m_headerBar), button);
            m_toolEntries.push_back({item, button, item->label()});
        }
    }
    sync();
}

void GtkChrome::sync() {
    auto& application = Application::shared();
    // Delegates fill their menus first (the branch information); a menu that changed its items is built again.
    if (auto main = application.mainMenu(); main && m_window.showsMainMenu()) {
        updateMenuFromDelegates(*main);
        if (mainMenuSignature() != m_mainMenuSignature)
            m_titlesChanged = true;
    }
    for (auto& entry : m_menuEntries) {
        auto item = entry.item.lock();
        if (!item)
            continue;
        bool enabled = application.validateMenuItem(*item);
        g_simple_action_set_enabled(entry.action, enabled);
        if (g_action_get_state_type(G_ACTION(entry.action)))
            g_simple_action_set_state(entry.action, g_variant_new_boolean(item->state() == ControlStateValue::On));
        if (item->title() != entry.title)
            m_titlesChanged = true;
    }
    for (auto& entry : m_toolEntries) {
        auto item = entry.item.lock();
        if (!item)
            continue;
        item->validate();
        gtk_widget_set_sensitive(entry.button, item->isEnabled());
        if (item->label() != entry.label) {
            entry.label = item->label();
            gtk_widget_set_tooltip_text(entry.button, entry.label.c_str());
            if (iconNameFor(item->itemIdentifier()))
                continue;
            if (GTK_IS_MENU_BUTTON(entry.button))
                gtk_menu_button_set_label(GTK_MENU_BUTTON(entry.button), entry.label.c_str());
            else
                gtk_button_set_label(GTK_BUTTON(entry.button), entry.label.c_str());
        }
    }
    if (m_titlesChanged) {
        m_titlesChanged = false;
        // Titles that validation changed ("Show Print View") or items that came or went (the Gantt menu): the
        // model is built again once nothing is shown.
        RunLoop::main().performAfterDelay(this, [this] { rebuild(); }, 0);
    }
}

GtkWidget* GtkChrome::toolButton(const std::string& identifier) const {
    for (const auto& entry : m_toolEntries)
        if (auto item = entry.item.lock(); item && item->itemIdentifier() == identifier)
            return entry.button;
    return nullptr;
}

void GtkChrome::activated(GSimpleAction* action, GVariant*, gpointer data) {
    auto* self = static_cast<GtkChrome*>(data);
    for (auto& entry : self->m_menuEntries) {
        if (entry.action != action)
            continue;
        auto item = entry.item.lock();
        if (!item)
            return;
        auto keep = self->m_window.shared_from_this();
        if (Application::shared().validateMenuItem(*item))
            Application::shared().sendAction(item->action(), item->target().get(), item.get());
        pump();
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
        if (item->isEnabled())
            Application::shared().sendAction(item->action(), item->target().get(), item.get());
        pump();
        return;
    }
}

} // namespace platform
