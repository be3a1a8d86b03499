/*
 * Keeps two ordered lists of cell pointers, one painted back to front and one searched front to
 * back, and uses them for drawing, bounds and mouse routing. reloadCellStacks sorts the visible
 * cells of the branch, floating and connection layers into categories and joins those in paint
 * order; reloadStacks then puts the selection's cells on top. Layout and model changes only drop
 * the lists, and the next drawStack or hitStack call rebuilds them. Points travel from view to
 * canvas to cell through two cached transforms. The lists hold bare pointers, so drawing, hit
 * testing and mouse tracking work on a copy.
 */
#include "canvas/QXBranchCell.h"
#include "canvas/QXBranchGroupCell.h"
#include "canvas/QXConnectionCell.h"
#include "canvas/QXLayoutContext.h"
#include "canvas/QXLayoutContextOwner.h"
#include "canvas/QXLayoutGroupCell.h"
#include "canvas/QXPictureCell.h"
#include "canvas/QXShapeInk.h"
#include "canvas/QXTextCell.h"
#include "canvas/QXTimelineBarCell.h"
#include "canvas/QXTimelineBranchCell.h"
#include "canvas/QXTimelineCell.h"
#include "canvas/QXTimelineRulerCell.h"
#include "canvas/QXUnseenInk.h"
#include "model/QXBranchNode.h"
#include "model/QXConnectionNode.h"
#include "model/QXDocumentNode.h"
#include "model/QXFloatingReferenceNode.h"
#include "model/QXStyleNode.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Exception.h"
#include "platform/graphics/BezierPath.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/Event.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

using platform::Point;
using platform::Rect;
using platform::Size;

namespace {

// These values index the local lists array of reloadCellStacks, whose size must match their
// number. Their order is not the paint order: the append calls at the end of that method decide
// it.
enum Category { Branches, Groups, Boundaries, BranchConnections, OtherConnections, FloatingPictures, FloatingComments };

// A null cell counts as not contained, so callers can pass the result of a failed lookup directly.
// The search is linear.
bool contains(const std::vector<QXLayoutCell*>& list, const QXLayoutCell* cell) {
    return cell && std::find(list.begin(), list.end(), cell) != list.end();
}

} // namespace

// The mask is read while the stacks are built, so a change has to get them dropped: the reload
// marked here ends in a layout that calls invalidateDrawStack.
void QXLayoutContext::setDrawMask(int32_t mask) {
    if (mask == m_drawMask)
        return;
    m_drawMask = mask;
    postReloadBranches();
}

// The reference points into m_drawStack, which invalidateDrawStack empties. Copy the list before
// calling cell code that may cause a layout or invalidate a cell.
const std::vector<QXLayoutCell*>& QXLayoutContext::drawStack() {
    if (!m_drawStack || !m_selectionStacked)
        reloadStacks();
    return *m_drawStack;
}

// Both stacks are built together, so an empty m_drawStack stands for a missing hit stack too; an
// empty m_hitStack alone just means that nothing can be hit.
const std::vector<QXLayoutCell*>& QXLayoutContext::hitStack() {
    if (!m_drawStack || !m_selectionStacked)
        reloadStacks();
    return m_hitStack;
}

// Collects a group and its descendants, parents before children. With iterateOnly set, groups are
// passed through without being collected until the focused branch is met; from there the flag is
// off for that subtree only, since each call has its own copy. An invisible group, or a collapsed
// one above the focused branch, ends the walk there.
void QXLayoutContext::walkRootGroup(QXBranchGroupCell* group, bool iterateOnly, std::vector<QXLayoutCell*> lists[]) {
    if (!group->isVisible())
        return;
    if (!iterateOnly || group->node() == focusedBranch()) {
        if (group->branchCell())
            lists[Branches].push_back(group->branchCell());
        lists[Groups].push_back(group);
        // The cell first: a group without one has no boundary drawn, and asking its style takes longer.
        if (group->boundaryCell() && group->hasBoundary())
            lists[Boundaries].push_back(group->boundaryCell());
        iterateOnly = false;
    }
    // A group without cells has nothing below it to walk: its style is not asked whether it is collapsed.
    if (group->cells().empty() || group->isCollapsed())
        return;
    for (const auto& cell : group->cells())
        if (auto* sub = QXBranchGroupCell::groupOf(cell.get()))
            walkRootGroup(sub, iterateOnly, lists);
}

// Rulers and the timeline itself go in with the boundaries, so they are painted at the bottom and
// left out of the hit stack. The bars join the branches, which are painted last of the cells and
// can be hit. The focused branch is not considered: the groups are walked with iterateOnly off.
void QXLayoutContext::walkTimeline(QXTimelineCell* timeline, std::vector<QXLayoutCell*> lists[]) {
    for (const auto& ruler : timeline->rulerCells())
        lists[Boundaries].push_back(ruler.get());
    lists[Boundaries].push_back(timeline);
    for (const auto& bar : timeline->bandsCells())
        lists[Branches].push_back(bar.get());
    for (const auto& cell : timeline->branchGroupCells())
        walkRootGroup(cell.get(), false, lists);
    if (auto* root = timeline->rootBranchCell())
        walkRootGroup(root, false, lists);
}

// Works in two steps: the layers' cells, rebuilt only when m_drawStack is empty, then the
// selection's cells on top. With 50 cells and 3 selection cells stacked, a new selection of 2 cuts
// the list back to 50 and leaves it at 52.
void QXLayoutContext::reloadStacks() {
    // The selection comes last in both stacks: a new selection over the same cells keeps the rest.
    if (m_drawStack) {
        m_drawStack->resize(m_drawStackCellCount);
        m_hitStack.resize(m_hitStackCellCount);
    } else {
        reloadCellStacks();
    }
    // Counted before the selection is pushed: these are the lengths the next call cuts back to.
    // createLaidOut also hands the draw count to its cell index, to tell the cells from the
    // selection.
    m_drawStackCellCount = m_drawStack->size();
    m_hitStackCellCount = m_hitStack.size();
    if (m_drawMask & QXDrawSelection && m_selectionLayer)
        for (const auto& cell : m_selectionLayer->cells()) {
            m_drawStack->push_back(cell.get());
            m_hitStack.push_back(cell.get());
        }
    m_selectionStacked = true;
}

// Fills the category lists layer by layer, then joins them. The branch layer must come first,
// because a floating cell or a connection is kept according to whether the branch it points to is
// already in the Branches list. Floating cells in turn come before connections, which look for
// their owner there.
void QXLayoutContext::reloadCellStacks() {
    std::vector<QXLayoutCell*> lists[7];
    // Each branch shown has its group cell named after its node.
    lists[Branches].reserve(m_namedCells.size());
    lists[Groups].reserve(m_namedCells.size());
    auto* focused = focusedBranch();
    if (m_branchLayer) {
        for (const auto& cell : m_branchLayer->cells()) {
            // With a focused branch, each other root is walked in iterateOnly mode, since the
            // focused one may lie deeper inside it. Without one, everything visible is collected.
            if (auto* group = dynamic_cast<QXBranchGroupCell*>(cell.get()); group && cell->isVisible())
                walkRootGroup(group, focused && focused != group->node(), lists);
            else if (auto* timeline = dynamic_cast<QXTimelineCell*>(cell.get()); timeline && cell->isVisible())
                walkTimeline(timeline, lists);
        }
    }
    if (m_floatingLayer) {
        for (const auto& cell : m_floatingLayer->cells()) {
            if (!cell->isVisible())
                continue;
            QXNode* target = nullptr;
            if (auto* node = dynamic_cast<QXFloatingReferenceNode*>(cell->node()))
                target = node->floatingTargetNode();
            // A floating cell with a target is shown only together with that target's branch cell,
            // so it vanishes when the branch is collapsed, hidden or out of focus. One without a
            // target is shown as long as no branch is focused.
            bool qualifies = target ? contains(lists[Branches], branchCellForNode(target)) : !focused;
            if (!qualifies)
                continue;
            if (dynamic_cast<QXPictureCell*>(cell.get()))
                lists[FloatingPictures].push_back(cell.get());
            else if (dynamic_cast<QXTextCell*>(cell.get()))
                lists[FloatingComments].push_back(cell.get());
        }
    }
    // With a partial mask the bit alone decides. With the full mask the document's style overrides
    // it, so users of the full mask follow the document's own setting.
    bool showConnections = m_drawMask & QXDrawBranchConnections;
    if (m_drawMask == QXDrawMaskAll)
        if (auto style = styleForNode(m_documentNode.get()))
            showConnections = style->documentShowsBranchConnections();
    if (m_connectionLayer) {
        for (const auto& cell : m_connectionLayer->cells()) {
            // Laid out before its visibility is asked, so that the answer belongs to the current
            // layout.
            cell->performLayoutIfNeeded();
            if (!cell->isVisible())
                continue;
            auto* connection = dynamic_cast<QXConnectionCell*>(cell.get());
            QXNode* owner = cell->node() ? cell->node()->parentNode() : nullptr;
            auto target =
                connection && connection->connectionNode() ? connection->connectionNode()->targetNode() : nullptr;
            auto* targetCell = target ? branchCellForNode(target.get()) : nullptr;
            // A connection between branches needs both ends on show. A missing owner or target
            // gives a null branch cell, which contains refuses.
            if (connection && connection->isBranchConnection()) {
                if (showConnections && contains(lists[Branches], branchCellForNode(owner)) &&
                    contains(lists[Branches], targetCell))
                    lists[BranchConnections].push_back(cell.get());
            } else if (owner && (owner->isPicture() || owner->isComment())) {
                // A floating's connection joins its owner's list, behind the pictures or comments
                // already there. It is thus painted above them, and the same mask bit shows or
                // hides both.
                auto& list = lists[owner->isPicture() ? FloatingPictures : FloatingComments];
                if (contains(list, cellForNode(owner)) && contains(lists[Branches], targetCell))
                    list.push_back(cell.get());
            } else {
                // These are painted but not appended to the hit stack, so the mouse passes through
                // them.
                lists[OtherConnections].push_back(cell.get());
            }
        }
    }
    std::vector<QXLayoutCell*> draw, hit;
    size_t count = 0;
    // The total over all categories is an upper bound for either stack, so the appends below do
    // not reallocate.
    for (const auto& list : lists)
        count += list.size();
    draw.reserve(count);
    hit.reserve(count);
    auto append = [](std::vector<QXLayoutCell*>& to, const std::vector<QXLayoutCell*>& from) {
        to.insert(to.end(), from.begin(), from.end());
    };
    // The first list appended lies at the bottom. The hit stack repeats this order without
    // boundaries and other connections; keep the two in step, or a click would reach a different
    // cell than the one seen on top.
    append(draw, lists[Boundaries]);
    append(draw, lists[OtherConnections]);
    if (showConnections)
        append(draw, lists[BranchConnections]);
    if (m_drawMask & QXDrawFloatingPictures)
        append(draw, lists[FloatingPictures]);
    if (m_drawMask & QXDrawFloatingComments)
        append(draw, lists[FloatingComments]);
    append(draw, lists[Groups]);
    append(draw, lists[Branches]);
    if (showConnections)
        append(hit, lists[BranchConnections]);
    if (m_drawMask & QXDrawFloatingPictures)
        append(hit, lists[FloatingPictures]);
    if (m_drawMask & QXDrawFloatingComments)
        append(hit, lists[FloatingComments]);
    append(hit, lists[Groups]);
    append(hit, lists[Branches]);
    m_drawStack = std::move(draw);
    m_hitStack = std::move(hit);
}

// Drops everything derived from the set of cells or their places, including the index and bounds
// that createLaidOut prepared. Nothing is rebuilt here: the display request leads to the next
// drawStack call.
void QXLayoutContext::invalidateDrawStack() {
    m_drawStack.reset();
    m_preparedCellIndex.reset();
    m_preparedVisibleCellsBounds.reset();
    m_hitStack.clear();
    m_selectionStacked = false;
    if (m_view)
        m_view->setNeedsDisplay();
}

// Keeps the other cells' part of the stacks. Pointers to old selection cells may remain at the end
// until drawStack or hitStack cuts them off, so read the stacks through those two.
void QXLayoutContext::invalidateSelectionStack() {
    m_selectionStacked = false;
    if (m_view)
        m_view->setNeedsDisplay();
}

// Without an owner nobody else triggers the layout, so it is done here first. The stack is copied
// because display runs cell code.
void QXLayoutContext::drawRect(const Rect& rect) {
    PLATFORM_PARAMETER_ASSERT(m_layoutNode);
    if (!m_view)
        performLayoutIfNeeded();
    auto stack = drawStack();
    drawBackgroundInRect(rect);
    if (m_averagesTinyShapes)
        m_shapeInk = std::make_unique<QXShapeInk>();
    // The averages hold styles by address: they end with the pass.
    struct EndOfPass {
        // A reference to the member, so that the destructor clears it on leaving the method, also
        // when a cell's display throws.
        std::unique_ptr<QXShapeInk>& ink;
        ~EndOfPass() { ink.reset(); }
    } endOfPass{m_shapeInk};
    // In a bitmap, a cell whose ink would cover too little of any pixel to change it is not drawn: most cells of a
    // large map's preview.
    // Each cell draws in a state of its own: the output's scale is the same for all.
    const double viewScale = QXCanvasViewScale(*this);
    auto* graphics = platform::Graphics::current();
    const double pixels = graphics ? graphics->pixelsPerUnit() : 0;
    for (auto* cell : stack) {
        const Rect box = cell->convertRectToCell(cell->bounds(), nullptr);
        if (box.intersects(rect) && !QXInkIsUnseenAt(box, QXCellInkMargin, viewScale, pixels))
            cell->display();
    }
}

void QXLayoutContext::display() {
    PLATFORM_PARAMETER_ASSERT(m_view);
    PLATFORM_PARAMETER_ASSERT(m_layoutNode);
    auto stack = drawStack();
    // Asking a cell for its bounds can lead to a layout that drops the stacks. The copied pointers
    // may then be stale, so the loop stops and the stack is taken afresh before drawing starts.
    for (auto* cell : stack) {
        cell->bounds();
        if (!m_drawStack)
            break;
    }
    stack = drawStack();
    // The canvas rectangle is converted to view coordinates, as is each cell's box below before
    // the owner is asked whether it needs drawing.
    drawBackgroundInRect(convertRectFromCell(m_canvasBounds, nullptr));
    for (auto* cell : stack)
        if (m_view->needsToDrawRect(convertRectFromCell(cell->bounds(), cell)))
            cell->display();
}

// The page colour is filled first and the tile laid over it. Without a current graphics nothing is
// drawn.
void QXLayoutContext::drawBackgroundInRect(const Rect& rect) {
    PLATFORM_PARAMETER_ASSERT(m_layoutNode);
    auto* graphics = platform::Graphics::current();
    if (!graphics)
        return;
    if (m_drawMask & QXDrawPageBackground)
        if (auto color = documentPageColor()) {
            graphics->setFillColor(*color);
            graphics->fillRect(rect);
        }
    auto style = styleForNode(m_documentNode.get());
    auto tileName = style ? style->documentPageTile() : std::nullopt;
    auto tile = tileName ? backgroundForName(*tileName) : std::nullopt;
    if (!tile)
        return;
    // The tile keeps its size on screen whatever the zoom.
    platform::Size size = convertSizeFromCell(tile->size(), nullptr);
    // A transform that flips an axis yields a negative length, hence the absolute value; rounding
    // up gives whole units. A converted height of -63.2 becomes 64.
    tile->setSize({std::ceil(float(std::abs(size.width))), std::ceil(float(std::abs(size.height)))});
    platform::Graphics::StateGuard guard(*graphics);
    graphics->setCompositingOperation(platform::CompositingOperation::SourceOver);
    graphics->setFillColor(platform::Color::withPatternImage(*tile));
    graphics->fillRect(rect);
}

// Tries the three types in order; an empty path, or a load that leaves the image empty, passes on
// to the next. Only images found are cached, so an unknown name is looked up again at each call.
std::optional<platform::Image> QXLayoutContext::backgroundForName(const std::string& name) {
    auto it = m_cachedTile.find(name);
    if (it != m_cachedTile.end())
        return it->second;
    std::optional<platform::Image> image;
    for (const char* type : {"png", "jpg", "tiff"}) {
        std::string path = platform::Bundle::main().pathForResource(name, type, "Backgrounds");
        if (!path.empty() && (image = platform::Image::withContentsOfFile(path)))
            break;
    }
    if (image)
        m_cachedTile.emplace(name, image);
    return image;
}

std::optional<platform::Color> QXLayoutContext::documentPageColor() const {
    auto style = m_documentNode ? m_documentNode->style() : nullptr;
    return style ? style->documentPageColor() : std::nullopt;
}

// The page colour is stored opaque: a colour with alpha 0.4 keeps its components and gets alpha 1.
// Without a document or style the call has no effect.
void QXLayoutContext::setDocumentPageColor(const platform::Color& color) {
    auto style = m_documentNode ? m_documentNode->style() : nullptr;
    if (!style)
        return;
    style->setDocumentPageColor(color.alphaComponent() == 1.0 ? color : color.withAlpha(1.0));
}

// The selection layer is left out, so selecting something does not by itself enlarge the canvas
// that autosizeCanvas derives from this.
Rect QXLayoutContext::cellsBounds() {
    performLayoutIfNeeded();
    Rect result;
    for (auto* layer : {m_branchLayer.get(), m_floatingLayer.get(), m_connectionLayer.get()})
        if (layer)
            result = result.united(layer->bounds());
    return result.integral();
}

// Answers with the bounds prepared by createLaidOut as long as the draw stack they came from
// stands. Otherwise it unites the boxes of the stacked cells except the selection's.
Rect QXLayoutContext::visibleCellsBounds() {
    performLayoutIfNeeded();
    if (m_preparedVisibleCellsBounds)
        return *m_preparedVisibleCellsBounds;
    Rect result;
    std::vector<QXLayoutCell*> selection;
    if (m_selectionLayer)
        for (const auto& cell : m_selectionLayer->cells())
            selection.push_back(cell.get());
    for (auto* cell : drawStack())
        if (!contains(selection, cell))
            result = result.united(cell->convertRectToCell(cell->bounds(), nullptr));
    return result.integral();
}

// Gives the canvas the size of the cells plus 80 percent of the main screen in each direction,
// with slack so that small edits do not resize it.
void QXLayoutContext::autosizeCanvas() {
    if (m_canvasAutosizeDisableCount > 0)
        return;
    // cellsBounds may run a layout, and a layout ends by calling this method. The raised count
    // makes that inner call return at once.
    ++m_canvasAutosizeDisableCount;
    Rect c = cellsBounds();
    Size screen = platform::Screen::mainScreen().frame().size;
    Size m{std::floor(screen.width * 0.8), std::floor(screen.height * 0.8)};
    // Growing leaves 400 spare and shrinking 1200, both within the 0 to 1600 that is left alone,
    // so sizes do not flip back and forth. With need 2100 an old 2000 becomes 2500; with need 2000
    // an old 3000 stays, and an old 4000 becomes 3200.
    auto grow = [](double need, double old) {
        if (need > old)
            return need + 400;
        if (old > need + 1600)
            return need + 1200;
        return old;
    };
    double width = grow(c.size.width + m.width, m_canvasBounds.size.width);
    double height = grow(c.size.height + m.height, m_canvasBounds.size.height);
    // Centres the cells: content at x 100 and 1000 wide in a canvas 2400 wide puts the left edge
    // at 100 - 700 = -600, leaving 700 on the right too.
    Rect canvas(std::floor(c.origin.x - std::ceil((width - c.size.width) / 2)),
                std::floor(c.origin.y - std::ceil((height - c.size.height) / 2)), std::ceil(width), std::ceil(height));
    --m_canvasAutosizeDisableCount;
    if (canvas != m_canvasBounds) {
        m_canvasBounds = canvas;
        invalidateTransform();
    }
}

// Each call must match an earlier increase of the count. The one that reaches zero runs a layout,
// whose last steps include the sizing skipped meanwhile.
void QXLayoutContext::enableCanvasAutosize() {
    if (--m_canvasAutosizeDisableCount == 0 && m_layoutNode)
        performLayout();
}

// Both are dropped together, since one is computed as the inverse of the other.
void QXLayoutContext::invalidateTransform() {
    m_transCanvasToView.reset();
    m_transViewToCanvas.reset();
}

// Without an owner, or when it has no transform to give, the default transform is used and cached
// until invalidateTransform.
const platform::AffineTransform& QXLayoutContext::transCanvasToView() {
    if (!m_transCanvasToView) {
        std::optional<platform::AffineTransform> t = m_view ? m_view->documentViewTransform() : std::nullopt;
        m_transCanvasToView = t.value_or(platform::AffineTransform());
    }
    return *m_transCanvasToView;
}

const platform::AffineTransform& QXLayoutContext::transViewToCanvas() {
    if (!m_transViewToCanvas)
        m_transViewToCanvas = transCanvasToView().inverted();
    return *m_transViewToCanvas;
}

// Goes from view to canvas, then to the cell's own space. A null cell stops at canvas coordinates;
// the other conversions follow the same rule.
Point QXLayoutContext::convertPointToCell(Point point, QXLayoutCell* cell) {
    Point p = transViewToCanvas().transformPoint(point);
    return cell ? cell->transCanvasToLocal().transformPoint(p) : p;
}

Size QXLayoutContext::convertSizeToCell(Size size, QXLayoutCell* cell) {
    Size s = transViewToCanvas().transformSize(size);
    return cell ? cell->transCanvasToLocal().transformSize(s) : s;
}

Rect QXLayoutContext::convertRectToCell(const Rect& rect, QXLayoutCell* cell) {
    return {convertPointToCell(rect.origin, cell), convertSizeToCell(rect.size, cell)};
}

// The reverse path: from the cell to the canvas, then to the view. With a null cell the point is
// taken as canvas coordinates.
Point QXLayoutContext::convertPointFromCell(Point point, QXLayoutCell* cell) {
    Point p = cell ? cell->transLocalToCanvas().transformPoint(point) : point;
    return transCanvasToView().transformPoint(p);
}

Size QXLayoutContext::convertSizeFromCell(Size size, QXLayoutCell* cell) {
    Size s = cell ? cell->transLocalToCanvas().transformSize(size) : size;
    return transCanvasToView().transformSize(s);
}

Rect QXLayoutContext::convertRectFromCell(const Rect& rect, QXLayoutCell* cell) {
    return {convertPointFromCell(rect.origin, cell), convertSizeFromCell(rect.size, cell)};
}

// Searches from the end, where the cells painted last lie, so the topmost match wins. The filter
// is asked before the hit test, which saves converting the point for cells the caller does not
// want. The point is in view coordinates.
QXLayoutCell* QXLayoutContext::hitCell(Point point, const std::function<bool(QXLayoutCell*)>& accept) {
    performLayoutIfNeeded();
    auto stack = hitStack();
    for (auto it = stack.rbegin(); it != stack.rend(); ++it)
        if (accept(*it) && (*it)->hitTest(convertPointToCell(point, *it)))
            return *it;
    return nullptr;
}

// Branch cells are accepted as well and answer with their title cell, so a text cell lying beneath
// a branch is not returned through it. A miss gives null through the casts.
QXTextCell* QXLayoutContext::textCellAtPoint(Point point) {
    auto* cell = hitCell(point, [](QXLayoutCell* c) {
        return dynamic_cast<QXBranchCell*>(c) != nullptr || dynamic_cast<QXTextCell*>(c) != nullptr;
    });
    if (auto* branch = dynamic_cast<QXBranchCell*>(cell))
        return branch->titleCell();
    return dynamic_cast<QXTextCell*>(cell);
}

// A cell in skipCells is passed over rather than ending the search, so the branch beneath it can
// be found.
QXBranchCell* QXLayoutContext::branchCellAtPoint(Point point, const std::vector<QXLayoutCell*>* skipCells) {
    return dynamic_cast<QXBranchCell*>(hitCell(point, [&](QXLayoutCell* c) {
        return dynamic_cast<QXBranchCell*>(c) && !(skipCells && contains(*skipCells, c));
    }));
}

QXBranchNode* QXLayoutContext::branchNodeAtPoint(Point point) {
    auto* cell = hitCell(point, [](QXLayoutCell* c) { return c->node() && c->node()->isBranch(); });
    // The filter let through only cells whose node says it is a branch, which is what allows the
    // static cast.
    return cell ? static_cast<QXBranchNode*>(cell->node()) : nullptr;
}

QXNode* QXLayoutContext::nodeAtPoint(Point point) {
    auto* cell = hitCell(point, [](QXLayoutCell* c) { return c->node() != nullptr; });
    return cell ? cell->node() : nullptr;
}

// Picks the visible top-level group nearest to the point, measured in view units, and lets that
// group choose the parent and position. The caller's index is written only when a parent is
// returned.
QXBranchCell* QXLayoutContext::parentForBranchCell(QXBranchCell* dragged, Point point, uint64_t& index) {
    if (!m_branchLayer)
        return nullptr;
    performLayoutIfNeeded();
    QXBranchGroupCell* chosen = nullptr;
    double best = 0;
    for (const auto& cell : m_branchLayer->cells()) {
        auto* group = dynamic_cast<QXBranchGroupCell*>(cell.get());
        if (!group || !group->isVisible())
            continue;
        Rect r = convertRectFromCell(group->bounds(), group);
        // Each difference is zero inside the group's span and otherwise the gap to the nearer
        // edge: for a span of 100 to 200, x 250 gives 50. Gaps of 30 and 40 make a distance of 50.
        double dx = std::max({r.minX() - point.x, 0.0, point.x - r.maxX()});
        double dy = std::max({r.minY() - point.y, 0.0, point.y - r.maxY()});
        double distance = std::sqrt(dx * dx + dy * dy);
        if (!chosen || distance < best) {
            chosen = group;
            best = distance;
        }
        // The point lies in this group and none can be nearer, so among overlapping groups the
        // first in the layer wins.
        if (distance == 0)
            break;
    }
    if (!chosen)
        return nullptr;
    uint64_t found = std::numeric_limits<uint64_t>::max();
    auto* parent = chosen->parentForBranchCell(dragged, convertPointToCell(point, nullptr), found);
    if (parent)
        index = found;
    return parent;
}

bool QXLayoutContext::hasKeyFocus() const {
    if (!m_documentNode || m_documentNode->viewing())
        return false;
    return m_view && m_view->hasKeyFocus();
}

// --- Mouse routing

void QXLayoutContext::mouseMoved(const platform::Event& event) {
    performLayoutIfNeeded();
    Point p = event.locationInWindow();
    if (m_view)
        p = m_view->convertPointFromWindow(p);
    // A copy, because the enter, exit and move handlers below run cell code.
    const std::vector<QXLayoutCell*> stack = hitStack();
    QXLayoutCell* found = nullptr;
    for (auto it = stack.rbegin(); it != stack.rend() && !found; ++it)
        if ((*it)->bounds().contains(convertPointToCell(p, *it)) && (*it)->acceptsMouseMoves(event))
            found = *it;
    if (m_cellUnderMouse && m_cellUnderMouse != found) {
        // Cleared before the handler runs, so code called from mouseExited does not find the old
        // cell still recorded.
        QXLayoutCell* previous = std::exchange(m_cellUnderMouse, nullptr);
        previous->mouseExited(event);
    }
    if (!found)
        return;
    if (found != m_cellUnderMouse) {
        m_cellUnderMouse = found;
        found->mouseEntered(event);
    }
    // Checked again because mouseEntered may have caused the cell to be invalidated, in which case
    // cellWillInvalidate has cleared the pointer.
    if (m_cellUnderMouse)
        m_cellUnderMouse->mouseMoved(event);
}

// Moves go to mouseMoved and count as handled. Other events are offered from the top cell down
// until one takes them; false means that none did, or that the document is only being viewed.
bool QXLayoutContext::trackMouse(const platform::Event& event) {
    PLATFORM_PARAMETER_ASSERT(m_view);
    if (m_documentNode && m_documentNode->viewing())
        return false;
    if (event.type() == platform::EventType::MouseMoved) {
        mouseMoved(event);
        return true;
    }
    const Point p = m_view->convertPointFromWindow(event.locationInWindow());
    // The cells stay alive while one of them tracks, even when the model changes under it.
    std::vector<std::shared_ptr<QXLayoutCell>> snapshot;
    for (auto* cell : hitStack())
        snapshot.push_back(cell->shared_from_this());
    for (auto it = snapshot.rbegin(); it != snapshot.rend(); ++it) {
        QXLayoutCell* cell = it->get();
        // The context is checked at each step, since the tracking of a cell higher up may have
        // invalidated this one while the snapshot keeps it in memory.
        if (cell->context() && cell->bounds().contains(convertPointToCell(p, cell)) && cell->trackMouse(event))
            return true;
    }
    return false;
}
