#include "views/QXDragBranchTool.h"

#include "canvas/QXBranchCell.h"
#include "canvas/QXBranchGroupCell.h"
#include "canvas/QXLayoutContext.h"
#include "canvas/QXLayoutContextOwner.h"
#include "model/QXBranchNode.h"
#include "model/QXDocumentNode.h"
#include "model/QXStyleNode.h"
#include "platform/foundation/UndoManager.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/Event.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <cmath>
#include <limits>

using platform::Event;
using platform::EventType;
using platform::Point;

QXDragBranchTool::QXDragBranchTool() : QXTool("QXDragBranchTool") {}

QXDragBranchTool::~QXDragBranchTool() = default;

std::shared_ptr<void> QXDragBranchTool::editedObject() const {
    return m_cell;
}

void QXDragBranchTool::setEditedObject(std::shared_ptr<void> object) {
    if (!object || m_cell)
        return;
    m_cell = std::static_pointer_cast<QXBranchCell>(object);
    QXTool::setEditedObject(std::move(object));
}

bool QXDragBranchTool::activateTool() {
    if (!m_cell || !context() || !context()->view())
        return false;
    if (context()->documentNode() && context()->documentNode()->isStyleTemplate())
        return false;
    platform::Cursor::openHandCursor().set();
    return QXTool::activateTool();
}

void QXDragBranchTool::discardTool() {
    auto keep = shared_from_this();
    platform::Cursor::arrowCursor().set();
    m_cell.reset();
    QXTool::setEditedObject(nullptr);
    QXTool::discardTool();
}

void QXDragBranchTool::startWithEvent(const Event& event) {
    auto keep = shared_from_this();
    QXLayoutContext* ctx = context();
    auto* view = ctx ? dynamic_cast<platform::View*>(ctx->view()) : nullptr;
    platform::Window* window = event.window() ? event.window() : view ? view->window() : nullptr;
    auto* dragged = m_cell ? static_cast<QXBranchNode*>(m_cell->node()) : nullptr;
    QXDocumentNode* document = ctx ? ctx->documentNode() : nullptr;
    if (!dragged || !view || !window || !document) {
        discardTool();
        return;
    }
    auto style = ctx->styleForNode(dragged);
    const int64_t level = dragged->level();
    const bool custom = level == 1 && style && style->documentLayoutCustom();
    const bool free = (level == 0 || custom) && style;
    const Point origin = style ? style->branchParentOffset() : Point{};

    {
        QXSelection::Nodes branches;
        for (const auto& branch : ctx->selection()->allBranches())
            branches.push_back(branch);
        ctx->setSelection(QXSelection::selectionWithArray(branches));
    }
    const Point start = ctx->convertPointToCell(view->convertPointFromView(event.locationInWindow(), nullptr), nullptr);
    document->disableUndo();
    ctx->disableCanvasAutosize();
    ctx->setHighlights(nullptr);

    const platform::EventMask mask =
        platform::eventMaskFromType(EventType::LeftMouseUp) | platform::eventMaskFromType(EventType::LeftMouseDragged);
    std::shared_ptr<QXBranchNode> target;
    int64_t index = -1;
    int32_t placeholder = 1;
    QXBranchGroupCell* marked = nullptr;
    auto unmark = [&] {
        if (marked)
            marked->setPlaceholderType(0, std::numeric_limits<uint64_t>::max());
        marked = nullptr;
    };
    std::optional<Event> next = window->nextEventMatchingMask(mask);
    while (next && next->type() != EventType::LeftMouseUp) {
        const Point v = view->convertPointFromView(next->locationInWindow(), nullptr);
        QXBranchCell* parentCell = nullptr;
        uint64_t found = std::numeric_limits<uint64_t>::max();
        if (!(custom && (next->modifierFlags() & platform::ShiftKeyMask)))
            parentCell = ctx->parentForBranchCell(m_cell.get(), v, found);
        unmark();
        placeholder = 0;
        target.reset();
        if (parentCell && parentCell->node()) {
            auto* candidate = static_cast<QXBranchNode*>(parentCell->node());
            index = found == std::numeric_limits<uint64_t>::max() ? -1 : int64_t(found);
            if (QXBranchGroupCell* group = ctx->branchGroupCellForNode(candidate)) {
                if (group->layoutType() == QXBranchLayoutCircular) {
                    if (ctx->convertPointToCell(v, group).x < 0) {
                        placeholder = 2;
                    } else {
                        placeholder = 3;
                        const auto& subs = candidate->branches();
                        if (!subs.empty())
                            if (auto* first = ctx->branchGroupCellForNode(subs.front().get());
                                first && first->layoutType() == QXBranchLayoutLeft)
                                index = 0;
                    }
                } else {
                    placeholder = 1;
                }
                group->setPlaceholderType(placeholder, index < 0 ? std::numeric_limits<uint64_t>::max() : index);
                marked = group;
            }
            // A root branch cannot be dropped into its own tree.
            if (!(level == 0 && candidate->rootBranch() == dragged->rootBranch()))
                target = std::static_pointer_cast<QXBranchNode>(candidate->shared_from_this());
        }
        const Point p = ctx->convertPointToCell(v, nullptr);
        if (target) {
            ctx->setHighlights(QXSelection::selectionWithNode(target));
            if (free)
                style->setBranchParentOffset(origin);
        } else {
            ctx->setHighlights(nullptr);
            if (free)
                style->setBranchParentOffset(
                    {std::floor(p.x + origin.x - start.x), std::floor(p.y + origin.y - start.y)});
        }
        if (auto* owner = ctx->view())
            owner->setNeedsDisplay();
        if (auto* owner = ctx->view())
            owner->autoscroll(*next);
        next = window->nextEventMatchingMask(mask);
    }
    unmark();

    std::optional<Point> reached;
    if (!target && free) {
        reached = style->branchParentOffset();
        style->setBranchParentOffset(origin);
    }
    ctx->setHighlights(nullptr);
    document->enableUndo();
    platform::UndoManager* undo = document->undoManager();
    if (undo)
        undo->beginUndoGrouping();
    if (reached && *reached != origin) {
        style->setBranchParentOffset(*reached);
        if (undo)
            undo->setActionName("Move Branch");
    }
    if (target && target.get() != dragged) {
        moveBranches(ctx->selection()->allBranches(), target.get(), index, placeholder);
        if (undo)
            undo->setActionName("Move Branch");
    }
    if (undo)
        undo->endUndoGrouping();
    ctx->enableCanvasAutosize();
    discardTool();
}

void QXDragBranchTool::moveBranches(const std::vector<std::shared_ptr<QXBranchNode>>& branches, QXBranchNode* parent,
                                    int64_t index, int32_t placeholderType) {
    if (!parent)
        return;
    std::vector<std::shared_ptr<QXBranchNode>> moved;
    for (const auto& branch : branches)
        if (branch && branch.get() != parent && !parent->isSubbranchOf(branch.get()))
            moved.push_back(branch);
    if (moved.empty())
        return;
    auto keepParent = parent->shared_from_this();
    for (const auto& branch : moved) {
        QXBranchNode* from = branch->parentBranch();
        if (from == parent) {
            const auto& siblings = parent->branches();
            const auto at = std::find(siblings.begin(), siblings.end(), branch) - siblings.begin();
            parent->moveBranchAtIndexToIndex(at, index);
        } else {
            if (from)
                from->removeBranch(branch);
            else if (QXDocumentNode* document = branch->documentNode())
                document->removeRootBranch(branch);
            parent->insertBranchAtIndex(branch, index);
        }
        if (index >= 0)
            ++index;
    }
    QXLayoutContext* ctx = context();
    for (const auto& branch : moved) {
        auto style = ctx ? ctx->styleForNode(branch.get()) : nullptr;
        if (!style)
            continue;
        style->setBranchParentOffset({0, 0});
        style->setBranchLayoutType(placeholderType == 2   ? QXBranchLayoutLeft
                                   : placeholderType == 3 ? QXBranchLayoutRight
                                                          : QXBranchLayoutNone);
    }
}
