#pragma once

#include "importexport/QXZVXMLDocumentImporter.h"

// Visual Mind XML: a root named "Map", read in tidy mode, turned into the intermediate XML by "VisualMindXML".
class QXVisualMindDocumentImporter : public QXZVXMLDocumentImporter {
public:
    static std::unique_ptr<QXDocumentImporter> make() {
        return std::unique_ptr<QXDocumentImporter>(new QXVisualMindDocumentImporter);
    }

    std::optional<std::string> iconName() const override { return "i_xml"; }
    std::vector<std::string> extensions() const override { return {"xml"}; }
    bool isValidSourceData(const platform::Data& data, platform::Error* error) override;

private:
    QXVisualMindDocumentImporter() = default;
};
