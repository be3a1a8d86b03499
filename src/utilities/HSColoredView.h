#pragma once

#include "platform/graphics/Color.h"
#include "platform/ui/View.h"

#include <optional>

// Fills itself with a colour, with rounded corners when a radius is set; nothing for a clear colour.
class HSColoredView : public platform::View {
public:
    using View::View;

    const std::optional<platform::Color>& backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(std::optional<platform::Color> color);
    float xRadius() const { return m_xRadius; }
    void setXRadius(float radius);
    float yRadius() const { return m_yRadius; }
    void setYRadius(float radius);
    void drawRect(const platform::Rect& dirtyRect) override;

private:
    std::optional<platform::Color> m_backgroundColor;
    float m_xRadius = 0;
    float m_yRadius = 0;
};
