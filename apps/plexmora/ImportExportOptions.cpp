#include "ImportExportOptions.h"

#include "importexport/QXDocumentImporter.h"
#include "importexport/QXExportRuns.h"
#include "importexport/QXImporters.h"
#include "model/QXDocumentNode.h"
#include "utilities/HSZipArchive.h"
#include "utilities/QuennixErrors.h"

std::shared_ptr<QXDocumentNode> openDocumentByContent(const platform::Data& data, platform::Error* error) {
    std::string type = QXXMLDocument;
    auto archive = data.view().starts_with("PK\x03\x04") ? HSZipArchive::withData(data) : nullptr;
    if (archive) {
        if (!archive->hasItemByFilePath("Document.xml") || archive->hasItemByFilePath("contents.xml"))
            return QXDocumentNode::withZipData(data, error);
        type = MindJetDocumentType;
    }
    registerImporters();
    auto importer = QXDocumentImporter::importerWithDocumentData(data, type, error);
    if (!importer)
        return nullptr;
    auto document = importer->generateDocumentNode();
    if (!document && error)
        *error = importer->lastError();
    return document;
}

bool exportDocument(QXDocumentNode& document, const std::string& path, const std::string& type,
                    platform::Error* error) {
    auto exportType = QXExportRuns::exportTypeForName(type, path);
    if (!exportType) {
        if (error)
            *error = errorWithFailureReason("Unknown export type '" + type + "' (use opml, project or xml).");
        return false;
    }
    return QXExportRuns::performExportToPath(document, *exportType, path, error);
}
