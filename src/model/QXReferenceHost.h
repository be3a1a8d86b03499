#pragma once

#include <memory>
#include <string>

class QXDocumentNode;
class QXNode;
class QXReferenceNode;

// What opening a reference asks of the application's windows. The application installs one
// (QXReferenceNode::setHost); every operation has a neutral body for a model without windows.
class QXReferenceHost {
public:
    virtual ~QXReferenceHost() = default;

    // Shows a text note in the main window's note editor; false when there is no window that has one.
    virtual bool openTextNoteEditorWithReference(const std::shared_ptr<QXReferenceNode>& /*reference*/) {
        return false;
    }
    // Selects the node in the main window.
    virtual void selectNode(const std::shared_ptr<QXNode>& /*node*/) {}
    // Whether the files may be read, asking the user when some folder is blocked; false when they declined.
    virtual bool grantAccessToReference(const std::shared_ptr<QXReferenceNode>& /*reference*/) { return true; }
    // Opens and shows the document at the path; its model, or null when it did not open (the error is shown).
    virtual QXDocumentNode* openDocumentAtPath(const std::string& /*path*/) { return nullptr; }
    // Selects the node (null: nothing) in the last window of the document.
    virtual void selectNodeInDocument(QXDocumentNode* /*document*/, const std::shared_ptr<QXNode>& /*node*/) {}
};
