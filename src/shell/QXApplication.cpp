#include "shell/QXApplication.h"

#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/Window.h"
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
    if (item && controller)
        item->setSubmenu(controller->branchInfoMenu());
}

void QXApplication::toggleSuggestions() {
    auto& defaults = platform::UserDefaults::standardUserDefaults();
    defaults.setBoolForKey(!defaults.boolForKey("QXActiveSuggestions"), "QXActiveSuggestions");
}

void QXApplication::savePathForKey(const std::string& path, const std::string& key) {
    platform::UserDefaults::standardUserDefaults().setObjectForKey(platform::PropertyValue(path), key);
}

std::string QXApplication::loadPathForKey(const std::string& key) {
    return platform::UserDefaults::standardUserDefaults().stringForKey(key);
}
