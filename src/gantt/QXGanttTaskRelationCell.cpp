/*
 * Routes, caches, draws and hit-tests the link line between two task bars. constructCell brings
 * both bar frames into one space, has the route's corner points chosen by link type, and stores
 * the finished path in m_pathCached. Drawing builds that path on demand, while hitTest and
 * pathBounds only read it and report nothing while it is empty.
 */
#include "gantt/QXGanttTaskRelationCell.h"

#include "gantt/QXGanttTaskBarCell.h"
#include "gantt/QXGanttView.h"
#include "platform/foundation/Exception.h"
#include "platform/graphics/Graphics.h"
#include "project/QXTaskNode.h"
#include "project/QXTaskRelationNode.h"
#include "utilities/BezierUtils.h"
#include "utilities/RoundedPolygons.h"

#include <algorithm>

using platform::BezierPath;
using platform::Point;
using platform::Rect;

QXGanttTaskRelationCell::QXGanttTaskRelationCell(QXLayoutContext* context, QXLayoutCell* parent,
                                                 std::shared_ptr<QXNode> link, QXGanttView* view)
    : QXLayoutCell(context, parent, std::move(link)), m_ganttView(view) {}

void QXGanttTaskRelationCell::invalidate() {
    // With the view gone, constructCell returns early, so no new path can be built afterwards.
    m_ganttView = nullptr;
    m_pathCached.reset();
    QXLayoutCell::invalidate();
}

QXTaskNode* QXGanttTaskRelationCell::successorTask() const {
    auto* link = dynamic_cast<QXTaskRelationNode*>(node());
    return link ? link->successorTask() : nullptr;
}

QXTaskNode* QXGanttTaskRelationCell::predecessorTask() const {
    auto* link = dynamic_cast<QXTaskRelationNode*>(node());
    return link ? link->predecessorTask().get() : nullptr;
}

void QXGanttTaskRelationCell::constructCell(bool force) {
    // An unforced call keeps the old path even if a bar has moved; force is needed to pick up new
    // frames.
    if (!force && m_pathCached)
        return;
    // Cleared before the checks, so a rebuild that gives up leaves no stale line.
    m_pathCached.reset();
    auto* link = dynamic_cast<QXTaskRelationNode*>(node());
    QXTaskNode* successor = successorTask();
    QXTaskNode* predecessor = predecessorTask();
    if (!link || !successor || !predecessor || successor->hidden() || predecessor->hidden() || !m_ganttView)
        return;
    QXGanttTaskBarCell* from = m_ganttView->cellForTask(predecessor);
    QXGanttTaskBarCell* to = m_ganttView->cellForTask(successor);
    if (!from || !to)
        return;
    // Each bar's frame is relative to its own row, so the two can be compared only after
    // conversion.
    const Rect rect1 = m_ganttView->convertBoundsForRow(from->taskFrame(), m_ganttView->rowForCell(from));
    const Rect rect2 = m_ganttView->convertBoundsForRow(to->taskFrame(), m_ganttView->rowForCell(to));
    if (from->taskFrame().isEmpty() || to->taskFrame().isEmpty())
        return;
    m_pathCached = constructPathForRect1Rect2LinkType(rect1, rect2, link->linkType());
    m_constructed = true;
}

std::vector<Point> QXGanttTaskRelationCell::routeForRect1Rect2LinkType(const Rect& r1, const Rect& r2,
                                                                       int32_t linkType) {
    if (linkType < 0 || linkType >= 4)
        platform::assertionFailure("(int)lt<4");
    const double x1 = r1.minX(), y1 = r1.minY(), w1 = r1.width(), h1 = r1.height();
    const double x2 = r2.minX(), y2 = r2.minY(), w2 = r2.width(), h2 = r2.height();
    const double m1 = y1 + h1 / 2, m2 = y2 + h2 / 2;
    const bool below = y2 > y1 + h1;
    switch (linkType) {
    case 0: {
        // Runs 10 beyond the further right edge: edges at 100 and 140 put the vertical at 150.
        const double X = std::max(x1 + w1, x2 + w2) + 10;
        return {{x1 + w1, m1}, {X, m1}, {X, m2}, {x2 + w2, m2}};
    }
    case 3: {
        const double X = std::min(x1, x2) - 10;
        return {{x1, m1}, {X, m1}, {X, m2}, {x2, m2}};
    }
    case 2: {
        // The gap of 15 covers the stub of 5 and leaves at least 10 for the last run into the
        // second bar.
        if (x1 >= x2 + w2 + 15)
            return {{x1, m1}, {x1 - 5, m1}, {x1 - 5, m2}, {x2 + w2, m2}};
        // Too little room: leave the row's middle by 10 towards the second bar, pass its right
        // edge and come back.
        const double d = below ? 10 : -10;
        return {{x1, m1}, {x1 - 5, m1}, {x1 - 5, m1 + d}, {x2 + w2 + 10, m1 + d}, {x2 + w2 + 10, m2}, {x2 + w2, m2}};
    }
    default:
        // With the first bar ending at 100 and the second spanning 95 to 130, X is 105 and the
        // line drops straight onto the near edge. The second condition keeps X inside the second
        // bar.
        if (x2 > x1 + w1 - 10 && x2 + w2 > x1 + w1 + 5) {
            const double X = std::max(x2, x1 + w1 + 5);
            return {{x1 + w1, m1}, {X, m1}, {X, below ? y2 : y2 + h2}};
        }
        // Otherwise the line passes 2 outside the second bar's near edge and enters from the left.
        const double Ym = below ? y2 - 2 : y2 + h2 + 2;
        return {{x1 + w1, m1}, {x1 + w1 + 5, m1}, {x1 + w1 + 5, Ym}, {x2 - 10, Ym}, {x2 - 10, m2}, {x2, m2}};
    }
}

BezierPath QXGanttTaskRelationCell::constructPathForRect1Rect2LinkType(const Rect& r1, const Rect& r2,
                                                                       int32_t linkType) {
    const auto points = routeForRect1Rect2LinkType(r1, r2, linkType);
    BezierPath path;
    path.moveTo(points.front());
    for (size_t i = 1; i < points.size(); ++i)
        path.lineTo(points[i]);
    // Appended last because the arrowhead is derived from the finished route.
    path.appendPath(bezierPathWithArrowHeadForEndOfLengthAngle(path, 4, 30));
    return path;
}

Rect QXGanttTaskRelationCell::pathBounds() const {
    return m_pathCached ? m_pathCached->bounds() : Rect();
}

bool QXGanttTaskRelationCell::hitTest(Point point) {
    if (!m_pathCached)
        return false;
    return strokeContainsPointLineWidth(*m_pathCached, point, float(m_pathCached->lineWidth() + 3));
}

void QXGanttTaskRelationCell::drawWithFrameInView(const Rect& frame, platform::View*) {
    constructCell();
    if (!m_pathCached)
        return;
    Rect bounds = m_pathCached->bounds();
    // A horizontal or vertical run has no area: widen the bounds by the line before testing.
    if (!bounds.insetBy(-1, -1).intersects(frame))
        return;
    auto* graphics = platform::Graphics::current();
    if (!graphics)
        return;
    platform::Graphics::StateGuard guard(*graphics);
    m_relationColor.value_or(platform::Color::blackColor()).setStroke();
    // Shifts only the drawing; the cached path stays unshifted for hitTest and pathBounds.
    graphics->translate(0.5, 0.5);
    m_pathCached->stroke();
}
