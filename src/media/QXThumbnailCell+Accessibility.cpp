// A thumbnail as assistive applications see it: a pressable layout item of its grid.
#include "media/QXThumbnailCell.h"

#include "media/QXGridImageView.h"
#include "platform/ui/Window.h"

using platform::AccessibilityValue;

std::string QXThumbnailCell::accessibilityRoleDescription() const {
    return platform::AccessibilityRoleDescription(accessibilityRole());
}

// The list is built on the first call and shared by all thumbnails afterwards, so it cannot depend
// on the state of a single cell.
std::vector<std::string> QXThumbnailCell::accessibilityAttributeNames() {
    static const std::vector<std::string> names = platform::AccessibilityAddingNames(
        AccessibilityButtonCell::accessibilityAttributeNames(),
        {platform::AccessibilityRoleAttribute, platform::AccessibilityFocusedAttribute,
         platform::AccessibilityParentAttribute, platform::AccessibilityPositionAttribute,
         platform::AccessibilityWindowAttribute, platform::AccessibilityTopLevelUIElementAttribute,
         platform::AccessibilityTitleAttribute, platform::AccessibilitySizeAttribute,
         platform::AccessibilityEnabledAttribute});
    return names;
}

// The answers that need no view come first, so a cell without a control view still gives its role,
// title, enabled and focus state. Position and size come last because they need the grid that
// holds the cell.
AccessibilityValue QXThumbnailCell::accessibilityAttributeValue(const std::string& attribute) {
    using namespace platform;
    if (attribute == AccessibilityRoleAttribute)
        return accessibilityRole();
    if (attribute == AccessibilityTitleAttribute)
        return accessibilityCellTitle();
    if (attribute == AccessibilityRoleDescriptionAttribute)
        return accessibilityRoleDescription();
    if (attribute == AccessibilityEnabledAttribute)
        return true;
    // This compares object identity: a copy of the focused cell does not count as focused.
    if (attribute == AccessibilityFocusedAttribute)
        return AccessibilityApplicationFocusedUIElement() == this;
    View* view = accessibilityControlView();
    if (!view)
        return {};
    if (attribute == AccessibilityParentAttribute)
        return AccessibilityUnignoredAncestor(view);
    if (attribute == AccessibilityWindowAttribute)
        return static_cast<AccessibilityElement*>(view->window());
    if (attribute == AccessibilityTopLevelUIElementAttribute)
        return view->accessibilityAttributeValue(attribute);
    auto* grid = dynamic_cast<QXGridImageView*>(view);
    if (!grid || (attribute != AccessibilityPositionAttribute && attribute != AccessibilitySizeAttribute))
        return {};
    // The null target asks for window coordinates, so the size is reported after the same
    // conversion as the position.
    const Rect inWindow = grid->convertRectToView(grid->rectAtCell(this), nullptr);
    if (attribute == AccessibilitySizeAttribute)
        return inWindow.size;
    const Window* window = grid->window();
    // A grid outside a window gives the zero point here, not the empty value returned above.
    return window ? window->convertPointToScreen(inWindow.origin) : Point{};
}

void QXThumbnailCell::accessibilityPerformAction(const std::string& action) {
    if (action != platform::AccessibilityPressAction)
        return;
    auto* grid = dynamic_cast<QXGridImageView*>(accessibilityControlView());
    if (!grid) {
        // Outside a grid there is nothing to select, so only the cell's own action is tried and
        // its result is ignored.
        accessibilitySendCellAction();
        return;
    }
    // As a click: the thumbnail is selected alone, then the action goes out (the grid's when the cell has none).
    const size_t index = grid->indexOfCell(this);
    // A cell the grid does not list changes no selection and sends nothing.
    if (index == QXGridImageView::NoIndex)
        return;
    // The call with NoIndex has to come first: it drops the former selection, so the next call
    // leaves this thumbnail alone.
    grid->selectItemAtIndex(QXGridImageView::NoIndex);
    grid->selectItemAtIndex(index);
    if (!accessibilitySendCellAction())
        grid->sendActionTo(grid->action(), grid->target());
}
