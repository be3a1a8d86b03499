#pragma once

#include "platform/graphics/Color.h"
#include "platform/ui/AccessibilityButtonCell.h"
#include "platform/ui/ButtonCell.h"

#include <optional>

// A button cell on white when on or mixed, framed in a custom colour and in the on or mixed colour, with
// an optional marker square in its corner. Assistive applications hear its title as its value.
class HSCustomButtonCell : public platform::ButtonCell, public platform::AccessibilityButtonCell {
public:
    using ButtonCell::ButtonCell;
    std::shared_ptr<platform::Cell> copy() const override { return std::make_shared<HSCustomButtonCell>(*this); }

    const std::optional<platform::Color>& onColor() const { return m_onColor; }
    void setOnColor(std::optional<platform::Color> color) { m_onColor = std::move(color); }
    const std::optional<platform::Color>& mixColor() const { return m_mixColor; }
    void setMixColor(std::optional<platform::Color> color) { m_mixColor = std::move(color); }
    const std::optional<platform::Color>& customColor() const { return m_customColor; }
    void setCustomColor(std::optional<platform::Color> color) { m_customColor = std::move(color); }
    const std::optional<platform::Color>& markerColor() const { return m_markerColor; }
    void setMarkerColor(std::optional<platform::Color> color) { m_markerColor = std::move(color); }

    void drawWithFrame(const platform::Rect& frame, platform::View& view) override;

    std::vector<std::string> accessibilityAttributeNames() override;
    platform::AccessibilityValue accessibilityAttributeValue(const std::string& attribute) override;

protected:
    platform::ButtonCell& accessibilityButtonCell() override { return *this; }

private:
    std::optional<platform::Color> m_onColor, m_mixColor, m_customColor, m_markerColor;
};
