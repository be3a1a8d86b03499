/*
 * Lays out, draws and tracks the mouse for one connection. layout looks up the two end cells,
 * places a floating source beside its target, and sets the bounds from the ends, the curve and the
 * label; the end cells it stores decide whether the connection is visible. The curve and arrow
 * heads are built on first use and cached until purge, so whatever moves an end or changes a style
 * has to be followed by an invalidation or a new layout. Offsets and floating line settings come
 * from the cells' own styles, the rest of the look from the document's style sheet.
 */
#include "canvas/QXConnectionCell.h"

#include "canvas/QXBranchCell.h"
#include "canvas/QXLayoutContext.h"
#include "canvas/QXShapeRenderer.h"
#include "canvas/QXTextCell.h"
#include "model/QXConnectionNode.h"
#include "model/QXDocumentNode.h"
#include "model/QXStyleNode.h"
#include "model/QXStyleSheetNode.h"
#include "platform/ui/Event.h"
#include "utilities/BezierUtils.h"
#include "utilities/Geometry.h"
#include "utilities/QXLineStyle.h"
#include "utilities/RoundedPolygons.h"

#include <algorithm>
#include <cmath>

using platform::BezierPath;
using platform::Color;
using platform::Point;
using platform::Rect;

namespace {

Point centre(const Rect& r) {
    return {r.midX(), r.midY()};
}

Rect canvasRect(QXLayoutCell* cell) {
    return cell->convertRectToCell(cell->bounds(), nullptr);
}

} // namespace

// The label is dropped along with the paths. References handed out by connectionPath, linePath,
// startPath and endPath end here too.
void QXConnectionCell::purge() {
    m_connectionPath.reset();
    m_linePath.reset();
    m_startPath.reset();
    m_endPath.reset();
    QXDropCell(m_titleCell);
}

// Null without a context, so callers have to check the result.
QXTextCell* QXConnectionCell::titleCell() {
    if (!m_titleCell && context())
        m_titleCell = std::make_shared<QXTextCell>(context(), this, nodePtr());
    return m_titleCell.get();
}

void QXConnectionCell::display() {
    QXLayoutCell::display();
    auto doc = documentStyle();
    // Tests the member instead of calling titleCell(), so displaying doesn't create a label;
    // layout does that.
    if (isVisible() && doc && doc->connectionLabelActive() && m_titleCell)
        m_titleCell->display();
}

void QXConnectionCell::invalidate() {
    purge();
    // With the ends cleared isVisible() is false, so nothing is drawn or hit until layout looks
    // the cells up again.
    m_sourceCell = m_targetCell = nullptr;
    QXLayoutCell::invalidate();
}

void QXConnectionCell::invalidateLayout() {
    m_sourceCell = m_targetCell = nullptr;
    purge();
    QXLayoutCell::invalidateLayout();
}

QXConnectionNode* QXConnectionCell::connectionNode() const {
    return dynamic_cast<QXConnectionNode*>(node());
}

bool QXConnectionCell::isBranchConnection() const {
    auto* owner = node() ? node()->parentNode() : nullptr;
    return owner && owner->isBranch();
}

QXLayoutCell* QXConnectionCell::sourceCell() const {
    auto* owner = node() ? node()->parentNode() : nullptr;
    if (!owner || !context())
        return nullptr;
    // A branch is joined at its branch cell, not at the group around it; a floating owner has just
    // its own cell.
    if (owner->isBranch())
        return context()->branchCellForNode(owner);
    return context()->cellForNode(owner);
}

QXLayoutCell* QXConnectionCell::targetCell() const {
    auto* connection = connectionNode();
    auto target = connection ? connection->targetNode() : nullptr;
    // A target that isn't a branch counts as none, which leaves the connection invisible.
    if (!target || !target->isBranch() || !context())
        return nullptr;
    return context()->branchCellForNode(target.get());
}

std::shared_ptr<QXStyleNode> QXConnectionCell::documentStyle() const {
    auto* document = context() ? context()->documentNode() : nullptr;
    if (!document || !document->styleSheet())
        return nullptr;
    return document->styleSheet()->styleForNode(node());
}

// Purging comes with the lookup because the cached paths were computed from the previous end
// cells.
void QXConnectionCell::resetConnectionCells() {
    m_sourceCell = sourceCell();
    m_targetCell = targetCell();
    purge();
}

// Works relative to the centre of the grown rectangle. A rect of 92 by 32 becomes 100 by 40, so
// the half sizes are 50 and 20. Offset (100, 0) is 100 long and gets factor 2: the curve leaves at
// (50, 0) with its control point at (200, 0).
std::pair<Point, Point> QXConnectionCell::defpoints(const Rect& rect, Point o) {
    const Rect r = rect.insetBy(-4, -4);
    const Point m = centre(r);
    const float w2 = float(r.size.width / 2), h2 = float(r.size.height / 2);
    // Offsets up to 50 long are taken as they are, those of 125 and more are stretched 2.5 times.
    const float k = std::clamp(float(std::sqrt(o.x * o.x + o.y * o.y) / 50), 1.0f, 2.5f);
    Point c{k * o.x, k * o.y};
    Point e;
    // Nearly vertical and nearly horizontal directions are handled apart, which also keeps the
    // divisions below away from zero. A zero offset ends up here and leaves through the middle of
    // the minY side.
    if (std::fabs(c.x) < 3) {
        e = {0, o.y > 0 ? h2 : -h2};
    } else {
        double ex = o.x > 0 ? w2 : -w2;
        if (std::fabs(c.y) < 3) {
            e = {ex, 0};
        } else {
            // First meets the vertical side, then falls back to the horizontal one if that point
            // is too high or low. With half sizes 50 and 20, offset (30, 30) gives (50, 50) first,
            // then (20, 20).
            double ey = c.y * ex / c.x;
            if (std::fabs(ey) > h2) {
                ey = o.y > 0 ? h2 : -h2;
                ex = c.x * ey / c.y;
            }
            e = {ex, ey};
        }
    }
    // A control point short of the edge would pull the curve back into the rectangle, so it moves
    // to the edge point: offset (10, 0) with half width 50 gives (50, 0) for both.
    if (std::fabs(e.x) > std::fabs(c.x) || std::fabs(e.y) > std::fabs(c.y))
        c = e;
    return {{m.x + e.x, m.y + e.y}, {m.x + c.x, m.y + c.y}};
}

// Uses the plain offsets from the centres, without the stretching and edge points of defpoints, so
// these are not the points of the drawn curve. On false the array is left untouched.
bool QXConnectionCell::getPoints(std::array<Point, 4>& points) const {
    auto own = style();
    if (!m_sourceCell || !m_targetCell || !own)
        return false;
    const Point s = centre(canvasRect(m_sourceCell)), t = centre(canvasRect(m_targetCell));
    const Point o1 = own->connectionOffset1(), o2 = own->connectionOffset2();
    points = {s, Point{s.x + o1.x, s.y + o1.y}, Point{t.x + o2.x, t.y + o2.y}, t};
    return true;
}

BezierPath QXConnectionCell::curve(bool dashed) {
    BezierPath path;
    auto own = style();
    auto doc = documentStyle();
    // The empty path returned here is cached by the callers like a real one and stays until the
    // next purge.
    if (!m_sourceCell || !m_targetCell || !own || !doc)
        return path;
    auto [ps, cs] = defpoints(canvasRect(m_sourceCell), own->connectionOffset1());
    auto [pt, ct] = defpoints(canvasRect(m_targetCell), own->connectionOffset2());
    path.moveTo(ps);
    path.curveTo(pt, cs, ct);
    // The width travels with the path: hit testing reads it back from there.
    path.setLineWidth(doc->connectionLineWidth());
    path.setLineCapStyle(BezierPath::LineCap::Round);
    if (dashed)
        applyDashStyle(path, doc->connectionLineDash());
    return path;
}

const BezierPath& QXConnectionCell::connectionPath() {
    if (!m_connectionPath)
        m_connectionPath = curve(false);
    return *m_connectionPath;
}

const BezierPath& QXConnectionCell::linePath() {
    if (!m_linePath)
        m_linePath = curve(true);
    return *m_linePath;
}

BezierPath QXConnectionCell::arrowHead(const BezierPath& path, int32_t type, bool atStart, float a) {
    auto head = [&](double length, double angle, double shift) {
        return atStart ? bezierPathWithArrowHeadForStartOfLengthAngleShift(path, length, angle, shift)
                       : bezierPathWithArrowHeadForEndOfLengthAngleShift(path, length, angle, shift);
    };
    BezierPath result;
    if (path.isEmpty())
        return result;
    switch (type) {
    case 1:
        result = head(5 * a, 18, 1);
        result.closePath();
        result.setLineCapStyle(BezierPath::LineCap::Round);
        break;
    case 2:
        result = head(5 * a, 24, 0);
        result.setLineCapStyle(atStart ? BezierPath::LineCap::Square : BezierPath::LineCap::Round);
        break;
    case 3:
        result = head(3 * a, 45, 2 / 1.4142);
        if (!atStart)
            result.closePath();
        result.setLineCapStyle(BezierPath::LineCap::Round);
        break;
    // The dot is a circle of radius twice the line width centred on the path's end point. It
    // returns early because it needs none of the join settings below.
    case 4: {
        const Point p = atStart ? firstPoint(path) : lastPoint(path);
        result.moveTo(p);
        result.appendArc(p, 2 * a, 0, 360);
        result.closePath();
        result.setLineWidth(a);
        return result;
    }
    case 5:
        result = atStart ? head(5 * a, 18, 0.5) : head(4 * a, 18, 0.6);
        result.setLineCapStyle(BezierPath::LineCap::Round);
        break;
    default:
        return result;
    }
    result.setLineWidth(a);
    result.setLineJoinStyle(BezierPath::LineJoin::Miter);
    return result;
}

const BezierPath& QXConnectionCell::startPath() {
    if (!m_startPath) {
        auto doc = documentStyle();
        // The head is built on linePath(), so the curve is made first if it isn't cached; without
        // a document style the head is empty.
        m_startPath = doc ? arrowHead(linePath(), doc->connectionArrowTypeStart(), true, doc->connectionLineWidth())
                          : BezierPath();
    }
    return *m_startPath;
}

const BezierPath& QXConnectionCell::endPath() {
    if (!m_endPath) {
        auto doc = documentStyle();
        m_endPath = doc ? arrowHead(linePath(), doc->connectionArrowTypeEnd(), false, doc->connectionLineWidth())
                        : BezierPath();
    }
    return *m_endPath;
}

// The order matters: the ends are looked up, then a floating source is moved, and just then are
// the rectangles united, so that the bounds cover its new place.
void QXConnectionCell::layout() {
    resetConnectionCells();
    storedBounds() = storedFrame() = Rect();
    // With one end missing layout goes on, so a floating without a target still gets a position.
    if (!m_sourceCell && !m_targetCell)
        return;
    if (!isBranchConnection() && m_sourceCell) {
        auto ownerStyle = m_sourceCell->style();
        const Point offset = ownerStyle ? ownerStyle->floatingTargetOffset() : Point{16, 16};
        if (m_targetCell) {
            const Point c = centre(canvasRect(m_targetCell));
            // The spot is reckoned in canvas coordinates and converted to the parent's space,
            // which setOrigin takes. A target centred at (200, 100) with offset (16, 16) puts the
            // source's origin at (216, 116).
            m_sourceCell->setOrigin(m_sourceCell->parent() ? m_sourceCell->parent()->convertPointFromCell(
                                                                 {c.x + offset.x, c.y + offset.y}, nullptr)
                                                           : Point{c.x + offset.x, c.y + offset.y});
        } else {
            m_sourceCell->setOrigin(offset);
        }
    }
    Rect b;
    for (auto* cell : {m_sourceCell, m_targetCell})
        if (cell)
            b = b.united(canvasRect(cell));
    if (isBranchConnection() && isVisible()) {
        auto doc = documentStyle();
        const double w = doc ? doc->connectionLineWidth() : 1;
        // The curve can bulge beyond both end cells, and its stroke reaches past the path itself,
        // hence the union and the margin of one line width.
        b = b.united(linePath().bounds()).insetBy(-w, -w);
    }
    auto doc = documentStyle();
    if (isVisible() && doc && doc->connectionLabelActive()) {
        if (auto* label = titleCell()) {
            const Point m = middlePoint(linePath());
            // Text 20 wide gives 26, raised to a box of 30; 70.2 gives 76.2, rounded up to 77; 200
            // gives 206, cut to a box of 100.
            const double t = std::clamp(label->cellTextSize().width + 6, 30.0, 350.0);
            const double boxWidth = t < 100 ? std::ceil(t) : 100;
            label->setBoxSize({boxWidth, 350});
            const Rect f = label->frame();
            // Centres the label on the middle of the curve, then adds a margin of 3 at the sides
            // and 2 above and below. The bounds take it in because hitTest rejects points outside
            // them.
            const Rect r =
                Rect(m.x - f.size.width / 2, m.y - f.size.height / 2, boxWidth, f.size.height).insetBy(-3, -2);
            label->setFrame(r);
            b = b.united(r);
        }
    }
    storedBounds() = storedFrame() = b;
}

void QXConnectionCell::draw() {
    // Visibility means both end cells are set, which the floating branch below relies on when it
    // dereferences them.
    if (!isVisible())
        return;
    auto& R = QXShapeRenderer::current();
    if (isBranchConnection()) {
        auto doc = documentStyle();
        if (!doc)
            return;
        R.saveState();
        R.setColor(
            (isHighlighted() ? doc->connectionHoverColor() : doc->connectionColor()).value_or(Color::rgb(0, 0, 1)));
        R.strokePath(linePath(), std::nullopt);
        for (const BezierPath* head : {&startPath(), &endPath()}) {
            if (head->isEmpty())
                continue;
            if (isPathClosed(*head))
                R.fillPath(*head, std::nullopt);
            // Closed heads are stroked as well as filled, so their outline adds to their size.
            R.strokePath(*head, std::nullopt);
        }
        R.restoreState();
        return;
    }
    auto ownerStyle = m_sourceCell->style();
    const float width = ownerStyle ? ownerStyle->floatingLineWidth() : 1.0f;
    // Written as a negation so that a NaN width also draws nothing.
    if (!(width > 0))
        return;
    const Rect source = convertRectFromCell(m_sourceCell->bounds(), m_sourceCell);
    const Rect target = convertRectFromCell(m_targetCell->bounds(), m_targetCell);
    // Under the even-odd rule a point inside the bounds and one cell is covered twice and falls
    // outside the clip. The line can therefore run from centre to centre and still not show over a
    // cell lying clear of the other.
    BezierPath clip = BezierPath::withRect(bounds());
    clip.appendRect(source);
    clip.appendRect(target);
    clip.setWindingRule(BezierPath::WindingRule::EvenOdd);
    BezierPath line;
    line.moveTo(centre(source));
    line.lineTo(centre(target));
    line.setLineWidth(width);
    R.saveState();
    R.clipToPath(clip);
    R.strokePath(line, ownerStyle ? ownerStyle->floatingLineColor().value_or(Color::gray(0.5)) : Color::gray(0.5));
    R.restoreState();
}

bool QXConnectionCell::hitTest(Point point) {
    if (!isVisible() || !isBranchConnection() || !bounds().contains(point))
        return false;
    // The undashed curve is used so that the gaps between dashes can be hit too.
    const BezierPath& path = connectionPath();
    return strokeContainsPointLineWidth(path, point, float(path.lineWidth() + 2));
}

// Shared by hovering and pressing. The label's whole frame counts as the connection, though the
// curve may be farther away than the tolerance.
bool QXConnectionCell::isEventOnConnection(const platform::Event& event, const BezierPath& path) {
    if (!isVisible() || !isBranchConnection() || !context())
        return false;
    const Point p = convertEventLocation(event);
    if (m_titleCell && m_titleCell->frame().contains(p))
        return true;
    return strokeContainsPointLineWidth(path, p, float(path.lineWidth() + 2));
}

bool QXConnectionCell::acceptsMouseMoves(const platform::Event& event) {
    return isEventOnConnection(event, connectionPath());
}

void QXConnectionCell::mouseMoved(const platform::Event& event) {
    if (!isBranchConnection() || !context())
        return;
    if (isEventOnConnection(event, connectionPath()))
        context()->setHighlights(QXSelection::selectionWithNode(nodePtr()));
    else if (isHighlighted())
        context()->setHighlights(nullptr);
}

void QXConnectionCell::mouseExited(const platform::Event& /*event*/) {
    if (context() && isBranchConnection() && isHighlighted())
        context()->setHighlights(nullptr);
}

bool QXConnectionCell::trackMouse(const platform::Event& event) {
    using namespace platform;
    if (!isEventOnConnection(event, linePath()))
        return false;
    QXLayoutContext* ctx = context();
    const uint64_t flags = event.modifierFlags();
    const auto& current = ctx->selection();
    // Tested before Shift, so Shift together with Command clears the selection instead of
    // toggling.
    if (flags & (ControlKeyMask | AlternateKeyMask | CommandKeyMask))
        ctx->setSelection(QXSelection::selection());
    else if (flags & ShiftKeyMask)
        ctx->setSelection(current ? QXSelection::selectionByTriggeringNode(current, nodePtr())
                                  : QXSelection::selectionWithNode(nodePtr()));
    else
        ctx->setSelection(QXSelection::selectionWithNode(nodePtr()));
    return true;
}

BezierPath QXConnectionCell::outlinePath() {
    // Works on a copy: appending the label to the cached path would make its frame part of the
    // curve for hit testing.
    BezierPath path = connectionPath();
    if (m_titleCell && !path.isEmpty())
        path.appendRect(m_titleCell->frame());
    return path;
}
