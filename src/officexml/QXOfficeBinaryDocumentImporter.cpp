#include "officexml/QXOfficeBinaryDocumentImporter.h"

#include "importexport/QXImporters.h"
#include "model/QXDocumentNode.h"
#include "officexml/LibreOfficeConversion.h"
#include "officexml/QXPPTDocumentImporter.h"
#include "officexml/QXWORDBINARYDocumentImporter.h"
#include "utilities/QuennixErrors.h"

#include <mutex>

using platform::Data;
using platform::Error;
using namespace officexml;

std::optional<std::string> QXOfficeBinaryDocumentImporter::iconName() const {
    return m_kind == CompoundFileKind::PowerPointDocument ? "i_powerpoint" : "i_word";
}

bool QXOfficeBinaryDocumentImporter::isValidSourceData(const Data& data, Error* error) {
    auto refuseProtected = [&](const std::string& kind) {
        setError(error, errorWithFailureReason("This " + kind + " is protected by a password, so it cannot be "
                                               "read. Remove the password in the program that made it, then "
                                               "import it again."));
        return false;
    };
    if (hasWord2Header(data)) {
        if (isEncryptedWord2Document(data))
            return refuseProtected("Word document");
        m_kind = CompoundFileKind::WordDocument;
        return true;
    }
    auto names = compoundFileEntryNames(data);
    if (!names) {
        setError(error, errorWithFailureReason("The file is a damaged compound file: its directory cannot be read."));
        return false;
    }
    if (auto kind = passwordProtectedKind(data, *names))
        return refuseProtected(*kind);
    const CompoundFileContent content = compoundFileContent(*names);
    if (content.kind == CompoundFileKind::Other) {
        setError(error, errorWithFailureReason("The file is " + content.description +
                                               " (a compound file), which is not supported: of the older binary "
                                               "Office formats only Word and PowerPoint documents open."));
        return false;
    }
    m_kind = content.kind;
    return true;
}

std::shared_ptr<QXDocumentNode> QXOfficeBinaryDocumentImporter::generateDocumentNode() {
    setProgress(0);
    const auto& data = sourceData();
    if (!data)
        return failGeneration("Data is invalid");
    std::shared_ptr<QXDocumentNode> node;
    Error error;
    if (m_kind == CompoundFileKind::WordDocument) {
        if (auto importer = QXWORDBINARYDocumentImporter::importerWithWordBinaryDocumentData(*data, &error))
            node = importer->generateDocumentNode();
    } else {
        std::string reason;
        auto pptx = convertWithLibreOffice(*data, "ppt", "pptx", "pptx", reason);
        if (!pptx)
            return failGeneration("failed to open PowerPoint binary file. " + reason);
        if (auto importer = QXPPTDocumentImporter::importerWithPPTXMLDocumentData(*pptx, &error))
            node = importer->generateDocumentNode();
    }
    if (!node)
        return failGeneration(error.failureReason.empty() ? "The document could not be read." : error.failureReason);
    setProgress(1.0);
    setDocumentNode(node);
    return node;
}

void registerOfficeImporters() {
    static std::once_flag once;
    registerImporters();
    std::call_once(once, [] {
        QXDocumentImporter::registerClass("QXOfficeBinaryDocumentImporter", &QXOfficeBinaryDocumentImporter::make,
                                          "i_word");
        QXDocumentImporter::registerForType("QXOfficeBinaryDocumentImporter", QXOfficeBinaryDocumentType);
    });
}
