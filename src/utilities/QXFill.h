#pragma once

#include "platform/graphics/BezierPath.h"
#include "platform/graphics/Color.h"

#include <cstdint>

// Fill by fill type: 2 a gradient in the direction of the mode (1 down, 2 down-right, 3 down-left,
// other values to the right), 3 the hatch of the mode (0..52 standard, from 101 custom, none for
// 53..100), anything else plain colour 1.
void fillTypeFillModeColor1Color2(const platform::BezierPath& path, int32_t type, int32_t mode,
                                  const platform::Color& color1, const platform::Color& color2);
