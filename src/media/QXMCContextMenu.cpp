/*
 * Refreshes the menu's items first, so the pop-up opens with their current enabled states.
 */
#include "media/QXMCContextMenu.h"

#include "platform/ui/Application.h"
#include "platform/ui/Menu.h"

void QXMCPopUpContextMenu(platform::Menu& menu, platform::Window& window, platform::Point location) {
    platform::Application::shared().updateMenu(menu);
    platform::popUpContextMenu(menu, window, location);
}
