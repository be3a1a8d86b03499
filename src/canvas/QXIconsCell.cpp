#include "canvas/QXIconsCell.h"

#include "canvas/QXLayoutContext.h"
#include "canvas/QXLayoutContextOwner.h"
#include "model/QXBranchNode.h"
#include "platform/ui/Event.h"

#include <cmath>

using platform::Rect;
using platform::Size;

Size QXIconsCell::gridSizeForCount(size_t count, Size icon) {
    double slotW = icon.width + 1, slotH = icon.height + 1;
    if (slotW * double(count) > 1000) {
        double cols = std::floor(1000 / slotW);
        double rows = std::ceil(float(count) / float(cols));
        return {slotW * cols, slotH * rows};
    }
    return {slotW * double(count), slotH};
}

void QXIconsCell::layout() {
    auto* branch = dynamic_cast<QXBranchNode*>(node());
    Size size = branch ? gridSizeForCount(branch->icons().size(), iconSize()) : Size();
    storedBounds() = Rect({0, 0}, size);
    storedFrame().size = size;
}

void QXIconsCell::draw() {
    // The document's icon images are not reachable from the model yet: slots stay empty.
}

bool QXIconsCell::trackMouse(const platform::Event& event) {
    if (event.type() != platform::EventType::LeftMouseDown || event.clickCount() != 1)
        return false;
    QXLayoutContext* ctx = context();
    QXLayoutContextOwner* owner = ctx ? ctx->view() : nullptr;
    if (owner)
        owner->showIcons(ctx->convertRectFromCell(bounds(), this));
    return true;
}
