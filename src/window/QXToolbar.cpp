/*
 * Overrides size selection and item validation of the platform toolbar.
 */
#include "window/QXToolbar.h"

#include "utilities/HSToolbarItem.h"

void QXToolbar::setSizeMode(SizeMode mode) {
    // The requested mode counts only when isModern() is false.
    Toolbar::setSizeMode(HSToolbarItem::isModern() ? SizeMode::Regular : mode);
}

void QXToolbar::validateVisibleItems() {
    Toolbar::validateVisibleItems();
    for (const auto& item : visibleItems()) {
        const auto& view = item->view();
        if (!view || item->action().empty())
            continue;
        // The walk does not stop at the first match, so a responder further up can change the
        // item's state last.
        for (auto* responder = view->nextResponder(); responder; responder = responder->nextResponder())
            if (responder->respondsToAction(item->action()))
                responder->validateToolbarItem(*item);
        if (auto* superview = view->superview())
            superview->setNeedsDisplay(true);
    }
}
