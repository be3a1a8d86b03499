#include "ImportExportOptions.h"

#include "canvas/QXLayoutContext.h"
#include "importexport/QXDOCXDocumentImporter.h"
#include "importexport/QXDocumentImporter.h"
#include "importexport/QXExportRuns.h"
#include "importexport/QXImporters.h"
#include "importexport/QXOfficeExport.h"
#include "importexport/QXPowerPointDocumentImporter.h"
#include "importexport/QXZVDXDocumentImporter.h"
#include "model/QXDocumentNode.h"
#include "model/QXStyleSheetNode.h"
#include "utilities/HSZipArchive.h"
#include "utilities/QuennixErrors.h"
#include "winimport/QXPSEExtension.h"
#include "winimport/QXWINDocumentImporter.h"

#include "platform/foundation/Exception.h"

#include <filesystem>

std::shared_ptr<QXDocumentNode> openDocumentByContent(const platform::Data& data, platform::Error* error,
                                                      const std::string& sourceName) {
    std::string type = data.view().starts_with("HLBLOWFISH") ? QXWindowsDocumentType : QXXMLDocument;
    if (QXWINDocumentImporter::isWindowsDocumentData(data))
        type = QXWINDocumentType;
    auto archive = data.view().starts_with("PK\x03\x04") ? HSZipArchive::withData(data) : nullptr;
    if (archive) {
        const std::pair<const char*, const char*> foreign[] = {{"Document.xml", MindJetDocumentType},
                                                               {"word/document.xml", QXWordDocumentType},
                                                               {"ppt/presentation.xml", QXPowerPointDocumentType},
                                                               {"PlexmoraData", QXWindowsDocumentType}};
        type.clear();
        for (const auto& [entry, name] : foreign)
            if (type.empty() && archive->hasItemByFilePath(entry))
                type = name;
        if (type.empty() || archive->hasItemByFilePath("contents.xml"))
            return QXDocumentNode::withZipData(data, error);
    }
    registerWindowsDocumentImporter();
    auto importer = QXDocumentImporter::importerWithDocumentData(data, type, error);
    if (!importer)
        return nullptr;
    importer->setSourceName(sourceName);
    auto document = importer->generateDocumentNode();
    if (!document && error)
        *error = importer->lastError();
    return document;
}

bool isWindowsExport(const std::string& path, const std::string& type) {
    if (!type.empty())
        return type == "qxp";
    std::string extension = std::filesystem::path(path).extension().string();
    for (char& c : extension)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension == ".qxp";
}

namespace {

// The Windows edition's object stream, laid out by a mind-map context of its own; files are embedded.
bool exportWindowsDocument(QXDocumentNode& document, const std::string& path, platform::Error* error) {
    auto shared = std::static_pointer_cast<QXDocumentNode>(document.shared_from_this());
    auto context = QXLayoutContext::create(shared, document.layoutForName(QXLayoutMindMapName));
    auto data = pseDataUsingContext(document, context.get(), nullptr, error);
    context->invalidate();
    return data && data->writeToFile(path, true, error);
}

} // namespace

bool exportDocument(QXDocumentNode& document, const std::string& path, const std::string& type,
                    platform::Error* error) {
    if (isWindowsExport(path, type))
        return exportWindowsDocument(document, path, error);
    if (type.empty()) {
        std::string extension = std::filesystem::path(path).extension().string();
        for (char& c : extension)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (extension == ".docx" || extension == ".pptx" || extension == ".zvdx") {
            try {
                if (extension == ".docx")
                    QXOfficeExport::saveAsDOCXFile(document, path, {}, document.optionsForName("export.word"));
                else if (extension == ".pptx")
                    QXOfficeExport::saveAsPPTXFile(document, path, {},
                                                   QXOfficeExport::powerPointExportOptions(document));
                else
                    QXOfficeExport::saveAsZVDXFile(document, path);
                return true;
            } catch (const platform::Exception& exception) {
                if (error)
                    *error = errorWithFailureReason(exception.reason());
                return false;
            }
        }
    }
    auto exportType = QXExportRuns::exportTypeForName(type, path);
    if (!exportType) {
        if (error)
            *error =
                errorWithFailureReason("Unknown export type '" + type + "' (use opml, project, xml, qxp or html).");
        return false;
    }
    return QXExportRuns::performExportToPath(document, *exportType, path, error);
}
