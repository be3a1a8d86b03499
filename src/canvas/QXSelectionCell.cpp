/*
 * Draws the frame and knobs around a selected node and runs the drags that resize it or reshape
 * its connection. Layout finds the cell that shows the node, picks a mode from its type and sets a
 * frame wider than the cell by a fixed margin; drawing, hit testing and dragging all depend on
 * that mode and margin. A press on a knob starts a loop that takes events until the button is
 * released, writing to the model and laying out as it goes. During a resize or a handle drag undo
 * is switched off, and the start state is put back before the final one is recorded.
 */
#include "canvas/QXSelectionCell.h"

#include "canvas/QXBranchCell.h"
#include "canvas/QXBranchGroupCell.h"
#include "canvas/QXConnectionCell.h"
#include "canvas/QXLayoutContext.h"
#include "canvas/QXLayoutContextOwner.h"
#include "canvas/QXPictureCell.h"
#include "canvas/QXSelectionCell_Resizing.h"
#include "canvas/QXShapeRenderer.h"
#include "canvas/QXTextCell.h"
#include "model/QXBranchNode.h"
#include "model/QXConnectionNode.h"
#include "model/QXDocumentNode.h"
#include "model/QXStyleNode.h"
#include "platform/foundation/UndoManager.h"
#include "platform/graphics/BezierPath.h"
#include "platform/graphics/Graphics.h"
#include "platform/ui/Application.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/Event.h"

#include <algorithm>
#include <cmath>

using platform::AffineTransform;
using platform::BezierPath;
using platform::Color;
using platform::Event;
using platform::EventType;
using platform::Point;
using platform::Rect;

namespace {

const Color& knobFillColor() {
    static const Color color = Color::rgb(0.7, 0.84, 1.0);
    return color;
}

// The next left drag or release of a tracking loop; none ends the loop.
std::optional<Event> nextDragEvent() {
    constexpr platform::EventMask mask =
        platform::eventMaskFromType(EventType::LeftMouseDragged) | platform::eventMaskFromType(EventType::LeftMouseUp);
    return platform::Application::shared().nextEventMatchingMask(mask);
}

Point viewPoint(QXLayoutContext* context, const Event& event) {
    Point p = event.locationInWindow();
    // Without a view the point stays in window coordinates.
    if (auto* owner = context->view())
        p = owner->convertPointFromWindow(p);
    return p;
}

Point minus(Point a, Point b) {
    return {a.x - b.x, a.y - b.y};
}

} // namespace

const Color& QXSelectionCell::alternateSelectedControlColor() {
    static const Color color = Color::rgb(0.02, 0.39, 0.86);
    return color;
}

void QXSelectionCell::invalidateLayout() {
    // The target is a plain pointer to a cell that may be rebuilt, so it is dropped here and
    // looked up again by layout(). Until then there is nothing to draw or press.
    m_mode = None;
    m_cell = nullptr;
    QXLayoutCell::invalidateLayout();
}

void QXSelectionCell::layout() {
    // Starts from an empty state, so each early return below leaves a selection cell without
    // target, size or knobs.
    m_mode = None;
    m_cell = nullptr;
    storedBounds() = Rect();
    storedFrame() = Rect();
    QXLayoutContext* ctx = context();
    if (!ctx || !node())
        return;
    QXLayoutCell* cell = ctx->cellForNode(node());
    if (!cell || !cell->isVisible())
        return;
    // A branch may be represented by its group's cell. The frame belongs to the branch itself, so
    // the search goes one step further.
    if (auto* group = dynamic_cast<QXBranchGroupCell*>(cell))
        cell = group->branchCell();
    if (!cell)
        return;
    if (dynamic_cast<QXBranchCell*>(cell))
        m_mode = node()->isBranch() && static_cast<QXBranchNode*>(node())->picture() ? BranchWithPicture : Branch;
    else if (dynamic_cast<QXPictureCell*>(cell))
        m_mode = Picture;
    else if (dynamic_cast<QXTextCell*>(cell))
        m_mode = Text;
    else if (dynamic_cast<QXConnectionCell*>(cell))
        m_mode = Connection;
    if (m_mode == None)
        return;
    m_cell = cell;
    // For a branch the frame follows its body and not the bounds of the whole cell.
    Rect r = m_mode == Branch || m_mode == BranchWithPicture ? static_cast<QXBranchCell*>(cell)->bodyFrame()
                                                             : cell->bounds();
    if (m_mode == Connection) {
        std::array<Point, 4> points;
        if (static_cast<QXConnectionCell*>(cell)->getPoints(points))
            for (Point p : points)
                r = r.united(cell->convertRectFromCell({p.x, p.y, 4, 4}, nullptr));
    }
    // The margin of 8 leaves room for the knobs. The outline is drawn 4 inside it: a body of 100
    // by 40 on whole coordinates gets a frame of 116 by 56 and an outline of 108 by 48.
    // resizeWithKnob() takes the same 8 off again, so the two must change together.
    Rect frame = cell->convertRectToCell(r, parent()).integral().insetBy(-8, -8);
    storedFrame() = frame;
    storedBounds() = {0, 0, frame.size.width, frame.size.height};
}

bool QXSelectionCell::shouldResize() const {
    // Without a context or document the answer is true; just a style template forbids resizing.
    auto* document = context() ? context()->documentNode() : nullptr;
    return !(document && document->isStyleTemplate());
}

float QXSelectionCell::lineUnit() {
    // Zoomed out, where a pixel covers more than one unit, lines and knobs grow to stay visible.
    // Zoomed in, the unit stays at 1, so they scale with the drawing.
    return std::max(1.0f, float(currentPixelSize().width));
}

std::array<Point, 9> QXSelectionCell::knobPoints() {
    const Rect o = bounds().insetBy(4, 4);
    const double l = o.origin.x, r = o.maxX(), b = o.origin.y, t = o.maxY();
    const double mx = float(l + o.size.width / 2), my = float(b + o.size.height / 2);
    // Slot 0 is a filler so that knob numbers start at 1. Knobs 1 to 3 run up the left side, 4 and
    // 5 are the middles of bottom and top, 6 to 8 run up the right side. resizeWithKnob() reads
    // the moving edges from these numbers, so the order must not change.
    return {Point{},      Point{l, b}, Point{l, my}, Point{l, t}, Point{mx, b},
            Point{mx, t}, Point{r, b}, Point{r, my}, Point{r, t}};
}

Rect QXSelectionCell::knobRectAtPoint(Point point) {
    // The square that takes a press is 8 units wide while the knob is drawn 6 wide, which leaves
    // some tolerance around it.
    const double side = 8 * lineUnit();
    return {point.x - side / 2, point.y - side / 2, side, side};
}

std::vector<int> QXSelectionCell::drawnKnobs() {
    switch (mode()) {
    case Picture:
        return {1, 2, 3, 4, 5, 6, 7, 8};
    case Branch:
    case BranchWithPicture:
    case Text:
        return {2, 7};
    default:
        return {};
    }
}

std::vector<int> QXSelectionCell::reactingKnobs() {
    // This list may be longer than the drawn one: a branch with a picture shows knobs 2 and 7 but
    // also reacts at the other six places.
    switch (mode()) {
    case Picture:
    case BranchWithPicture:
        return {1, 2, 3, 4, 5, 6, 7, 8};
    case Branch:
    case Text:
        return {2, 7};
    default:
        return {};
    }
}

bool QXSelectionCell::curvePoints(std::array<Point, 4>& points) {
    // The points come back in this cell's coordinates, the same ones presses are converted to.
    // Points 0 and 3 are the ends of the curve, 1 and 2 the handles belonging to them. The cast
    // also covers a missing target, as it then gives null.
    auto* connection = dynamic_cast<QXConnectionCell*>(m_cell);
    if (!connection || !connection->getPoints(points))
        return false;
    for (Point& p : points)
        p = convertPointFromCell(connection->convertPointToCell(p, nullptr), nullptr);
    return true;
}

// --- Drawing

void QXSelectionCell::drawKnobAtPoint(Point point, double radius) {
    auto& renderer = QXShapeRenderer::current();
    BezierPath knob = BezierPath::withOval({point.x - radius, point.y - radius, 2 * radius, 2 * radius});
    knob.setLineWidth(lineUnit());
    renderer.fillPath(knob, knobFillColor());
    renderer.strokePath(knob, alternateSelectedControlColor());
}

void QXSelectionCell::draw() {
    if (!target())
        return;
    m_focused = true;
    auto& renderer = QXShapeRenderer::current();
    const float lw = lineUnit();
    if (m_mode != Connection) {
        BezierPath outline = BezierPath::withRect(bounds().insetBy(4, 4));
        outline.setLineWidth(2.0);
        outline.setLineCapStyle(BezierPath::LineCap::Butt);
        renderer.strokePath(outline, alternateSelectedControlColor());
        if (shouldResize()) {
            auto points = knobPoints();
            for (int knob : drawnKnobs())
                drawKnobAtPoint(points[size_t(knob)], 3 * lw);
        }
        return;
    }
    auto* connection = static_cast<QXConnectionCell*>(m_cell);
    if (auto* graphics = platform::Graphics::current()) {
        // A dashed band along both sides of the line: the wide dashed stroke with the line itself cleared out.
        platform::Graphics::StateGuard guard(*graphics);
        // The Clear stroke below erases whatever it covers. Inside a layer that is limited to the
        // dashed stroke; without it the line and the canvas beneath would be erased too.
        graphics->beginTransparencyLayer();
        // The path is in the connection's coordinates, so it goes through the canvas into this
        // cell's.
        AffineTransform toHere = connection->transLocalToCanvas();
        toHere.append(transCanvasToLocal());
        graphics->concat(toHere);
        const BezierPath path = connection->outlinePath();
        graphics->setStrokeColor(alternateSelectedControlColor());
        BezierPath dashed = path;
        // Clearing the original width out of a stroke 1.5 wider leaves 0.75 on each side of the
        // line.
        dashed.setLineWidth(path.lineWidth() + 1.5);
        dashed.setLineDash({5, 3}, 0);
        graphics->strokePath(dashed);
        BezierPath inner = path;
        inner.setLineDash({}, 0);
        graphics->setCompositingOperation(platform::CompositingOperation::Clear);
        graphics->strokePath(inner);
        graphics->endTransparencyLayer();
    }
    std::array<Point, 4> points;
    if (!shouldResize() || !curvePoints(points))
        return;
    BezierPath tangents;
    // Each handle is joined to its own end, 1 to 0 and 2 to 3.
    tangents.moveTo(points[0]);
    tangents.lineTo(points[1]);
    tangents.moveTo(points[3]);
    tangents.lineTo(points[2]);
    tangents.setLineWidth(lw);
    renderer.strokePath(tangents, alternateSelectedControlColor());
    drawKnobAtPoint(points[0], 3 * lw);
    // The small inner circle sets the two ends apart from the handles, which have the outer circle
    // alone.
    drawKnobAtPoint(points[0], lw);
    drawKnobAtPoint(points[1], 3 * lw);
    drawKnobAtPoint(points[2], 3 * lw);
    drawKnobAtPoint(points[3], 3 * lw);
    drawKnobAtPoint(points[3], lw);
}

// --- Mouse

bool QXSelectionCell::trackMouse(const Event& event) {
    if (event.type() != EventType::LeftMouseDown || !node() || !parent() || !target())
        return false;
    // False means that no knob was hit or nothing may be changed, so the caller can treat the
    // press in another way.
    return m_mode == Connection ? curveChangeWithEvent(event) : resizeWithEvent(event);
}

bool QXSelectionCell::resizeWithEvent(const Event& event) {
    if (!dynamic_cast<QXSelectionCell_Resizing*>(target()) || !shouldResize())
        return false;
    const Point p = convertEventLocation(event);
    auto points = knobPoints();
    // Where the squares of a small frame overlap, the first knob in list order wins.
    for (int knob : reactingKnobs()) {
        if (knobRectAtPoint(points[size_t(knob)]).contains(p)) {
            resizeWithKnob(knob, event);
            return true;
        }
    }
    return false;
}

void QXSelectionCell::resizeWithKnob(int knob, const Event& event) {
    // Layout during the loop may drop this cell from its parent, so the drag holds it alive
    // itself.
    auto keep = shared_from_this();
    QXLayoutContext* ctx = context();
    QXDocumentNode* document = ctx->documentNode();
    const std::shared_ptr<QXNode> node = nodePtr();
    const Point p0 = convertEventLocation(event);
    // The transforms are taken once, before anything moves. This cell's frame changes with each
    // step, and measuring the pointer against a moving origin would distort the distance from p0.
    const AffineTransform viewToCanvas = ctx->transViewToCanvas();
    const AffineTransform canvasToLocal = transCanvasToLocal();
    const AffineTransform layerToCanvas = parent()->transLocalToCanvas();
    const AffineTransform canvasToTargetParent =
        m_cell->parent() ? m_cell->parent()->transCanvasToLocal() : AffineTransform();
    const Rect r = frame();
    // Edges are kept from the start and the whole distance is added each time, so clamped or
    // rounded steps do not add up to an error.
    const float left = float(r.origin.x), right = float(r.maxX()), bottom = float(r.origin.y), top = float(r.maxY());
    const bool movesLeft = knob <= 3, movesRight = knob >= 6;
    const bool movesBottom = knob == 1 || knob == 4 || knob == 6, movesTop = knob == 3 || knob == 5 || knob == 8;
    const int tracksX = movesLeft ? -1 : movesRight ? 1 : 0;
    const int tracksY = movesBottom ? -1 : movesTop ? 1 : 0;

    // The cells are rebuilt as the model changes: the one showing the node is looked up each time.
    auto resizable = [&]() -> QXSelectionCell_Resizing* {
        QXLayoutCell* cell = ctx->cellForNode(node.get());
        if (auto* group = dynamic_cast<QXBranchGroupCell*>(cell))
            cell = group->branchCell();
        return dynamic_cast<QXSelectionCell_Resizing*>(cell);
    };
    // Checked before undo and autosizing are switched off, so this return has nothing to restore.
    if (!resizable())
        return;
    if (document)
        document->disableUndo();
    ctx->disableCanvasAutosize();
    const QXResizingState before = resizable()->resizing_state();
    while (auto next = nextDragEvent()) {
        const Point p = canvasToLocal.transformPoint(viewToCanvas.transformPoint(viewPoint(ctx, *next)));
        const double dx = p.x - p0.x, dy = p.y - p0.y;
        double l = left, rr = right, b = bottom, t = top;
        // The opposite edge stays fixed and the frame stays between 20 and 1000 across. With edges
        // at 100 and 300, a pull of 250 to the right stops the left edge at 280. The margins are
        // included, so the target itself can shrink to 4.
        if (movesLeft)
            l = std::clamp(left + dx, double(right) - 1000, double(right) - 20);
        if (movesRight)
            rr = std::clamp(right + dx, double(left) + 20, double(left) + 1000);
        if (movesBottom)
            b = std::clamp(bottom + dy, double(top) - 1000, double(top) - 20);
        if (movesTop)
            t = std::clamp(top + dy, double(bottom) + 20, double(bottom) + 1000);
        Rect moved = Rect(l, b, rr - l, t - b).insetBy(8, 8);
        // resizing_setFrame() expects an origin in the coordinates of the target's parent, which
        // need not be this cell's parent, so the point goes through the canvas.
        moved.origin = canvasToTargetParent.transformPoint(layerToCanvas.transformPoint(moved.origin));
        if (auto* target = resizable())
            target->resizing_setFrame(moved, tracksX, tracksY);
        // Laying out now gives the next step current cells and frames to work with.
        ctx->performLayoutIfNeeded();
        if (auto* owner = ctx->view())
            owner->setNeedsDisplay();
        // The release is tested last, so its position is still applied as the final step.
        if (next->type() == EventType::LeftMouseUp)
            break;
    }
    // The whole drag becomes one undo step: back to the start with undo off, then the end state with it on.
    if (auto* target = resizable()) {
        const QXResizingState after = target->resizing_state();
        target->resizing_setState(before);
        if (document)
            document->enableUndo();
        target->resizing_setState(after);
    } else if (document) {
        // If the node has lost its cell there is no state to record, but undo must still be
        // switched on again.
        document->enableUndo();
    }
    ctx->enableCanvasAutosize();
    platform::Cursor::arrowCursor().set();
}

bool QXSelectionCell::curveChangeWithEvent(const Event& event) {
    auto keep = shared_from_this();
    QXLayoutContext* ctx = context();
    std::array<Point, 4> points;
    if (!curvePoints(points))
        return false;
    const Point p = convertEventLocation(event);
    // Handle 1 belongs to point 0 and handle 2 to point 3; end 1 is the start of the curve and end
    // 2 its target. A press can hit both a handle and an end when they lie close together, and the
    // loop then moves the handle.
    const int handle = knobRectAtPoint(points[1]).contains(p) ? 1 : knobRectAtPoint(points[2]).contains(p) ? 2 : 0;
    const int end = knobRectAtPoint(points[3]).contains(p) ? 2 : knobRectAtPoint(points[0]).contains(p) ? 1 : 0;
    if (!handle && !end)
        return false;
    if (!shouldResize())
        return false;
    if (end)
        platform::Cursor::pointingHandCursor().set();
    auto connection = std::dynamic_pointer_cast<QXConnectionNode>(nodePtr());
    auto style = m_cell->style();
    if (!connection || !style)
        return false;
    QXDocumentNode* document = ctx->documentNode();
    const Point offset1 = style->connectionOffset1(), offset2 = style->connectionOffset2();
    ctx->disableCanvasAutosize();
    // Dragging an end changes nothing in the model until the release, so undo is switched off for
    // handles alone.
    if (handle && document)
        document->disableUndo();
    std::shared_ptr<QXBranchNode> dropBranch;
    while (auto next = nextDragEvent()) {
        const Point pv = viewPoint(ctx, *next);
        const Point local = ctx->convertPointToCell(pv, this);
        if (handle == 2) {
            // A handle is stored relative to its own end, so it follows when that end moves. With
            // the end at (100, 50) and the pointer at (80, 70) the offset is (-20, 20).
            style->setConnectionOffset2(minus(local, points[3]));
        } else if (handle == 1) {
            style->setConnectionOffset1(minus(local, points[0]));
        } else {
            QXBranchNode* branch = ctx->branchNodeAtPoint(pv);
            // Assigned on each event, so leaving a branch clears it and a release over empty
            // canvas changes nothing.
            dropBranch = branch ? std::static_pointer_cast<QXBranchNode>(branch->shared_from_this()) : nullptr;
            ctx->setHighlights(dropBranch ? QXSelection::selectionWithNode(dropBranch) : nullptr);
        }
        if (next->type() == EventType::LeftMouseUp)
            break;
        ctx->performLayoutIfNeeded();
        // Layout has moved the points, and the next offset is measured from them. If the curve can
        // no longer be found the loop stops, but the steps after it still restore undo, highlights
        // and autosizing.
        if (!curvePoints(points))
            break;
        if (auto* owner = ctx->view())
            owner->autoscroll(*next);
    }
    if (handle) {
        // One undo step for the whole drag of a handle.
        const Point final1 = style->connectionOffset1(), final2 = style->connectionOffset2();
        // The start offsets must be back before undo is switched on. The final values set
        // afterwards are then recorded as a change from the start, not from the last step of the
        // drag.
        style->setConnectionOffset1(offset1);
        style->setConnectionOffset2(offset2);
        if (document)
            document->enableUndo();
        style->setConnectionOffset1(final1);
        style->setConnectionOffset2(final2);
    } else if (dropBranch) {
        auto* owner = dynamic_cast<QXBranchNode*>(connection->parentNode());
        auto target = connection->targetNode();
        // Both ends on one branch would make no connection.
        if (end == 2 && dropBranch.get() != owner) {
            // Dropping the far end changes the target; the connection stays with its owner.
            connection->setTargetNode(dropBranch.get());
        } else if (end == 1 && owner && dropBranch.get() != owner && dropBranch != target) {
            // Dropping the near end hands the connection to another branch, which must differ from
            // both the owner and the target. It is held here while it belongs to neither branch,
            // and the undo group makes removing and adding a single step.
            auto held = connection;
            platform::UndoManager* undo = document ? document->undoManager() : nullptr;
            if (undo)
                undo->beginUndoGrouping();
            owner->removeReference(held);
            dropBranch->addReference(held);
            if (undo)
                undo->endUndoGrouping();
        }
    }
    // Both kinds of drag end here, and the returns above come before autosizing is switched off,
    // so that call always gets its counterpart.
    ctx->setHighlights(nullptr);
    platform::Cursor::arrowCursor().set();
    ctx->enableCanvasAutosize();
    return true;
}
