#pragma once

#include "canvas/QXTool.h"
#include "platform/foundation/Geometry.h"

#include <memory>

namespace platform {
class Menu;
class MenuItem;
class View;
} // namespace platform

class QXBranchNode;
class QXNode;
class QXTextCell;

// Shows the context menu of what was clicked in a document view: a floating picture, comment or connection, a
// branch (with one item per icon in its icons submenu) or the document, with spelling suggestions on top when
// the click hits a misspelled word of a title or comment. The menus are the window's (QXMapViewHost).
class QXContextMenuTool : public QXTool {
public:
    QXContextMenuTool();
    ~QXContextMenuTool() override;

    platform::Point clickPoint() const { return m_clickPoint; }
    // Chooses the menu for the click, selects the clicked node when it is not selected, and prepares the icon
    // and spelling items; null when there is no menu.
    std::shared_ptr<platform::Menu> menuForEvent(const platform::Event& event);
    std::shared_ptr<platform::Menu> makeSpellingMenu(const std::shared_ptr<platform::Menu>& menu, QXTextCell* cell);

    void discardTool() override;
    void startWithEvent(const platform::Event& event) override;
    bool onSendEvent(const platform::Event& event) override;

    // The spelling items' actions.
    void correctSpelling(platform::MenuItem& item);
    void ignoreSpelling(platform::MenuItem& item);

private:
    std::shared_ptr<platform::Menu> menuNamed(const std::string& name);
    std::shared_ptr<platform::Menu> branchMenu(QXBranchNode* branch);

    std::shared_ptr<platform::Menu> m_menu;
    // The view clicked, while the menu is chosen and shown.
    platform::View* m_view = nullptr;
    platform::Point m_clickPoint;
};
