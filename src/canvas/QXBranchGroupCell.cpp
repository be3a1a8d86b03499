#include "canvas/QXBranchGroupCell.h"
#include "canvas/QXBranchBoundaryCell.h"

#include "canvas/QXBranchCell.h"
#include "canvas/QXCompactLayout.h"
#include "canvas/QXLayoutContext.h"
#include "model/QXBranchNode.h"
#include "model/QXDocumentNode.h"
#include "model/QXStyleNode.h"
#include "model/QXStyleSheetNode.h"
#include "platform/ui/Event.h"

#include <cmath>
#include <limits>

using platform::Point;
using platform::Rect;

namespace {

// The distance from a point to a rectangle: 0 inside, else to the nearest edge.
float distanceToRect(Point p, const Rect& r) {
    double dx = std::max({r.minX() - p.x, 0.0, p.x - r.maxX()});
    double dy = std::max({r.minY() - p.y, 0.0, p.y - r.maxY()});
    return float(std::sqrt(dx * dx + dy * dy));
}

} // namespace

QXBranchGroupCell::QXBranchGroupCell(QXLayoutContext* context, QXLayoutCell* parent, std::shared_ptr<QXNode> node)
    : QXLayoutGroupCell(context, parent, std::move(node)) {}

QXBranchGroupCell::~QXBranchGroupCell() = default;

void QXBranchGroupCell::invalidate() {
    auto keep = shared_from_this();
    QXDropCell(m_branchCell);
    QXDropCell(m_boundaryCell);
    QXDropCell(m_collapseCell);
    QXLayoutGroupCell::invalidate();
}

QXBranchNode* QXBranchGroupCell::branchNode() const {
    return static_cast<QXBranchNode*>(node());
}

int32_t QXBranchGroupCell::layoutTypeForNode(const QXBranchNode* branch) const {
    if (!branch || !context())
        return QXBranchLayoutNone;
    const std::string& name = context()->layoutName();
    // A mind map asks for every branch, a sub-branch again through its main branch: its name is compared first.
    if (name == QXLayoutMindMapName) {
        if (branch->level() == 0)
            return QXBranchLayoutCircular;
        if (branch->level() == 1) {
            // The group's style, kept until its layout is invalidated: a main branch asks for its side often.
            const QXBranchGroupCell* group =
                branch == branchNode() ? this : context()->branchGroupCellForNode(const_cast<QXBranchNode*>(branch));
            if (!group) {
                auto own = context()->styleForNode(const_cast<QXBranchNode*>(branch));
                return own ? own->branchLayoutType() : 0;
            }
            const auto& own = group->style();
            const int32_t stored = own ? own->branchLayoutType() : 0;
            return stored ? stored : group->m_dealtType;
        }
        // Below the main branches a branch takes its main branch's type. When the parent's group shows the
        // parent, the main branch's group above answers (kept, so a deep map does not climb a group a level).
        auto* parentGroup = branch == branchNode() ? parentGroupCell() : nullptr;
        if (parentGroup && parentGroup->node() == branch->parentBranch()) {
            auto main = m_mainGroup.lock();
            if (main && main->context() && main->branchNode() && main->branchNode()->level() == 1)
                return main->layoutType();
            return parentGroup->layoutType();
        }
        const QXBranchNode* main = branch->parentBranch();
        while (main && main->level() > 1)
            main = main->parentBranch();
        return layoutTypeForNode(main);
    }
    if (name == QXLayoutTopDownName)
        return QXBranchLayoutBelow;
    if (name == QXLayoutTopDownRightName)
        return branch->level() == 0 ? QXBranchLayoutBelow : QXBranchLayoutIndented;
    if (name == QXLayoutLeftRightName) {
        auto own = style();
        return own && own->documentLayoutOrientation() != 0 ? QXBranchLayoutLeft : QXBranchLayoutRight;
    }
    if (name == QXLayoutRightLeftName)
        return QXBranchLayoutLeft;
    return QXBranchLayoutNone;
}

int32_t QXBranchGroupCell::layoutType() const {
    return layoutTypeForNode(branchNode());
}

void QXBranchGroupCell::setLayoutType(int32_t type) {
    auto* branch = branchNode();
    if (!branch || branch->level() != 1 || !context() || context()->layoutName() != QXLayoutMindMapName)
        return;
    auto own = style();
    if (own && own->branchLayoutType() != type)
        own->setBranchLayoutType(type);
}

void QXBranchGroupCell::setDealtLayoutType(int32_t type) {
    if (m_dealtType == type)
        return;
    m_dealtType = type;
    invalidateLayout();
}

std::vector<std::shared_ptr<QXLayoutCell>> QXBranchGroupCell::subcells() const {
    std::vector<std::shared_ptr<QXLayoutCell>> list;
    if (m_branchCell) {
        list.push_back(m_branchCell);
        auto inner = m_branchCell->subcells();
        list.insert(list.end(), inner.begin(), inner.end());
    }
    if (m_boundaryCell)
        list.push_back(m_boundaryCell);
    if (m_collapseCell)
        list.push_back(m_collapseCell);
    return list;
}

bool QXBranchGroupCell::isCollapsed() const {
    const auto& own = style();
    return own && own->branchCollapsed();
}

bool QXBranchGroupCell::hasBoundary() const {
    const auto& own = style();
    return own && own->boundaryShow();
}

bool QXBranchGroupCell::hidesSubbranches() const {
    auto* branch = branchNode();
    return branch && !branch->branches().empty() && isCollapsed();
}

void QXBranchGroupCell::reloadBranches() {
    if (!context() || !branchNode())
        return;
    // Held while its cells go and come; the sub-groups reloadBranchesOfType makes are held as it reloads them.
    auto keep = shared_from_this();
    reloadBranchesOfType(layoutType());
}

void QXBranchGroupCell::reloadBranchesOfType(int32_t type) {
    auto* ctx = context();
    auto* branch = branchNode();
    if (!ctx || !branch)
        return;
    if (!m_branchCell)
        m_branchCell = std::make_shared<QXBranchCell>(ctx, this, nodePtr());
    // A group made just now has no cells to drop (a large map makes one per branch).
    if (!cells().empty())
        removeAllCells();
    // A main branch awaiting the side its centre deals (the centre deals every side before it lays out a main
    // branch) builds its other cells at its own layout, on that side: built now, they would be built again then.
    const bool awaitingSide = type == QXBranchLayoutNone && !layoutInProgress() && needsLayout() &&
                              branch->level() == 1 && parentGroupCell() &&
                              parentGroupCell()->layoutType() == QXBranchLayoutCircular;
    if (awaitingSide) {
        m_layoutType = type;
        m_needsReload = true;
        return;
    }
    const bool boundary = hasBoundary();
    if (branch->level() > 0 && boundary) {
        if (!m_boundaryCell)
            m_boundaryCell = std::make_shared<QXBranchBoundaryCell>(ctx, this, nodePtr());
    } else if (m_boundaryCell) {
        QXDropCell(m_boundaryCell);
    }
    // The branch's own list unless a filter hides some (a copy would count every child up and down again).
    std::vector<std::shared_ptr<QXBranchNode>> shown;
    if (ctx->filter())
        for (const auto& child : branch->branches())
            if (!ctx->isBranchHidden(child.get()))
                shown.push_back(child);
    const auto& children = ctx->filter() ? shown : branch->branches();
    const bool collapsed = hidesSubbranches();
    const bool typed = type >= QXBranchLayoutRight && type <= QXBranchLayoutIndented;
    if (typed && (type == QXBranchLayoutCircular || !children.empty())) {
        if (!m_collapseCell)
            m_collapseCell = std::make_shared<QXLayoutCell>(ctx, this, nodePtr());
        m_collapseCell->setFrame({0, 0, 11, 11});
    } else if (m_collapseCell) {
        QXDropCell(m_collapseCell);
    }
    if (!(typed && collapsed)) {
        // Below a main branch every sub-group has this group's type (the mind map's side of the main branch, the
        // trees' fixed types): it is handed down rather than found again for each. A left-to-right tree reads each
        // group's own style, and the main branches each have their own.
        const bool inheritsType = branch->level() >= 1 && ctx->layoutName() != QXLayoutLeftRightName;
        // The sub-groups' main branch group: this one below a main branch, the one above this one further down.
        std::weak_ptr<QXBranchGroupCell> self;
        if (branch->level() == 1 && !children.empty())
            self = std::static_pointer_cast<QXBranchGroupCell>(shared_from_this());
        const auto& main = branch->level() == 1 ? self : m_mainGroup;
        for (const auto& child : children) {
            auto group = std::make_shared<QXBranchGroupCell>(ctx, this, child);
            if (branch->level() >= 1)
                group->m_mainGroup = main;
            addCell(group);
            ctx->setCellForNode(group, child.get());
            group->reloadBranchesOfType(inheritsType ? type : group->layoutType());
        }
    }
    m_layoutType = type;
    m_collapsed = collapsed;
    // The cached state matches the node now, and the new sub-groups have never been laid out: only this group and
    // its own cells need invalidating.
    m_needsReload = false;
    if (!needsLayout()) {
        QXLayoutGroupCell::invalidateLayoutForCell(this);
        for (auto* cell : {static_cast<QXLayoutCell*>(m_branchCell.get()), m_boundaryCell.get(), m_collapseCell.get()})
            if (cell)
                cell->invalidateLayout();
        // The contours of the groups around depend on this one. A reload from this group's own layout (a main
        // branch built once its side is dealt) is laid out in that pass: posting a whole reload from there would
        // start the same reload again, without end.
        if (m_compactLayout && !layoutInProgress())
            ctx->invalidateAll();
    }
}

void QXBranchGroupCell::invalidateSubtree() {
    if (awaitsWholeLayout())
        return;
    setAwaitsWholeLayout();
    QXLayoutGroupCell::invalidateLayout();
    if (m_branchCell)
        m_branchCell->invalidateLayout();
    if (m_boundaryCell)
        m_boundaryCell->invalidateLayout();
    if (m_collapseCell)
        m_collapseCell->invalidateLayout();
    if (m_compactLayout && context())
        context()->invalidateAll();
}

void QXBranchGroupCell::invalidateLayout() {
    if (!m_needsReload &&
        (m_layoutType != layoutType() || m_collapsed != hidesSubbranches() || (!m_boundaryCell && hasBoundary())))
        m_needsReload = true;
    invalidateSubtree();
}

void QXBranchGroupCell::transformDidInvalidate() {
    QXLayoutGroupCell::transformDidInvalidate();
    for (auto* cell : {static_cast<QXLayoutCell*>(m_branchCell.get()), m_boundaryCell.get(), m_collapseCell.get()})
        if (cell)
            cell->invalidateTransform();
}

void QXBranchGroupCell::layout() {
    auto* ctx = context();
    auto* branch = branchNode();
    if (!ctx || !branch)
        return;
    // The kept style is asked for again after the sub-groups' layouts, which may drop it (a main branch dealt its
    // side invalidates the groups above it).
    if (const auto& own = style();
        ctx->isCompactLayout() && own && !own->documentLayoutCustom() && branch->level() >= 1) {
        if (m_compactLayout)
            m_compactLayout->clear();
        else
            m_compactLayout = std::make_unique<QXCompactLayout>(this);
    } else {
        m_compactLayout.reset();
    }
    storedBounds() = Rect();
    if (m_needsReload)
        reloadBranches();
    if (m_branchCell)
        m_branchCell->performLayoutIfNeeded();
    switch (m_layoutType) {
    case QXBranchLayoutCircular:
        layoutSubcellsCircular();
        break;
    case QXBranchLayoutRight:
    case QXBranchLayoutLeft:
        layoutSubcellsVertical(cells(), m_layoutType == QXBranchLayoutLeft);
        break;
    case QXBranchLayoutBelow:
        layoutSubcellsHorizontal(cells());
        break;
    case QXBranchLayoutIndented:
        layoutSubcellsBelow(cells());
        break;
    default:
        break;
    }
    Rect bounds = unionRectForCells(cells());
    if (m_branchCell)
        bounds = bounds.united(m_branchCell->frame());
    if (m_collapseCell)
        bounds = bounds.united(m_collapseCell->frame());
    if (m_boundaryCell)
        if (const auto& own = style()) {
            float grow = std::ceil((own->boundaryLineWidth() + 4.0f) + own->boundaryLineRoundness() * 0.5f);
            bounds = bounds.insetBy(-grow, -grow);
            m_boundaryCell->setFrame(bounds);
        }
    bounds = bounds.insetBy(-2, -2);
    storedBounds() = bounds;
    storedFrame().size = bounds.size;
    Point origin = bounds.origin;
    if (branch->level() == 0)
        if (const auto& own = style()) {
            Point offset = own->branchParentOffset();
            origin = {origin.x + offset.x, origin.y + offset.y};
        }
    storedFrame().origin = origin;
    invalidateTransform();
    if (m_compactLayout)
        m_compactLayout->refresh();
}

QXBranchCell* QXBranchGroupCell::nearestBranchCellAtPoint(Point point, float& distance, int32_t& quadrant) {
    if (!m_branchCell || !context())
        return nullptr;
    Rect r = m_branchCell->convertRectToCell(m_branchCell->bounds(), nullptr);
    float best = distanceToRect(point, r);
    bool left = point.x<r.midX(), right = point.x> r.midX();
    bool above = point.y > r.midY(), below = point.y < r.midY();
    int32_t q = left && above ? 1 : left && below ? 2 : right && below ? 3 : 0;
    QXBranchGroupCell* candidate = nullptr;
    for (const auto& cell : cells()) {
        auto* sub = dynamic_cast<QXBranchGroupCell*>(cell.get());
        if (!sub || !sub->isVisible())
            continue;
        float d = distanceToRect(point, sub->convertRectToCell(sub->bounds(), nullptr));
        if (d < best) {
            best = d;
            candidate = sub;
            if (d == 0)
                break;
        }
    }
    if (candidate)
        return candidate->nearestBranchCellAtPoint(point, distance, quadrant);
    distance = best;
    quadrant = q;
    return m_branchCell.get();
}

QXBranchCell* QXBranchGroupCell::parentForBranchCell(QXBranchCell* dragged, Point canvasPoint, uint64_t& index) {
    float d = 0;
    int32_t q = 0;
    QXBranchCell* nearest = nearestBranchCellAtPoint(canvasPoint, d, q);
    if (!nearest || nearest == dragged || !context())
        return nullptr;
    auto* nearBranch = static_cast<QXBranchNode*>(nearest->node());
    auto* draggedBranch = dragged ? static_cast<QXBranchNode*>(dragged->node()) : nullptr;
    if (!nearBranch || (draggedBranch && nearBranch->isSubbranchOf(draggedBranch)))
        return nullptr;
    QXBranchNode* parent = nullptr;
    uint64_t result = std::numeric_limits<uint64_t>::max();
    if (d > 0) {
        if (d >= 150)
            return nullptr;
        parent = nearBranch->parentBranch();
        if (!parent)
            return nullptr;
        const auto& siblings = parent->branches();
        for (size_t i = 0; i < siblings.size(); ++i)
            if (siblings[i].get() == nearBranch)
                result = i;
        auto* parentGroup = context()->branchGroupCellForNode(parent);
        auto* nearGroup = context()->branchGroupCellForNode(nearBranch);
        int32_t parentType = parentGroup ? parentGroup->layoutType() : 0;
        int32_t nearType = nearGroup ? nearGroup->layoutType() : 0;
        bool after = false;
        if (parentType == QXBranchLayoutCircular)
            after = nearType == QXBranchLayoutLeft ? q < 2 : q > 1;
        else if (parentType == QXBranchLayoutRight || parentType == QXBranchLayoutLeft ||
                 parentType == QXBranchLayoutIndented)
            after = q > 1;
        else if (parentType == QXBranchLayoutBelow)
            after = q == 3 || q == 0;
        if (after)
            ++result;
    } else {
        parent = nearBranch;
    }
    index = result;
    return context()->branchCellForNode(parent);
}

QXBranchGroupCell* QXBranchGroupCell::parentGroupCell() const {
    return groupOf(parent());
}

std::shared_ptr<QXBranchNode> QXBranchGroupCell::branchAbove() const {
    auto* b = branchNode();
    auto* parentGroup = parentGroupCell();
    int32_t parentType = parentGroup ? parentGroup->layoutType() : 0;
    auto parentOf = [&]() -> std::shared_ptr<QXBranchNode> {
        auto* p = b->parentBranch();
        return p ? std::static_pointer_cast<QXBranchNode>(p->shared_from_this()) : nullptr;
    };
    switch (layoutType()) {
    case QXBranchLayoutRight:
        return b->previousSubling();
    case QXBranchLayoutLeft:
        return parentType == QXBranchLayoutCircular ? b->nextSubling() : b->previousSubling();
    case QXBranchLayoutBelow:
        return parentOf();
    case QXBranchLayoutIndented:
        return parentType == QXBranchLayoutBelow ? parentOf() : b->previousBranch();
    default:
        return nullptr;
    }
}

std::shared_ptr<QXBranchNode> QXBranchGroupCell::branchBelow() const {
    auto* b = branchNode();
    auto* parentGroup = parentGroupCell();
    int32_t parentType = parentGroup ? parentGroup->layoutType() : 0;
    switch (layoutType()) {
    case QXBranchLayoutRight:
        return b->nextSubling();
    case QXBranchLayoutLeft:
        return parentType == QXBranchLayoutCircular ? b->previousSubling() : b->nextSubling();
    case QXBranchLayoutBelow:
        return b->firstSubbranch();
    case QXBranchLayoutIndented:
        return b->nextBranch();
    default:
        return nullptr;
    }
}

std::shared_ptr<QXBranchNode> QXBranchGroupCell::branchOnLeft() const {
    auto* b = branchNode();
    auto* p = b->parentBranch();
    switch (layoutType()) {
    case QXBranchLayoutCircular:
        return b->lastSubbranch();
    case QXBranchLayoutRight:
        return p ? std::static_pointer_cast<QXBranchNode>(p->shared_from_this()) : nullptr;
    case QXBranchLayoutLeft:
        return b->firstSubbranch();
    case QXBranchLayoutBelow:
    case QXBranchLayoutIndented:
        return b->previousSubling();
    default:
        return nullptr;
    }
}

std::shared_ptr<QXBranchNode> QXBranchGroupCell::branchOnRight() const {
    auto* b = branchNode();
    auto* p = b->parentBranch();
    switch (layoutType()) {
    case QXBranchLayoutCircular:
    case QXBranchLayoutRight:
        return b->firstSubbranch();
    case QXBranchLayoutLeft:
        return p ? std::static_pointer_cast<QXBranchNode>(p->shared_from_this()) : nullptr;
    case QXBranchLayoutBelow:
    case QXBranchLayoutIndented:
        return b->nextSubling();
    default:
        return nullptr;
    }
}

bool QXBranchGroupCell::trackMouse(const platform::Event& event) {
    if (event.type() != platform::EventType::LeftMouseDown || !m_collapseCell || !context())
        return false;
    auto* document = context()->documentNode();
    auto* branch = static_cast<QXBranchNode*>(node());
    if (!branch || (document && document->isStyleTemplate()))
        return false;
    if (!m_collapseCell->frame().contains(convertEventLocation(event)))
        return false;
    branch->setCollapsedRecursive(!isCollapsed(), (event.modifierFlags() & platform::AlternateKeyMask) != 0);
    return true;
}
