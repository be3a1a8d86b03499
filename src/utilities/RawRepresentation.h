#pragma once

#include "platform/graphics/Color.h"

#include <cstdint>

// Colours packed in 32 bits: 0xAARRGGBB, or 0x00RRGGBB without alpha.

// Each byte divided by 255 in single precision; colorWithRawRGB is opaque.
platform::Color colorWithRawARGB(uint32_t value);
platform::Color colorWithRawRGB(uint32_t value);
// Components in RGB times 255, rounded to the nearest integer with halves away from zero.
uint32_t rawARGB(const platform::Color& color);
uint32_t rawRGB(const platform::Color& color);
