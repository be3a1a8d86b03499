#pragma once

#include "platform/graphics/Color.h"
#include "platform/ui/Button.h"

#include <optional>

// The colour of the button's title: the foreground colour of its first character (none when that
// character has none); the control text colour for a title with no characters to read.
std::optional<platform::Color> textColor(const platform::Button& button);
// Colours the whole title.
void setTextColor(platform::Button& button, const platform::Color& color);
