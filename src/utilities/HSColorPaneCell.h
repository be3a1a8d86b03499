#pragma once

#include "platform/graphics/Color.h"
#include "platform/ui/ButtonCell.h"

#include <optional>

// One swatch of the colour palette: its colour, a darker outline, a black and white frame when selected
// and a grey cross for a transparent colour.
class HSColorPaneCell : public platform::ButtonCell {
public:
    HSColorPaneCell() = default;
    std::shared_ptr<platform::Cell> copy() const override { return std::make_shared<HSColorPaneCell>(*this); }

    const std::optional<platform::Color>& backgroundColor() const { return m_backgroundColor; }
    // Also forgets the outline colour.
    void setBackgroundColor(std::optional<platform::Color> color);
    const std::optional<platform::Color>& frameColor() const { return m_frameColor; }
    void setFrameColor(std::optional<platform::Color> color) { m_frameColor = std::move(color); }

    void drawWithFrame(const platform::Rect& frame, platform::View& view) override;

private:
    std::optional<platform::Color> m_backgroundColor;
    std::optional<platform::Color> m_frameColor;
};
