/*
 * Keeps the geometry of a tree of canvas cells, computing layout and transforms when they are
 * asked for and caching them behind validity flags. An invalidation marks the cell and climbs
 * through its parents; the next request climbs the waiting parents again and lays out from the top
 * one down. Transforms build on the parent's, so conversions between cells and drawing pass
 * through canvas space. The same cells also look up their node's style and turn presses into
 * selection or a drag. A cell must be held by a shared_ptr, and invalidate() must run before the
 * last reference goes.
 */
#include "canvas/QXLayoutCell.h"

#include "canvas/QXLayoutContext.h"
#include "canvas/QXLayoutContextOwner.h"
#include "canvas/QXToolManager.h"
#include "model/QXDocumentNode.h"
#include "model/QXStyleNode.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/Graphics.h"
#include "platform/ui/Application.h"
#include "platform/ui/Backend.h"
#include "platform/ui/Event.h"

#include <cmath>

using platform::Point;
using platform::Rect;
using platform::Size;

// Context and parent are plain pointers that do not keep their targets alive, while the node is
// shared. Layout and transform start out invalid, so the first request for a frame or a conversion
// computes them.
QXLayoutCell::QXLayoutCell(QXLayoutContext* context, QXLayoutCell* parent, std::shared_ptr<QXNode> node)
    : m_context(context), m_parent(parent), m_node(std::move(node)) {}

QXLayoutCell::~QXLayoutCell() {
    // By now invalidate() must have cleared these. It cannot be called from here, because
    // shared_from_this() throws once the last owner is gone, so a forgotten call is only logged.
    if (m_context || m_parent)
        platform::log("Invalid parameter not satisfying: !_context && !_parent && !_node");
}

std::string QXLayoutCell::description() const {
    std::string text = "<QXLayoutCell>";
    if (m_node)
        text += "\n\t" + m_node->uniqueId();
    // Reads the stored rectangles instead of frame() and bounds(), so that describing a cell never
    // starts a layout.
    text += "\n\t frame: " + platform::stringFromRect(m_frame) + "; bounds: " + platform::stringFromRect(m_bounds);
    return text;
}

void QXLayoutCell::invalidate() {
    // The parent or context may drop its reference while being told, so this one keeps the cell
    // alive until the fields below are cleared.
    auto keep = shared_from_this();
    if (m_parent)
        m_parent->cellWillInvalidate(this);
    if (m_context)
        m_context->cellWillInvalidate(this);
    // Cleared only after both were told, so that they can still read the node and parent of the
    // cell that is ending. A second invalidate() finds null pointers and tells nobody.
    m_context = nullptr;
    m_parent = nullptr;
    m_node.reset();
    m_style.reset();
}

void QXLayoutCell::setOrigin(Point origin) {
    // Moving leaves size, bounds and layout validity alone; only the place on the canvas has to be
    // worked out again.
    m_frame.origin = origin;
    invalidateTransform();
}

void QXLayoutCell::setFrame(const Rect& frame) {
    // An equal frame is skipped only when the layout is valid. After an invalidation the same
    // frame must still pass, since setting it is what marks the cell as laid out.
    if (m_hasValidLayout && frame == m_frame)
        return;
    m_hasValidLayout = true;
    m_awaitsWholeLayout = false;
    invalidateTransform();
    m_frame = frame;
    // Bounds start again at a zero origin with the frame's size, so a cell placed this way has no
    // scale of its own. Layout code that wants other bounds has to set them after this call.
    m_bounds = Rect(0, 0, frame.size.width, frame.size.height);
}

void QXLayoutCell::invalidateLayoutForCell(QXLayoutCell* /*cell*/) {
    // Dropped even when the layout is already invalid, because a style may have been looked up
    // since the last invalidation.
    m_style.reset();
    // The climb ends at the first cell already waiting, which keeps repeated invalidations cheap.
    if (!m_hasValidLayout)
        return;
    m_hasValidLayout = false;
    if (m_parent)
        m_parent->invalidateLayoutForCell(this);
    invalidateTransform();
}

void QXLayoutCell::performLayoutIfNeeded() {
    if (m_hasValidLayout)
        return;
    platform::UndoManager* undo = m_node && m_node->documentNode() ? m_node->documentNode()->undoManager() : nullptr;
    // Layout may change the model, and such changes must not become undo steps. A nested call
    // finds registration already off and takes the other branch, so only the outermost call turns
    // it back on.
    if (undo && undo->isUndoRegistrationEnabled()) {
        undo->disableUndoRegistration();
        performLayout();
        undo->enableUndoRegistration();
    } else {
        performLayout();
    }
}

void QXLayoutCell::performLayout() {
    // A waiting parent is laid out instead, since its layout decides where this cell goes. With
    // root, group and leaf all waiting, a call on the leaf ends up running the root's layout().
    if (m_parent && m_parent->needsLayout()) {
        m_parent->performLayout();
        return;
    }
    // Stops re-entry when something in layout() invalidates this cell and then asks for its frame.
    if (m_layoutInProgress)
        return;
    m_layoutInProgress = 1;
    // Set before layout(), so that frame() and bounds() asked from inside it return the stored
    // rectangles instead of starting over, and an invalidation made during it is not overwritten
    // afterwards.
    m_hasValidLayout = true;
    m_awaitsWholeLayout = false;
    layout();
    m_layoutInProgress = 0;
}

void QXLayoutCell::invalidateTransform() {
    // The hook runs once for each change from valid to invalid. Cells below are not touched here;
    // the base hook is empty, so passing the change down is left to overrides.
    if (!m_hasValidTransform)
        return;
    m_hasValidTransform = false;
    transformDidInvalidate();
}

namespace {

// Whether a transform only translates: then its offset alone gives it back whole, to the sign of its zeros.
bool isTranslation(const platform::AffineTransform& t) {
    // A negative zero compares equal to 0, hence the separate sign tests: a transform with m12 of
    // -0.0 is kept whole instead of being reduced to its offset.
    return t.m11 == 1 && t.m22 == 1 && t.m12 == 0 && t.m21 == 0 && !std::signbit(t.m12) && !std::signbit(t.m21);
}

// AffineTransform::translate of the translation by `offset`, computed as it computes it: the same bits.
Point translatedOffset(Point offset, double x, double y) {
    // The products with 1.0 and 0.0 must stay. Adding 0.0 turns -0.0 into 0.0, and an infinite x
    // makes the second coordinate NaN, so a shortened sum would give other bits.
    return {x * 1.0 + y * 0.0 + offset.x, x * 0.0 + y * 1.0 + offset.y};
}

// A size through a translation, computed as AffineTransform::transformSize computes it.
Size translatedSize(Size size) {
    return {size.width * 1.0 + size.height * 0.0, size.width * 0.0 + size.height * 1.0};
}

} // namespace

void QXLayoutCell::calculateTransform() {
    if (!m_hasValidLayout)
        performLayout();
    // Most cells are placed by translations alone within a parent placed so: the offset follows from the parent's
    // without building transforms.
    if (m_parent && !(m_bounds.size != m_frame.size && m_frame.size.width != 0 && m_frame.size.height != 0)) {
        // Recurses upward until it meets a parent with a valid transform or a cell without a
        // parent.
        if (!m_parent->m_hasValidTransform)
            m_parent->calculateTransform();
        if (!m_parent->m_scaledTransforms) {
            const Point placed = translatedOffset(m_parent->m_canvasOffset, m_frame.origin.x, m_frame.origin.y);
            // With a parent offset of (100, 50), a frame origin of (20, 10) and a bounds origin of
            // (5, 0), placed is (120, 60) and the result (115, 60).
            m_canvasOffset = translatedOffset(placed, -m_bounds.origin.x, -m_bounds.origin.y);
            // A null pointer is what marks a cell as purely translated, here and for its children,
            // so an earlier scaled pair must go.
            m_scaledTransforms.reset();
            m_hasValidTransform = true;
            return;
        }
    }
    // Without a parent t stays as constructed: the root's own frame and bounds play no part in its
    // transform.
    platform::AffineTransform t;
    if (m_parent) {
        t = m_parent->transLocalToCanvas();
        t.translate(m_frame.origin.x, m_frame.origin.y);
        t.translate(-m_bounds.origin.x, -m_bounds.origin.y);
        // A zero width or height leaves the scale out, as both are divisors.
        if (m_bounds.size != m_frame.size && m_frame.size.width != 0 && m_frame.size.height != 0)
            t.scale(m_bounds.size.width / m_frame.size.width, m_bounds.size.height / m_frame.size.height);
    }
    if (isTranslation(t)) {
        m_canvasOffset = {t.tX, t.tY};
        m_scaledTransforms.reset();
    } else {
        // In this branch m_canvasOffset keeps its old value, so readers must test
        // m_scaledTransforms before using the offset.
        if (!m_scaledTransforms)
            m_scaledTransforms = std::make_unique<Transforms>();
        m_scaledTransforms->localToCanvas = t;
        m_scaledTransforms->canvasToLocal = t.inverted();
    }
    m_hasValidTransform = true;
}

platform::AffineTransform QXLayoutCell::transLocalToCanvas() {
    if (!m_hasValidTransform)
        calculateTransform();
    return m_scaledTransforms ? m_scaledTransforms->localToCanvas
                              : platform::AffineTransform::translation(m_canvasOffset.x, m_canvasOffset.y);
}

platform::AffineTransform QXLayoutCell::transCanvasToLocal() {
    if (!m_hasValidTransform)
        calculateTransform();
    return m_scaledTransforms ? m_scaledTransforms->canvasToLocal
                              : platform::AffineTransform::translation(m_canvasOffset.x, m_canvasOffset.y).inverted();
}

void QXLayoutCell::setNeedsDisplay() {
    // Does not force a layout or a transform: a cell with either one invalid asks for no redraw.
    if (!m_hasValidLayout || !m_hasValidTransform || !m_context || !m_context->view())
        return;
    Rect rect = m_context->convertRectFromCell(m_bounds, this);
    if (rect.intersects(m_context->view()->visibleRect()))
        m_context->view()->setNeedsDisplayInRect(rect);
}

// A cell placed by translations maps a point or a size to the canvas as its translation does, with the same
// arithmetic, without making the transform.
Point QXLayoutCell::pointInCanvas(Point point) {
    if (!m_hasValidTransform)
        calculateTransform();
    return m_scaledTransforms ? m_scaledTransforms->localToCanvas.transformPoint(point)
                              : translatedOffset(m_canvasOffset, point.x, point.y);
}

Size QXLayoutCell::sizeInCanvas(Size size) {
    // A translation leaves sizes unchanged, but whether the cell is scaled is known only once its
    // transform is valid.
    if (!m_hasValidTransform)
        calculateTransform();
    return m_scaledTransforms ? m_scaledTransforms->localToCanvas.transformSize(size) : translatedSize(size);
}

Point QXLayoutCell::convertPointToCell(Point point, QXLayoutCell* cell) {
    // For a cell at canvas offset (100, 50) and a target at (30, 20), the local point (10, 10)
    // becomes (110, 60) on the canvas and (80, 40) in the target.
    Point p = pointInCanvas(point);
    return cell ? cell->transCanvasToLocal().transformPoint(p) : p;
}

Size QXLayoutCell::convertSizeToCell(Size size, QXLayoutCell* cell) {
    Size s = sizeInCanvas(size);
    return cell ? cell->transCanvasToLocal().transformSize(s) : s;
}

// Each transform is looked up once for both corners' values.
Rect QXLayoutCell::convertRectToCell(const Rect& rect, QXLayoutCell* cell) {
    if (!m_hasValidTransform)
        calculateTransform();
    Rect r;
    if (m_scaledTransforms) {
        r = {m_scaledTransforms->localToCanvas.transformPoint(rect.origin),
             m_scaledTransforms->localToCanvas.transformSize(rect.size)};
    } else {
        r = {translatedOffset(m_canvasOffset, rect.origin.x, rect.origin.y), translatedSize(rect.size)};
    }
    if (!cell)
        return r;
    const platform::AffineTransform toCell = cell->transCanvasToLocal();
    return {toCell.transformPoint(r.origin), toCell.transformSize(r.size)};
}

Point QXLayoutCell::convertPointFromCell(Point point, QXLayoutCell* cell) {
    Point p = cell ? cell->transLocalToCanvas().transformPoint(point) : point;
    return transCanvasToLocal().transformPoint(p);
}

Size QXLayoutCell::convertSizeFromCell(Size size, QXLayoutCell* cell) {
    Size s = cell ? cell->transLocalToCanvas().transformSize(size) : size;
    return transCanvasToLocal().transformSize(s);
}

Rect QXLayoutCell::convertRectFromCell(const Rect& rect, QXLayoutCell* cell) {
    return {convertPointFromCell(rect.origin, cell), convertSizeFromCell(rect.size, cell)};
}

Size QXLayoutCell::currentPixelSize() {
    return m_context ? m_context->convertSizeToCell({1, 1}, this) : Size{1, 1};
}

Rect QXLayoutCell::unionRectForCells(const std::vector<std::shared_ptr<QXLayoutCell>>& cells) {
    Rect result;
    // Visibility is asked before frame(), which may lay the cell out.
    for (const auto& cell : cells)
        if (cell->isVisible())
            result = result.united(cell->frame());
    return result;
}

// Cells of one node (a branch's group, branch and title cells) share the style their parent found.
const std::shared_ptr<QXStyleNode>& QXLayoutCell::findStyle() const {
    // A lookup that finds nothing is not remembered and runs again at the next request.
    if (!m_style && m_context && m_node) {
        if (m_parent && m_parent->m_node == m_node)
            m_style = m_parent->style();
        else
            m_style = m_context->styleForNode(m_node.get());
    }
    return m_style;
}

bool QXLayoutCell::isSelected() const {
    return m_context && m_context->selection() && m_context->selection()->containsNode(m_node.get());
}

bool QXLayoutCell::isHighlighted() const {
    return m_context && m_context->highlights() && m_context->highlights()->containsNode(m_node.get());
}

platform::Point QXLayoutCell::convertEventLocation(const platform::Event& event) {
    platform::Point point = event.locationInWindow();
    // Without a context the window location is returned unconverted.
    if (!m_context)
        return point;
    if (auto* owner = m_context->view())
        point = owner->convertPointFromWindow(point);
    return m_context->convertPointToCell(point, this);
}

std::optional<platform::Event> QXLayoutCell::peekMouseUpOrDrag(const platform::Event& press) {
    using namespace platform;
    if (!press.window())
        return std::nullopt;
    constexpr EventMask mask =
        eventMaskFromType(EventType::LeftMouseUp) | eventMaskFromType(EventType::LeftMouseDragged);
    // A press held this long without a move is a drag.
    constexpr double holdSeconds = 0.5;
    auto& app = Application::shared();
    // The event stays queued, so whoever handles the press next still receives it.
    std::optional<Event> next = app.nextEventMatchingMask(mask, holdSeconds, false);
    if (!next) {
        // A busy program reads input late: the release of a quick click may not be read yet. The window system
        // says whether the button is still down; the input it sent before that answer is then read by a look that
        // does not wait. Nothing read and the button down is a hold (the down of a double click's second press
        // comes after its first release, read by then); released, the release is on its way.
        const bool held = app.backend().isLeftMouseButtonDown(*press.window()).value_or(true);
        // An unknown button state counted as held above, so the five-second wait is used only
        // after a reported release. The limit keeps a lost release from blocking for good.
        next = app.nextEventMatchingMask(mask, 0, false);
        if (!next && !held)
            next = app.nextEventMatchingMask(mask, 5, false);
    }
    // The release ends a hold when it came later than that after the press, by the times the window system gave.
    if (next && next->type() == EventType::LeftMouseUp && press.timestamp() > 0 && next->timestamp() > 0 &&
        next->timestamp() - press.timestamp() > holdSeconds)
        return std::nullopt;
    // For a press at 10.0 seconds, a release at 10.4 is returned and one at 10.7 has already ended
    // as none. If either time is zero the comparison is skipped.
    return next;
}

bool QXLayoutCell::trackFloatingPress(const platform::Event& event) {
    using namespace platform;
    if (!m_context)
        return false;
    const uint64_t flags = event.modifierFlags();
    if (flags & (ControlKeyMask | AlternateKeyMask | CommandKeyMask))
        return false;
    const auto& current = m_context->selection();
    if (flags & ShiftKeyMask) {
        m_context->setSelection(current ? QXSelection::selectionByTriggeringNode(current, m_node)
                                        : QXSelection::selectionWithNode(m_node));
        return true;
    }
    std::optional<Event> next = peekMouseUpOrDrag(event);
    if (next && next->type() == EventType::LeftMouseUp) {
        if (isSelected() && current && current->count() == 1)
            return false;
        m_context->setSelection(QXSelection::selectionWithNode(m_node));
        return true;
    }
    // A cell already selected keeps the whole selection, other nodes included.
    if (!isSelected())
        m_context->setSelection(QXSelection::selectionWithNode(m_node));
    // Passes the original press; the drag that was looked at is still in the queue.
    QXToolManager::sharedManager().activateToolNamed("QXDragFloatingTool", shared_from_this(), m_context, event);
    return true;
}

void QXLayoutCell::display() {
    auto* graphics = platform::Graphics::current();
    if (!graphics || !m_context)
        return;
    platform::Graphics::StateGuard guard(*graphics);
    // The context's transform goes first, so points from draw() pass through the cell's transform
    // and then the context's.
    graphics->concat(m_context->transCanvasToView());
    graphics->concat(transLocalToCanvas());
    draw();
}

void QXDropCell(std::shared_ptr<QXLayoutCell>& slot) {
    if (slot) {
        slot->invalidate();
        slot.reset();
    }
}
