#pragma once

#include "platform/graphics/GeometryTypes.h"

// Screen geometry: window coordinates have their origin at the bottom-left of the first screen, y up;
// display coordinates at its top-left, y down.

// The height of the first screen's frame; 0 without a screen.
double zeroScreenHeight();
// The union of the frames of all screens.
platform::Rect allScreensFrame();
platform::Point convertFromCGCoordinatePoint(platform::Point point);
platform::Point convertToCGCoordinatePoint(platform::Point point);
platform::Rect convertFromCGCoordinateRect(const platform::Rect& rect);
platform::Rect convertToCGCoordinateRect(const platform::Rect& rect);
