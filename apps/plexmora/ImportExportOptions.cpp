/*
 * Opens a document from its bytes and writes one to a path. Opening tells the format from the
 * contents, reads the native format directly and hands others to an importer. Export picks the
 * format from the type named or else from the path, and where the format has options it starts
 * from the document's own set and writes the given settings over it. The site export also lends
 * its options to the document for the run and puts the old ones back afterwards.
 */
#include "ImportExportOptions.h"

#include "canvas/QXLayoutContext.h"
#include "document/QXDocument.h"
#include "ExportRunOptions.h"

#include "exporting/QXExportRun.h"
#include "htmlexport/QXHTMLTemplateOptions.h"
#include "importexport/ExportOptions.h"
#include "importexport/QXDocumentImporter.h"
#include "importexport/QXExportTypes.h"
#include "importexport/QXImporters.h"
#include "importexport/QXOfficeExport.h"
#include "model/QXDocumentNode.h"
#include "model/QXStyleSheetNode.h"
#include "officexml/QXOfficeBinaryDocumentImporter.h"
#include "utilities/QXFileRecognition.h"
#include "utilities/QuennixErrors.h"
#include "winimport/QXPSEExtension.h"
#include "winimport/QXWINDocumentImporter.h"

#include "platform/foundation/Exception.h"

#include <filesystem>

std::shared_ptr<QXDocumentNode> openDocumentByContent(const platform::Data& data, platform::Error* error,
                                                      const std::string& sourceName) {
    // Told apart as the window tells them; what the window refuses unread is refused in its words.
    const std::string type = QXDocument::typeForContents(data);
    if (type == QXUnknownBinaryType) {
        platform::setError(error, errorWithFailureReason(QXFileRecognition::ofData(data).refusal));
        return nullptr;
    }
    if (type == QXPlexmoraDocumentType)
        return QXDocumentNode::withZipData(data, error);
    registerWindowsDocumentImporter();
    registerOfficeImporters();
    auto importer = QXDocumentImporter::importerWithDocumentData(data, type, error);
    if (!importer)
        return nullptr;
    // Set before the document is generated, so that the name is there while the importer runs.
    importer->setSourceName(sourceName);
    auto document = importer->generateDocumentNode();
    if (!document && error)
        *error = importer->lastError();
    return document;
}

// A named type outweighs the extension: with type "word" even "a.qxp" is no Windows export.
// Without a type, "A.QXP" counts, as the extension is compared in lower case.
bool isWindowsExport(const std::string& path, const std::string& type) {
    if (!type.empty())
        return type == "qxp";
    std::string extension = std::filesystem::path(path).extension().string();
    // std::tolower is undefined for negative values other than EOF, which a plain char can hold;
    // hence the cast through unsigned char.
    for (char& c : extension)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension == ".qxp";
}

namespace {

// The Windows edition's object stream, laid out by a mind-map context of its own; files are embedded.
bool exportWindowsDocument(QXDocumentNode& document, const std::string& path, platform::Error* error) {
    // The document must already be owned by a shared pointer, or shared_from_this throws.
    auto shared = std::static_pointer_cast<QXDocumentNode>(document.shared_from_this());
    auto context = QXLayoutContext::create(shared, document.layoutForName(QXLayoutMindMapName));
    auto data = pseDataUsingContext(document, context.get(), nullptr, error);
    context->invalidate();
    return data && data->writeToFile(path, true, error);
}

} // namespace

bool exportDocument(QXDocumentNode& document, const std::string& path, const std::string& type,
                    const std::vector<std::string>& settings, const std::string& templateName,
                    std::vector<std::string>& warnings, platform::Error* error) {
    auto fail = [&](const std::string& reason) {
        if (error)
            *error = errorWithFailureReason(reason);
        return false;
    };
    if (isWindowsExport(path, type)) {
        if (!settings.empty())
            return fail("the Windows edition's document has no options");
        return exportWindowsDocument(document, path, error);
    }
    const std::string extension = QXExportTypes::lowercaseExtension(path);
    // This package is chosen by the extension alone; once a type is named, the path no longer
    // leads here.
    if (type.empty() && extension == "zvdx") {
        if (!settings.empty())
            return fail("the cross-platform package has no options");
        try {
            QXOfficeExport::saveAsZVDXFile(document, path, &warnings);
            return true;
        } catch (const platform::Exception& exception) {
            return fail(exception.reason());
        }
    }
    auto exportType = QXExportTypes::typeForName(type, path);
    if (!exportType && !type.empty())
        return fail("Unknown export type '" + type + "' (use word, powerpoint, rtf, picture, html, project, xml, opml or qxp).");
    QXExportRun::Request request;
    // Without a known type this is reached only when none was named: the path then told nothing,
    // and the intermediate XML is written.
    request.type = exportType.value_or(QXExportTypes::IntermediateXML);
    request.path = path;
    switch (request.type) {
    case QXExportTypes::Word:
        request.options = wordExportOptionsOfDocument(document);
        break;
    case QXExportTypes::PowerPoint:
        request.options = QXOfficeExport::powerPointExportOptions(document);
        break;
    case QXExportTypes::RTF:
        request.options = rtfExportOptionsOfDocument(document);
        // The extension sets the output format, 1 for rtf and 0 for rtfd; with another one the
        // document's stored choice stays.
        if (extension == "rtf" || extension == "rtfd")
            request.options[RTFExportOutputFormatKey] = int64_t(extension == "rtf" ? 1 : 0);
        break;
    case QXExportTypes::Picture:
        request.options = pictureExportOptionsOfDocument(document);
        if (auto format = QXExportTypes::pictureFormatForExtension(extension))
            request.options[kPictureExport_PictureFormat] = int64_t(*format);
        break;
    case QXExportTypes::HTML:
        request.options = QXExportRun::htmlExportOptionsOfDocument(document);
        break;
    default:
        // Types without an option set refuse settings outright, so none is dropped unnoticed.
        if (!settings.empty())
            return fail("the " + QXExportTypes::title(request.type) + " export has no options");
    }
    // Comes after the extension's choice of format, so a "format" setting outweighs both the
    // extension and the document.
    if (!applyExportOptionSettings(request.type, settings, request.options, error))
        return false;
    // The site: the document's template with its customisations, or the template named, then the template options
    // given. The site generator reads the document's set, which holds the settings for this run only.
    std::optional<ExportOptions> keptSiteOptions;
    if (request.type == QXExportTypes::HTML) {
        platform::PropertyValue::Dictionary customization;
        const auto chosen = request.options.find("HTMLExportOption_TemplateFilePath");
        const std::string documentTemplate =
            chosen != request.options.end() && chosen->second.isString() ? chosen->second.stringValue() : "";
        // A document template that does not load is no failure yet: the generator stays empty and
        // the load by templateName below is tried, which is given the error to fill.
        if (templateName.empty() && !documentTemplate.empty())
            request.pageGenerator = QXExportRun::loadSiteTemplate(documentTemplate);
        // The document's customisations go with its own template. They are copied when that
        // template was loaded above or is named explicitly; a different one starts from an empty
        // set. Working on a copy keeps the given settings out of the document's stored
        // customisations.
        if (request.pageGenerator || (!templateName.empty() && templateName == documentTemplate))
            customization = document.optionsForName("export.html.customize");
        if (!request.pageGenerator)
            request.pageGenerator = QXExportRun::loadSiteTemplate(templateName, error);
        if (!request.pageGenerator || !templateOptionSettings(settings, customization, error))
            return false;
        QXHTMLTemplateOptions(request.pageGenerator).setCustomizedOptions(&customization);
        // The document's set is swapped out until the export has run. An early return put between
        // here and the restoring below would leave this run's settings in the document.
        keptSiteOptions = document.optionsForName("export.html");
        document.optionsForName("export.html") = request.options;
    }
    auto result = QXExportRun::perform(document, request);
    if (keptSiteOptions)
        document.optionsForName("export.html") = *keptSiteOptions;
    // Warnings are added to those already there, and also when the export failed.
    warnings.insert(warnings.end(), result.warnings.begin(), result.warnings.end());
    if (!result.succeeded && error)
        *error = result.error;
    return result.succeeded;
}
