#pragma once

#include "platform/graphics/Color.h"
#include "platform/ui/View.h"

#include <optional>

// The coloured rectangle behind an info tag's text: filled with the tint, then framed in the border colour.
class HSInfoTagBgView : public platform::View {
public:
    explicit HSInfoTagBgView(platform::Rect frame = {}) : View(frame) {}

    const std::optional<platform::Color>& tintColor() const { return m_tintColor; }
    void setTintColor(std::optional<platform::Color> color) { m_tintColor = std::move(color); }
    const std::optional<platform::Color>& borderColor() const { return m_borderColor; }
    void setBorderColor(std::optional<platform::Color> color) { m_borderColor = std::move(color); }

    void drawRect(const platform::Rect& dirtyRect) override;

private:
    std::optional<platform::Color> m_tintColor;
    std::optional<platform::Color> m_borderColor;
};
