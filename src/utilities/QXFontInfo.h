#pragma once

#include "platform/graphics/Font.h"

#include <optional>
#include <string>

// The font of the Windows edition's text form: family, size and style separated by tabs, the style's
// bit 0 meaning bold and bit 1 italic. None with fewer than three parts.
std::optional<platform::Font> fontWithStringFontInfo(const std::string& info);
