/*
 * Joins two branches with a connection by watching window events until both are chosen.
 * onSendEvent finds the map under the pointer, lights the branch there and stores first the start
 * with its context, then the target; commitTool makes the connection, selects it and ends the
 * tool. The tool's own context can move to another view in between, so the start's context is held
 * separately, and highlights may have to be cleared in both.
 */
#include "views/QXConnectionTool.h"

#include "canvas/QXLayoutContext.h"
#include "canvas/QXLayoutContextOwner.h"
#include "canvas/QXToolManager.h"
#include "model/QXBranchNode.h"
#include "model/QXConnectionNode.h"
#include "model/QXDocumentNode.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/Event.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "views/QXDocumentView.h"

using platform::Event;
using platform::EventType;
using platform::Point;

namespace {

// The cursor of a bundle image with its hot spot in the middle, or the fallback when the image is missing.
platform::Cursor cursorNamed(const std::string& name, const platform::Cursor& fallback) {
    if (auto image = platform::Image::named(name))
        return platform::Cursor(*image, {16, 16});
    return fallback;
}

// The document view at a window point: the view hit there or its nearest ancestor that shows a layout.
QXDocumentView* documentViewAt(platform::Window& window, Point p) {
    auto* content = window.contentView().get();
    // A null view means window coordinates. A point outside the content view finds no document
    // view, and onSendEvent then leaves the event to others.
    if (!content || !content->bounds().contains(content->convertPointFromView(p, nullptr)))
        return nullptr;
    // A document view without a layout context is passed over, and the search goes on through its
    // ancestors.
    for (platform::View* view = content->hitTest(p); view; view = view->superview())
        if (auto* documentView = dynamic_cast<QXDocumentView*>(view); documentView && documentView->layoutContext())
            return documentView;
    return nullptr;
}

} // namespace

QXConnectionTool::QXConnectionTool() : QXTool("QXConnectionTool") {}

QXConnectionTool::~QXConnectionTool() = default;

void QXConnectionTool::toggleInContext(QXLayoutContext* context) {
    auto& manager = QXToolManager::sharedManager();
    if (auto* current = dynamic_cast<QXConnectionTool*>(manager.currentTool())) {
        // The manager may hold the last other reference to the tool; this one keeps it alive
        // through the call.
        auto keep = current->shared_from_this();
        current->discardTool();
        return;
    }
    // The empty event starts the tool without a click, so the start branch is still to be chosen.
    manager.activateToolNamed("QXConnectionTool", context, Event());
}

std::shared_ptr<QXConnectionNode> QXConnectionTool::connect(QXBranchNode& from, QXBranchNode& to) {
    // The caller must make sure that both branches belong to one document, as commitTool does
    // before it calls.
    auto connection = from.addConnection();
    connection->setTargetNode(&to);
    connection->setTitle(to.title());
    return connection;
}

bool QXConnectionTool::activateTool() {
    if (!QXTool::activateTool())
        return false;
    if (context() && context()->documentNode() && context()->documentNode()->isStyleTemplate())
        return false;
    platform::Cursor::openHandCursor().set();
    return true;
}

void QXConnectionTool::clearHighlights() {
    if (context())
        context()->setHighlights(QXSelection::selection());
    if (m_context1)
        m_context1->setHighlights(QXSelection::selection());
}

void QXConnectionTool::discardTool() {
    auto keep = shared_from_this();
    // Highlights go first, while m_context1 still names the view where the start branch is lit.
    clearHighlights();
    m_branch1.reset();
    m_context1.reset();
    m_branch2.reset();
    platform::Cursor::arrowCursor().set();
    QXTool::discardTool();
}

bool QXConnectionTool::commitTool() {
    // Without both ends nothing happens and the tool goes on waiting.
    if (!m_branch1 || !m_branch2 || !context())
        return false;
    auto keep = shared_from_this();
    if (m_branch1->documentNode() != m_branch2->documentNode()) {
        // A connection keeps its target node: a branch of another document cannot be one.
        auto alert = std::make_shared<platform::Alert>();
        alert->setMessageText(platform::localizedString("ConnectionCannotBeCreated_other_doc_Title"));
        alert->setInformativeText(platform::localizedString("ConnectionCannotBeCreated_other_doc_Msg"));
        alert->addButtonWithTitle(platform::localizedString("OK"));
        alert->runModal();
        discardTool();
        return false;
    }
    auto connection = connect(*m_branch1, *m_branch2);
    // The new connection is selected in the view where the start was chosen, even if the second
    // click came in another view of the same document. The highlights there are cleared before the
    // selection is set.
    QXLayoutContext* selecting = m_context1 ? m_context1.get() : context();
    selecting->setHighlights(QXSelection::selection());
    selecting->setSelection(QXSelection::selectionWithNode(connection));
    discardTool();
    return true;
}

void QXConnectionTool::switchToContext(QXLayoutContext* target) {
    if (target == context())
        return;
    // Without a start branch there is nothing to carry over, so leaving the view ends the tool.
    if (!target || !m_branch1 || !context() || !context()->documentNode()) {
        discardTool();
        return;
    }
    // The base discards an active tool that changes context; the connection tool follows the pointer instead.
    auto keep = shared_from_this();
    // Must come before moveToContext, after which context() names the new view and the old one
    // would stay lit.
    if (context())
        context()->setHighlights(QXSelection::selection());
    moveToContext(target);
}

bool QXConnectionTool::onSendEvent(const Event& event) {
    if (event.type() == EventType::KeyDown) {
        // Other keys are not claimed, so they keep their usual effect while the tool runs.
        if (event.keyCode() != platform::keycode::Escape)
            return false;
        discardTool();
        return true;
    }
    const bool mouse = event.type() == EventType::LeftMouseDown || event.type() == EventType::MouseMoved ||
                       event.type() == EventType::LeftMouseDragged || event.type() == EventType::LeftMouseUp ||
                       event.type() == EventType::RightMouseDown;
    platform::Window* window = event.window();
    if (!mouse || !window || !isActive())
        return false;
    const Point p = event.locationInWindow();
    QXDocumentView* documentView = documentViewAt(*window, p);
    if (!documentView)
        return false;
    // Both switchToContext and commitTool can end the tool; this reference keeps it alive until
    // the method returns.
    auto keep = shared_from_this();
    if (documentView->layoutContext() != context()) {
        // The event that crosses into another view is spent on the switch; branches there are
        // looked up from the next event on.
        switchToContext(documentView->layoutContext());
        return true;
    }
    QXLayoutContext* ctx = context();
    auto* view = dynamic_cast<platform::View*>(documentView);
    QXBranchNode* branch = view ? ctx->branchNodeAtPoint(view->convertPointFromView(p, nullptr)) : nullptr;
    if (branch) {
        auto node = std::static_pointer_cast<QXBranchNode>(branch->shared_from_this());
        QXSelection::Nodes lit;
        // The start stays lit beside the branch under the pointer, but only in the view where it
        // was chosen.
        if (m_branch1 && m_context1.get() == ctx)
            lit.push_back(m_branch1);
        lit.push_back(node);
        ctx->setHighlights(QXSelection::selectionWithArray(lit));
        cursorNamed(m_branch1 ? "canvas_cursor_connection_target" : "canvas_cursor_connection_start",
                    platform::Cursor::pointingHandCursor())
            .set();
        // A drag from the start branch that ends on another branch ends there, as a second click would.
        const bool dragEnd = event.type() == EventType::LeftMouseUp && m_branch1 && m_branch1 != node;
        // Pressing on A stores A as the start; releasing on A is no drag end, since the node is
        // the same. A release on B connects A to B, and a second press on A connects A to itself.
        if (event.type() == EventType::LeftMouseDown || dragEnd) {
            if (m_branch1) {
                m_branch2 = node;
                if (event.modifierFlags() & platform::AlternateKeyMask) {
                    // With the Option key held, the tool starts again for another connection. The
                    // start's context is copied now because commitTool clears m_context1, and the
                    // restart waits for a later run-loop pass, when this tool has ended.
                    std::weak_ptr<QXLayoutContext> next = m_context1;
                    platform::RunLoop::main().performAfterDelay(
                        nullptr,
                        [next] {
                            if (auto context = next.lock())
                                QXToolManager::sharedManager().activateToolNamed("QXConnectionTool", context.get(),
                                                                                 Event());
                        },
                        0);
                }
                commitTool();
            } else {
                m_branch1 = node;
                m_context1 = ctx->shared_from_this();
            }
        }
        return true;
    }
    cursorNamed("canvas_cursor_connection", platform::Cursor::openHandCursor()).set();
    // Over empty ground only the start stays lit, in its own view, which also lights it again
    // after a switch has cleared it.
    if (m_branch1 && m_context1)
        m_context1->setHighlights(QXSelection::selectionWithNode(m_branch1));
    else
        ctx->setHighlights(QXSelection::selection());
    // A click on empty ground is claimed as well, so it does not reach the map while a connection
    // is being drawn.
    return true;
}
