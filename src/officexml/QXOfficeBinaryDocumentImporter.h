#pragma once

#include "importexport/QXDocumentImporter.h"
#include "officexml/CompoundFile.h"

inline constexpr const char QXOfficeBinaryDocumentType[] = "MS Office Binary Document";

// The registry's importer of the older binary Office formats: compound files and Word 2 documents. A Word binary
// document (Word 2 to 2003) goes to QXWORDBINARYDocumentImporter, a PowerPoint binary presentation is converted
// to PPTX by LibreOffice for QXPPTDocumentImporter; a file encrypted with a password and any other compound
// file are refused with what they hold.
class QXOfficeBinaryDocumentImporter : public QXDocumentImporter {
public:
    static std::unique_ptr<QXDocumentImporter> make() {
        return std::unique_ptr<QXDocumentImporter>(new QXOfficeBinaryDocumentImporter);
    }
    std::optional<std::string> iconName() const override;
    std::vector<std::string> extensions() const override { return {"doc", "dot", "ppt", "pps", "pot"}; }
    // Reads only the compound file's directory and the first bytes of a stream: a damaged one, an encrypted
    // one, or one that holds no Word or PowerPoint document, is refused with the reason.
    bool isValidSourceData(const platform::Data& data, platform::Error* error) override;
    // Runs the conversion and the Office library's importer; status -1 with the reason when either fails.
    std::shared_ptr<QXDocumentNode> generateDocumentNode() override;

private:
    QXOfficeBinaryDocumentImporter() = default;
    officexml::CompoundFileKind m_kind = officexml::CompoundFileKind::Other;
};

// Makes the Office library's importers known to the registry (with every other importer); safe to call more
// than once.
void registerOfficeImporters();
