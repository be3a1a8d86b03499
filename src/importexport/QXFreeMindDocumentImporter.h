#pragma once

#include "importexport/QXZVXMLDocumentImporter.h"

// FreeMind and Freeplane maps: a root named "map", turned into the intermediate XML by "freemind".
class QXFreeMindDocumentImporter : public QXZVXMLDocumentImporter {
public:
    static std::unique_ptr<QXDocumentImporter> make() {
        return std::unique_ptr<QXDocumentImporter>(new QXFreeMindDocumentImporter);
    }

    std::optional<std::string> iconName() const override { return "i_freemind"; }
    std::vector<std::string> extensions() const override { return {"mm"}; }
    bool isValidSourceData(const platform::Data& data, platform::Error* error) override;

private:
    QXFreeMindDocumentImporter() = default;
};
