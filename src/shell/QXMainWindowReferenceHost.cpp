/*
 * Carries out what is asked for references: notes and selection go to the active window
 * controller, blocked targets to the folder pane, and paths to the document controller.
 * openDocumentAtPath returns a document node that selectNodeInDocument can later look up among the
 * open documents.
 */
#include "shell/QXMainWindowReferenceHost.h"

#include "document/QXDocument.h"
#include "model/QXReferenceNode.h"
#include "platform/foundation/Error.h"
#include "platform/ui/DocumentController.h"
#include "shell/QXAppController.h"
#include "shell/QXFileAccessController.h"
#include "window/QXWindowController.h"

bool QXMainWindowReferenceHost::openTextNoteEditorWithReference(const std::shared_ptr<QXReferenceNode>& reference) {
    auto* controller = QXAppController::activeWindowController();
    if (!controller)
        return false;
    controller->openTextNoteEditorWithReference(reference);
    return true;
}

void QXMainWindowReferenceHost::selectNode(const std::shared_ptr<QXNode>& node) {
    if (auto* controller = QXAppController::activeWindowController())
        controller->setSelection(QXSelection::selectionWithNode(node));
}

// True at once when nothing is blocked; otherwise the pane decides, and its 0 for Cancel becomes
// false.
bool QXMainWindowReferenceHost::grantAccessToReference(const std::shared_ptr<QXReferenceNode>& reference) {
    if (QXDocument::blockedResources({reference}).empty())
        return true;
    // Kept in a named local because path points into it.
    auto value = reference->targetValue();
    auto* path = std::get_if<std::string>(&value);
    QXFileAccessController pane;
    return pane.showModalPaneIfNeedForResources({path ? *path : std::string()}) != 0;
}

// Returns a bare pointer that does not keep the node alive, or null when no QXDocument was opened.
QXDocumentNode* QXMainWindowReferenceHost::openDocumentAtPath(const std::string& path) {
    auto& documents = platform::DocumentController::sharedDocumentController();
    platform::Error error;
    auto document = std::dynamic_pointer_cast<QXDocument>(documents.openDocumentWithContentsOfURL(path, true, &error));
    if (!document) {
        // A file that opens as another kind of document fails the cast with an empty error, so
        // nothing is presented.
        if (!error.domain.empty() || !error.description.empty())
            documents.presentError(error);
        return nullptr;
    }
    for (const auto& controller : document->windowControllers())
        controller->showWindow();
    return document->documentNode().get();
}

void QXMainWindowReferenceHost::selectNodeInDocument(QXDocumentNode* document, const std::shared_ptr<QXNode>& node) {
    for (const auto& open : platform::DocumentController::sharedDocumentController().documents()) {
        auto* mapDocument = dynamic_cast<QXDocument*>(open.get());
        // The node is compared by address and not dereferenced; documents without a window are
        // passed over.
        if (!mapDocument || mapDocument->documentNode().get() != document || open->windowControllers().empty())
            continue;
        // The last window controller in the document's list takes the selection.
        if (auto* controller = dynamic_cast<QXWindowController*>(open->windowControllers().back().get()))
            controller->setSelection(node ? QXSelection::selectionWithNode(node) : QXSelection::selection());
        return;
    }
}
