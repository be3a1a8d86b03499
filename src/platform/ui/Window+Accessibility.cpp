// A window as assistive applications see it.
#include "platform/ui/Window.h"

#include "platform/ui/Application.h"

namespace platform {

std::vector<std::string> Window::accessibilityAttributeNames() {
    static const std::vector<std::string> names{
        AccessibilityRoleAttribute,   AccessibilityRoleDescriptionAttribute, AccessibilityTitleAttribute,
        AccessibilityChildrenAttribute, AccessibilityPositionAttribute,       AccessibilitySizeAttribute,
        AccessibilityFocusedAttribute, AccessibilityFocusedUIElementAttribute};
    return names;
}

AccessibilityValue Window::accessibilityAttributeValue(const std::string& attribute) {
    if (attribute == AccessibilityRoleAttribute)
        return AccessibilityWindowRole;
    if (attribute == AccessibilityRoleDescriptionAttribute)
        return AccessibilityRoleDescription(AccessibilityWindowRole);
    if (attribute == AccessibilityTitleAttribute)
        return m_title;
    if (attribute == AccessibilityChildrenAttribute) {
        if (!m_contentView)
            return AccessibilityElementList{};
        // An ignored content view is not reported itself; its nearest children that are not
        // ignored take its place.
        return AccessibilityUnignoredChildren({m_contentView.get()});
    }
    // The cast stores the window as the element type, the same type that the focused element is
    // returned as.
    if (attribute == AccessibilityWindowAttribute || attribute == AccessibilityTopLevelUIElementAttribute)
        return static_cast<AccessibilityElement*>(this);
    if (attribute == AccessibilityPositionAttribute)
        return m_frame.origin;
    if (attribute == AccessibilitySizeAttribute)
        return m_frame.size;
    if (attribute == AccessibilityFocusedAttribute)
        return isKeyWindow();
    if (attribute == AccessibilityFocusedUIElementAttribute)
        return accessibilityFocusedUIElement();
    // An attribute that matches none of the above gets an empty value, not an error.
    return {};
}

// The point and m_frame are both in screen coordinates, so they are compared directly. A point
// outside the frame, or a window with no content view, answers the window itself.
AccessibilityElement* Window::accessibilityHitTest(Point screenPoint) {
    if (m_contentView && m_frame.contains(screenPoint))
        return m_contentView->accessibilityHitTest(screenPoint);
    return this;
}

// A first responder that is not a view, such as the window, leaves the focus on the window.
AccessibilityElement* Window::accessibilityFocusedUIElement() {
    if (auto* view = dynamic_cast<View*>(firstResponder()))
        return view->accessibilityFocusedUIElement();
    return this;
}

// The key window comes first because it has the keyboard; the main window stands in when there is
// none, and with neither the answer is null.
AccessibilityElement* AccessibilityApplicationFocusedUIElement() {
    Application& app = Application::shared();
    Window* window = app.keyWindow() ? app.keyWindow() : app.mainWindow();
    return window ? window->accessibilityFocusedUIElement() : nullptr;
}

} // namespace platform
