#pragma once

#include "platform/graphics/Font.h"

#include <optional>
#include <string>

// The font of a family's face at a size. A missing family or face is the receiver's, size 0 its
// size; with neither family nor face and size 0, the receiver itself. None when the family has no
// face of that name.
std::optional<platform::Font> fontWithFamilyFaceSize(const platform::Font& font,
                                                     const std::optional<std::string>& family,
                                                     const std::optional<std::string>& face, double size);
std::string faceName(const platform::Font& font);
