#pragma once

#include "platform/ui/TextView.h"

// The field editor of in-place title editing. For assistive applications it is a single-line text area labelled
// "Branch Title": every line and position query answers line 0 and the whole text.
class QXAutocompleteTextView : public platform::TextView {
public:
    using TextView::TextView;

    // Accessibility (QXAutocompleteTextView+Accessibility.cpp).
    std::vector<std::string> accessibilityAttributeNames() override;
    bool accessibilityIsAttributeSettable(const std::string& attribute) override;
    platform::AccessibilityValue accessibilityAttributeValue(const std::string& attribute) override;
    std::vector<std::string> accessibilityParameterizedAttributeNames() override;
    platform::AccessibilityValue accessibilityAttributeValueForParameter(
        const std::string& attribute, const platform::AccessibilityValue& parameter) override;
    platform::AccessibilityElement* accessibilityHitTest(platform::Point screenPoint) override;
    platform::AccessibilityElement* accessibilityFocusedUIElement() override;
    std::string accessibilityLabel() const override;
    // The frame of the view on the screen.
    platform::Rect accessibilityFrame() const;
};
