#include "media/QXMCContextMenu.h"

#include "platform/ui/Application.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/Responder.h"

void QXMCPopUpContextMenu(const platform::Menu& menu, platform::Window& window, platform::Point location) {
    auto& app = platform::Application::shared();
    const int64_t chosen = app.popUpMenu(menu, window, location);
    auto item = chosen >= 0 ? menu.itemAtIndex(chosen) : nullptr;
    if (!item || item->action().empty())
        return;
    // Only an item its target enables is sent.
    if (auto target = item->target(); target && !target->validateMenuItem(*item))
        return;
    app.sendAction(item->action(), item->target().get(), item.get());
}
