/*
 * Registers the handlers for spelling, searching, speech, inspectors and sharing, and decides when
 * their menu items are enabled. Handlers pass the sender's string or tag on to shared controllers
 * or to this window's own methods. Speech takes its text from a focused text view or else from the
 * selected nodes, and validation looks at the same two sources. Sharing runs through a manager
 * created on first use, and a change of the spelling settings is pushed to each document view that
 * has a layout context.
 */
#include "canvas/QXLayoutContext.h"
#include "document/QXDocument.h"
#include "model/QXBranchNode.h"
#include "model/QXCommentNode.h"
#include "model/QXDocumentNode.h"
#include "model/QXReferenceNode.h"
#include "platform/ui/Application.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/Window.h"
#include "views/QXBranchTitleTool.h"
#include "views/QXDocumentView.h"
#include "window/QXSearchController.h"
#include "window/QXShareManager.h"
#include "window/QXSpeechSynthesizer.h"
#include "window/QXSpellCheckingController.h"
#include "window/QXSuggestionController.h"
#include "window/QXWindowController.h"

namespace {

// The capture actions (handled by the capture controller, QXWindowController+Capture.cpp).
const std::vector<std::string>& captureActions() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const std::vector<std::string> actions{
        "captureScreenRegion:", "captureScreen:", "addPhoto:", "capturePasteboard:", "addSoundNote:"};
    return actions;
}

// The text a node is spoken as.
std::string narrationOf(const QXNode& node) {
    // The first matching kind decides. A node of another kind gives an empty string, which
    // startSpeaking skips and validateServiceItem counts as nothing to speak.
    if (node.isBranch())
        return static_cast<const QXBranchNode&>(node).narrationString();
    if (node.isDocument())
        return static_cast<const QXDocumentNode&>(node).narrationString();
    // The const cast serves only to call text(); the comment is read, not changed.
    if (node.isComment())
        return const_cast<QXCommentNode&>(static_cast<const QXCommentNode&>(node)).text().string();
    if (auto* reference = dynamic_cast<const QXReferenceNode*>(&node))
        return reference->narrationString();
    return {};
}

} // namespace

void QXWindowController::registerServiceActions() {
    auto on = [this](const char* action, std::function<void(platform::UserInterfaceItem*)> handler) {
        setActionHandler(action, std::move(handler));
    };

    // A sender that is no control, or a null one, gives an empty string.
    auto stringOf = [](platform::UserInterfaceItem* sender) {
        auto* control = dynamic_cast<platform::Control*>(sender);
        return control ? control->stringValue() : std::string();
    };
    using Spelling = QXSpellCheckingController;
    on("checkSpelling:", [](auto*) { Spelling::sharedController().checkSpelling(); });
    on("nextCheckSpelling:", [](auto*) { Spelling::sharedController().nextCheckSpelling(); });
    on("showGuessPanel:", [](auto*) { Spelling::sharedController().showGuessPanel(); });
    on("changeSpelling:", [stringOf](auto* sender) { Spelling::sharedController().changeSpelling(stringOf(sender)); });
    on("ignoreSpelling:", [stringOf](auto* sender) { Spelling::sharedController().ignoreSpelling(stringOf(sender)); });
    on("toggleContinuousSpellChecking:", [](auto*) { QXSpellCheckingController::toggleContinuousSpellChecking(); });
    // Without a sender the panel action runs with tag 1.
    on("qxFindPanelAction:", [](platform::UserInterfaceItem* sender) {
        QXSearchController::sharedController().qxFindPanelAction(sender ? sender->tag() : 1);
    });

    on("startSpeaking:", [this](auto*) { startSpeaking(); });
    on("stopSpeaking:", [this](auto*) { stopSpeaking(); });
    // Without a sender the type is -1, which segmentForType maps to no segment.
    on("activateInspector:", [this](auto* sender) { activateInspector(sender ? sender->tag() : -1); });
    // A nonzero tag asks for inspector type 3; tag 0 or a missing sender asks for -1.
    on("setShowInspector:", [this](auto* sender) { activateInspector(sender && sender->tag() ? 3 : -1); });
    on("shareDocument:", [this](platform::UserInterfaceItem* sender) {
        // A menu item that carries a service name shares at once. Any other sender gets the menu
        // of services, which needs a document and a loaded window to pop up in.
        auto* item = dynamic_cast<platform::MenuItem*>(sender);
        if (item && item->representedObject().isString())
            shareDocument(item->representedObject().stringValue());
        else if (qxDocument() && isWindowLoaded())
            // The toolbar's Share button offers the services where the pointer is.
            platform::popUpContextMenu(*shareManager().menuShareTo(), *window(),
                                       window()->mouseLocationOutsideOfEventStream());
    });

    // The source is set on the tool's class and not on one window, so the callback captures
    // nothing of this window.
    QXBranchTitleTool::setCompletionSource([](const std::string& text, platform::Range range, bool phrase) {
        return QXSuggestionController::sharedInstance().completions(text, range, {}, phrase);
    });

    // Spelling marks follow the continuous-spelling switch and the words ignored in this document.
    auto& center = platform::NotificationCenter::defaultCenter();
    // Serves both notifications below, each observer holding its own copy. The ignored-word one
    // counts only when the shared spelling controller is its object; the switch counts from any
    // sender. The setting is read once, and each view reloads after receiving it so that its marks
    // match.
    auto refresh = [this](bool onlyThisDocument, const platform::Notification& note) {
        if (onlyThisDocument && note.object != &QXSpellCheckingController::sharedController())
            return;
        const bool show = QXSpellCheckingController::continuousSpellChecking();
        for (const auto& view : documentViews())
            if (auto* shown = dynamic_cast<QXDocumentView*>(view.get()))
                if (auto* context = shown->layoutContext()) {
                    context->setShowSpelling(show);
                    context->postReload();
                }
    };
    center.addObserver(this, QXContinuousSpellCheckingChangedNotification, nullptr,
                       [refresh](const platform::Notification& note) { refresh(false, note); });
    center.addObserver(this, QXSpellCheckingIgnoreWord, nullptr,
                       [refresh](const platform::Notification& note) { refresh(true, note); });
}

// An empty optional means that the action is not handled here, which keeps it apart from false,
// the answer for a disabled item.
std::optional<bool> QXWindowController::validateServiceItem(platform::MenuItem& item) {
    const std::string& action = item.action();
    // Capture items are off in the print layout, and a sound note also needs a selected branch. In
    // another layout with no branch selected, addPhoto: is enabled while addSoundNote: is not.
    for (const auto& capture : captureActions())
        if (action == capture)
            return m_documentLayout != QXLayoutPrint &&
                   (action != "addSoundNote:" || !selection()->allBranches().empty());
    if (action == "qxFindPanelAction:")
        return QXSearchController::sharedController().validateMenuItem(item);
    if (action == "toggleContinuousSpellChecking:") {
        item.setState(QXSpellCheckingController::continuousSpellChecking() ? platform::ControlStateValue::On
                                                                           : platform::ControlStateValue::Off);
        return true;
    }
    if (action == "checkSpelling:" || action == "nextCheckSpelling:" || action == "showGuessPanel:")
        return documentNode() != nullptr;
    if (action == "stopSpeaking:")
        return QXSpeechSynthesizer::shared().isSpeaking();
    if (action == "startSpeaking:") {
        // Mirrors the search for text in startSpeaking. A focused text view is enough even if it
        // is empty; otherwise at least one selected node must have a narration.
        if (m_documentLayout == QXLayoutPrint || QXSpeechSynthesizer::shared().isSpeaking())
            return false;
        if (isWindowLoaded() && dynamic_cast<platform::TextView*>(window()->firstResponder()))
            return true;
        for (const auto& node : selection()->nodes())
            if (!narrationOf(*node).empty())
                return true;
        return false;
    }
    // A service's item: greyed with its Share item in the print layout (a submenu's own item cannot be).
    if (action == "shareDocument:")
        return qxDocument() != nullptr && item.representedObject().isString() && m_documentLayout != QXLayoutPrint;
    return std::nullopt;
}

// Works as a switch: a call during speech only stops it. The menu item is disabled while speech
// runs, but the toolbar's check for this action looks only at layout and selection, so a second
// click there can stop the speech.
void QXWindowController::startSpeaking() {
    auto& speech = QXSpeechSynthesizer::shared();
    if (speech.isSpeaking()) {
        speech.stopSpeaking();
        return;
    }
    // A text view with the keyboard focus speaks its own selection, or all of its text.
    if (auto* text = isWindowLoaded() ? dynamic_cast<platform::TextView*>(window()->firstResponder()) : nullptr) {
        // A range of length 0 is just the insertion point, so the whole text is taken. With an
        // empty text nothing is spoken, and the map's selection is not used instead.
        auto range = text->selectedRange();
        std::string spoken =
            range.length ? text->textStorage().attributedSubstringFromRange(range).string() : text->string();
        if (!spoken.empty())
            speech.startSpeakingString(spoken);
        return;
    }
    // Nodes without narration add nothing. Two nodes narrated as "A" and "B" give "A \nB \n".
    std::string spoken;
    if (auto current = selection())
        for (const auto& node : current->nodes())
            if (std::string narration = narrationOf(*node); !narration.empty())
                spoken += narration + " \n";
    if (!spoken.empty())
        speech.startSpeakingString(spoken);
}

void QXWindowController::stopSpeaking() {
    auto& speech = QXSpeechSynthesizer::shared();
    if (speech.isSpeaking())
        speech.stopSpeaking();
}

// The type has to be set first: validating the toolbar reads it back from the manager to pick the
// pressed segment.
void QXWindowController::activateInspector(int64_t type) {
    inspectorManager().setActiveInspectorType(type);
    layoutDocumentViews();
    if (auto* bar = toolbar())
        bar->validateVisibleItems();
}

// Created on the first call and then reused, so the toolbar's pop-up and the share action work
// with the same manager.
QXShareManager& QXWindowController::shareManager() {
    if (!m_shareManager)
        m_shareManager = std::make_shared<QXShareManager>(*this);
    return *m_shareManager;
}

void QXWindowController::shareDocument(const std::string& service) {
    // What is still being typed goes into what is shared.
    if (auto* document = qxDocument())
        document->commitEditing(platform::EditingCommit::Record);
    shareManager().shareDocumentUsingService(service);
}
