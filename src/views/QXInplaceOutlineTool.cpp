/*
 * Runs a pop-up outline for one branch, from the event that opens it to the one that closes it.
 * Starting settles on a branch, observes it and builds the pop-up. From then on an Escape key, a
 * mouse press elsewhere or the branch's detachment leads to discardTool(), directly or through the
 * run loop. The branch, the observing flag and the scroll view are the shared state, and
 * discarding clears all three, so it can run at any stage, even before the pop-up exists.
 */
#include "views/QXInplaceOutlineTool.h"

#include "canvas/QXBranchCell.h"
#include "canvas/QXLayoutContext.h"
#include "model/QXBranchNode.h"
#include "platform/foundation/Exception.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/Event.h"
#include "platform/ui/KeyCodes.h"
#include "platform/ui/Panel.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Window.h"
#include "views/QXMapViewHost.h"
#include "views/QXMindMapView.h"
#include "views/QXOutlineMapView.h"
#include "views/QXOutlineScrollView.h"

using platform::Event;
using platform::EventType;

QXInplaceOutlineTool::QXInplaceOutlineTool() : QXTool("QXInplaceOutlineTool") {}

QXInplaceOutlineTool::~QXInplaceOutlineTool() = default;

std::shared_ptr<void> QXInplaceOutlineTool::editedObject() const {
    return m_node;
}

// Null stops observing and forgets the branch. Another object is accepted only while no branch is
// set, so switching branches takes a call with null first.
void QXInplaceOutlineTool::setEditedObject(std::shared_ptr<void> object) {
    if (!object) {
        if (m_node && m_observing)
            m_node->removeObserver(this);
        m_observing = false;
        m_node.reset();
        return;
    }
    // A cast from void checks nothing: the object must really be a node before isBranch() can be
    // asked.
    auto node = std::static_pointer_cast<QXNode>(object);
    PLATFORM_PARAMETER_ASSERT(node->isBranch());
    PLATFORM_PARAMETER_ASSERT(!m_node);
    m_node = std::static_pointer_cast<QXBranchNode>(node);
    // This pointer shares ownership with the tool but points at its observer base. It needs the
    // tool itself to be held by a shared pointer.
    m_node->addObserver(std::shared_ptr<HSObserver>(shared_from_this(), static_cast<HSObserver*>(this)));
    m_observing = true;
}

QXOutlineMapView* QXInplaceOutlineTool::outlineView() const {
    return m_scrollView ? &m_scrollView->outlineView() : nullptr;
}

void QXInplaceOutlineTool::startWithEvent(const Event& event) {
    QXLayoutContext* ctx = context();
    auto* map = ctx ? dynamic_cast<QXMindMapView*>(ctx->view()) : nullptr;
    // A branch set beforehand wins; otherwise the one under the pointer is taken.
    if (!m_node && map && event.window())
        if (QXBranchNode* under = ctx->branchNodeAtPoint(map->convertPointFromWindow(event.locationInWindow())))
            setEditedObject(under->shared_from_this());
    // A branch without sub-branches has nothing to list, so the tool ends at once instead of
    // opening an empty pop-up.
    if (!m_node || m_node->branches().empty() || !map || !map->host() || !map->host()->windowControlling()) {
        discardTool();
        return;
    }
    open();
}

void QXInplaceOutlineTool::open() {
    QXLayoutContext* ctx = context();
    auto* map = dynamic_cast<QXMindMapView*>(ctx->view());
    if (QXBranchCell* cell = ctx->branchCellForNode(m_node.get())) {
        const platform::Rect b = cell->bounds();
        m_activationPoint = ctx->convertPointFromCell({b.minX() + b.width(), b.minY() + b.height()}, cell);
    }
    m_scrollView = std::make_shared<QXOutlineScrollView>(*map->host()->windowControlling(), "timeline");
    m_scrollView->setAutoresizingMask(platform::View::NotSizable);
    // Starts at the full height; it can shrink only once the outline knows its rows.
    m_scrollView->setFrame({m_activationPoint, {PopUpWidth, PopUpMaxHeight}});
    platform::ScrollView& rows = m_scrollView->scrollView();
    rows.setHasHorizontalScroller(true);
    rows.setHasVerticalScroller(true);
    rows.setAutohidesScrollers(false);
    QXOutlineMapView& outline = m_scrollView->outlineView();
    // The pop-up shows the branch alone at its top without making it the document's focused branch.
    outline.setRootBranch(m_node);
    map->addSubview(m_scrollView);
    map->scrollRectToVisible(m_scrollView->frame());
    if (outline.layoutContext()) {
        outline.loadColumns();
        outline.updateCollapse();
    }
    const double header = outline.headerHeight() > 0 ? outline.headerHeight() : 28;
    const double scroller = rows.hasHorizontalScroller() ? platform::ScrollView::scrollerWidth() : 0;
    // With 3 rows of 20, spacing 2 and header 28, this is 3 * 22 + 28 + 1 = 95, so with a scroller
    // of 15 the frame shrinks from 200 to 110. Ten rows need 249, more than the 185 available, so
    // the frame stays at 200 and scrolls.
    const double needed = double(float(double(outline.numberOfRows()) *
                                           (outline.intercellSpacing().height + outline.rowHeight()) +
                                       header + 1));
    platform::Rect frame = m_scrollView->frame();
    if (frame.height() - scroller > needed) {
        frame.size.height = needed + scroller;
        m_scrollView->setFrame(frame);
    }
    if (auto* window = map->window())
        window->makeFirstResponder(&outline);
}

// Returns true only for Escape. A mouse press returns false even when it closes the pop-up.
bool QXInplaceOutlineTool::onSendEvent(const Event& event) {
    if (event.type() == EventType::KeyDown) {
        if (event.keyCode() != platform::keycode::Escape)
            return false;
        discardTool();
        return true;
    }
    if (event.type() != EventType::LeftMouseDown && event.type() != EventType::RightMouseDown &&
        event.type() != EventType::OtherMouseDown)
        return false;
    // Discarding may release the last outside reference to the tool while this method is still
    // using its members.
    auto keep = shared_from_this();
    if (m_scrollView && event.window() == m_scrollView->window()) {
        const platform::Point at = m_scrollView->convertPointFromView(event.locationInWindow(), nullptr);
        if (!m_scrollView->bounds().contains(at)) {
            discardTool();
            return false;
        }
    }
    // Floating panels (the inspectors) sit above the document.
    if (auto* panel = dynamic_cast<platform::Panel*>(event.window()); panel && panel->isFloatingPanel())
        discardTool();
    return false;
}

// The weak pointer lets the tool die before the call comes due. The request is registered under
// this tool, which is how discardTool() can cancel it.
void QXInplaceOutlineTool::postDiscardTool() {
    std::weak_ptr<QXTool> weak = weak_from_this();
    platform::RunLoop::main().performAfterDelay(
        this,
        [weak] {
            if (auto tool = weak.lock())
                tool->discardTool();
        },
        0);
}

void QXInplaceOutlineTool::discardTool() {
    auto keep = shared_from_this();
    platform::RunLoop::main().cancelPreviousPerformRequests(this);
    QXLayoutContext* ctx = context();
    if (auto* map = ctx ? dynamic_cast<QXMindMapView*>(ctx->view()) : nullptr)
        map->setNeedsDisplay(true);
    if (m_node && m_observing)
        m_node->removeObserver(this);
    m_observing = false;
    m_node.reset();
    // Moving the pointer out empties the member first, so a nested call during the teardown finds
    // no pop-up to take apart again.
    if (auto popUp = std::move(m_scrollView)) {
        // Focus and window are read while the pop-up is still in the window. The map gets the
        // focus back only if the outline itself had it.
        const bool hadFocus = popUp->window() && popUp->window()->firstResponder() == &popUp->outlineView();
        platform::Window* window = popUp->window();
        popUp->outlineView().setRootBranch(nullptr);
        popUp->removeFromSuperview();
        popUp->detachFromController();
        if (hadFocus && window)
            if (auto* map = ctx ? dynamic_cast<QXMindMapView*>(ctx->view()) : nullptr)
                window->makeFirstResponder(map);
    }
    QXTool::discardTool();
}

// Other nodes' detachments are ignored. Closing here would remove the observer while its
// notification is still being delivered, so it is put off.
void QXInplaceOutlineTool::notifiedOfNodeDetach(QXNode* node) {
    if (m_node && node == m_node.get())
        postDiscardTool();
}
