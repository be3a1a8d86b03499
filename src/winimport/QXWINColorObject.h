#pragma once

#include "platform/graphics/Color.h"

#include <cstdint>
#include <optional>
#include <string>

// One palette entry: a name and a colour (none for the raw value 0).
class QXWINColorObject {
public:
    QXWINColorObject(std::optional<std::string> name, uint32_t rawColor);

    const std::optional<std::string>& name() const { return m_name; }
    const std::optional<platform::Color>& color() const { return m_color; }

private:
    std::optional<std::string> m_name;
    std::optional<platform::Color> m_color;
};
