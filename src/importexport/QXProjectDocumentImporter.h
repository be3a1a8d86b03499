#pragma once

#include "importexport/QXZVXMLDocumentImporter.h"

// Project XML files: a root named "Project", turned into the intermediate XML by "Project XML Import".
class QXProjectDocumentImporter : public QXZVXMLDocumentImporter {
public:
    static std::unique_ptr<QXDocumentImporter> make() {
        return std::unique_ptr<QXDocumentImporter>(new QXProjectDocumentImporter);
    }

    std::optional<std::string> iconName() const override { return "i_msproject"; }
    std::vector<std::string> extensions() const override { return {"xml"}; }
    bool isValidSourceData(const platform::Data& data, platform::Error* error) override;

private:
    QXProjectDocumentImporter() = default;
};
