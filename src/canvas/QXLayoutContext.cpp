/*
 * Owns the cells that show a document, in four layers for branches, floating pictures and
 * comments, connections and the selection, and a registry from node to cell. Model messages
 * typically mark what to reload and post one run-loop request; performLayout then rebuilds and
 * lays out the layers in that order, since later ones depend on earlier ones, drops stale stacks
 * and tells the observers. A context from createLaidOut is held back and posts nothing until adopt
 * gives it an owner. After invalidate there is no document or layout, and posting or asking for
 * layout returns at once.
 */
#include "canvas/QXLayoutContext.h"
#include "canvas/QXConnectionCell.h"
#include "canvas/QXTimelineCell.h"
#include "model/QXConnectionNode.h"
#include <functional>

#include "canvas/QXBranchCell.h"
#include "canvas/QXBranchGroupCell.h"
#include "canvas/QXLayoutContextOwner.h"
#include "canvas/QXLayoutGroupCell.h"
#include "canvas/QXPictureCell.h"
#include "canvas/QXSelectionCell.h"
#include "canvas/QXShapeInk.h"
#include "canvas/QXSpellChecker.h"
#include "canvas/QXTextCell.h"
#include "canvas/QXTextMeasurer.h"
#include "model/QXBranchNode.h"
#include "model/QXCommentNode.h"
#include "model/QXConnectionNode.h"
#include "model/QXDocumentNode.h"
#include "model/QXFilterNode.h"
#include "model/QXLayoutNode.h"
#include "model/QXPictureNode.h"
#include "model/QXStyleNode.h"
#include "model/QXStyleSheetNode.h"
#include "platform/foundation/Exception.h"
#include "platform/foundation/RunLoop.h"

QXLayoutContext::QXLayoutContext() = default;

// Does part of the work of invalidate, which cannot be called from here: it takes
// shared_from_this, and that throws once the last owner is gone. Layers already without a context
// are left alone.
QXLayoutContext::~QXLayoutContext() {
    platform::RunLoop::main().cancelPreviousPerformRequests(this);
    for (auto* layer : {&m_branchLayer, &m_floatingLayer, &m_connectionLayer, &m_selectionLayer})
        if (*layer && (*layer)->context())
            (*layer)->invalidate();
}

// Returns before there are cells: the first reload is posted and runs on a later turn of the main
// run loop, unless someone asks for a layout sooner.
std::shared_ptr<QXLayoutContext> QXLayoutContext::create(const std::shared_ptr<QXDocumentNode>& document,
                                                         const std::shared_ptr<QXLayoutNode>& layout,
                                                         QXLayoutContextOwner* owner) {
    auto context = make(document, layout, owner, false);
    context->postReloadBranches();
    context->sendToObservers([&](QXLayoutContextObserver& o) { o.notifiedOfLayoutContextDidInit(context.get()); });
    return context;
}

// Builds the whole layout before returning. The context is held back, so postReloadBranches only
// sets the flags, and performLayoutIfNeeded does the work on the calling thread. Call adopt
// afterwards to connect it to an owner.
std::shared_ptr<QXLayoutContext> QXLayoutContext::createLaidOut(const std::shared_ptr<QXDocumentNode>& document,
                                                                const std::shared_ptr<QXLayoutNode>& layout) {
    PLATFORM_PARAMETER_ASSERT(layout);
    auto context = make(document, layout, nullptr, true);
    context->postReloadBranches();
    context->performLayoutIfNeeded();
    // What the window asks first (the stacks, each cell's place on the canvas, the index of the cells its first
    // drawing looks up, the bounds of the cells but the selection's: those the index holds), here rather than on
    // the main thread.
    auto& index = context->m_preparedCellIndex.emplace(context->drawStack(), context->m_drawStackCellCount);
    context->m_preparedVisibleCellsBounds = index.cellsBounds().integral();
    return context;
}

// Ends the held-back state. Reload flags set meanwhile were kept although nothing was posted, so a
// pending need for layout is posted now.
void QXLayoutContext::adopt(QXLayoutContextOwner* owner) {
    if (!m_valid)
        return;
    m_heldBack = false;
    m_view = owner;
    sendToObservers([&](QXLayoutContextObserver& o) { o.notifiedOfLayoutContextDidInit(this); });
    if (needsLayout())
        postReload();
}

// The shared setup of both ways of creating a context. The held-back flag is set before anything
// that could post work, and the style sheet before styleForNode, which asserts it.
std::shared_ptr<QXLayoutContext> QXLayoutContext::make(const std::shared_ptr<QXDocumentNode>& document,
                                                       const std::shared_ptr<QXLayoutNode>& layout,
                                                       QXLayoutContextOwner* owner, bool heldBack) {
    PLATFORM_PARAMETER_ASSERT(document);
    auto context = std::make_shared<QXLayoutContext>();
    context->m_heldBack = heldBack;
    context->m_valid = true;
    context->m_view = owner;
    context->m_layoutNode = layout;
    context->m_layoutName = layout ? layout->layoutName() : std::string();
    context->m_documentNode = document;
    // A layout brings its own style sheet; the document's is used only without a layout.
    context->m_styleSheet = layout ? layout->styleSheet() : document->styleSheet();
    if (auto style = context->styleForNode(document.get()))
        context->m_compactLayout = style->documentLayoutCompact();
    document->addToObservers(context);
    if (auto* focused = document->focusedBranch())
        context->setFocusedBranch(focused);
    // Assigned directly, because setDrawMask would also ask for a reload, which the callers do
    // themselves.
    context->m_drawMask = QXDrawMaskAll;
    return context;
}

// Ends the use of the context while others may still hold it. The order matters: pending requests
// are cancelled, observers are told while document and cells are still in place, then the layers
// end, and only then are the references dropped. A second call does nothing.
void QXLayoutContext::invalidate() {
    if (!m_valid)
        return;
    // Observers told below may let go of the last outside reference; this one keeps the members
    // valid until the method returns.
    auto keep = shared_from_this();
    platform::RunLoop::main().cancelPreviousPerformRequests(this);
    m_performLayoutPosted = m_reloadPosted = false;
    if (m_documentNode)
        m_documentNode->removeFromObservers(this);
    sendToObservers([&](QXLayoutContextObserver& o) { o.notifiedOfLayoutContextWillInvalidate(this); });
    m_observers.clear();
    // Emptied first, so that the cells ending below do not each look themselves up in it; held until they ended.
    const auto namedCells = std::exchange(m_namedCells, {});
    forgetIdentifierIndex();
    for (auto* layer : {&m_branchLayer, &m_floatingLayer, &m_connectionLayer, &m_selectionLayer})
        if (*layer)
            (*layer)->invalidate();
    m_valid = false;
    m_view = nullptr;
    m_layoutNode.reset();
    m_documentNode.reset();
    m_styleSheet.reset();
    m_levelStyles.fill(nullptr);
    // A new selection rather than null, since setSelection and notifiedOfNodeDetach use
    // m_selection without checking it.
    m_selection = QXSelection::selection();
    m_highlights.reset();
    m_sourceBranch.reset();
    m_filter.reset();
    m_filterHiddenNodes.clear();
    m_filterMatchedNodes.clear();
    m_filterMatchedSet.clear();
    m_drawStack.reset();
    m_preparedCellIndex.reset();
    m_preparedVisibleCellsBounds.reset();
    m_hitStack.clear();
    m_cellUnderMouse = nullptr;
}

// Removes what refers to a cell that is about to end: registry entry, index entry, stacks and the
// cell under the mouse. The registry entry goes only if it still holds this very cell, so a newer
// cell registered for the same node stays.
void QXLayoutContext::cellWillInvalidate(QXLayoutCell* cell) {
    if (auto* node = cell->node(); node && m_namedCells.erase(node, cell) && m_nodesByIdentifierMade) {
        // Another node may have taken over the same identifier in the index, so the entry is
        // removed only when it names this node.
        auto named = m_nodesByIdentifier.find(node->storedId());
        if (named != m_nodesByIdentifier.end() && named->second == node)
            m_nodesByIdentifier.erase(named);
    }
    // The stacks hold bare pointers. For a cell somewhere below the selection layer only the
    // selection's part is redone; for others the whole stacks go.
    if (m_drawStack) {
        bool selected = false;
        for (auto* above = cell->parent(); above && !selected; above = above->parent())
            selected = above == m_selectionLayer.get();
        if (selected)
            invalidateSelectionStack();
        else
            invalidateDrawStack();
    }
    if (cell == m_cellUnderMouse)
        m_cellUnderMouse = nullptr;
}

// Compactness affects the whole arrangement, so a change marks each layer for reload.
void QXLayoutContext::setCompactLayout(bool flag) {
    if (flag == m_compactLayout)
        return;
    m_compactLayout = flag;
    invalidateAll();
}

// Falls back to the shared measurer as long as the context has not been given its own.
QXTextMeasurer& QXLayoutContext::textMeasurer() const {
    return m_textMeasurer ? *m_textMeasurer : QXTextMeasurer::shared();
}

// Text sizes feed into the layout, so a valid context reloads everything. Before make has set
// m_valid, or after invalidate, the measurer is only stored.
void QXLayoutContext::setTextMeasurer(std::shared_ptr<QXTextMeasurer> measurer) {
    m_textMeasurer = std::move(measurer);
    if (m_valid)
        invalidateAll();
}

QXSpellChecker& QXLayoutContext::spellChecker() const {
    return m_spellChecker ? *m_spellChecker : QXSpellChecker::shared();
}

// Unlike a new text measurer, a new checker is only stored and marks nothing for layout.
void QXLayoutContext::setSpellChecker(std::shared_ptr<QXSpellChecker> checker) {
    m_spellChecker = std::move(checker);
}

// Observers are held weakly, so registering does not keep one alive, and registering the same one
// twice has no effect.
void QXLayoutContext::addObserver(const std::shared_ptr<QXLayoutContextObserver>& observer) {
    for (auto& existing : m_observers)
        if (existing.lock() == observer)
            return;
    m_observers.push_back(observer);
}

// Also sweeps out entries whose observer has ended.
void QXLayoutContext::removeObserver(const QXLayoutContextObserver* observer) {
    std::erase_if(m_observers, [&](const auto& weak) {
        auto strong = weak.lock();
        return !strong || strong.get() == observer;
    });
}

// Goes through a copy, so that observers may add or remove others while being told. One removed
// during the pass but still alive gets the current message all the same; one that has ended is
// skipped.
void QXLayoutContext::sendToObservers(const std::function<void(QXLayoutContextObserver&)>& message) {
    auto observers = m_observers;
    for (auto& weak : observers)
        if (auto observer = weak.lock())
            message(*observer);
}

// --- Registry

size_t QXLayoutContext::NamedCells::home(const QXNode* node) const {
    // Fibonacci hashing: the high bits of the product mix all the bits of the address.
    const uint64_t hash = uint64_t(reinterpret_cast<uintptr_t>(node)) * 0x9E3779B97F4A7C15ull;
    // Brings the upper half of the product down and keeps as many bits as the table needs: with 16
    // slots the mask is 15 and bits 32 to 35 choose the slot.
    return size_t(hash >> 32) & m_mask;
}

// Linear probing: returns the node's slot or, if it is absent, the free slot where it belongs. The
// loop relies on at least one free slot, which the load limit provides, and on a table that is not
// empty; find and erase check the count first for that reason.
size_t QXLayoutContext::NamedCells::probe(const QXNode* node) const {
    size_t at = home(node);
    while (m_slots[at].node && m_slots[at].node != node)
        at = (at + 1) & m_mask;
    return at;
}

QXLayoutCell* QXLayoutContext::NamedCells::find(const QXNode* node) const {
    if (m_count == 0)
        return nullptr;
    const Slot& slot = m_slots[probe(node)];
    return slot.node ? slot.cell.get() : nullptr;
}

// Adds or replaces. The room check counts the node as new, so replacing in a table at its limit
// may also grow it.
void QXLayoutContext::NamedCells::assign(const QXNode* node, std::shared_ptr<QXLayoutCell> cell) {
    if ((m_count + 1) * 8 > m_slots.size() * 7)
        reserve(m_count + 1);
    // Looked up only after reserve, because growing replaces the slots and would leave an earlier
    // reference dangling.
    Slot& slot = m_slots[probe(node)];
    if (!slot.node) {
        slot.node = node;
        ++m_count;
    }
    slot.cell = std::move(cell);
}

// Returns false and changes nothing unless the node is registered with exactly this cell.
bool QXLayoutContext::NamedCells::erase(const QXNode* node, const QXLayoutCell* cell) {
    if (m_count == 0)
        return false;
    size_t hole = probe(node);
    if (!m_slots[hole].node || m_slots[hole].cell.get() != cell)
        return false;
    // The entries after the hole that would not be found past it move back into it, so that no probe stops early.
    // The cell is let go once the table is whole again.
    auto gone = std::move(m_slots[hole].cell);
    m_slots[hole].node = nullptr;
    --m_count;
    for (size_t at = (hole + 1) & m_mask; m_slots[at].node; at = (at + 1) & m_mask) {
        // Distances are taken modulo the table size, so they also hold across its end. With the
        // hole at 5 and an entry at 7, a home of 6 gives 1 < 2 and it stays; a home of 4 gives 3,
        // so it moves to 5 and slot 7 becomes the hole.
        if (((at - home(m_slots[at].node)) & m_mask) < ((at - hole) & m_mask))
            continue;
        m_slots[hole] = std::move(m_slots[at]);
        // Moving a slot empties its cell pointer but merely copies the node pointer, so the node
        // has to be cleared by hand.
        m_slots[at].node = nullptr;
        hole = at;
    }
    return true;
}

// Only grows. Sixteen slots hold up to 14 entries; asking for 15 gives 120 > 112 and doubles to
// 32, which hold 28. Doubling from 16 keeps the size a power of two, as the mask requires.
void QXLayoutContext::NamedCells::reserve(size_t count) {
    // At most seven eighths full: probes stay short.
    size_t capacity = m_slots.empty() ? 16 : m_slots.size();
    while (count * 8 > capacity * 7)
        capacity *= 2;
    if (capacity != m_slots.size())
        rehash(capacity);
}

void QXLayoutContext::NamedCells::rehash(size_t capacity) {
    auto old = std::exchange(m_slots, std::vector<Slot>(capacity));
    // Set before the entries go back in, since probe finds their new places with it.
    m_mask = capacity - 1;
    for (auto& slot : old)
        if (slot.node)
            m_slots[probe(slot.node)] = std::move(slot);
}

// Registers or replaces the cell of a node. The index is updated only once it exists; before that
// cellForIdentifier searches the registry itself.
void QXLayoutContext::setCellForNode(const std::shared_ptr<QXLayoutCell>& cell, QXNode* node) {
    if (!node)
        return;
    const std::string& identifier = node->uniqueId();
    m_namedCells.assign(node, cell);
    if (m_nodesByIdentifierMade)
        m_nodesByIdentifier.insert_or_assign(identifier, node);
}

// Looks up by address first. If that node object is not registered, another one with the same
// identifier may be, so the identifier is tried next. A node without a stored identifier has no
// cell here.
QXLayoutCell* QXLayoutContext::cellForNode(QXNode* node) const {
    if (!node || node->storedId().empty())
        return nullptr;
    if (auto* cell = m_namedCells.find(node))
        return cell;
    return cellForIdentifier(node->storedId());
}

// Searches in widening steps: the top groups and the cells right below them, then the whole
// registry for a limited number of calls, then an index built once. A null result means that no
// registered cell still shows a node with this identifier.
QXLayoutCell* QXLayoutContext::cellForIdentifier(const std::string& identifier) const {
    if (identifier.empty() || m_namedCells.empty())
        return nullptr;
    // Only entries whose cell shows the node they are registered for count: that cell keeps the node alive.
    auto shows = [&](const QXNode* node, const std::string& text) -> QXLayoutCell* {
        auto* cell = m_namedCells.find(node);
        return cell && cell->node() == node && node->storedId() == text ? cell : nullptr;
    };
    if (!m_nodesByIdentifierMade) {
        // Styles change mostly on the root and main branches (a mind map deals its main branches sides as it lays
        // out): their groups are looked at before the registry is walked.
        auto shown = [&](QXLayoutCell* cell) -> QXLayoutCell* {
            QXNode* node = cell->node();
            return node && node->storedId() == identifier ? shows(node, identifier) : nullptr;
        };
        if (m_branchLayer)
            for (const auto& top : m_branchLayer->cells()) {
                if (auto* cell = shown(top.get()))
                    return cell;
                if (auto* group = QXBranchGroupCell::groupOf(top.get()))
                    for (const auto& main : group->cells())
                        if (auto* cell = shown(main.get()))
                            return cell;
            }
        // Most contexts ask a few times between reloads: those walk the registry; more make the index, kept from
        // then on.
        if (++m_identifierWalks <= IdentifierWalksBeforeIndex)
            return m_namedCells.findIf([&](const QXNode* node, const QXLayoutCell& cell) {
                return cell.node() == node && node->storedId() == identifier;
            });
    }
    if (!m_nodesByIdentifierMade) {
        m_nodesByIdentifierMade = true;
        m_nodesByIdentifier.reserve(m_namedCells.size());
        // The callback returns false for each entry, so findIf is used here as a plain loop over
        // the registry.
        m_namedCells.findIf([&](const QXNode* node, const QXLayoutCell& cell) {
            if (cell.node() == node && !node->storedId().empty())
                m_nodesByIdentifier.insert_or_assign(node->storedId(), node);
            return false;
        });
    }
    // An index entry can be out of date, so shows checks the cell, its node and the identifier
    // again before it is returned.
    auto named = m_nodesByIdentifier.find(identifier);
    return named == m_nodesByIdentifier.end() ? nullptr : shows(named->second, identifier);
}

// Also restarts the count of walks, so after a reload the registry is walked again a few times
// before a new index is made. The registry itself is untouched.
void QXLayoutContext::forgetIdentifierIndex() {
    m_nodesByIdentifier.clear();
    m_nodesByIdentifierMade = false;
    m_identifierWalks = 0;
}

QXBranchGroupCell* QXLayoutContext::branchGroupCellForNode(QXNode* node) const {
    return dynamic_cast<QXBranchGroupCell*>(cellForNode(node));
}

// Branches are registered under their group cell, so the branch's own cell is reached through it.
// It is null for nodes of other kinds.
QXBranchCell* QXLayoutContext::branchCellForNode(QXNode* node) const {
    auto* group = branchGroupCellForNode(node);
    return group ? group->branchCell() : nullptr;
}

// With shared level styles on, branches inheriting the same master get a single style object,
// looked up for whichever of them asks first. Other nodes, and all nodes when sharing is off, get
// a lookup of their own. A null node gives null, but the style sheet must exist.
std::shared_ptr<QXStyleNode> QXLayoutContext::styleForNode(QXNode* node) const {
    PLATFORM_PARAMETER_ASSERT(m_styleSheet);
    if (!node)
        return nullptr;
    // The root and main branches keep one each: a mind map deals the main branches sides, kept in their styles.
    static_assert(std::tuple_size_v<decltype(m_levelStyles)> == QXStyleType_Last);
    if (m_sharesLevelStyles)
        if (const auto master = m_styleSheet->inheritedMasterForNode(node);
            master && *master != QXStyleType_RootBranch && *master != QXStyleType_MainBranch &&
            size_t(*master) < m_levelStyles.size()) {
            auto& shared = m_levelStyles[size_t(*master)];
            if (!shared) {
                shared = m_styleSheet->lookupStyleForNode(node);
                // Read by every branch of its level.
                shared->setRemembersAnswers(true);
            }
            return shared;
        }
    return m_styleSheet->lookupStyleForNode(node);
}

// --- Reload and layout

// The outline and the Gantt chart lay out no map cells: their views build their own.
bool QXLayoutContext::isOutline() const {
    return m_layoutName == QXLayoutOutlineName || m_layoutName == QXLayoutGanttName;
}

// Several marks before the next turn of the run loop lead to one request. When the context is held
// back nothing is posted, yet the callers' flags stay set for adopt or a direct layout.
void QXLayoutContext::postReload() {
    if (m_reloadPosted || !m_valid || m_heldBack)
        return;
    m_reloadPosted = true;
    // The request holds the context weakly, so a pending one does not keep it alive.
    std::weak_ptr<QXLayoutContext> weak = weak_from_this();
    platform::RunLoop::main().performAfterDelay(
        this,
        [weak] {
            if (auto self = weak.lock())
                self->doReload();
        },
        0);
}

// For work that needs only a layout. It has its own flag, so it may be pending beside a reload;
// whichever runs second finds nothing left to do unless something was marked in between.
void QXLayoutContext::postPerformLayout() {
    if (m_performLayoutPosted || !m_valid || m_heldBack)
        return;
    m_performLayoutPosted = true;
    std::weak_ptr<QXLayoutContext> weak = weak_from_this();
    platform::RunLoop::main().performAfterDelay(
        this,
        [weak] {
            // The flag is cleared before the layout, so that work marked while it runs can be
            // posted again.
            if (auto self = weak.lock()) {
                self->m_performLayoutPosted = false;
                self->performLayoutIfNeeded();
            }
        },
        0);
}

// Floatings and connections point at branches, so new branch cells require them to be rebuilt too.
void QXLayoutContext::postReloadBranches() {
    m_needsReloadBranches = m_needsReloadFloatings = m_needsReloadConnections = true;
    postReload();
}

void QXLayoutContext::postReloadFloatings() {
    m_needsReloadFloatings = true;
    postReload();
}

void QXLayoutContext::postReloadConnections() {
    m_needsReloadConnections = true;
    postReload();
}

void QXLayoutContext::postReloadSelection() {
    m_needsReloadSelection = true;
    postReload();
}

// Differs from postReloadBranches in marking the selection as well, although performLayout reloads
// that after the branches anyway.
void QXLayoutContext::invalidateAll() {
    m_needsReloadBranches = m_needsReloadFloatings = m_needsReloadConnections = m_needsReloadSelection = true;
    postReload();
}

// A deferred layout of the same pass may have done the work already: one layout per pass.
void QXLayoutContext::doReload() {
    // Cleared first: a change made during the layout must be able to post the next reload.
    m_reloadPosted = false;
    performLayoutIfNeeded();
}

// A pending reload counts for the outline too, so its flags get cleared and its observers told by
// performLayout even though the reload methods build no cells for it.
bool QXLayoutContext::needsLayout() const {
    if (m_needsReloadBranches || m_needsReloadFloatings || m_needsReloadConnections || m_needsReloadSelection)
        return true;
    if (!m_layoutNode || isOutline())
        return false;
    for (auto* layer : {&m_branchLayer, &m_floatingLayer, &m_connectionLayer, &m_selectionLayer})
        if (*layer && (*layer)->needsLayout())
            return true;
    return false;
}

// Does nothing without a layout node, which is the state after invalidate.
void QXLayoutContext::performLayoutIfNeeded() {
    if (m_layoutNode && needsLayout())
        performLayout();
}

// Runs through the layers in order of dependence: branches, floatings, connections, selection.
// Each step may mark later ones, so a single pass settles them all; moving a step up would lay it
// out against old positions.
void QXLayoutContext::performLayout() {
    PLATFORM_PARAMETER_ASSERT(m_layoutNode);
    // Layout and observers run outside code that may release the context, so it is held until the
    // end.
    auto keep = shared_from_this();
    // Tells whether the layer really was laid out, which decides whether the layers after it have
    // to follow.
    auto layOut = [](const std::shared_ptr<QXLayoutGroupCell>& layer) {
        if (!layer || !layer->needsLayout())
            return false;
        layer->performLayoutIfNeeded();
        return true;
    };
    auto invalidateLayers = [](std::initializer_list<QXLayoutGroupCell*> layers) {
        for (auto* layer : layers)
            if (layer)
                layer->invalidateLayout();
    };
    // Whether any cell but the selection's came, went or moved.
    bool cellsChanged = false;
    if (m_needsReloadBranches) {
        // Each flag is cleared before its reload, so a mark set during the reload is not lost.
        m_needsReloadBranches = false;
        m_needsReloadSelection = cellsChanged = true;
        reloadBranches();
    }
    if (layOut(m_branchLayer)) {
        cellsChanged = true;
        invalidateLayers({m_floatingLayer.get(), m_connectionLayer.get(), m_selectionLayer.get()});
    }
    if (m_needsReloadFloatings) {
        m_needsReloadFloatings = false;
        // reloadFloatings also empties the connection layer, so the connections have to be rebuilt
        // in this same pass.
        m_needsReloadConnections = m_needsReloadSelection = cellsChanged = true;
        reloadFloatings();
    }
    if (layOut(m_floatingLayer)) {
        cellsChanged = true;
        invalidateLayers({m_connectionLayer.get(), m_selectionLayer.get()});
    }
    if (m_needsReloadConnections) {
        m_needsReloadConnections = false;
        m_needsReloadSelection = cellsChanged = true;
        reloadConnections();
    }
    if (layOut(m_connectionLayer)) {
        cellsChanged = true;
        invalidateLayers({m_selectionLayer.get()});
    }
    if (m_needsReloadSelection) {
        m_needsReloadSelection = false;
        reloadSelection();
    }
    layOut(m_selectionLayer);
    // If only the selection changed, the stacks keep the other cells and just renew their end.
    if (cellsChanged)
        invalidateDrawStack();
    else
        invalidateSelectionStack();
    // Comes after all layers are in place, since the canvas is sized from their bounds; the
    // observers are told last and see the final canvas.
    autosizeCanvas();
    sendToObservers([&](QXLayoutContextObserver& o) { o.notifiedOfLayoutContextDidLayout(this); });
}

void QXLayoutContext::layoutGroupDidLayout(QXLayoutGroupCell* group) {
    // Layers laid out later depend on the earlier ones; invalidating marks them without posting work twice.
    auto mark = [](const std::shared_ptr<QXLayoutGroupCell>& layer) {
        // The qualified name calls the base class's version directly, bypassing any override in
        // the group class.
        if (layer)
            layer->QXLayoutCell::invalidateLayoutForCell(layer.get());
    };
    if (group == m_branchLayer.get()) {
        mark(m_floatingLayer);
        mark(m_connectionLayer);
        mark(m_selectionLayer);
    } else if (group == m_floatingLayer.get()) {
        mark(m_connectionLayer);
        mark(m_selectionLayer);
    } else if (group == m_connectionLayer.get()) {
        // The floating layer comes before the connections and is not laid out again for them; only
        // its bounds are worked out anew.
        if (m_floatingLayer)
            m_floatingLayer->calculateBounds();
        mark(m_selectionLayer);
    }
}

// A layer is created on first need and then kept; reloads empty it rather than replace it.
QXLayoutGroupCell* QXLayoutContext::makeLayer(std::shared_ptr<QXLayoutGroupCell>& layer) {
    if (!layer)
        layer = std::make_shared<QXLayoutGroupCell>(this, nullptr, nullptr);
    return layer.get();
}

// In a map, drops the branch cells and builds a new group for each root that is not hidden, which
// then builds its own descendants. In a timeline a single cell does that work. Nothing is laid out
// here, only marked.
void QXLayoutContext::reloadBranches() {
    if (!m_layoutNode || isOutline())
        return;
    auto* layer = makeLayer(m_branchLayer);
    m_timelineLayout = m_layoutName == QXLayoutTimelineName;
    if (m_timelineLayout) {
        // An existing timeline cell reloads its content at its next layout.
        if (!m_timelineCell || !m_timelineCell->context()) {
            layer->removeAllCells();
            m_timelineCell = std::make_shared<QXTimelineCell>(this, layer, m_documentNode);
            layer->addCell(m_timelineCell);
        }
    } else {
        layer->removeAllCells();
        m_timelineCell.reset();
        forgetIdentifierIndex();
        // Makes room at once for the document's branches on top of the entries still registered,
        // so the table does not grow step by step while the groups register.
        m_namedCells.reserve(m_documentNode->allBranches().size() + m_namedCells.size());
        for (const auto& branch : m_documentNode->rootBranches()) {
            if (isBranchHidden(branch.get()))
                continue;
            auto group = std::make_shared<QXBranchGroupCell>(this, layer, branch);
            group->setLayoutType(group->layoutType());
            layer->addCell(group);
            setCellForNode(group, branch.get());
            group->reloadBranches();
        }
    }
    layer->invalidateLayout();
}

// Connections can start at a picture or comment, so their layer is emptied along with the
// floatings. performLayout marks them for reload before it calls this.
void QXLayoutContext::reloadFloatings() {
    if (!m_layoutNode || isOutline())
        return;
    auto* layer = makeLayer(m_floatingLayer);
    layer->removeAllCells();
    makeLayer(m_connectionLayer)->removeAllCells();
    for (const auto& picture : m_documentNode->pictures()) {
        auto cell = std::make_shared<QXPictureCell>(this, layer, picture);
        layer->addCell(cell);
        setCellForNode(cell, picture.get());
    }
    for (const auto& comment : m_documentNode->comments()) {
        auto cell = std::make_shared<QXTextCell>(this, layer, comment);
        layer->addCell(cell);
        setCellForNode(cell, comment.get());
    }
    layer->invalidateLayout();
    m_connectionLayer->invalidateLayout();
}

// Builds cells for the connections of floatings that have a target, then for those of each branch
// at any depth. Hidden or collapsed branches are not left out here: reloadCellStacks shows a
// branch connection only when both its ends are on show.
void QXLayoutContext::reloadConnections() {
    if (!m_layoutNode || isOutline())
        return;
    auto* layer = makeLayer(m_connectionLayer);
    layer->removeAllCells();
    auto add = [&](const std::shared_ptr<QXConnectionNode>& connection) {
        if (!connection)
            return;
        auto cell = std::make_shared<QXConnectionCell>(this, layer, connection);
        layer->addCell(cell);
        setCellForNode(cell, connection.get());
    };
    for (const auto& picture : m_documentNode->pictures())
        if (picture->floatingTargetNode())
            add(picture->connection());
    for (const auto& comment : m_documentNode->comments())
        if (comment->floatingTargetNode())
            add(comment->connection());
    // A std::function, because the lambda has to call itself for the child branches.
    std::function<void(const std::shared_ptr<QXBranchNode>&)> walk = [&](const std::shared_ptr<QXBranchNode>& branch) {
        for (const auto& connection : branch->connections())
            add(connection);
        for (const auto& child : branch->branches())
            walk(child);
    };
    for (const auto& root : m_documentNode->rootBranches())
        walk(root);
    layer->invalidateLayout();
}

// The layers below are laid out first, so the selection cells are made for cells already in place.
// A selected document gets no cell.
void QXLayoutContext::reloadSelection() {
    if (!m_layoutNode || isOutline())
        return;
    for (auto* layer : {m_branchLayer.get(), m_floatingLayer.get(), m_connectionLayer.get()})
        if (layer)
            layer->performLayoutIfNeeded();
    makeLayer(m_selectionLayer)->removeAllCells();
    for (const auto& node : m_selection->nodes())
        if (node && !node->isDocument())
            m_selectionLayer->addCell(std::make_shared<QXSelectionCell>(this, m_selectionLayer.get(), node));
    m_selectionLayer->invalidateLayout();
    // Within performLayout the layer is laid out right after this, and the posted request then
    // finds nothing to do; it matters when the reload is called from elsewhere.
    postPerformLayout();
}

// Null stands for a new selection. In focus mode a selection without branches is replaced by the
// focus selection. Observers hear of each new selection object, even one with the same nodes.
void QXLayoutContext::setSelection(QXSelection::Ptr selection) {
    if (!selection)
        selection = QXSelection::selection();
    if (selection == m_selection)
        return;
    if (m_focusMode && selection->allBranches().empty())
        selection = focusSelection();
    // Held here so that observers of the coming change can still read it, and for the comparison
    // below.
    auto old = m_selection;
    // The same nodes again keep the selection's cells: a map window chose its map again as it opened, and the
    // layout that asked for ran as its first frame drew, which drew it all once more.
    const bool sameNodes = selection->isEqual(old.get());
    sendToObservers([&](QXLayoutContextObserver& o) { o.notifiedOfLayoutContextWillChangeSelection(this, *old); });
    m_selection = selection;
    sendToObservers([&](QXLayoutContextObserver& o) { o.notifiedOfLayoutContextDidChangeSelection(this, *selection); });
    if (!sameNodes)
        postReloadSelection();
}

// Null clears the highlights, and observers then receive a null pointer. No cell moves, so the
// stacks are dropped and a redraw asked for, without a layout.
void QXLayoutContext::setHighlights(QXSelection::Ptr highlights) {
    if (highlights == m_highlights)
        return;
    auto old = m_highlights;
    sendToObservers(
        [&](QXLayoutContextObserver& o) { o.notifiedOfLayoutContextWillChangeHighlights(this, old.get()); });
    m_highlights = highlights;
    sendToObservers(
        [&](QXLayoutContextObserver& o) { o.notifiedOfLayoutContextDidChangeHighlights(this, highlights.get()); });
    invalidateDrawStack();
}

// --- Model messages

void QXLayoutContext::notifiedOfDocumentNodeDidChangeProperty(QXDocumentNode* /*node*/, const std::string& property) {
    if (property == "rootBranches") {
        postReloadBranches();
    } else if (property == "pictures" || property == "comments") {
        postReloadFloatings();
        postReloadConnections();
    } else if (property == "timeScaleType") {
        // reloadBranches keeps a timeline cell that still has its context, so the old one is
        // removed first to force a new one. Other layouts ignore the time scale.
        if (m_timelineLayout && m_branchLayer) {
            m_branchLayer->removeAllCells();
            m_timelineCell.reset();
            reloadBranches();
        }
    } else if (property == "focus") {
        // A map reads the focused branch as it builds its stacks, so new stacks are enough. The
        // timeline's stacks do not look at it, so its branches are reloaded.
        if (m_timelineLayout)
            postReloadBranches();
        else
            invalidateDrawStack();
    }
}

void QXLayoutContext::notifiedOfBranchNodeDidChangeProperty(QXBranchNode* node, const std::string& property) {
    // Changes to the structure or dates reload what depends on them. Whatever the property, the
    // branch's own cell, if it has one, is then marked for layout.
    if (property == "connections") {
        postReloadConnections();
    } else if (property == "branches") {
        if (m_timelineLayout) {
            postReloadBranches();
        } else {
            // In a map only this group rebuilds its children, not the whole layer. Connections are
            // reloaded because branches that came or went may be ends of some.
            if (auto* group = branchGroupCellForNode(node))
                group->reloadBranches();
            postReloadConnections();
        }
    } else if (property == "beginDate" || property.starts_with("endDate")) {
        if (m_timelineLayout)
            postReloadBranches();
    }
    if (auto* cell = cellForNode(node))
        cell->invalidateLayout();
    // The first root's title is tied to the window's, so the owner is asked to update it.
    if (property == "title" && m_documentNode && !m_documentNode->rootBranches().empty() &&
        m_documentNode->rootBranches().front().get() == node && m_view)
        m_view->synchronizeWindowTitleWithDocumentName();
}

// A task's dates reload the branches in any layout, unlike a branch's own dates, which matter only
// to the timeline.
void QXLayoutContext::notifiedOfTaskNodeDidChangeProperty(QXTaskNode* /*node*/, const std::string& property) {
    if (property == "endDate" || property == "beginDate")
        postReloadBranches();
}

void QXLayoutContext::notifiedOfReferenceNodeDidChangeProperty(QXReferenceNode* node, const std::string& property) {
    // A connection gained or lost changes which connection cells exist; other properties only
    // require the node's own cell to be laid out again.
    if (property == "connection")
        postReloadConnections();
    if (auto* cell = cellForNode(node))
        cell->invalidateLayout();
}

void QXLayoutContext::notifiedOfConnectionNodeDidChangeProperty(QXConnectionNode* node, const std::string& property) {
    // Cells are built and stacked according to the connection's target, so a new target needs a
    // reload rather than a layout.
    if (property == "targetRef")
        postReloadConnections();
    if (auto* cell = cellForNode(node))
        cell->invalidateLayout();
}

void QXLayoutContext::notifiedOfPictureNodeDidChangeProperty(QXPictureNode* node, const std::string& /*property*/) {
    if (auto* cell = cellForNode(node))
        cell->invalidateLayout();
}

void QXLayoutContext::notifiedOfCommentNodeDidChangeProperty(QXCommentNode* node, const std::string& /*property*/) {
    if (auto* cell = cellForNode(node))
        cell->invalidateLayout();
}

// The style's refId names the node it applies to; one without it affects no cell here. For the
// document's own style, layout, master and info properties reload the branches, as does any
// property in a timeline, while the rest only lay the branch layer out again.
void QXLayoutContext::notifiedOfStyleNodeDidChangeProperty(QXStyleNode* node, const std::string& property) {
    const std::string& refId = node->refId();
    if (refId.empty())
        return;
    if (m_documentNode && refId == m_documentNode->uniqueId()) {
        if (m_timelineLayout || property.starts_with("document.layout") || property == "master" ||
            property.starts_with("document.info.")) {
            // Set directly rather than through setCompactLayout, since the reload that follows
            // covers the change.
            if (property == "document.layout.compact")
                if (auto style = styleForNode(m_documentNode.get()))
                    m_compactLayout = style->documentLayoutCompact();
            postReloadBranches();
        } else if (m_branchLayer) {
            m_branchLayer->invalidateLayout();
        }
    }
    // A style carries only an identifier, not the node, so this is the place where the search by
    // identifier is needed.
    if (auto* cell = cellForIdentifier(refId))
        cell->invalidateLayout();
}

void QXLayoutContext::notifiedOfFilterNodeDidChangeProperty(QXFilterNode* node, const std::string& /*property*/) {
    if (!node || node != m_filter.get())
        return;
    // Held so that both messages refer to the same filter even if the context's filter is replaced
    // in between.
    auto filter = m_filter;
    sendToObservers([&](QXLayoutContextObserver& o) { o.notifiedOfLayoutContextWillChangeFilter(this, filter.get()); });
    performFilter();
    // Laid out at once instead of posted, so observers of the finished change find the filtered
    // cells in place.
    performLayoutIfNeeded();
    sendToObservers([&](QXLayoutContextObserver& o) { o.notifiedOfLayoutContextDidChangeFilter(this, filter.get()); });
}

void QXLayoutContext::notifiedOfNodeDetach(QXNode* node) {
    if (!m_valid)
        return;
    // The context cannot go on without its layout, so it ends altogether.
    if (node == m_layoutNode.get()) {
        invalidate();
        return;
    }
    // A node can be focused, selected and highlighted at once, so the checks are independent. They
    // leave no reference to it: the focus is cleared, the selection falls back to the document,
    // and the highlights are dropped as a whole.
    if (m_documentNode && node == m_documentNode->focusedBranch())
        setFocusedBranch(nullptr);
    if (m_selection->containsNode(node))
        setSelection(QXSelection::selectionWithNode(m_documentNode));
    if (m_highlights && m_highlights->containsNode(node))
        setHighlights(nullptr);
}
