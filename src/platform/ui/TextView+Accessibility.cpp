// A text view as assistive applications see it.
#include "platform/ui/TextView.h"

namespace platform {

// The list is built on the first call, from the names View gives then, and every later call from
// any text view gets the same one. Names that depend on the state of one view cannot go here.
std::vector<std::string> TextView::accessibilityAttributeNames() {
    static const std::vector<std::string> names = AccessibilityAddingNames(
        View::accessibilityAttributeNames(),
        {AccessibilityValueAttribute, AccessibilityNumberOfCharactersAttribute, AccessibilitySelectedTextAttribute,
         AccessibilitySelectedTextRangeAttribute});
    return names;
}

AccessibilityValue TextView::accessibilityAttributeValue(const std::string& attribute) {
    if (attribute == AccessibilityValueAttribute)
        return string();
    // The length counts UTF-16 units, the same units as the selected range below.
    if (attribute == AccessibilityNumberOfCharactersAttribute)
        return textStorage().length();
    if (attribute == AccessibilitySelectedTextAttribute)
        return selectedRange().found() ? textStorage().substring(selectedRange()) : std::string();
    if (attribute == AccessibilitySelectedTextRangeAttribute)
        return selectedRange();
    return View::accessibilityAttributeValue(attribute);
}

} // namespace platform
