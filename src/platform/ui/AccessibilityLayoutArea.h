#pragma once

#include "platform/ui/Accessibility.h"

#include <string>
#include <vector>

namespace platform {

class View;

// What views that draw their own items as a layout area share: the unit attributes and the conversions between
// screen and layout coordinates.

// The base names followed by enabled, the four unit attributes, children, window and top-level element, each
// added when missing.
std::vector<std::string> AccessibilityLayoutAreaAttributeNames(std::vector<std::string> base);
// Enabled, units ("points") and unit descriptions (the localized "points" of the table "Accessibility"); null
// for any other attribute.
AccessibilityValue AccessibilityLayoutAreaUnitValue(const std::string& attribute);
// The base names followed by the four conversions.
std::vector<std::string> AccessibilityLayoutAreaParameterizedNames(std::vector<std::string> base);
// The four conversions of a point or size between the screen and the view; zero without a window (sizes too
// when `zeroSizesWithoutWindow`); null for any other attribute.
AccessibilityValue AccessibilityLayoutAreaConversion(const View& view, const std::string& attribute,
                                                     const AccessibilityValue& parameter,
                                                     bool zeroSizesWithoutWindow);
// A point of the screen in the view's coordinates, through a 1 × 1 rectangle; zero without a window.
Point AccessibilityLayoutPointForScreenPoint(const View& view, Point screenPoint);

} // namespace platform
