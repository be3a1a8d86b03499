#pragma once

#include "importexport/QXZVXMLDocumentImporter.h"

// OPML outlines: a root named "opml", turned into the intermediate XML by "opml_import".
class QXOPMLDocumentImporter : public QXZVXMLDocumentImporter {
public:
    static std::unique_ptr<QXDocumentImporter> make() {
        return std::unique_ptr<QXDocumentImporter>(new QXOPMLDocumentImporter);
    }

    std::optional<std::string> iconName() const override { return "i_opml"; }
    std::vector<std::string> extensions() const override { return {"opml"}; }
    bool isValidSourceData(const platform::Data& data, platform::Error* error) override;

protected:
    // An outline's text may hold HTML markup.
    std::string sourceTitle(const std::string& text) const override;

private:
    QXOPMLDocumentImporter() = default;
};
