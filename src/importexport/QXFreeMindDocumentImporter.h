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

protected:
    // Freeplane and FreeMind write formatted titles as a whole HTML document.
    std::string sourceTitle(const std::string& text) const override;

private:
    QXFreeMindDocumentImporter() = default;
};
