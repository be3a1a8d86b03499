#pragma once

#include "importexport/QXZVXMLDocumentImporter.h"

// OPML outlines: a root named "opml". The outlines are read as a stream straight into branches, so that an
// outline of millions holds only the document: every outline of the body a branch with its text (or title) without
// HTML tags, its "_note" and "description" as notes and its first link ("url", "htmlUrl", "xmlUrl") as a hyperlink.
class QXOPMLDocumentImporter : public QXZVXMLDocumentImporter {
public:
    static std::unique_ptr<QXDocumentImporter> make() {
        return std::unique_ptr<QXDocumentImporter>(new QXOPMLDocumentImporter);
    }

    std::optional<std::string> iconName() const override { return "i_opml"; }
    std::vector<std::string> extensions() const override { return {"opml"}; }
    // Checks the root's name and keeps the text; it is read by generation, which also reports a text that is not
    // well-formed.
    bool isValidSourceData(const platform::Data& data, platform::Error* error) override;
    std::shared_ptr<QXDocumentNode> generateDocumentNode() override;

protected:
    // An outline's text may hold HTML markup.
    std::string sourceTitle(const std::string& text) const override;

private:
    QXOPMLDocumentImporter() = default;

    // The outlines of the text into branches; the error when the text does not read or the reading was cancelled.
    std::optional<platform::Error> readOutlines();
    // A detached branch for an outline with these attributes.
    std::shared_ptr<QXBranchNode> outlineBranch(const std::vector<std::pair<std::string, std::string>>& attributes);

    std::optional<platform::Data> m_source;
};
