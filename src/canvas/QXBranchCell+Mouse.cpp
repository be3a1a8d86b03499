#include "canvas/QXBranchCell.h"

#include "canvas/QXIconsCell.h"
#include "canvas/QXLayoutContext.h"
#include "canvas/QXLayoutContextOwner.h"
#include "canvas/QXPictureCell.h"
#include "canvas/QXShapeDrawer.h"
#include "canvas/QXTextCell.h"
#include "canvas/QXToolManager.h"
#include "model/QXBranchNode.h"
#include "model/QXCommentNode.h"
#include "model/QXDocumentNode.h"
#include "model/QXPictureNode.h"
#include "model/QXStyleNode.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UndoManager.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Application.h"
#include "platform/ui/Event.h"

#include <algorithm>
#include <cmath>

using platform::Event;
using platform::EventType;
using platform::Point;
using platform::Rect;
using platform::Size;

namespace {

constexpr const char* PictureNodePboardType = "QXPictureNodePboardType";

bool cellContains(QXLayoutCell* cell, Point p) {
    return cell && cell->frame().contains(p);
}

} // namespace

void QXBranchCell::selectAlone() {
    context()->setSelection(QXSelection::selectionWithNode(nodePtr()));
}

void QXBranchCell::startBranchDrag(const Event& event) {
    QXToolManager::sharedManager().activateToolNamed("QXDragBranchTool", shared_from_this(), context(), event);
}

bool QXBranchCell::trackMouse(const Event& event) {
    using namespace platform;
    if (event.type() != EventType::LeftMouseDown || !context() || !node())
        return false;
    QXLayoutContext* ctx = context();
    QXLayoutContextOwner* owner = ctx->view();
    auto* branch = static_cast<QXBranchNode*>(node());
    const bool presenting = owner && owner->isPresentationMode();
    const bool styleTemplate = ctx->documentNode() && ctx->documentNode()->isStyleTemplate();
    const Point p = convertEventLocation(event);
    const int64_t clicks = event.clickCount();
    const uint64_t flags = event.modifierFlags();
    const auto& picture = branch->picture();

    if (!presenting && clicks >= 2) {
        if ((flags & ShiftKeyMask) && cellContains(pictureCell(), p) && picture &&
            QXPictureCell::showQuickView(*picture, pictureCell()))
            return true;
        QXToolManager::sharedManager().discardCurrentTool();
        if (cellContains(iconsCell(), p) || styleTemplate)
            return true;
        if (!isSelected())
            selectAlone();
        if (clicks % 2 == 0 && owner)
            owner->addSubbranch();
        return true;
    }
    if (flags & (ControlKeyMask | AlternateKeyMask | CommandKeyMask))
        return false;
    if ((flags & ShiftKeyMask) && !presenting) {
        const auto& current = ctx->selection();
        ctx->setSelection(current ? QXSelection::selectionByTriggeringNode(current, nodePtr())
                                  : QXSelection::selectionWithNode(nodePtr()));
        return true;
    }
    bool click = presenting;
    if (!presenting) {
        auto next = peekMouseUpOrDrag(event);
        click = next && next->type() == EventType::LeftMouseUp;
    }
    if (!click) {
        if (isSelected()) {
            startBranchDrag(event);
        } else if (pictureCell() && pictureCell()->isSelected()) {
            if (!styleTemplate)
                dragPicture(event);
        } else {
            selectAlone();
            startBranchDrag(event);
        }
        return true;
    }

    const bool wasSelected = isSelected();
    if (!wasSelected)
        selectAlone();
    if (cellContains(attachmentsCell(), p)) {
        showAttachments(event);
        return true;
    }
    if (cellContains(commentCell(), p)) {
        showComment(event);
        return true;
    }
    if (cellContains(outlineCell(), p)) {
        showOutline(event);
        return true;
    }
    auto released = [&] {
        auto next = peekMouseUpOrDrag(event);
        return !next || next->type() == EventType::LeftMouseUp;
    };
    if (cellContains(m_titleCell.get(), p) && wasSelected && !presenting && released()) {
        startTitleEditing(&event);
        return true;
    }
    if (cellContains(pictureCell(), p) && wasSelected && !presenting && released()) {
        ctx->setSelection(QXSelection::selectionWithNode(pictureCell()->nodePtr()));
        return true;
    }
    if (cellContains(iconsCell(), p) && wasSelected && !presenting)
        return iconsCell()->trackMouse(event);
    selectAlone();
    return true;
}

void QXBranchCell::startTitleEditing(const Event* event) {
    if (!context() || !node())
        return;
    selectAlone();
    std::optional<Event> current;
    if (!event) {
        current = platform::Application::shared().currentEvent();
        event = current ? &*current : nullptr;
    }
    QXToolManager::sharedManager().activateToolNamed("QXBranchTitleTool", nodePtr(), context(),
                                                     event ? *event : Event());
}

// --- Hover pop-ups

void QXBranchCell::cleanupDelayedShows() {
    m_showAttachmentPosted = false;
    m_showCommentPosted = false;
    platform::RunLoop::main().cancelPreviousPerformRequests(this);
}

void QXBranchCell::postShow(bool attachments, const Event& event) {
    bool& posted = attachments ? m_showAttachmentPosted : m_showCommentPosted;
    if (posted)
        return;
    cleanupDelayedShows();
    posted = true;
    std::weak_ptr<QXLayoutCell> weak = weak_from_this();
    platform::RunLoop::main().performAfterDelay(
        this,
        [weak, attachments, event] {
            if (auto cell = std::static_pointer_cast<QXBranchCell>(weak.lock())) {
                if (attachments)
                    cell->showAttachments(event);
                else
                    cell->showComment(event);
            }
        },
        0.2);
}

void QXBranchCell::mouseMoved(const Event& event) {
    if (!context())
        return;
    const Point p = convertEventLocation(event);
    if (QXTool* tool = QXToolManager::sharedManager().currentTool(); tool && tool->isEditing())
        return;
    if (cellContains(attachmentsCell(), p))
        postShow(true, event);
    else if (cellContains(commentCell(), p))
        postShow(false, event);
    else
        cleanupDelayedShows();
}

void QXBranchCell::mouseExited(const Event& /*event*/) {
    cleanupDelayedShows();
}

void QXBranchCell::showAttachments(const Event& event) {
    cleanupDelayedShows();
    if (context())
        QXToolManager::sharedManager().activateToolNamed("QXAttachmentsTool", nodePtr(), context(), event);
}

void QXBranchCell::showComment(const Event& event) {
    cleanupDelayedShows();
    auto* branch = static_cast<QXBranchNode*>(node());
    if (context() && branch && branch->comment())
        QXToolManager::sharedManager().activateToolNamed("QXYellowNoteTool", branch->comment(), context(), event);
}

void QXBranchCell::showOutline(const Event& event) {
    cleanupDelayedShows();
    if (context())
        QXToolManager::sharedManager().activateToolNamed("QXInplaceOutlineTool", nodePtr(), context(), event);
}

// --- Dragging the picture out

void QXBranchCell::dragPicture(const Event& event) {
    QXLayoutContext* ctx = context();
    auto* picture = pictureCell() ? static_cast<QXPictureNode*>(pictureCell()->node()) : nullptr;
    auto image = picture ? picture->image() : std::nullopt;
    QXLayoutContextOwner* owner = ctx->view();
    if (!image || !image->isValid() || !owner)
        return;
    const Size size = pictureCell()->bounds().size;
    if (size.width <= 0 || size.height <= 0)
        return;
    platform::Image dragImage = platform::Image::withSize(
        size, false, [&](const Rect& r) { image->drawInRect(r, {}, platform::CompositingOperation::SourceOver, 0.5); });
    auto& pasteboard = platform::Pasteboard::pasteboardWithName(platform::PasteboardNameDrag);
    std::shared_ptr<platform::PasteboardOwner> provider(shared_from_this(), this);
    pasteboard.declareTypes({platform::PasteboardTypeTIFF, PictureNodePboardType}, provider);
    pasteboard.setStringForType(picture->uniqueId(), PictureNodePboardType);
    Point at = ctx->convertPointFromCell(pictureCell()->bounds().origin, pictureCell());
    at = ctx->transCanvasToView().transformPoint(at);
    auto keep = shared_from_this();
    auto branch = std::static_pointer_cast<QXBranchNode>(nodePtr());
    ctx->setSourceBranch(branch);
    platform::UndoManager* undo = ctx->documentNode() ? ctx->documentNode()->undoManager() : nullptr;
    if (undo)
        undo->beginUndoGrouping();
    owner->dragPasteboard(pasteboard, dragImage, at, event);
    if (undo)
        undo->endUndoGrouping();
    ctx->setSourceBranch(nullptr);
}

void QXBranchCell::pasteboardProvideDataForType(platform::Pasteboard& pasteboard, const std::string& type) {
    if (!pictureCell() || type != platform::PasteboardTypeTIFF)
        return;
    if (auto image = static_cast<QXPictureNode*>(pictureCell()->node())->image())
        pasteboard.setDataForType(image->tiffRepresentation(), type);
}

// --- Resizing

QXResizingState QXBranchCell::resizing_state() {
    QXResizingState state;
    if (auto own = style())
        state.textWidth = own->branchTextWidth();
    if (pictureCell())
        if (auto pictureStyle = pictureCell()->style())
            state.pictureSize = pictureStyle->pictureSize();
    return state;
}

void QXBranchCell::resizing_setState(const QXResizingState& state) {
    if (state.pictureSize && pictureCell())
        if (auto pictureStyle = pictureCell()->style())
            pictureStyle->setPictureSize(*state.pictureSize);
    if (state.textWidth)
        if (auto own = style())
            own->setBranchTextWidth(*state.textWidth);
}

void QXBranchCell::resizing_setFrame(const Rect& frame, int tracksX, int tracksY) {
    auto own = style();
    auto* branch = static_cast<QXBranchNode*>(node());
    if (!own || !branch)
        return;
    Rect r = frame;
    if (own->branchFrameType() != 0)
        r = QXShapeDrawer::contentRectForFrameRect(r, own.get());
    const double inset = pictureCell() && isPictureInsideBounds() && branch->level() == 0 ? 10 : 2;
    r = r.insetBy(inset, inset);
    const double w = std::ceil(std::max<double>(r.size.width, own->documentBranchMinLength()));
    const double h = std::ceil(std::max<double>(r.size.height, 20));
    const double boxHeight = m_boxFrame.size.height;
    own->setBranchTextWidth(float(w));
    if (!pictureCell())
        return;
    auto pictureStyle = pictureCell()->style();
    if (!pictureStyle)
        return;
    // A picture never gets a height below the smallest picture size, however low the box.
    Size size{std::clamp(w, 20.0, 400.0),
              std::max(std::clamp(h, 20.0, 400.0) - boxHeight, QXPictureNode::minSize().height)};
    if (pictureStyle->pictureKeepAspect())
        size = pictureCell()->adjustSize(size, tracksX != 0, tracksY != 0);
    pictureStyle->setPictureSize(size);
}
