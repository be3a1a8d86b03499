#include "media/QXMCContextMenu.h"

#include "platform/ui/Menu.h"

void QXMCPopUpContextMenu(const platform::Menu& menu, platform::Window& window, platform::Point location) {
    platform::popUpContextMenu(menu, window, location);
}
