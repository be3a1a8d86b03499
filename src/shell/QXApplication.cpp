#include "shell/QXApplication.h"

#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MenuDelegate.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/Window.h"
#include "shell/QXPreferences.h"
#include "window/QXShareManager.h"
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
    auto* window = platform::Application::shared().menuWindow();
    auto* controller = window ? dynamic_cast<QXWindowController*>(window->windowController()) : nullptr;
    if (!controller)
        return;
    // Each window's own submenus, kept while their items stay the same: the bars of several windows, each filled
    // for its window, then keep theirs as they take turns. A window's bar has them from its first build on.
    if (auto item = menu.itemWithTag(777))
        if (auto info = controller->branchInfoMenu(); item->submenu() != info)
            item->setSubmenu(info);
    if (auto item = menu.itemWithTag(QXShareManager::ShareMenuItemTag))
        if (auto share = controller->shareManager().menuShareTo(); item->submenu() != share)
            item->setSubmenu(share);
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
