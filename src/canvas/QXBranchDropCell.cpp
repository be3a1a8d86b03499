/*
 * Draws a grid of drop zones over a branch's body and finds the zone under a point. Layout copies
 * the branch's body frame into this cell, and frameForDropZone divides that rectangle for both
 * drawing and hit testing, so the two agree. The highlighted zone number is the only state of its
 * own and decides what is filled.
 */
#include "canvas/QXBranchDropCell.h"

#include "canvas/QXBranchCell.h"
#include "canvas/QXLayoutContext.h"
#include "canvas/QXShapeRenderer.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/Image.h"

using platform::BezierPath;
using platform::Color;
using platform::Point;
using platform::Rect;

// In a frame of 80 by 40 at the origin, zones 2 and 3 are the side columns, 20 wide and 40 high.
// Zone 1 is the upper middle, {20, 20, 40, 20}, and zones 4 and 5 share the lower middle, starting
// at x 20 and 40.
Rect QXBranchDropCell::frameForDropZone(const Rect& f, int32_t zone) {
    const double x = f.origin.x, y = f.origin.y, w = f.size.width, h = f.size.height;
    switch (zone) {
    case 1:
        return {x + w / 4, y + h / 2, w / 2, h / 2};
    case 2:
        return {x, y, w / 4, h};
    case 3:
        return {x + 3 * w / 4, y, w / 4, h};
    case 4:
        return {x + w / 4, y, w / 4, h / 2};
    case 5:
        return {x + w / 2, y, w / 4, h / 2};
    default:
        return {};
    }
}

void QXBranchDropCell::layout() {
    // Without a branch cell for the node the frame becomes empty, and so do its zones.
    QXBranchCell* branch = context() && node() ? context()->branchCellForNode(node()) : nullptr;
    const Rect body = branch ? branch->bodyFrame() : Rect();
    storedBounds() = body;
    storedFrame() = body;
}

BezierPath QXBranchDropCell::constructStrokePath() {
    const Rect b = bounds();
    const double x = b.origin.x, y = b.origin.y, w = b.size.width, h = b.size.height;
    BezierPath path = BezierPath::withRect(b);
    path.moveTo({x + w / 4, y});
    path.lineTo({x + w / 4, y + h});
    path.moveTo({x + 3 * w / 4, y});
    path.lineTo({x + 3 * w / 4, y + h});
    path.moveTo({x + w / 4, y + h / 2});
    path.lineTo({x + 3 * w / 4, y + h / 2});
    // This divider covers only the lower half, between zones 4 and 5.
    path.moveTo({x + w / 2, y + h / 2});
    path.lineTo({x + w / 2, y});
    return path;
}

void QXBranchDropCell::draw() {
    auto& renderer = QXShapeRenderer::current();
    const Rect zone = frameForDropZone(bounds(), m_highlightedDropZone);
    renderer.saveState();
    if (zone.size.width > 0 && zone.size.height > 0)
        renderer.fillPath(BezierPath::withRect(zone), Color::rgb(0, 0, 1, 0.5));
    renderer.strokePath(constructStrokePath(), Color::rgb(1, 0, 0));
    renderer.restoreState();
    if ((m_highlightedDropZone == 4 || m_highlightedDropZone == 5) && platform::Graphics::current()) {
        if (auto image = platform::Image::named(m_highlightedDropZone == 4 ? "zone_float" : "zone_attachment"))
            image->drawAtPoint(zone.origin);
    }
}

int32_t QXBranchDropCell::highlightDropZoneAtPoint(Point point) {
    const Rect b = bounds();
    for (int32_t zone = 1; zone <= 5; ++zone) {
        if (frameForDropZone(b, zone).contains(point)) {
            setHighlightedDropZone(zone);
            return zone;
        }
    }
    return 0;
}
