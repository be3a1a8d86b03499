// A view as assistive applications see it.
#include "platform/ui/View.h"

#include "platform/ui/Window.h"

namespace platform {

// Without a window the result stays in the coordinates of the topmost view. The window converts
// just the origin; the size already includes the scaling of the views on the way up.
Rect View::convertRectToScreen(const Rect& rect) const {
    const Rect inWindow = convertRectToView(rect, nullptr);
    if (!m_window)
        return inWindow;
    return {m_window->convertPointToScreen(inWindow.origin), inWindow.size};
}

Rect View::convertRectFromScreen(const Rect& rect) const {
    const Rect inWindow = m_window ? Rect{m_window->convertPointFromScreen(rect.origin), rect.size} : rect;
    return convertRectFromView(inWindow, nullptr);
}

// The label value attribute is answered below as well, though it is not in this list.
std::vector<std::string> View::accessibilityAttributeNames() {
    static const std::vector<std::string> names{
        AccessibilityRoleAttribute,     AccessibilityRoleDescriptionAttribute, AccessibilityDescriptionAttribute,
        AccessibilityParentAttribute,   AccessibilityChildrenAttribute,        AccessibilityWindowAttribute,
        AccessibilityTopLevelUIElementAttribute, AccessibilityPositionAttribute, AccessibilitySizeAttribute,
        AccessibilityEnabledAttribute,  AccessibilityFocusedAttribute};
    return names;
}

AccessibilityValue View::accessibilityAttributeValue(const std::string& attribute) {
    if (attribute == AccessibilityRoleAttribute)
        return accessibilityRole();
    if (attribute == AccessibilityRoleDescriptionAttribute)
        return AccessibilityRoleDescription(accessibilityRole());
    if (attribute == AccessibilityDescriptionAttribute || attribute == AccessibilityLabelValueAttribute)
        return accessibilityLabel();
    // A topmost view reports its window as parent, or null when it has none. The cast makes the
    // value hold an element pointer, not a window pointer.
    if (attribute == AccessibilityParentAttribute) {
        if (m_superview)
            return AccessibilityUnignoredAncestor(m_superview);
        return static_cast<AccessibilityElement*>(m_window);
    }
    // Hidden subviews are dropped before the list is passed on, matching accessibilityHitTest,
    // which skips them too.
    if (attribute == AccessibilityChildrenAttribute) {
        AccessibilityElementList children;
        for (const auto& subview : m_subviews)
            if (!subview->isHidden())
                children.push_back(subview.get());
        return AccessibilityUnignoredChildren(children);
    }
    if (attribute == AccessibilityWindowAttribute || attribute == AccessibilityTopLevelUIElementAttribute)
        return static_cast<AccessibilityElement*>(m_window);
    if (attribute == AccessibilityPositionAttribute)
        return convertRectToScreen(m_bounds).origin;
    // Goes through the screen conversion so that a view whose bounds are scaled reports its size
    // as shown, not its bounds size.
    if (attribute == AccessibilitySizeAttribute)
        return convertRectToScreen(m_bounds).size;
    if (attribute == AccessibilityEnabledAttribute)
        return true;
    if (attribute == AccessibilityFocusedAttribute)
        return m_window && m_window->firstResponder() == this;
    // An attribute not handled above yields an empty value.
    return {};
}

// Searches from the last subview back, as later ones are drawn on top. The view's own bounds are
// not tested, so a point outside its visible subviews falls to this view or its nearest unignored
// ancestor.
AccessibilityElement* View::accessibilityHitTest(Point screenPoint) {
    for (auto it = m_subviews.rbegin(); it != m_subviews.rend(); ++it) {
        View* subview = it->get();
        if (subview->isHidden())
            continue;
        // The first match is final: subviews lying below it are not tried, even if the search
        // inside it ends at the subview itself.
        if (subview->convertRectToScreen(subview->bounds()).contains(screenPoint))
            return subview->accessibilityHitTest(screenPoint);
    }
    return AccessibilityUnignoredAncestor(this);
}

} // namespace platform
