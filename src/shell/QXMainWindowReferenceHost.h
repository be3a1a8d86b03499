#pragma once

#include "model/QXReferenceHost.h"

// Opening references in the application: text notes and selections go to the main window, other documents
// open through the document controller after the file-access pane allowed them.
class QXMainWindowReferenceHost : public QXReferenceHost {
public:
    bool openTextNoteEditorWithReference(const std::shared_ptr<QXReferenceNode>& reference) override;
    void selectNode(const std::shared_ptr<QXNode>& node) override;
    bool grantAccessToReference(const std::shared_ptr<QXReferenceNode>& reference) override;
    QXDocumentNode* openDocumentAtPath(const std::string& path) override;
    void selectNodeInDocument(QXDocumentNode* document, const std::shared_ptr<QXNode>& node) override;
};
