#pragma once

#include "platform/foundation/Geometry.h"
#include "platform/foundation/PropertyValue.h"
#include "platform/text/Range.h"

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace platform {

class AccessibilityElement;
using AccessibilityElementList = std::vector<AccessibilityElement*>;

// Attribute names.
inline constexpr const char* AccessibilityRoleAttribute = "AXRole";
inline constexpr const char* AccessibilitySubroleAttribute = "AXSubrole";
inline constexpr const char* AccessibilityRoleDescriptionAttribute = "AXRoleDescription";
inline constexpr const char* AccessibilityTitleAttribute = "AXTitle";
inline constexpr const char* AccessibilityTitleUIElementAttribute = "AXTitleUIElement";
inline constexpr const char* AccessibilityDescriptionAttribute = "AXDescription";
inline constexpr const char* AccessibilityHelpAttribute = "AXHelp";
inline constexpr const char* AccessibilityLabelValueAttribute = "AXLabelValue";
inline constexpr const char* AccessibilityValueAttribute = "AXValue";
inline constexpr const char* AccessibilityValueDescriptionAttribute = "AXValueDescription";
inline constexpr const char* AccessibilityPlaceholderValueAttribute = "AXPlaceholderValue";
inline constexpr const char* AccessibilityEnabledAttribute = "AXEnabled";
inline constexpr const char* AccessibilityFocusedAttribute = "AXFocused";
inline constexpr const char* AccessibilitySelectedAttribute = "AXSelected";
inline constexpr const char* AccessibilityParentAttribute = "AXParent";
inline constexpr const char* AccessibilityChildrenAttribute = "AXChildren";
inline constexpr const char* AccessibilityVisibleChildrenAttribute = "AXVisibleChildren";
inline constexpr const char* AccessibilitySelectedChildrenAttribute = "AXSelectedChildren";
inline constexpr const char* AccessibilityHandlesAttribute = "AXHandles";
inline constexpr const char* AccessibilityWindowAttribute = "AXWindow";
inline constexpr const char* AccessibilityTopLevelUIElementAttribute = "AXTopLevelUIElement";
inline constexpr const char* AccessibilityFocusedUIElementAttribute = "AXFocusedUIElement";
inline constexpr const char* AccessibilityFocusedWindowAttribute = "AXFocusedWindow";
inline constexpr const char* AccessibilityPositionAttribute = "AXPosition";
inline constexpr const char* AccessibilitySizeAttribute = "AXSize";
inline constexpr const char* AccessibilityVerticalUnitsAttribute = "AXVerticalUnits";
inline constexpr const char* AccessibilityHorizontalUnitsAttribute = "AXHorizontalUnits";
inline constexpr const char* AccessibilityVerticalUnitDescriptionAttribute = "AXVerticalUnitDescription";
inline constexpr const char* AccessibilityHorizontalUnitDescriptionAttribute = "AXHorizontalUnitDescription";
inline constexpr const char* AccessibilityNumberOfCharactersAttribute = "AXNumberOfCharacters";
inline constexpr const char* AccessibilitySelectedTextAttribute = "AXSelectedText";
inline constexpr const char* AccessibilitySelectedTextRangeAttribute = "AXSelectedTextRange";
inline constexpr const char* AccessibilitySharedTextUIElementsAttribute = "AXSharedTextUIElements";
inline constexpr const char* AccessibilityRowCountAttribute = "AXRowCount";
inline constexpr const char* AccessibilityColumnCountAttribute = "AXColumnCount";
inline constexpr const char* AccessibilityOrderedByRowAttribute = "AXOrderedByRow";

// Parameterized attribute names.
inline constexpr const char* AccessibilityLayoutPointForScreenPointParameterizedAttribute =
    "AXLayoutPointForScreenPoint";
inline constexpr const char* AccessibilityLayoutSizeForScreenSizeParameterizedAttribute = "AXLayoutSizeForScreenSize";
inline constexpr const char* AccessibilityScreenPointForLayoutPointParameterizedAttribute =
    "AXScreenPointForLayoutPoint";
inline constexpr const char* AccessibilityScreenSizeForLayoutSizeParameterizedAttribute = "AXScreenSizeForLayoutSize";

// Roles.
inline constexpr const char* AccessibilityUnknownRole = "AXUnknown";
inline constexpr const char* AccessibilityWindowRole = "AXWindow";
inline constexpr const char* AccessibilityGroupRole = "AXGroup";
inline constexpr const char* AccessibilityLayoutAreaRole = "AXLayoutArea";
inline constexpr const char* AccessibilityLayoutItemRole = "AXLayoutItem";
inline constexpr const char* AccessibilityTextAreaRole = "AXTextArea";
inline constexpr const char* AccessibilityGridRole = "AXGrid";
inline constexpr const char* AccessibilityButtonRole = "AXButton";
inline constexpr const char* AccessibilityStaticTextRole = "AXStaticText";
inline constexpr const char* AccessibilitySliderRole = "AXSlider";
inline constexpr const char* AccessibilityListRole = "AXList";
inline constexpr const char* AccessibilityRowRole = "AXRow";
inline constexpr const char* AccessibilityTableRole = "AXTable";
inline constexpr const char* AccessibilityOutlineRole = "AXOutline";

// Actions.
inline constexpr const char* AccessibilityPressAction = "AXPress";

// Units.
inline constexpr const char* AccessibilityPointsUnitValue = "AXPointsUnit";

// Notifications, posted through the default notification center with the element as object.
inline constexpr const char* AccessibilityValueChangedNotification = "AXValueChanged";
inline constexpr const char* AccessibilityResizedNotification = "AXResized";
inline constexpr const char* AccessibilityFocusedUIElementChangedNotification = "AXFocusedUIElementChanged";
inline constexpr const char* AccessibilitySelectedChildrenChangedNotification = "AXSelectedChildrenChanged";
inline constexpr const char* AccessibilityLayoutChangedNotification = "AXLayoutChanged";
inline constexpr const char* AccessibilityAnnouncementRequestedNotification = "AXAnnouncementRequested";
// Keys of an announcement's user info, and its priorities.
inline constexpr const char* AccessibilityAnnouncementKey = "AXAnnouncementKey";
inline constexpr const char* AccessibilityPriorityKey = "AXPriorityKey";
enum AccessibilityPriorityLevel : int64_t {
    AccessibilityPriorityLow = 10,
    AccessibilityPriorityMedium = 50,
    AccessibilityPriorityHigh = 90,
};

// What an attribute answers: nothing, a flag, a number, text, geometry, a text range, one element or a list of
// elements. Elements are non-owning: valid for the moment of the query.
class AccessibilityValue {
public:
    using Variant = std::variant<std::monostate, bool, int64_t, double, std::string, Point, Size, Range,
                                 AccessibilityElement*, AccessibilityElementList>;

    AccessibilityValue() = default;
    AccessibilityValue(bool value) : m_value(value) {}
    AccessibilityValue(int value) : m_value(int64_t(value)) {}
    AccessibilityValue(int64_t value) : m_value(value) {}
    AccessibilityValue(size_t value) : m_value(int64_t(value)) {}
    AccessibilityValue(double value) : m_value(value) {}
    AccessibilityValue(const char* value) : m_value(std::string(value)) {}
    AccessibilityValue(std::string value) : m_value(std::move(value)) {}
    AccessibilityValue(Point value) : m_value(value) {}
    AccessibilityValue(Size value) : m_value(value) {}
    AccessibilityValue(Range value) : m_value(value) {}
    AccessibilityValue(AccessibilityElement* value) : m_value(value) {}
    AccessibilityValue(AccessibilityElementList value) : m_value(std::move(value)) {}

    bool isNull() const { return std::holds_alternative<std::monostate>(m_value); }
    explicit operator bool() const { return !isNull(); }
    template <class T> bool is() const { return std::holds_alternative<T>(m_value); }
    // The value of a kind, or the kind's empty value.
    bool boolValue() const;
    int64_t integerValue() const;
    std::string stringValue() const;
    Point pointValue() const;
    Size sizeValue() const;
    Range rangeValue() const;
    AccessibilityElement* elementValue() const;
    AccessibilityElementList elementsValue() const;
    const Variant& variant() const { return m_value; }
    friend bool operator==(const AccessibilityValue&, const AccessibilityValue&) = default;

private:
    Variant m_value;
};

// An object that assistive applications see: a view, a window, a drawn cell of a view. It answers attribute
// names and values, parameterized attributes, actions, hit tests and the focused element. The defaults are an
// ignored element with nothing to say; lists answer the parts of the list attributes.
class AccessibilityElement {
public:
    virtual ~AccessibilityElement() = default;

    virtual bool accessibilityIsIgnored() { return true; }
    virtual std::vector<std::string> accessibilityAttributeNames() { return {}; }
    virtual AccessibilityValue accessibilityAttributeValue(const std::string& /*attribute*/) { return {}; }
    virtual bool accessibilityIsAttributeSettable(const std::string& /*attribute*/) { return false; }
    virtual void accessibilitySetValueForAttribute(const AccessibilityValue& /*value*/,
                                                   const std::string& /*attribute*/) {}
    virtual std::vector<std::string> accessibilityParameterizedAttributeNames() { return {}; }
    virtual AccessibilityValue accessibilityAttributeValueForParameter(const std::string& /*attribute*/,
                                                                       const AccessibilityValue& /*parameter*/) {
        return {};
    }
    virtual std::vector<std::string> accessibilityActionNames() { return {}; }
    virtual std::string accessibilityActionDescription(const std::string& action);
    virtual void accessibilityPerformAction(const std::string& /*action*/) {}
    // The deepest element at a point of the screen (y-up); the nearest unignored element of this one by default.
    virtual AccessibilityElement* accessibilityHitTest(Point screenPoint);
    virtual AccessibilityElement* accessibilityFocusedUIElement();
    // The parts of a list attribute.
    virtual size_t accessibilityArrayAttributeCount(const std::string& attribute);
    virtual AccessibilityElementList accessibilityArrayAttributeValues(const std::string& attribute, size_t index,
                                                                       size_t maxCount);
    // The index of a child among the children; -1 when it is not one.
    virtual int64_t accessibilityIndexOfChild(const AccessibilityElement* child);

    // Shorthands over the attributes.
    AccessibilityElementList accessibilityChildElements() {
        return accessibilityAttributeValue(AccessibilityChildrenAttribute).elementsValue();
    }
    AccessibilityElement* accessibilityParentElement() {
        return accessibilityAttributeValue(AccessibilityParentAttribute).elementValue();
    }
    std::string accessibilityRoleValue() {
        return accessibilityAttributeValue(AccessibilityRoleAttribute).stringValue();
    }
};

// The element itself when it is not ignored, else its nearest ancestor that is not; null at the top.
AccessibilityElement* AccessibilityUnignoredAncestor(AccessibilityElement* element);
// The elements with every ignored one replaced by its own unignored children, in order.
AccessibilityElementList AccessibilityUnignoredChildren(const AccessibilityElementList& elements);
// The spoken description of a role (and subrole): the platform's text of a known role, else the role text itself.
std::string AccessibilityRoleDescription(const std::string& role, const std::string& subrole = {});
// The spoken description of an action.
std::string AccessibilityActionDescription(const std::string& action);
// Adds each name of `extra` that `names` lacks, in order.
std::vector<std::string> AccessibilityAddingNames(std::vector<std::string> names, const std::vector<std::string>& extra);

// Tells assistive applications that something of the element changed: posted through the default
// notification center (the element as object) and handed to the backend for the element's window.
void AccessibilityPostNotification(AccessibilityElement* element, const std::string& notification,
                                   const PropertyValue::Dictionary& userInfo = {});
// An announcement of a window or view: the text under AccessibilityAnnouncementKey, the priority under
// AccessibilityPriorityKey.
void AccessibilityPostAnnouncement(AccessibilityElement* element, const std::string& text,
                                   int64_t priority = AccessibilityPriorityHigh);

// The element that has the keyboard focus: the key window's (else the main window's) focused element.
AccessibilityElement* AccessibilityApplicationFocusedUIElement();

// One line per unignored element of the tree below `root` ("role title [description]"), indented by depth:
// what tests and the backends read.
std::string AccessibilityTreeDescription(AccessibilityElement* root, int depth = 0);

} // namespace platform
