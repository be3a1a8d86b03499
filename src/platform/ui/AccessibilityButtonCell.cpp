#include "platform/ui/AccessibilityButtonCell.h"

#include "platform/ui/Application.h"
#include "platform/ui/ButtonCell.h"
#include "platform/ui/Matrix.h"
#include "platform/ui/View.h"

namespace platform {

std::vector<std::string> AccessibilityButtonCell::accessibilityAttributeNames() {
    static const std::vector<std::string> names{
        AccessibilityRoleAttribute,   AccessibilityRoleDescriptionAttribute,   AccessibilityTitleAttribute,
        AccessibilityValueAttribute,  AccessibilityEnabledAttribute,           AccessibilityFocusedAttribute,
        AccessibilityParentAttribute, AccessibilityWindowAttribute,            AccessibilityTopLevelUIElementAttribute,
        AccessibilityPositionAttribute, AccessibilitySizeAttribute};
    return names;
}

AccessibilityValue AccessibilityButtonCell::accessibilityAttributeValue(const std::string& attribute) {
    ButtonCell& cell = accessibilityButtonCell();
    View* view = accessibilityControlView();
    if (attribute == AccessibilityRoleAttribute)
        return AccessibilityButtonRole;
    if (attribute == AccessibilityRoleDescriptionAttribute)
        return AccessibilityRoleDescription(AccessibilityButtonRole);
    if (attribute == AccessibilityTitleAttribute)
        return cell.title();
    if (attribute == AccessibilityValueAttribute)
        return int64_t(cell.state());
    if (attribute == AccessibilityEnabledAttribute)
        return cell.isEnabled();
    if (attribute == AccessibilityFocusedAttribute)
        return AccessibilityApplicationFocusedUIElement() == this;
    if (!view)
        return {};
    if (attribute == AccessibilityParentAttribute)
        return AccessibilityUnignoredAncestor(view);
    if (attribute == AccessibilityWindowAttribute || attribute == AccessibilityTopLevelUIElementAttribute)
        return view->accessibilityAttributeValue(attribute);
    if (attribute == AccessibilityPositionAttribute || attribute == AccessibilitySizeAttribute) {
        const std::optional<Rect> frame = accessibilityFrameInControlView();
        if (!frame)
            return {};
        const Rect onScreen = view->convertRectToScreen(*frame);
        return attribute == AccessibilityPositionAttribute ? AccessibilityValue(onScreen.origin)
                                                           : AccessibilityValue(onScreen.size);
    }
    return {};
}

std::optional<Rect> AccessibilityButtonCell::accessibilityFrameInControlView() {
    int64_t row = -1, column = -1;
    if (auto* matrix = dynamic_cast<Matrix*>(accessibilityControlView());
        matrix && matrix->getRowColumnOfCell(accessibilityButtonCell(), row, column))
        return matrix->cellFrameAtRowColumn(row, column);
    return std::nullopt;
}

bool AccessibilityButtonCell::accessibilitySendCellAction() {
    ButtonCell& cell = accessibilityButtonCell();
    if (cell.action().empty() || !cell.isEnabled())
        return false;
    const std::shared_ptr<Responder> target = cell.target();
    return Application::shared().sendAction(cell.action(), target.get(), &cell);
}

void AccessibilityButtonCell::accessibilityPerformAction(const std::string& action) {
    ButtonCell& cell = accessibilityButtonCell();
    if (action != AccessibilityPressAction || !cell.isEnabled())
        return;
    int64_t row = -1, column = -1;
    if (auto* matrix = dynamic_cast<Matrix*>(accessibilityControlView());
        matrix && matrix->getRowColumnOfCell(cell, row, column)) {
        if (matrix->isEnabled())
            matrix->clickCell(row, column);
        return;
    }
    // What a click does: a cell that keeps its state moves to the next one first.
    if (cell.keepsState())
        cell.setNextState();
    accessibilitySendCellAction();
    if (View* view = accessibilityControlView())
        view->setNeedsDisplay(true);
}

} // namespace platform
