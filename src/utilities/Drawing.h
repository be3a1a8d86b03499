#pragma once

#include "platform/foundation/Geometry.h"
#include "platform/graphics/Color.h"
#include "platform/text/TextAttributes.h"

#include <optional>
#include <string>

// Draws the text centred in the frame: without attributes in the bold system font in `color`, with
// attributes in those alone (the colour is then not used).
void drawCenteredInFrame(const std::string& text, const platform::Rect& frame, const platform::Color& color,
                         const std::optional<platform::TextAttributes>& attributes = std::nullopt);
