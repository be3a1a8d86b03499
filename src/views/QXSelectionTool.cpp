/*
 * Tracks a mouse press on the canvas in its own event loop until the button goes up, Escape is
 * pressed or the tool stops being active. Each drag first moves the band view and then works out
 * from its frame which nodes it touches, showing them as highlights. The context's selection is
 * set to the document node at the press and to the collected nodes in commitTool. Both ways out go
 * through discardTool, which removes the band and the highlights.
 */
#include "views/QXSelectionTool.h"

#include "canvas/QXLayoutCell.h"
#include "canvas/QXLayoutContext.h"
#include "canvas/QXLayoutContextOwner.h"
#include "model/QXDocumentNode.h"
#include "platform/ui/Event.h"
#include "platform/ui/Window.h"
#include "views/QXHighlightView.h"

#include <algorithm>
#include <cmath>

using platform::Event;
using platform::EventType;
using platform::Rect;

namespace {

// Null when there is no context or when its owner is not a platform view; callers stop in both
// cases.
platform::View* selectionViewOf(QXLayoutContext* context) {
    return context ? dynamic_cast<platform::View*>(context->view()) : nullptr;
}

} // namespace

QXSelectionTool::QXSelectionTool(std::string name) : QXTool(std::move(name)) {}

QXSelectionTool::~QXSelectionTool() = default;

bool QXSelectionTool::activateTool() {
    QXTool::activateTool();
    m_highlightView.reset();
    m_selection.reset();
    return true;
}

bool QXSelectionTool::commitTool() {
    if (!m_selection || !context())
        return false;
    // The selection has to be handed over before discardTool, which resets m_selection.
    context()->setSelection(m_selection);
    discardTool();
    return true;
}

void QXSelectionTool::discardTool() {
    // Keeps the tool alive until this method returns, even if ending it drops the last other
    // reference.
    auto keep = shared_from_this();
    if (auto band = std::move(m_highlightView)) {
        // The area is marked for redraw while the band still has a superview, since removal cuts
        // that link.
        if (auto* superview = band->superview())
            superview->setNeedsDisplayInRect(band->frame());
        band->removeFromSuperview();
    }
    m_selection.reset();
    if (context())
        context()->setHighlights(nullptr);
    QXTool::discardTool();
}

void QXSelectionTool::startWithEvent(const Event& event) {
    auto keep = shared_from_this();
    QXLayoutContext* ctx = context();
    platform::View* view = selectionViewOf(ctx);
    if (event.type() != EventType::LeftMouseDown || !ctx || !view) {
        discardTool();
        return;
    }
    m_startPoint = view->convertPointFromView(event.locationInWindow(), nullptr);
    auto document = std::static_pointer_cast<QXNode>(ctx->documentNode()->shared_from_this());
    // Selecting the document node stands for nothing selected. A click without a drag commits this
    // same selection, and Escape leaves it in place.
    m_selection = QXSelection::selectionWithNode(document);
    ctx->setSelection(m_selection);
    platform::Window* window = event.window() ? event.window() : view->window();
    const platform::EventMask mask =
        platform::eventMaskFromType(EventType::LeftMouseDown) | platform::eventMaskFromType(EventType::LeftMouseUp) |
        platform::eventMaskFromType(EventType::RightMouseDown) |
        platform::eventMaskFromType(EventType::LeftMouseDragged) | platform::eventMaskFromType(EventType::KeyDown);
    // Other presses and keys are in the mask too, so they are taken from the queue and dropped
    // while tracking. No window or no next event ends in the discardTool call below.
    while (window && isActive()) {
        auto next = window->nextEventMatchingMask(mask);
        if (!next)
            break;
        if (next->type() == EventType::KeyDown && next->keyCode() == platform::keycode::Escape) {
            discardTool();
            return;
        }
        if (next->type() == EventType::LeftMouseUp) {
            commitTool();
            return;
        }
        if (next->type() == EventType::LeftMouseDragged) {
            m_currentPoint = view->convertPointFromView(next->locationInWindow(), nullptr);
            // The order matters: updateSelection reads the frame that updateView has just set.
            updateView();
            updateSelection();
            if (auto* owner = ctx->view())
                owner->autoscroll(*next);
        }
    }
    if (isActive())
        discardTool();
}

void QXSelectionTool::updateView() {
    platform::View* view = selectionViewOf(context());
    if (!view)
        return;
    // Works for drags in any direction: from (100, 80) to (40, 120) the band starts at (40, 80)
    // and is 60 × 40.
    const Rect r{std::min(m_startPoint.x, m_currentPoint.x), std::min(m_startPoint.y, m_currentPoint.y),
                 std::abs(m_startPoint.x - m_currentPoint.x), std::abs(m_startPoint.y - m_currentPoint.y)};
    if (!m_highlightView) {
        m_highlightView = std::make_shared<QXHighlightView>(r);
        view->addSubview(m_highlightView);
        return;
    }
    // The union covers the old and the new frame, so a shrinking band leaves no traces behind.
    view->setNeedsDisplayInRect(r.united(m_highlightView->frame()));
    m_highlightView->setFrame(r);
}

void QXSelectionTool::updateSelection() {
    QXLayoutContext* ctx = context();
    if (!ctx || !m_highlightView)
        return;
    const Rect band = m_highlightView->frame();
    QXSelection::Nodes nodes;
    for (QXLayoutCell* cell : ctx->drawStack()) {
        QXNode* node = cell->node();
        if (!node || !(node->isBranch() || node->isPicture() || node->isComment()))
            continue;
        const Rect b = cell->bounds();
        // A cell whose own middle does not answer a hit is left out, whatever the band covers.
        if (!cell->hitTest({b.midX(), b.midY()}))
            continue;
        // The cell's bounds are converted to the band's coordinates first. Touching the band is
        // enough; the cell need not lie inside it.
        if (!ctx->convertRectFromCell(b, cell).intersects(band))
            continue;
        // Several cells can show one node, which must appear once in the selection.
        if (std::find(nodes.begin(), nodes.end(), cell->nodePtr()) == nodes.end())
            nodes.push_back(cell->nodePtr());
    }
    if (nodes.empty())
        m_selection = QXSelection::selectionWithNode(
            std::static_pointer_cast<QXNode>(ctx->documentNode()->shared_from_this()));
    else
        m_selection = QXSelection::selectionWithArray(nodes);
    // This is a preview; the context's selection stays as it was until commitTool.
    ctx->setHighlights(m_selection);
}
