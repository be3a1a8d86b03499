#include "shell/QXApplication.h"

#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MenuDelegate.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/Window.h"
#include "shell/QXPreferences.h"
#include "window/QXSuggestionController.h"
#include "window/QXWindowController.h"

QXApplication& QXApplication::shared() {
    static QXApplication application;
    return application;
}

void QXApplication::install() {
    if (m_installed)
        return;
    m_installed = true;
    auto& application = platform::Application::shared();
    application.setActionHandler("toggleSuggestions:", [this](auto*) { toggleSuggestions(); });
    application.setActionHandler("stopModal:", [](platform::UserInterfaceItem* sender) {
        platform::Application::shared().stopModalWithCode(sender ? sender->tag() : 0);
    });
}

void QXApplication::menuNeedsUpdate(platform::Menu& menu) {
    auto item = menu.itemWithTag(777);
    auto* window = platform::Application::shared().mainWindow();
    auto* controller = window ? dynamic_cast<QXWindowController*>(window->windowController()) : nullptr;
    if (!item || !controller)
        return;
    auto fresh = controller->branchInfoMenu();
    auto same = [](const platform::Menu* a, const platform::Menu* b) {
        if (!a || !b)
            return a == b;
        if (a->numberOfItems() != b->numberOfItems())
            return false;
        for (int64_t index = 0; index < a->numberOfItems(); ++index) {
            auto x = a->itemAtIndex(index), y = b->itemAtIndex(index);
            if (x->title() != y->title() || x->action() != y->action() ||
                x->representedObject() != y->representedObject() || x->target() != y->target())
                return false;
        }
        return true;
    };
    // The menu shown keeps its items while they stay the same, so that what shows them can keep hold of them.
    if (!same(item->submenu().get(), fresh.get()))
        item->setSubmenu(fresh);
}

void QXApplication::toggleSuggestions() {
    auto& defaults = platform::UserDefaults::standardUserDefaults();
    const bool on = defaults.boolForKey("QXActiveSuggestions");
    // Turning on without a source to suggest from shows where sources are chosen.
    if (!on && QXSuggestionController::sharedInstance().activeSuggessionSources().empty())
        QXPreferences::showPreferencesSection("suggestions");
    defaults.setBoolForKey(!on, "QXActiveSuggestions");
}

void QXApplication::savePathForKey(const std::string& path, const std::string& key) {
    platform::UserDefaults::standardUserDefaults().setObjectForKey(platform::PropertyValue(path), key);
}

std::string QXApplication::loadPathForKey(const std::string& key) {
    return platform::UserDefaults::standardUserDefaults().stringForKey(key);
}
