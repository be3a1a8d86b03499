#pragma once

#include "platform/graphics/BezierPath.h"

#include <cstdint>

// Sets the dash pattern of a numbered dash style (1 to 4), scaled by the line width; round and
// square caps lengthen each dash, so their gaps widen and dots shrink. Other styles change nothing.
void applyDashStyle(platform::BezierPath& path, int32_t style);
