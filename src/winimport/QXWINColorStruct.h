#pragma once

#include "platform/graphics/Color.h"

#include <cstdint>
#include <optional>
#include <string>

class QXBasePersistentStorage;

// One colour of a view: a palette reference (style yes, the palette index, the colour once resolved) or a
// direct colour.
class QXWINColorStruct {
public:
    QXWINColorStruct() = default;
    QXWINColorStruct(bool style, uint32_t colorID, std::optional<platform::Color> color)
        : m_style(style), m_colorID(colorID), m_color(std::move(color)) {}

    bool style() const { return m_style; }
    uint32_t colorID() const { return m_colorID; }
    const std::optional<platform::Color>& color() const { return m_color; }
    void setColor(std::optional<platform::Color> color) { m_color = std::move(color); }

    // From the pair "<stem>ColorID" / "<stem>ColorValue": a palette reference when the id is present, else the
    // raw ARGB value (1, fully transparent, when both are absent).
    static QXWINColorStruct loadColorPair(QXBasePersistentStorage& storage, const std::string& stem);

private:
    bool m_style = false;
    uint32_t m_colorID = 0;
    std::optional<platform::Color> m_color;
};
