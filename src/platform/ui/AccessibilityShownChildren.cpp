/*
 * Reads the visible-children attribute once, falls back to the child elements without it, and
 * filters either list for ignored elements.
 */
#include "platform/ui/AccessibilityShownChildren.h"

namespace platform {

AccessibilityElementList AccessibilityShownChildren(AccessibilityElement* element) {
    const AccessibilityValue visible = element->accessibilityAttributeValue(AccessibilityVisibleChildrenAttribute);
    return AccessibilityUnignoredChildren(visible ? visible.elementsValue() : element->accessibilityChildElements());
}

} // namespace platform
