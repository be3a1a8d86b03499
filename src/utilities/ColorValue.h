#pragma once

#include "utilities/QXCustomXMLAttributes.h"

// Shorthands for the colour text forms.
inline std::string stringWithColor(const std::optional<platform::Color>& color) {
    return NSStringFromColor(color);
}

inline std::optional<platform::Color> colorValue(const std::string& text) {
    return NSColorFromString(text);
}
