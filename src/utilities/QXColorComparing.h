#pragma once

#include "platform/graphics/Color.h"

#include <optional>
#include <string>

// Colour tests and arithmetic of the colour controls and the canvas.

// Alpha below 0.01.
bool isTransparent(const platform::Color& color);
// "r,g,b,a" with each part read as a number (unreadable parts as 0); missing red, green and blue
// are 0 and a missing alpha 1; parts after the fourth are ignored.
platform::Color colorFromRGBACommaString(const std::string& text);
// "%f,%f,%f,%f" of the RGB components and alpha; none for a pattern colour.
std::optional<std::string> RGBACommaString(const platform::Color& color);
// RGB plus (minus) the amount on each component, opaque. Components stay within 0..1, the range a
// colour holds.
platform::Color lightenColorByValue(const platform::Color& color, float amount);
platform::Color darkenColorByValue(const platform::Color& color, float amount);
// The opaque colour a translucent colour shows over white; white for a transparent one; an opaque
// colour unchanged.
platform::Color blendedColor(const platform::Color& color);
