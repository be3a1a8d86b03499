#pragma once

#include "platform/ui/MenuDelegate.h"

#include <string>

// The application object's own behaviour over the platform's: the branch-information submenu of the main
// window's controller, the word-suggestion switch, and paths kept in the preferences.
class QXApplication : public platform::MenuDelegate {
public:
    static QXApplication& shared();
    // Registers the application's actions.
    void install();

    // Replaces the submenu of the item tagged 777 with the main window controller's branch-information menu
    // (kept when it offers the same items). The application is the delegate of the menu holding that item.
    void menuNeedsUpdate(platform::Menu& menu) override;
    void toggleSuggestions();
    void savePathForKey(const std::string& path, const std::string& key);
    std::string loadPathForKey(const std::string& key);

private:
    QXApplication() = default;
    bool m_installed = false;
};
