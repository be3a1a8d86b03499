/*
 * Sizes and draws a branch's icons in rows and opens the icon chooser on a click. layout gets the
 * size from gridSizeForCount, and draw wraps its rows by that width alone, so the two have to
 * agree on the one-point gap between slots.
 */
#include "canvas/QXIconsCell.h"

#include "canvas/QXLayoutContext.h"
#include "canvas/QXLayoutContextOwner.h"
#include "model/QXBranchNode.h"
#include "model/QXDocumentIconsStorage.h"
#include "model/QXDocumentNode.h"
#include "platform/graphics/Graphics.h"
#include "platform/ui/Event.h"

#include <cmath>

using platform::Rect;
using platform::Size;

// With 16-point icons a slot is 17 wide: 58 icons take 986 in one row, while 59 would take 1003,
// so they become 58 columns and 2 rows, 986 by 34. No icons give width 0 but still one row's
// height.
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
    // Sets the size alone; the frame's origin is left as it was.
    storedFrame().size = size;
}

void QXIconsCell::draw() {
    auto* branch = dynamic_cast<QXBranchNode*>(node());
    auto* document = context() ? context()->documentNode() : nullptr;
    if (!branch || !document || branch->icons().empty() || !platform::Graphics::current())
        return;
    auto storage = document->iconStorage();
    Size icon = iconSize();
    Rect b = bounds();
    // Rows fill from the top, left to right; a name without an image leaves its slot empty.
    double x = b.minX(), y = b.maxY() - icon.height;
    for (const auto& name : branch->icons()) {
        if (auto image = storage->iconForName(name))
            image->drawInRect(Rect(x, y, icon.width, icon.height), {}, platform::CompositingOperation::SourceOver, 1);
        x += icon.width + 1;
        // In a row 986 wide the 58th icon starts at 969 and ends at 985, which fits; the next
        // would end at 1002 and wraps.
        if (x + icon.width > b.maxX()) {
            x = b.minX();
            y -= icon.height + 1;
        }
    }
}

bool QXIconsCell::trackMouse(const platform::Event& event) {
    if (event.type() != platform::EventType::LeftMouseDown || event.clickCount() != 1)
        return false;
    QXLayoutContext* ctx = context();
    QXLayoutContextOwner* owner = ctx ? ctx->view() : nullptr;
    if (owner)
        owner->showIcons(ctx->convertRectFromCell(bounds(), this));
    // The press counts as handled even when there is no view to show the chooser.
    return true;
}
