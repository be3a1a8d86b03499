#pragma once

#include "platform/ui/OutlineView.h"

#include <functional>
#include <memory>

namespace platform {
class Menu;
}

// The categories outline of the media library: each row has its own context menu, asked of the controller.
class QXMCOutlineView : public platform::OutlineView {
public:
    using platform::OutlineView::OutlineView;
    using ContextMenuSource = std::function<std::shared_ptr<platform::Menu>(platform::OutlineItem)>;

    void setContextMenuSource(ContextMenuSource source) { m_contextMenuSource = std::move(source); }
    void setOwnMenu(std::shared_ptr<platform::Menu> menu) { m_ownMenu = std::move(menu); }
    // Below the last row: no selection and the outline's own menu; on a row: that row selected and its menu.
    std::shared_ptr<platform::Menu> menuForEvent(const platform::Event& event);
    void rightMouseDown(const platform::Event& event) override;

    // A cell drawing a 16-point icon left of its title, for the outline column.
    static std::shared_ptr<platform::Cell> makeImageTextCell();

private:
    ContextMenuSource m_contextMenuSource;
    std::shared_ptr<platform::Menu> m_ownMenu;
};
