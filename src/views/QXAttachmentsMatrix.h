#pragma once

#include "utilities/HSMatrix.h"

#include <memory>

namespace platform {
class Menu;
}

// The rows of the attachments list, one column. A right click (or a Control click) selects the row under the
// pointer before its menu opens, so that the menu always acts on the row that was clicked.
class QXAttachmentsMatrix : public HSMatrix {
public:
    using HSMatrix::HSMatrix;

    const std::shared_ptr<platform::Menu>& menu() const { return m_menu; }
    void setMenu(std::shared_ptr<platform::Menu> menu) { m_menu = std::move(menu); }

    // The row at the point's height (in the matrix), at most the last, selected unless it already is.
    void selectCellAtPoint(platform::Point point);
    // Selects the row under the event, then answers the menu.
    std::shared_ptr<platform::Menu> menuForEvent(const platform::Event& event);

    void mouseDown(const platform::Event& event) override;
    void rightMouseDown(const platform::Event& event) override;

private:
    std::shared_ptr<platform::Menu> m_menu;
};
