#include "views/QXDragFloatingTool.h"

#include "canvas/QXBranchCell.h"
#include "canvas/QXLayoutCell.h"
#include "canvas/QXLayoutContext.h"
#include "canvas/QXLayoutContextOwner.h"
#include "model/QXBranchNode.h"
#include "model/QXDocumentNode.h"
#include "model/QXPictureNode.h"
#include "model/QXStyleNode.h"
#include "platform/foundation/UndoManager.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/Event.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

#include <cmath>

using platform::Event;
using platform::EventType;
using platform::Point;

namespace {

QXReferenceNode* floatingOf(const std::shared_ptr<QXNode>& node) {
    return dynamic_cast<QXReferenceNode*>(node.get());
}

Point centreOf(QXLayoutCell* cell) {
    if (!cell)
        return {};
    const platform::Rect b = cell->bounds();
    return cell->convertPointToCell({b.midX(), b.midY()}, nullptr);
}

Point floored(Point p) {
    return {std::floor(p.x), std::floor(p.y)};
}

} // namespace

QXDragFloatingTool::QXDragFloatingTool() : QXDropTool("QXDragFloatingTool") {}

QXDragFloatingTool::~QXDragFloatingTool() = default;

std::shared_ptr<void> QXDragFloatingTool::editedObject() const {
    return m_cell;
}

void QXDragFloatingTool::setEditedObject(std::shared_ptr<void> object) {
    if (!object || m_cell)
        return;
    m_cell = std::static_pointer_cast<QXLayoutCell>(object);
    QXTool::setEditedObject(std::move(object));
}

Point QXDragFloatingTool::convertOffset(Point offset, QXLayoutCell* from, QXLayoutCell* to) {
    const Point a = centreOf(from);
    const Point p{a.x + offset.x, a.y + offset.y};
    if (!to)
        return p;
    const Point b = centreOf(to);
    return {p.x - b.x, p.y - b.y};
}

bool QXDragFloatingTool::activateTool() {
    if (!m_cell || !context() || !context()->view())
        return false;
    if (context()->documentNode() && context()->documentNode()->isStyleTemplate())
        return false;
    platform::Cursor::openHandCursor().set();
    return QXDropTool::activateTool();
}

void QXDragFloatingTool::discardTool() {
    auto keep = shared_from_this();
    platform::Cursor::arrowCursor().set();
    m_cell.reset();
    QXTool::setEditedObject(nullptr);
    QXDropTool::discardTool();
}

void QXDragFloatingTool::initDragContext(DragContext& drag) {
    QXLayoutContext* ctx = context();
    const auto& selection = ctx->selection();
    auto collect = [&](const QXSelection::Nodes& nodes) {
        for (const auto& node : nodes) {
            QXLayoutCell* cell = ctx->cellForNode(node.get());
            auto* floating = floatingOf(node);
            if (!cell || !floating)
                continue;
            drag.nodes.push_back(node);
            drag.initialTargets.push_back(floating->floatingTargetNode());
            auto style = ctx->styleForNode(node.get());
            drag.initialOffsets.push_back(style ? style->floatingTargetOffset() : Point{});
        }
    };
    collect(selection->allFloatingPictures());
    collect(selection->allFloatingComments());
}

void QXDragFloatingTool::startWithEvent(const Event& event) {
    auto keep = shared_from_this();
    QXLayoutContext* ctx = context();
    auto* view = ctx ? dynamic_cast<platform::View*>(ctx->view()) : nullptr;
    platform::Window* window = event.window() ? event.window() : view ? view->window() : nullptr;
    if (!ctx || !view || !window || !m_cell) {
        discardTool();
        return;
    }
    DragContext drag;
    initDragContext(drag);
    ctx->setSelection(QXSelection::selectionWithArray(drag.nodes));
    drag.startPoint = ctx->convertPointToCell(view->convertPointFromView(event.locationInWindow(), nullptr), nullptr);
    drag.currentPoint = drag.startPoint;
    ctx->disableCanvasAutosize();
    ctx->setHighlights(nullptr);
    const platform::EventMask mask =
        platform::eventMaskFromType(EventType::LeftMouseUp) | platform::eventMaskFromType(EventType::LeftMouseDragged) |
        platform::eventMaskFromType(EventType::KeyDown) | platform::eventMaskFromType(EventType::KeyUp);
    uint64_t flags = event.modifierFlags();
    while (ctx->view()) {
        auto next = window->nextEventMatchingMask(mask);
        if (!next)
            break;
        flags = next->modifierFlags();
        if (next->type() == EventType::KeyDown || next->type() == EventType::KeyUp)
            continue;
        const Point v = view->convertPointFromView(next->locationInWindow(), nullptr);
        drag.hoverCell = (flags & platform::ShiftKeyMask) ? nullptr : ctx->branchCellAtPoint(v);
        drag.hoverBranch = drag.hoverCell ? static_cast<QXBranchNode*>(drag.hoverCell->node()) : nullptr;
        drag.currentPoint = ctx->convertPointToCell(v, nullptr);
        performDrag(drag, flags);
        if (next->type() == EventType::LeftMouseUp)
            break;
        if (auto* owner = ctx->view())
            owner->autoscroll(*next);
    }
    completeDrag(drag, flags);
    ctx->setHighlights(nullptr);
    ctx->enableCanvasAutosize();
    discardTool();
}

void QXDragFloatingTool::performDrag(DragContext& drag, uint64_t flags) {
    QXLayoutContext* ctx = context();
    QXDocumentNode* document = ctx->documentNode();
    const bool onePicture = drag.nodes.size() == 1 && drag.nodes.front()->isPicture();
    if (drag.hoverBranch && onePicture) {
        setActiveDropBranch(drag.hoverBranch);
        const int32_t zone = dropZoneAtPoint(ctx->convertPointFromCell(drag.currentPoint, nullptr));
        if (zone == 5)
            platform::Cursor::dragLinkCursor().set();
        else if (zone == 4)
            (drag.hoverBranch == drag.initialTargets.front() ? platform::Cursor::openHandCursor()
                                                             : platform::Cursor::dragLinkCursor())
                .set();
        else
            platform::Cursor::dragCopyCursor().set();
        ctx->setHighlights(QXSelection::selectionWithNode(drag.hoverBranch->shared_from_this()));
    } else if (drag.hoverBranch) {
        if (drag.hoverBranch != drag.attachBranch) {
            platform::Cursor::pointingHandCursor().set();
            ctx->setHighlights(QXSelection::selectionWithNode(drag.hoverBranch->shared_from_this()));
            drag.attachBranch = drag.hoverBranch;
        }
    } else if (drag.attachBranch) {
        platform::Cursor::openHandCursor().set();
        ctx->setHighlights(nullptr);
        drag.attachBranch = nullptr;
    } else {
        ctx->setHighlights(nullptr);
        setActiveDropBranch(nullptr);
        platform::Cursor::arrowCursor().set();
    }

    document->disableUndo();
    for (size_t i = 0; i < drag.nodes.size(); ++i) {
        auto* floating = floatingOf(drag.nodes[i]);
        auto style = ctx->styleForNode(drag.nodes[i].get());
        if (!floating || !style)
            continue;
        if (drag.attachBranch) {
            if ((flags & platform::AlternateKeyMask) || floating->floatingTargetNode() == drag.attachBranch)
                continue;
            QXLayoutCell* from = drag.initialTargets[i] ? ctx->branchCellForNode(drag.initialTargets[i]) : nullptr;
            const Point offset = convertOffset(drag.initialOffsets[i], from, drag.hoverCell);
            floating->setFloatingTargetNode(drag.attachBranch);
            style->setFloatingTargetOffset(floored(offset));
        } else {
            if (floating->floatingTargetNode() != drag.initialTargets[i])
                floating->setFloatingTargetNode(drag.initialTargets[i]);
            const Point o = drag.initialOffsets[i];
            style->setFloatingTargetOffset(floored(
                {o.x + drag.currentPoint.x - drag.startPoint.x, o.y + drag.currentPoint.y - drag.startPoint.y}));
        }
    }
    document->enableUndo();
    if (auto* owner = ctx->view())
        owner->setNeedsDisplay();
}

void QXDragFloatingTool::restoreInitial(DragContext& drag, size_t i) {
    QXLayoutContext* ctx = context();
    auto* floating = floatingOf(drag.nodes[i]);
    auto style = ctx->styleForNode(drag.nodes[i].get());
    QXDocumentNode* document = ctx->documentNode();
    document->disableUndo();
    if (floating && floating->floatingTargetNode() != drag.initialTargets[i])
        floating->setFloatingTargetNode(drag.initialTargets[i]);
    if (style)
        style->setFloatingTargetOffset(drag.initialOffsets[i]);
    document->enableUndo();
}

void QXDragFloatingTool::completeDrag(DragContext& drag, uint64_t flags) {
    QXLayoutContext* ctx = context();
    QXDocumentNode* document = ctx->documentNode();
    platform::UndoManager* undo = document->undoManager();
    if (undo)
        undo->beginUndoGrouping();
    const bool onePicture = drag.nodes.size() == 1 && drag.nodes.front()->isPicture();
    QXBranchNode* hover = drag.hoverBranch;
    bool zoneDrop = false;
    if (hover && onePicture && !(flags & platform::AlternateKeyMask)) {
        auto picture = std::static_pointer_cast<QXPictureNode>(drag.nodes.front());
        setActiveDropBranch(hover);
        const int32_t zone = dropZoneAtPoint(ctx->convertPointFromCell(drag.currentPoint, nullptr));
        if (zone >= 1 && zone <= 3 && ctx->branchCellForNode(hover)) {
            restoreInitial(drag, 0);
            picture->setFloatingTargetNode(nullptr);
            document->removePicture(picture);
            hover->setPicture(picture);
            if (auto style = ctx->styleForNode(hover))
                style->setBranchPicturePosition(picturePositionForDropZone(zone));
            ctx->setSelection(QXSelection::selectionWithNode(hover->shared_from_this()));
            zoneDrop = true;
        } else if (zone == 4) {
            if (hover != drag.initialTargets.front()) {
                restoreInitial(drag, 0);
                picture->setFloatingTargetNode(hover);
                if (auto style = ctx->styleForNode(picture.get()))
                    style->setFloatingTargetOffset(initialFloatingOffsetForBranch(hover));
                zoneDrop = true;
            }
        } else if (zone == 5) {
            restoreInitial(drag, 0);
            auto image = picture->image();
            if (image && performAddAttachmentImage(*image, hover, picture->title()))
                document->removePicture(picture);
            zoneDrop = true;
        } else {
            // Outside every zone the picture goes back where it was.
            restoreInitial(drag, 0);
            zoneDrop = true;
        }
    }
    if (!zoneDrop) {
        const bool optionOnBranch = hover && (flags & platform::AlternateKeyMask);
        for (size_t i = 0; i < drag.nodes.size(); ++i) {
            auto* floating = floatingOf(drag.nodes[i]);
            auto style = ctx->styleForNode(drag.nodes[i].get());
            if (!floating || !style)
                continue;
            if (optionOnBranch && onePicture) {
                auto picture = std::static_pointer_cast<QXPictureNode>(drag.nodes[i]);
                if (hover->picture() && hover->picture()->targetRef() == picture->targetRef())
                    continue;
                const platform::Size size = style->pictureSize();
                restoreInitial(drag, i);
                auto added = hover->addPicture();
                added->setTargetRef(picture->targetRef());
                added->setTitle(picture->title());
                if (auto addedStyle = ctx->styleForNode(added.get()))
                    addedStyle->setPictureSize(size);
                document->removePicture(picture);
                continue;
            }
            // Every move is recorded once, from the initial place to the one reached.
            QXNode* target = floating->floatingTargetNode();
            const Point offset = style->floatingTargetOffset();
            if (target == drag.initialTargets[i] && offset == drag.initialOffsets[i])
                continue;
            restoreInitial(drag, i);
            if (target != drag.initialTargets[i])
                floating->setFloatingTargetNode(target);
            style->setFloatingTargetOffset(offset);
        }
    }
    if (undo) {
        undo->setActionName("Move");
        undo->endUndoGrouping();
    }
}
