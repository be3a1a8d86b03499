/*
 * Edits a node's title in place: an editor laid over the map view holds the text, and the model is
 * written on commit. setEditedObject has to come before activateTool, which fills, places and
 * focuses the editor. The first change to the text begins the edit, and later pauses in typing may
 * bring up a phrase completion. Losing focus or clicking off the map commits a begun edit and then
 * discards the tool, while a title change or removal of the node from elsewhere discards it
 * unwritten. The comment tool shares this flow and replaces the view, the node check and the
 * write.
 */
#include "views/QXBranchTitleTool.h"

#include "canvas/QXLayoutCell.h"
#include "canvas/QXLayoutContext.h"
#include "canvas/QXLayoutContextOwner.h"
#include "model/QXBranchNode.h"
#include "model/QXCommentNode.h"
#include "model/QXDocumentNode.h"
#include "model/QXStyleNode.h"
#include "platform/foundation/Exception.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/AttributedStringDrawing.h"
#include "platform/text/TextUtilities.h"
#include "platform/ui/Event.h"
#include "platform/ui/Window.h"
#include "views/QXBranchTitleView.h"
#include "views/QXEditorSpelling.h"
#include "views/QXMapViewHost.h"
#include "views/QXMindMapView.h"

#include <cstdlib>

using platform::Event;
using platform::EventType;

namespace {

// A style without a font leaves the default descriptor in place, and one without a text colour
// falls back to black.
platform::TextAttributes textAttributesForStyle(const QXTextAttributes& style) {
    platform::TextAttributes attributes;
    if (style.font)
        attributes.font = platform::fontDescriptorForFont(*style.font);
    attributes.foregroundColor = style.foregroundColor.value_or(platform::Color::blackColor());
    return attributes;
}

QXMapViewHost* titleHostOf(QXLayoutContext* context) {
    auto* view = context ? dynamic_cast<QXMindMapView*>(context->view()) : nullptr;
    return view ? view->host() : nullptr;
}

platform::View* mapViewOf(QXLayoutContext* context) {
    return context ? dynamic_cast<platform::View*>(context->view()) : nullptr;
}

} // namespace

QXBranchTitleTool::QXBranchTitleTool(std::string name) : QXTool(std::move(name)) {}

QXBranchTitleTool::~QXBranchTitleTool() = default;

// The tool's name decides this, not its class, so a comment tool has to be constructed with
// exactly this name to get floating text attributes and to react to comment changes.
bool QXBranchTitleTool::isCommentTool() const {
    return name() == "QXCommentTitleTool";
}

bool QXBranchTitleTool::acceptsNode(const QXNode& node) const {
    return node.isBranch();
}

// A tool takes one node, and setting another while it holds one fails the assertion. The void
// pointer is cast back without a type check, so it must have come from a QXNode pointer.
void QXBranchTitleTool::setEditedObject(std::shared_ptr<void> object) {
    PLATFORM_PARAMETER_ASSERT(object);
    PLATFORM_PARAMETER_ASSERT(!m_node);
    auto node = std::static_pointer_cast<QXNode>(object);
    PLATFORM_PARAMETER_ASSERT(acceptsNode(*node));
    m_node = std::move(node);
}

platform::TextView* QXBranchTitleTool::textView() const {
    return m_frameView ? m_frameView->textView() : nullptr;
}

std::shared_ptr<QXBranchTitleView> QXBranchTitleTool::makeTitleView() {
    return std::make_shared<QXBranchTitleView>();
}

// Creates the editor on first use. Code that may run after discardTool goes through textView()
// instead, which returns null and does not build a new editor.
QXBranchTitleView& QXBranchTitleTool::titleView() {
    if (!m_frameView)
        m_frameView = makeTitleView();
    return *m_frameView;
}

bool QXBranchTitleTool::activateTool() {
    QXLayoutContext* ctx = context();
    platform::View* mapView = mapViewOf(ctx);
    if (!ctx || !m_node || !mapView || (ctx->documentNode() && ctx->documentNode()->isStyleTemplate()))
        return false;
    // Layout is brought up to date before the editor is placed, and scrolling comes after both
    // adjustments because it uses the editor's resulting frame.
    ctx->performLayoutIfNeeded();
    QXBranchTitleView& editor = titleView();
    editor.setTool(this);
    editor.textView()->setDelegate(this);
    reloadText();
    QXStartEditorSpelling(*editor.textView(), *ctx);
    mapView->addSubview(m_frameView);
    editor.adjustToDocumentView();
    editor.adjustFrameViewNow();
    mapView->scrollRectToVisible(editor.frame());
    // The pointer shares ownership with this tool but points at its HSObserver base, so no second
    // owner is created.
    m_node->addObserver(std::shared_ptr<HSObserver>(shared_from_this(), static_cast<HSObserver*>(this)));
    m_observingNode = true;
    m_keyCode = 0;
    m_phraseAutocomplete = platform::UserDefaults::standardUserDefaults().boolForKey("QXActiveSuggestions");
    m_completionTail.reset();
    // With the whole title selected, the first typed character replaces it.
    editor.textView()->selectAll();
    if (auto* window = mapView->window())
        window->makeFirstResponder(editor.textView());
    platform::AccessibilityPostNotification(editor.textView(), platform::AccessibilityValueChangedNotification);
    return QXTool::activateTool();
}

// Loads the title from the model with the node's style. The same attributes become the typing
// attributes, so text typed into an empty title looks the same.
void QXBranchTitleTool::reloadText() {
    platform::TextView* view = textView();
    QXLayoutContext* ctx = context();
    if (!view || !m_node || !ctx)
        return;
    auto style = ctx->styleForNode(m_node.get());
    platform::TextAttributes attributes;
    if (style)
        attributes = textAttributesForStyle(isCommentTool() ? style->floatingTextAttributes()
                                                            : style->branchTextAttributes());
    std::string title;
    if (m_node->isBranch())
        title = static_cast<QXBranchNode*>(m_node.get())->title();
    else if (m_node->isComment())
        title = static_cast<QXCommentNode*>(m_node.get())->text().string();
    view->setAttributedString(platform::AttributedString(title, attributes));
    view->setTypingAttributes(attributes);
}

// Space and F2 just focus the editor and are not typed into it. Another key with characters is
// passed on as the first input, replacing the selected title.
void QXBranchTitleTool::startWithEvent(const Event& event) {
    platform::TextView* view = textView();
    if (event.type() != EventType::KeyDown || event.characters().empty() || !view)
        return;
    if (event.keyCode() == platform::keycode::Space || event.keyCode() == platform::keycode::F2) {
        if (auto* window = view->window())
            window->makeFirstResponder(view);
        return;
    }
    view->keyDown(event);
}

// Sees events ahead of the editor: true means the event is used up, false lets it travel on.
bool QXBranchTitleTool::onSendEvent(const Event& event) {
    const uint64_t flags = event.modifierFlags();
    if (event.type() == EventType::KeyDown) {
        // This holds only while the completed tail is still selected. Once the selection has
        // moved, Escape falls through to the next case and gives up the whole edit.
        if (event.keyCode() == platform::keycode::Escape && m_completionTail && textView() &&
            textView()->selectedRange() == *m_completionTail) {
            // Escape on a shown completion drops it and ends phrase mode for this edit.
            m_phraseAutocomplete = false;
            // The flag makes textDidChange return early, so putting the typed text back does not
            // schedule another completion.
            m_completing = true;
            textView()->replaceCharactersInRange(
                {0, textView()->textStorage().length()},
                platform::AttributedString(m_completionTyped, textView()->typingAttributes()));
            m_completing = false;
            m_completionTail.reset();
            return true;
        }
        if (event.keyCode() == platform::keycode::Escape &&
            !(flags & (platform::ShiftKeyMask | platform::ControlKeyMask | platform::AlternateKeyMask))) {
            // Discarding may release the last outside reference to the tool, so a local one keeps
            // it alive until return. The key code is set first because discardTool reads it.
            auto keep = shared_from_this();
            m_keyCode = 53;
            discardEditing();
            return true;
        }
        if (event.keyCode() == platform::keycode::Tab)
            return true;
        // The key is only recorded here and still goes on to the text view; discardTool later
        // reports the code to the host.
        if (event.keyCode() == platform::keycode::Return || event.keyCode() == platform::keycode::KeypadEnter)
            m_keyCode = 36;
        return false;
    }
    if (event.type() == EventType::LeftMouseDown || event.type() == EventType::RightMouseDown ||
        event.type() == EventType::OtherMouseDown) {
        if (!m_frameView)
            return false;
        const platform::Point inEditor = m_frameView->convertPointFromView(event.locationInWindow(), nullptr);
        if (m_frameView->bounds().contains(inEditor)) {
            m_frameView->setNeedsDisplay(true);
            return false;
        }
        // A click outside the map view (a toolbar, another pane, another window) keeps what was typed and ends
        // the editing; a click on the map reaches the map view, whose next tool makes this one resign, which
        // commits too.
        platform::View* mapView = mapViewOf(context());
        const bool sameWindow = mapView && event.window() == mapView->window();
        const bool onMap =
            sameWindow && mapView->visibleRect().contains(mapView->convertPointFromView(event.locationInWindow(), nullptr));
        if (!onMap) {
            auto keep = shared_from_this();
            // The commit must come before discardTool, which drops the node and the editor and
            // would leave nothing to write.
            m_keyCode = 53;
            if (isEditing())
                commitEditing();
            discardTool();
        }
    }
    return false;
}

void QXBranchTitleTool::textDidEndEditing() {
    auto keep = shared_from_this();
    if (isEditing())
        commitEditing();
    discardTool();
}

bool QXBranchTitleTool::shouldChangeTextInRange(platform::TextView&, platform::Range, const std::string&) {
    return true;
}

// isEditing() turns true through beginEditing at the first change, so an editor opened and closed
// without typing commits nothing.
void QXBranchTitleTool::textDidChange(platform::TextView&) {
    if (!isEditing())
        beginEditing();
    if (m_frameView)
        m_frameView->adjustFrameView();
    if (m_completing)
        return;
    m_completionTail.reset();
    auto& loop = platform::RunLoop::main();
    // Each change cancels the pending request, so the completion runs 0.5 seconds after the last
    // one. The address of m_completionTail serves as the key that ties the two calls together.
    loop.cancelPreviousPerformRequests(&m_completionTail);
    if (!m_phraseAutocomplete || !completionSource())
        return;
    // A weak pointer lets the tool go away during the delay. Phrase mode is checked again when the
    // request fires, since Escape may have ended it meanwhile.
    std::weak_ptr<QXTool> weak = std::static_pointer_cast<QXTool>(shared_from_this());
    loop.performAfterDelay(
        &m_completionTail,
        [weak] {
            if (auto tool = std::dynamic_pointer_cast<QXBranchTitleTool>(weak.lock());
                tool && tool->m_phraseAutocomplete)
                tool->completePhrase();
        },
        0.5);
}

// One source is shared by all title tools. While it is empty, completions returns the words it was
// given and no phrase is completed.
QXBranchTitleTool::CompletionSource& QXBranchTitleTool::completionSource() {
    static CompletionSource source;
    return source;
}

void QXBranchTitleTool::setCompletionSource(CompletionSource source) {
    completionSource() = std::move(source);
}

std::vector<std::string> QXBranchTitleTool::completions(platform::TextView& view, const std::vector<std::string>& words,
                                                        platform::Range range) {
    if (!completionSource())
        return words;
    return completionSource()(view.string(),
                              m_phraseAutocomplete ? platform::Range{0, view.textStorage().length()} : range,
                              m_phraseAutocomplete);
}

// Completes only when the caret sits at the end of non-empty text. Typing "pro" with the phrase
// "Project plan" matches regardless of case, replaces the text with the phrase's own spelling and
// selects {3, 9}, so further typing overwrites the tail. Lengths are UTF-16 units.
std::optional<platform::Range> QXBranchTitleTool::completePhraseInTextView(platform::TextView& view) {
    if (!completionSource())
        return std::nullopt;
    const std::string typed = view.string();
    const size_t length = view.textStorage().length();
    if (typed.empty() || view.selectedRange() != platform::Range{length, 0})
        return std::nullopt;
    const std::string folded = platform::foldCase(typed);
    for (const auto& phrase : completionSource()(typed, {0, length}, true)) {
        const size_t phraseLength = platform::utf16Length(phrase);
        // A phrase no longer than the typed text would leave no tail to select.
        if (phraseLength <= length || platform::foldCase(phrase).rfind(folded, 0) != 0)
            continue;
        view.replaceCharactersInRange({0, length}, platform::AttributedString(phrase, view.typingAttributes()));
        const platform::Range tail{length, phraseLength - length};
        view.setSelectedRange(tail);
        return tail;
    }
    return std::nullopt;
}

bool QXBranchTitleTool::completePhrase() {
    platform::TextView* view = textView();
    if (!view)
        return false;
    // The typed text is saved before the replacement, as Escape restores it, including its
    // original capitals.
    const std::string typed = view->string();
    m_completing = true;
    auto tail = completePhraseInTextView(*view);
    m_completing = false;
    if (!tail)
        return false;
    m_completionTail = tail;
    m_completionTyped = typed;
    return true;
}

void QXBranchTitleTool::writeText() {
    if (auto* branch = dynamic_cast<QXBranchNode*>(m_node.get()))
        branch->setTitle(textView()->string());
}

bool QXBranchTitleTool::commitTool() {
    // After discardTool there is nothing left to write.
    if (!m_node || !m_frameView)
        return QXTool::commitTool();
    // Observation ends before the write. Otherwise setTitle's own change notice would reach this
    // tool and discard it in the middle of the commit.
    stopObservingNode();
    writeText();
    return QXTool::commitTool();
}

// Has to run while m_node is still set. The flag makes repeated calls harmless.
void QXBranchTitleTool::stopObservingNode() {
    if (m_observingNode && m_node)
        m_node->removeObserver(this);
    m_observingNode = false;
}

// Takes the editor down without writing the text. Calling it again is allowed: with node and
// editor gone the key code reads as 0, so the host is told once. The host and the cell are looked
// up first, while the context and node are still at hand.
void QXBranchTitleTool::discardTool() {
    auto keep = shared_from_this();
    const int32_t keyCode = m_node && m_frameView ? m_keyCode : 0;
    QXMapViewHost* host = titleHostOf(context());
    QXLayoutCell* editedCell = m_node && context() ? context()->cellForNode(m_node.get()) : nullptr;
    std::shared_ptr<QXLayoutCell> cell = editedCell ? editedCell->shared_from_this() : nullptr;
    if (m_node) {
        stopObservingNode();
        m_node.reset();
    }
    // Moving the editor into a local empties m_frameView at once, so calls that come back during
    // the teardown find no editor.
    if (auto editor = std::move(m_frameView)) {
        platform::View* mapView = editor->superview();
        // Focus is read before the editor leaves the window, and is later handed to the map view
        // only if the editor had it.
        const bool hadFocus = editor->window() && editor->textView() &&
                              editor->window()->firstResponder() == editor->textView();
        if (editor->textView()) {
            QXCloseEditorSpelling(*editor->textView(), context());
            // With the delegate cleared, removing the editor cannot call textDidEndEditing on this
            // tool.
            editor->textView()->setDelegate(nullptr);
        }
        editor->setTool(nullptr);
        editor->cleanUp();
        if (mapView)
            mapView->setNeedsDisplayInRect(editor->frame());
        editor->removeFromSuperview();
        if (hadFocus && mapView && mapView->window())
            mapView->window()->makeFirstResponder(mapView);
    }
    QXTool::discardTool();
    if (keyCode != 0 && host)
        host->currentToolDiscardedWithKeyCode(keyCode);
    if (cell)
        platform::AccessibilityPostNotification(cell.get(), platform::AccessibilityValueChangedNotification);
}

void QXBranchTitleTool::notifiedOfNodeDetach(QXNode* node) {
    if (node == m_node.get())
        discardTool();
}

// A title changed from elsewhere wins: the editor closes and the typed text is dropped.
void QXBranchTitleTool::notifiedOfBranchNodeDidChangeProperty(QXBranchNode* node, const std::string& property) {
    if (node == m_node.get() && property == "title")
        discardTool();
}

void QXBranchTitleTool::notifiedOfCommentNodeDidChangeProperty(QXCommentNode* node, const std::string& property) {
    if (isCommentTool() && node == m_node.get() && (property == "title" || property == "text"))
        discardTool();
}

// Layout can move the node, so the editor is placed again after each pass.
void QXBranchTitleTool::notifiedOfLayoutContextDidLayout(QXLayoutContext*) {
    if (m_frameView)
        m_frameView->adjustToDocumentView();
}

// --- Floating comments

std::shared_ptr<QXBranchTitleView> QXCommentTitleTool::makeTitleView() {
    return std::make_shared<QXCommentTitleView>();
}

bool QXCommentTitleTool::acceptsNode(const QXNode& node) const {
    return node.isComment();
}

// Passes the whole text storage, where a branch takes just the plain string.
void QXCommentTitleTool::writeText() {
    if (auto* comment = dynamic_cast<QXCommentNode*>(node()))
        comment->setText(textView()->textStorage());
}
