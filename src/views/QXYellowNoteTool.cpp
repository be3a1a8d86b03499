/*
 * Runs a comment's sticky-note editor from opening to close. The comment must be set before
 * activateTool, which puts the note view on the enclosing scroll view, loads the title and starts
 * observing the comment, its branch and the scrolling. Closing goes through discardTool, which
 * stores pending text, ends the observing, takes the view down and finally drops an emptied
 * comment. These steps can call back into the tool, so the closing methods hold a shared pointer
 * to it and a file-wide flag stops a nested close.
 */
#include "views/QXYellowNoteTool.h"

#include "canvas/QXLayoutContext.h"
#include "canvas/QXSelection.h"
#include "model/QXBranchNode.h"
#include "model/QXCommentNode.h"
#include "model/QXDocumentNode.h"
#include "platform/foundation/Exception.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/Event.h"
#include "platform/ui/KeyCodes.h"
#include "platform/ui/Menu.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Window.h"
#include "views/QXEditorSpelling.h"
#include "views/QXMapViewHost.h"
#include "views/QXMindMapView.h"
#include "views/QXOutlineMapView.h"
#include "views/QXScalingScrollView.h"
#include "views/QXWindowControlling.h"
#include "views/QXYellowNoteView.h"

#include <algorithm>

using platform::Event;
using platform::EventType;

namespace {

// Set while a note closes: removing the note from its window and letting go of the tool call back into
// discardTool.
bool discarding = false;

// Searches depth first, testing a view before its subviews, and returns the first outline whose
// layout context is this very object. The result is null for a null view or when nothing matches.
QXOutlineMapView* outlineShowing(platform::View* view, const QXLayoutContext* context) {
    if (!view)
        return nullptr;
    if (auto* outline = dynamic_cast<QXOutlineMapView*>(view); outline && outline->layoutContext() == context)
        return outline;
    for (const auto& subview : view->subviews())
        if (auto* found = outlineShowing(subview.get(), context))
            return found;
    return nullptr;
}

} // namespace

QXYellowNoteTool::QXYellowNoteTool() : QXTool("QXYellowNoteTool") {}

// Only logs: discardTool cannot run here, because it calls shared_from_this and no owner is left
// by now.
QXYellowNoteTool::~QXYellowNoteTool() {
    if (m_node || m_frameView)
        platform::log("QXYellowNoteTool released with its note open");
}

std::shared_ptr<void> QXYellowNoteTool::editedObject() const {
    return m_node;
}

// One tool edits one comment at a time: a second object trips the assertion until discardTool or a
// null object has cleared the first.
void QXYellowNoteTool::setEditedObject(std::shared_ptr<void> object) {
    // The manager clears the object of a tool that could not become current.
    if (!object) {
        m_node.reset();
        return;
    }
    // The void pointer carries no type, so the caller must have stored a QXNode pointer in it. The
    // isComment check is what justifies the later downcast to QXCommentNode.
    auto node = std::static_pointer_cast<QXNode>(object);
    PLATFORM_PARAMETER_ASSERT(node->isComment());
    PLATFORM_PARAMETER_ASSERT(!m_node);
    m_node = std::static_pointer_cast<QXCommentNode>(node);
}

platform::TextView* QXYellowNoteTool::textView() const {
    return m_frameView ? m_frameView->textView() : nullptr;
}

platform::View* QXYellowNoteTool::activeView() const {
    QXLayoutContext* ctx = context();
    if (!ctx)
        return nullptr;
    auto* map = dynamic_cast<QXMindMapView*>(ctx->view());
    // In layout 7 an outline among the layout's views takes precedence over the map; if there is
    // none, the search goes on with the context's own view.
    if (map && map->host())
        if (QXWindowControlling* window = map->host()->windowControlling(); window && window->documentLayout() == 7)
            for (const auto& view : window->viewsForDocumentLayout(7))
                if (auto* table = dynamic_cast<QXOutlineMapView*>(view.get()))
                    return table;
    if (auto* view = dynamic_cast<platform::View*>(ctx->view()))
        return view;
    // An outline's context has no owner: find the outline that shows it.
    for (const auto& window : platform::Application::shared().windows())
        if (auto* outline = outlineShowing(window->contentView().get(), ctx))
            return outline;
    return nullptr;
}

// The shared pointer can keep a comment alive after it has left the tree, so this asks for both a
// document and a parent before text is written to it.
bool QXYellowNoteTool::isAttached() const {
    return m_node && m_node->documentNode() && m_node->parentNode();
}

// Text equal to the stored title does not count, so closing an unchanged note sets no title and
// adds no undo step.
bool QXYellowNoteTool::hasUnsavedText() const {
    platform::TextView* view = textView();
    return view && isAttached() && view->string() != m_node->title();
}

// The checks that return false come before anything is built or observed, so a refused activation
// leaves nothing to undo.
bool QXYellowNoteTool::activateTool() {
    QXLayoutContext* ctx = context();
    if (!ctx || !m_node || (ctx->documentNode() && ctx->documentNode()->isStyleTemplate()))
        return false;
    platform::View* over = activeView();
    platform::ScrollView* scroll = over ? over->enclosingScrollView() : nullptr;
    if (!scroll)
        return false;
    // The note is placed from cell geometry, so the layout has to be current before adjustToView
    // reads it.
    ctx->performLayoutIfNeeded();
    if (!m_frameView)
        m_frameView = std::make_shared<QXYellowNoteView>(platform::Rect{0, 0, 100, 100});
    // setTool creates the text view on first use; without this call first, textView() on the next
    // line would be null.
    m_frameView->setTool(this);
    textView()->setDelegate(this);
    reloadText();
    QXStartEditorSpelling(*textView(), *ctx);
    // Floats above the clip view: the note stays where it is while the document scrolls under it.
    scroll->addSubview(m_frameView, platform::View::Ordering::Above, &scroll->contentView());
    // Both calls need the superview, so they follow addSubview. The first sets the position and
    // base size, the second grows the note to fit its text.
    m_frameView->adjustToView();
    m_frameView->adjustFrameViewForced(false);
    // Shares ownership with the tool but points at its HSObserver base, the type under which it is
    // registered with the nodes.
    auto self = std::shared_ptr<HSObserver>(shared_from_this(), static_cast<HSObserver*>(this));
    m_node->addObserver(self);
    if (auto* branch = dynamic_cast<QXBranchNode*>(m_node->parentNode()))
        branch->addObserver(self);
    m_observing = true;
    m_scrollObserved = scroll;
    // The callback holds a weak pointer, so the registration does not keep the tool alive and a
    // late notification does nothing.
    std::weak_ptr<QXTool> weak = weak_from_this();
    platform::NotificationCenter::defaultCenter().addObserver(
        this, QXScalingScrollViewReflectScrolledClipViewNotification, dynamic_cast<QXScalingScrollView*>(scroll),
        [weak](const platform::Notification&) {
            if (auto tool = std::static_pointer_cast<QXYellowNoteTool>(weak.lock()))
                tool->documentViewWasScrolled();
        });
    return QXTool::activateTool();
}

void QXYellowNoteTool::reloadText() {
    platform::TextView* view = textView();
    if (!view || !m_node)
        return;
    view->setString(m_node->title());
    // Clears the note's own history, so that undo in the editor cannot go back past the text just
    // loaded.
    view->undoManager().removeAllActions();
}

// Replays a key press into the text view after giving it the focus, so that the character that
// started the editing becomes part of the text. Other events, and keys without characters, are
// ignored.
void QXYellowNoteTool::startWithEvent(const Event& event) {
    platform::TextView* view = textView();
    if (event.type() != EventType::KeyDown || event.characters().empty() || !view)
        return;
    if (auto* window = view->window())
        window->makeFirstResponder(view);
    view->keyDown(event);
}

// Returning true consumes the event; false lets it go on to its usual target.
bool QXYellowNoteTool::onSendEvent(const Event& event) {
    const uint64_t flags = event.modifierFlags();
    if (event.type() == EventType::KeyDown) {
        // Command is not among the tested modifiers, so Escape closes the note with Command held
        // too, while Shift, Control or Option lets the key pass.
        if (event.keyCode() == platform::keycode::Escape &&
            !(flags & (platform::ShiftKeyMask | platform::ControlKeyMask | platform::AlternateKeyMask))) {
            commitAndDiscard();
            return true;
        }
        return false;
    }
    const bool press = event.type() == EventType::LeftMouseDown || event.type() == EventType::RightMouseDown ||
                       event.type() == EventType::OtherMouseDown;
    if (!press || !m_frameView || event.window() != m_frameView->window())
        return false;
    const platform::Point at = m_frameView->convertPointFromView(event.locationInWindow(), nullptr);
    if (!m_frameView->bounds().contains(at))
        return false;
    const platform::Rect b = m_frameView->bounds();
    // The strip that answers the menu click is the upper 20 points, counted down from maxY: in a
    // note 116 high it runs from y 96 to 116.
    const platform::Rect top{b.minX(), b.maxY() - 20, b.width(), 20};
    const bool menuClick = event.type() == EventType::RightMouseDown ||
                           (event.type() == EventType::LeftMouseDown && (flags & platform::ControlKeyMask));
    if (menuClick && top.contains(at)) {
        platform::Menu menu;
        menu.addItemWithTitle(platform::localizedString("Delete"), "removeComment:");
        // Deleting closes the note while this method is still running, so the pointer keeps the
        // tool alive until it returns.
        auto keep = shared_from_this();
        if (platform::Application::shared().popUpMenu(menu, *event.window(), event.locationInWindow()) == 0)
            removeComment();
        return true;
    }
    m_frameView->setNeedsDisplay(true);
    return false;
}

// With a branch, the note is not closed here: the comment's detachment arrives in
// notifiedOfNodeDetach, which calls discardTool. A comment without a branch sends no such notice,
// so it is closed directly.
void QXYellowNoteTool::removeComment() {
    auto keep = shared_from_this();
    if (auto* branch = m_node ? dynamic_cast<QXBranchNode*>(m_node->parentNode()) : nullptr)
        branch->removeComment();
    else
        discardTool();
}

bool QXYellowNoteTool::commitTool() {
    if (hasUnsavedText())
        m_node->setTitle(textView()->string());
    return QXTool::commitTool();
}

void QXYellowNoteTool::commitAndDiscard() {
    auto keep = shared_from_this();
    commitTool();
    discardTool();
}

void QXYellowNoteTool::documentViewWasScrolled() {
    commitAndDiscard();
}

// Must run while m_node is still set, because the comment and its branch are reached through it. A
// second call finds the members reset and does nothing.
void QXYellowNoteTool::stopObserving() {
    if (m_observing && m_node) {
        m_node->removeObserver(this);
        if (auto* branch = dynamic_cast<QXBranchNode*>(m_node->parentNode()))
            branch->removeObserver(this);
    }
    m_observing = false;
    if (m_scrollObserved)
        platform::NotificationCenter::defaultCenter().removeObserver(this);
    m_scrollObserved = nullptr;
}

void QXYellowNoteTool::discardTool() {
    // The view posts its delayed size adjustment with itself as target; this drops the request
    // before the view goes away.
    if (m_frameView)
        platform::RunLoop::main().cancelPreviousPerformRequests(m_frameView.get());
    if (discarding)
        return;
    auto keep = shared_from_this();
    discarding = true;
    // Nothing typed is lost: a note closed by any path other than its own Delete keeps its text.
    if (hasUnsavedText())
        m_node->setTitle(textView()->string());
    stopObserving();
    // Both members are emptied before the view comes down, so node callbacks that arrive during
    // the teardown find no comment and return at once.
    std::shared_ptr<QXCommentNode> comment = std::move(m_node);
    if (auto editor = std::move(m_frameView)) {
        // The superview and the focus are read now, since removing the view loses both.
        platform::View* superview = editor->superview();
        const bool hadFocus = editor->window() && editor->textView() &&
                              editor->window()->firstResponder() == editor->textView();
        if (editor->textView()) {
            QXCloseEditorSpelling(*editor->textView(), context());
            editor->textView()->setDelegate(nullptr);
        }
        // With no tool set, viewDidMoveToWindow returns early, so the removal below neither
        // commits nor schedules another discard.
        editor->setTool(nullptr);
        if (superview)
            superview->setNeedsDisplayInRect(editor->frame());
        editor->removeFromSuperview();
        editor->cleanUp();
        // The document view gets the keyboard only if the note had it, so closing a note does not
        // take the focus from another control.
        if (hadFocus && superview && superview->window())
            if (auto* document = dynamic_cast<platform::View*>(context() ? context()->view() : nullptr))
                superview->window()->makeFirstResponder(document);
    }
    QXTool::discardTool();
    discarding = false;
    // An emptied note leaves its branch with its editor.
    if (comment && comment->documentNode() && comment->title().empty())
        if (auto* branch = dynamic_cast<QXBranchNode*>(comment->parentNode()); branch && branch->comment() == comment)
            branch->removeComment();
}

void QXYellowNoteTool::notifiedOfNodeDetach(QXNode* node) {
    if (m_node && node == m_node.get()) {
        // The comment left its branch (Delete, undo of the add): nothing of the note can be kept.
        auto keep = shared_from_this();
        // hasUnsavedText asks for a parent and a document, so once the node has lost either, the
        // typed text is dropped.
        discardTool();
    }
}

void QXYellowNoteTool::notifiedOfBranchNodeDidChangeProperty(QXBranchNode* node, const std::string& property) {
    if (m_node && node == m_node->parentNode() && property == "title")
        commitAndDiscard();
}

// The branch is looked for by identity, so a selection that contains it along with others keeps
// the note open.
void QXYellowNoteTool::notifiedOfLayoutContextDidChangeSelection(QXLayoutContext*, const QXSelection& selection) {
    auto* branch = m_node ? dynamic_cast<QXBranchNode*>(m_node->parentNode()) : nullptr;
    if (!branch)
        return;
    for (const auto& selected : selection.allBranches())
        if (selected.get() == branch)
            return;
    commitAndDiscard();
}

bool QXYellowNoteTool::shouldChangeTextInRange(platform::TextView&, platform::Range, const std::string&) {
    return true;
}

void QXYellowNoteTool::textDidChange(platform::TextView&) {
    // The first change marks the tool as editing, which the text view checks before it commits on
    // losing the focus.
    if (!isEditing())
        beginEditing();
    if (m_frameView)
        m_frameView->adjustFrameView();
}
