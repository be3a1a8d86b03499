#pragma once

#include "platform/ui/Cell.h"

#include <memory>
#include <optional>
#include <string>

namespace platform {
class Menu;
}

// A flat table header: a thin bottom line and column separator, and a centred 16 x 16 icon in place of
// the title when an icon name is set. Its menu opens on a right click in the header.
class HSTableHeaderCell : public platform::Cell {
public:
    using Cell::Cell;
    std::shared_ptr<platform::Cell> copy() const override { return std::make_shared<HSTableHeaderCell>(*this); }

    const std::string& iconName() const { return m_iconName; }
    void setIconName(std::string name) { m_iconName = std::move(name); }
    const std::shared_ptr<platform::Menu>& menu() const { return m_menu; }
    void setMenu(std::shared_ptr<platform::Menu> menu) { m_menu = std::move(menu); }
    // The background; none: the look's header background.
    const std::optional<platform::Color>& backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(std::optional<platform::Color> color) { m_backgroundColor = std::move(color); }
    // The title's colour; none: the control text colour, or the other text colour where that would not read on the
    // background.
    const std::optional<platform::Color>& textColor() const { return m_textColor; }
    void setTextColor(std::optional<platform::Color> color) { m_textColor = std::move(color); }

    void drawWithFrame(const platform::Rect& frame, platform::View& view) override;
    void highlight(bool highlighted, const platform::Rect& frame, platform::View& view);
    // Drawn the same way highlighted or not.
    void drawWithFrame(const platform::Rect& frame, bool highlighted, platform::View& view);

private:
    std::string m_iconName;
    std::shared_ptr<platform::Menu> m_menu;
    std::optional<platform::Color> m_backgroundColor;
    std::optional<platform::Color> m_textColor;
};
