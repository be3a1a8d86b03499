#pragma once

#include "importexport/QXCVTDocumentImporter.h"

inline constexpr const char QXWindowsDocumentType[] = "Plexmora Windows Document";

// Cross-platform packages ("PlexmoraData" in the archive) through the converter; enciphered ones are refused.
class QXZVDXDocumentImporter : public QXCVTDocumentImporter {
public:
    static std::unique_ptr<QXDocumentImporter> make() {
        return std::unique_ptr<QXDocumentImporter>(new QXZVDXDocumentImporter);
    }
    std::optional<std::string> iconName() const override { return "i_zvdx"; }
    std::vector<std::string> extensions() const override { return {"zvdx"}; }
    // Data beginning with "HLBLOWFISH" is a protected document: refused before anything of it is read.
    bool isValidSourceData(const platform::Data& data, platform::Error* error) override;

protected:
    Format format() const override { return {"PlexmoraData", "zvdx2qxd", "zvdx", "application/plexmora", true}; }

private:
    QXZVDXDocumentImporter() = default;
};
