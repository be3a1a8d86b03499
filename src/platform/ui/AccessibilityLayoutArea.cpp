/*
 * Supplies the attribute lists, unit values and coordinate conversions that layout-area views
 * share, as free functions that keep no state. The name functions extend the list a view passes
 * in, and the value functions answer for those names. Conversions go through the view's window:
 * the window maps between screen and window coordinates, the view between window and its own, with
 * a null view standing for the window.
 */
#include "platform/ui/AccessibilityLayoutArea.h"

#include "platform/foundation/Bundle.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

namespace platform {

std::vector<std::string> AccessibilityLayoutAreaAttributeNames(std::vector<std::string> base) {
    return AccessibilityAddingNames(
        std::move(base),
        {AccessibilityEnabledAttribute, AccessibilityVerticalUnitsAttribute, AccessibilityHorizontalUnitsAttribute,
         AccessibilityVerticalUnitDescriptionAttribute, AccessibilityHorizontalUnitDescriptionAttribute,
         AccessibilityChildrenAttribute, AccessibilityWindowAttribute, AccessibilityTopLevelUIElementAttribute});
}

AccessibilityValue AccessibilityLayoutAreaUnitValue(const std::string& attribute) {
    if (attribute == AccessibilityEnabledAttribute)
        return true;
    if (attribute == AccessibilityVerticalUnitsAttribute || attribute == AccessibilityHorizontalUnitsAttribute)
        return AccessibilityPointsUnitValue;
    if (attribute == AccessibilityVerticalUnitDescriptionAttribute ||
        attribute == AccessibilityHorizontalUnitDescriptionAttribute)
        return localizedString("points", "Accessibility");
    return {};
}

std::vector<std::string> AccessibilityLayoutAreaParameterizedNames(std::vector<std::string> base) {
    return AccessibilityAddingNames(std::move(base), {AccessibilityLayoutPointForScreenPointParameterizedAttribute,
                                                      AccessibilityLayoutSizeForScreenSizeParameterizedAttribute,
                                                      AccessibilityScreenPointForLayoutPointParameterizedAttribute,
                                                      AccessibilityScreenSizeForLayoutSizeParameterizedAttribute});
}

Point AccessibilityLayoutPointForScreenPoint(const View& view, Point screenPoint) {
    const Window* window = view.window();
    // The window turns the screen point into window coordinates first, because the view converts
    // only from there. The opposite conversion below also carries a 1 × 1 rectangle and takes its
    // origin, so change both together or a point may not come back to where it started.
    const Rect inWindow = window ? Rect{window->convertPointFromScreen(screenPoint), {1, 1}} : Rect{};
    return view.convertRectFromView(inWindow, nullptr).origin;
}

AccessibilityValue AccessibilityLayoutAreaConversion(const View& view, const std::string& attribute,
                                                     const AccessibilityValue& parameter,
                                                     bool zeroSizesWithoutWindow) {
    const Window* window = view.window();
    if (attribute == AccessibilityLayoutPointForScreenPointParameterizedAttribute)
        return window ? AccessibilityLayoutPointForScreenPoint(view, parameter.pointValue()) : Point{};
    if (attribute == AccessibilityScreenPointForLayoutPointParameterizedAttribute) {
        if (!window)
            return Point{};
        const Rect inWindow = view.convertRectToView({parameter.pointValue(), {1, 1}}, nullptr);
        return window->convertPointToScreen(inWindow.origin);
    }
    // Sizes need no screen position, so a view without a window can still convert them; the flag
    // makes such a view answer zero instead. Points have no such choice and are zero whenever the
    // window is missing.
    const bool noSize = !window && zeroSizesWithoutWindow;
    if (attribute == AccessibilityLayoutSizeForScreenSizeParameterizedAttribute)
        return noSize ? Size{} : view.convertSizeFromView(parameter.sizeValue(), nullptr);
    if (attribute == AccessibilityScreenSizeForLayoutSizeParameterizedAttribute)
        return noSize ? Size{} : view.convertSizeToView(parameter.sizeValue(), nullptr);
    // Reached only for a name outside the four conversions; a known one without a window answers
    // zero, not null.
    return {};
}

} // namespace platform
