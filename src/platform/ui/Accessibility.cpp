#include "platform/ui/Accessibility.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Application.h"
#include "platform/ui/Stepper.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <map>

namespace platform {

bool AccessibilityValue::boolValue() const {
    if (auto* b = std::get_if<bool>(&m_value))
        return *b;
    if (auto* i = std::get_if<int64_t>(&m_value))
        return *i != 0;
    return false;
}

int64_t AccessibilityValue::integerValue() const {
    if (auto* i = std::get_if<int64_t>(&m_value))
        return *i;
    if (auto* d = std::get_if<double>(&m_value))
        return int64_t(*d);
    if (auto* b = std::get_if<bool>(&m_value))
        return *b ? 1 : 0;
    return 0;
}

std::string AccessibilityValue::stringValue() const {
    if (auto* s = std::get_if<std::string>(&m_value))
        return *s;
    return {};
}

Point AccessibilityValue::pointValue() const {
    if (auto* p = std::get_if<Point>(&m_value))
        return *p;
    return {};
}

Size AccessibilityValue::sizeValue() const {
    if (auto* s = std::get_if<Size>(&m_value))
        return *s;
    return {};
}

Range AccessibilityValue::rangeValue() const {
    if (auto* r = std::get_if<Range>(&m_value))
        return *r;
    return {};
}

AccessibilityElement* AccessibilityValue::elementValue() const {
    if (auto* e = std::get_if<AccessibilityElement*>(&m_value))
        return *e;
    return nullptr;
}

AccessibilityElementList AccessibilityValue::elementsValue() const {
    if (auto* list = std::get_if<AccessibilityElementList>(&m_value))
        return *list;
    return {};
}

std::string AccessibilityElement::accessibilityActionDescription(const std::string& action) {
    return AccessibilityActionDescription(action);
}

AccessibilityElement* AccessibilityElement::accessibilityHitTest(Point) {
    return AccessibilityUnignoredAncestor(this);
}

AccessibilityElement* AccessibilityElement::accessibilityFocusedUIElement() {
    return AccessibilityUnignoredAncestor(this);
}

size_t AccessibilityElement::accessibilityArrayAttributeCount(const std::string& attribute) {
    return accessibilityAttributeValue(attribute).elementsValue().size();
}

AccessibilityElementList AccessibilityElement::accessibilityArrayAttributeValues(const std::string& attribute,
                                                                                 size_t index, size_t maxCount) {
    AccessibilityElementList all = accessibilityAttributeValue(attribute).elementsValue();
    if (index >= all.size())
        return {};
    const size_t end = std::min(all.size(), index + maxCount);
    return AccessibilityElementList(all.begin() + ptrdiff_t(index), all.begin() + ptrdiff_t(end));
}

int64_t AccessibilityElement::accessibilityIndexOfChild(const AccessibilityElement* child) {
    const AccessibilityElementList children = accessibilityChildElements();
    auto found = std::find(children.begin(), children.end(), child);
    return found == children.end() ? -1 : int64_t(found - children.begin());
}

AccessibilityElement* AccessibilityUnignoredAncestor(AccessibilityElement* element) {
    // A bounded walk: a broken parent chain never loops.
    for (int depth = 0; element && depth < 1000; ++depth) {
        if (!element->accessibilityIsIgnored())
            return element;
        element = element->accessibilityParentElement();
    }
    return nullptr;
}

namespace {

void appendUnignored(AccessibilityElement* element, AccessibilityElementList& out, int depth) {
    if (!element || depth > 1000)
        return;
    if (!element->accessibilityIsIgnored()) {
        out.push_back(element);
        return;
    }
    for (AccessibilityElement* child : element->accessibilityChildElements())
        appendUnignored(child, out, depth + 1);
}

} // namespace

AccessibilityElementList AccessibilityUnignoredChildren(const AccessibilityElementList& elements) {
    AccessibilityElementList out;
    for (AccessibilityElement* element : elements)
        appendUnignored(element, out, 0);
    return out;
}

std::string AccessibilityRoleDescription(const std::string& role, const std::string& subrole) {
    static const std::map<std::string, std::string> descriptions{
        {AccessibilityWindowRole, "window"},         {AccessibilityGroupRole, "group"},
        {AccessibilityLayoutAreaRole, "layout area"}, {AccessibilityLayoutItemRole, "layout item"},
        {AccessibilityTextAreaRole, "text entry area"}, {AccessibilityGridRole, "grid"},
        {AccessibilityButtonRole, "button"},         {AccessibilitySliderRole, "slider"},
        {AccessibilityListRole, "list"},             {AccessibilityRowRole, "row"},
        {AccessibilityTableRole, "table"},           {AccessibilityOutlineRole, "outline"},
        {AccessibilityStaticTextRole, "text"},       {AccessibilityTextFieldRole, "text field"},
        {AccessibilityIncrementorRole, "stepper"},   {AccessibilityUnknownRole, "unknown"},
    };
    if (!subrole.empty()) {
        auto found = descriptions.find(subrole);
        if (found != descriptions.end())
            return found->second;
    }
    auto found = descriptions.find(role);
    return found == descriptions.end() ? role : found->second;
}

std::string AccessibilityActionDescription(const std::string& action) {
    if (action == AccessibilityPressAction)
        return "press";
    return action;
}

std::vector<std::string> AccessibilityAddingNames(std::vector<std::string> names,
                                                  const std::vector<std::string>& extra) {
    for (const std::string& name : extra)
        if (std::find(names.begin(), names.end(), name) == names.end())
            names.push_back(name);
    return names;
}

void AccessibilityPostNotification(AccessibilityElement* element, const std::string& notification,
                                   const PropertyValue::Dictionary& userInfo) {
    if (!element)
        return;
    NotificationCenter::defaultCenter().post(notification, element, PropertyValue(userInfo));
    auto* window = dynamic_cast<Window*>(element);
    if (!window)
        window = dynamic_cast<Window*>(element->accessibilityAttributeValue(AccessibilityWindowAttribute).elementValue());
    if (window)
        Application::shared().backend().accessibilityNotification(*window, element, notification, userInfo);
}

void AccessibilityPostAnnouncement(AccessibilityElement* element, const std::string& text, int64_t priority) {
    PropertyValue::Dictionary info;
    info[AccessibilityAnnouncementKey] = text;
    info[AccessibilityPriorityKey] = priority;
    AccessibilityPostNotification(element, AccessibilityAnnouncementRequestedNotification, info);
}

std::string AccessibilityTreeDescription(AccessibilityElement* root, int depth) {
    if (!root || depth > 64)
        return {};
    std::string out(size_t(depth) * 2, ' ');
    out += root->accessibilityRoleValue();
    const std::string title = root->accessibilityAttributeValue(AccessibilityTitleAttribute).stringValue();
    if (!title.empty())
        out += " \"" + title + "\"";
    const std::string description =
        root->accessibilityAttributeValue(AccessibilityRoleDescriptionAttribute).stringValue();
    if (!description.empty())
        out += " [" + description + "]";
    out += "\n";
    for (AccessibilityElement* child : AccessibilityUnignoredChildren(root->accessibilityChildElements()))
        out += AccessibilityTreeDescription(child, depth + 1);
    return out;
}

} // namespace platform
