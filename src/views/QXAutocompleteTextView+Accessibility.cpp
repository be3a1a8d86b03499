// The title editor as assistive applications see it: a one-line text area labelled "Branch Title".
#include "views/QXAutocompleteTextView.h"

#include "platform/foundation/Bundle.h"

using namespace platform;

namespace {

// The parameterized attributes of text, all answered as for one line holding the whole text.
const char* const LineForIndex = "AXLineForIndex";
const char* const RangeForLine = "AXRangeForLine";
const char* const RangeForPosition = "AXRangeForPosition";
const char* const RangeForIndex = "AXRangeForIndex";
const char* const StringForRange = "AXStringForRange";

} // namespace

std::string QXAutocompleteTextView::accessibilityLabel() const {
    return localizedString("Branch Title");
}

// frame() is in the superview's coordinates, so the superview has to convert it. Without a
// superview, the view converts its own bounds instead.
Rect QXAutocompleteTextView::accessibilityFrame() const {
    return superview() ? superview()->convertRectToScreen(frame()) : convertRectToScreen(bounds());
}

std::vector<std::string> QXAutocompleteTextView::accessibilityAttributeNames() {
    // The list is built on the first call and then shared by every instance, so names that depend
    // on one view's state must not be added here.
    static const std::vector<std::string> names = AccessibilityAddingNames(
        TextView::accessibilityAttributeNames(),
        {AccessibilityValueAttribute, AccessibilityNumberOfCharactersAttribute, AccessibilityDescriptionAttribute,
         AccessibilitySelectedTextAttribute, AccessibilitySelectedTextRangeAttribute});
    return names;
}

// The value description is settable along with the value because accessibilityAttributeValue
// answers both with the same text.
bool QXAutocompleteTextView::accessibilityIsAttributeSettable(const std::string& attribute) {
    return attribute == AccessibilityFocusedAttribute || attribute == AccessibilitySelectedAttribute ||
           attribute == AccessibilityValueDescriptionAttribute || attribute == AccessibilityValueAttribute;
}

AccessibilityValue QXAutocompleteTextView::accessibilityAttributeValue(const std::string& attribute) {
    // The subrole gets the same answer as the role. The branches of this chain are tried in order
    // and the first match returns.
    if (attribute == AccessibilityRoleAttribute || attribute == AccessibilitySubroleAttribute)
        return AccessibilityTextAreaRole;
    if (attribute == AccessibilityRoleDescriptionAttribute)
        return AccessibilityRoleDescription(AccessibilityTextAreaRole);
    if (attribute == AccessibilityValueAttribute || attribute == AccessibilityValueDescriptionAttribute)
        return string();
    // Length and selection are left to TextView, so they follow the live text. The other
    // attributes are answered here to keep the element a plain one-line editor.
    if (attribute == AccessibilityNumberOfCharactersAttribute || attribute == AccessibilitySelectedTextAttribute ||
        attribute == AccessibilitySelectedTextRangeAttribute)
        return TextView::accessibilityAttributeValue(attribute);
    if (attribute == AccessibilityDescriptionAttribute || attribute == AccessibilityTitleAttribute)
        return accessibilityLabel();
    // The window comes from the superview; an editor that is in no view answers an empty value.
    if (attribute == AccessibilityWindowAttribute || attribute == AccessibilityTopLevelUIElementAttribute)
        return superview() ? superview()->accessibilityAttributeValue(attribute) : AccessibilityValue();
    if (attribute == AccessibilitySelectedChildrenAttribute || attribute == AccessibilitySharedTextUIElementsAttribute ||
        attribute == AccessibilityChildrenAttribute)
        return AccessibilityElementList{};
    if (attribute == AccessibilityParentAttribute)
        return AccessibilityUnignoredAncestor(superview());
    if (attribute == AccessibilityFocusedWindowAttribute)
        return static_cast<AccessibilityElement*>(this);
    if (attribute == AccessibilityFocusedAttribute)
        return AccessibilityApplicationFocusedUIElement() == this;
    if (attribute == AccessibilityPositionAttribute)
        return accessibilityFrame().origin;
    if (attribute == AccessibilitySizeAttribute)
        return accessibilityFrame().size;
    if (attribute == AccessibilityPlaceholderValueAttribute)
        return std::string();
    // An unlisted attribute gets an empty value and is not passed to TextView. A name added to
    // accessibilityAttributeNames therefore needs a branch above, unless one already covers it.
    return {};
}

std::vector<std::string> QXAutocompleteTextView::accessibilityParameterizedAttributeNames() {
    return {LineForIndex, RangeForLine, RangeForPosition, RangeForIndex, StringForRange};
}

// The parameter matters for StringForRange alone. The line, position and index queries ignore it,
// so an out-of-range line also gets the whole text.
AccessibilityValue QXAutocompleteTextView::accessibilityAttributeValueForParameter(const std::string& attribute,
                                                                                  const AccessibilityValue& parameter) {
    // The length is counted in text storage units, the same units that substring takes below.
    const Range whole{0, textStorage().length()};
    if (attribute == LineForIndex)
        return int64_t(0);
    if (attribute == RangeForLine || attribute == RangeForPosition || attribute == RangeForIndex)
        return whole;
    if (attribute == StringForRange) {
        const Range range = parameter.rangeValue();
        // A range may end exactly at the end of the text. With 5 units, {3, 2} ends at 5 and is
        // answered, while {3, 3} ends at 6 and gives an empty string before substring is reached.
        if (!range.found() || range.end() > whole.length)
            return std::string();
        return textStorage().substring(range);
    }
    return {};
}

// The point is ignored, as the editor has no child elements to choose between.
AccessibilityElement* QXAutocompleteTextView::accessibilityHitTest(Point) {
    return AccessibilityUnignoredAncestor(this);
}

AccessibilityElement* QXAutocompleteTextView::accessibilityFocusedUIElement() {
    return AccessibilityUnignoredAncestor(this);
}
