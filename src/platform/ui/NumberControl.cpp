/*
 * Adds the title and the value to the accessibility attributes of a control, answering them from
 * the accessibility label and doubleValue(). The enabled state is answered here too, and other
 * attributes go on to Control.
 */
#include "platform/ui/NumberControl.h"

namespace platform {

std::vector<std::string> NumberControl::accessibilityAttributeNames() {
    return AccessibilityAddingNames(Control::accessibilityAttributeNames(),
                                    {AccessibilityTitleAttribute, AccessibilityValueAttribute});
}

AccessibilityValue NumberControl::accessibilityAttributeValue(const std::string& attribute) {
    if (attribute == AccessibilityTitleAttribute)
        return accessibilityLabel();
    if (attribute == AccessibilityValueAttribute)
        return doubleValue();
    if (attribute == AccessibilityEnabledAttribute)
        return isEnabled();
    return Control::accessibilityAttributeValue(attribute);
}

} // namespace platform
