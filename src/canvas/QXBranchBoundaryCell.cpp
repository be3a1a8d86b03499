#include "canvas/QXBranchBoundaryCell.h"

#include "canvas/QXBranchCell.h"
#include "canvas/QXBranchGroupCell.h"
#include "canvas/QXShapeDrawer.h"
#include "canvas/QXShapeRenderer.h"
#include "model/QXStyleNode.h"
#include "utilities/QXLineStyle.h"
#include "utilities/RoundedPolygons.h"

using platform::BezierPath;
using platform::Point;
using platform::Rect;

platform::BezierPath QXBranchBoundaryCell::outlinePath() {
    auto own = style();
    auto* group = dynamic_cast<QXBranchGroupCell*>(parent());
    const Rect b = bounds();
    const float roundness = own ? own->boundaryLineRoundness() : 8.0f;
    const BezierPath rounded = BezierPath::withRoundedRect(b.insetBy(0.5, 0.5), roundness, roundness);
    if (!group || !group->branchCell() || group->isCollapsed() || group->layoutType() == QXBranchLayoutBelow ||
        group->layoutType() == QXBranchLayoutIndented)
        return rounded;
    auto* branch = group->branchCell();
    const Rect r = branch->convertRectToCell(branch->bounds(), this);
    if (group->layoutType() == QXBranchLayoutRight) {
        const float d = float(r.minX() - b.minX());
        if (d >= b.maxX() - r.maxX())
            return rounded;
        const Point points[6] = {{b.minX(), r.minY() - d}, {b.minX(), r.maxY() + d}, {r.maxX(), b.maxY()},
                                 {b.maxX(), b.maxY()},     {b.maxX(), b.minY()},     {r.maxX(), b.minY()}};
        return bezierPathWithRoundedPolygonPointsCountCornerRadius(points, 6, roundness);
    }
    const float d = float(b.maxX() - r.maxX());
    if (d >= r.minX() - b.minX())
        return bezierPathWithRoundedRectCornerRadius(b.insetBy(0.5, 0.5), roundness);
    const Point points[6] = {{b.maxX(), r.maxY() + d}, {b.maxX(), r.minY() - d}, {r.minX(), b.minY()},
                             {b.minX(), b.minY()},     {b.minX(), b.maxY()},     {r.minX(), b.maxY()}};
    return bezierPathWithRoundedPolygonPointsCountCornerRadius(points, 6, roundness);
}

void QXBranchBoundaryCell::draw() {
    auto own = style();
    if (!own)
        return;
    BezierPath path = outlinePath();
    QXShapeDrawer::fillPath(path, own->boundaryFillType(), own->boundaryFillPattern(), own->boundaryFillColor(),
                            own->boundaryFillAltColor());
    path.setLineWidth(own->boundaryLineWidth());
    applyDashStyle(path, own->boundaryLineDash());
    QXShapeRenderer::current().strokePath(path, own->boundaryLineColor().value_or(platform::Color::blackColor()));
}
