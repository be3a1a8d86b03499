#pragma once

#include "model/QXIconsStorage.h"

class QXDocumentNode;

// The icon storage a document hands out: images and tooltips come from the icon items kept in the document
// before the library, and the icons its branches show form the group "document", listed first.
class QXDocumentIconsStorage : public QXIconsStorage {
public:
    // The node owns this storage, which only points back at it.
    explicit QXDocumentIconsStorage(QXDocumentNode* document) : m_document(document) {}

    QXDocumentNode* document() const { return m_document; }

    // The icons the document's branches show, each once, in the order of the branches.
    std::vector<std::string> names() override;
    std::string toolTipForName(const std::string& name) override;
    bool hasIconForName(const std::string& name) override;
    std::optional<platform::Image> iconForName(const std::string& name) override;
    std::vector<std::string> groups() override;
    std::optional<std::vector<std::string>> namesForGroup(const std::string& group) override;

private:
    QXDocumentNode* m_document;
};
