/*
 * Writes a document as XML in one of three forms: the exporter's intermediate XML as it stands, or
 * that XML put through a style sheet for Project or OPML. performExportToPath picks the run for a
 * type number, and exportTypeForName finds such a number from a name or a path. The runs share no
 * state: each builds the XML afresh, and the first step that fails ends it with false.
 */
#include "importexport/QXExportRuns.h"

#include "importexport/QXIntermediateXML.h"
#include "importexport/QXPlexmoraExporter.h"
#include "platform/foundation/Log.h"
#include "platform/xml/XSLTStylesheet.h"
#include "utilities/QuennixErrors.h"

bool QXExportRuns::performZVXMLExportToPath(QXDocumentNode& document, const std::string& path, platform::Error* error) {
    auto xml = QXPlexmoraExporter(document).intermediateXMLDocument();
    if (xml.XMLData(platform::XMLNodePrettyPrint).writeToFile(path, true, error))
        return true;
    platform::log("Failed to create the document");
    return false;
}

bool QXExportRuns::transformAndWrite(QXDocumentNode& document, const std::string& styleSheet, const std::string& path,
                                     platform::Error* error) {
    auto xml = QXPlexmoraExporter(document).intermediateXMLDocument();
    auto sheet = QXIntermediateXML::styleSheetNamed(styleSheet, "exporters", error);
    if (!sheet)
        return false;
    // Writing comes last, so a failing sheet or transformation leaves a file already at the path
    // untouched.
    auto result = sheet.transform(xml, {}, error);
    if (!result)
        return false;
    if (result.XMLData(platform::XMLNodePrettyPrint).writeToFile(path, true, error))
        return true;
    platform::log("Could not write document out...");
    return false;
}

bool QXExportRuns::performProjectExportToPath(QXDocumentNode& document, const std::string& path,
                                              platform::Error* error) {
    return transformAndWrite(document, "Project XML", path, error);
}

bool QXExportRuns::performOPMLExportToPath(QXDocumentNode& document, const std::string& path, platform::Error* error) {
    return transformAndWrite(document, "opml", path, error);
}

bool QXExportRuns::performExportToPath(QXDocumentNode& document, int exportType, const std::string& path,
                                       platform::Error* error) {
    switch (exportType) {
    case ProjectXML:
        return performProjectExportToPath(document, path, error);
    case IntermediateXML:
        return performZVXMLExportToPath(document, path, error);
    case OPML:
        return performOPMLExportToPath(document, path, error);
    default:
        if (error)
            *error = errorWithFailureReason("This export type is not supported here.");
        return false;
    }
}

std::optional<int> QXExportRuns::exportTypeForName(const std::string& name, const std::string& path) {
    if (name == "project")
        return ProjectXML;
    if (name == "opml")
        return OPML;
    if (name == "xml" || name == "plexmora")
        return IntermediateXML;
    // A name that is given but unknown ends the search here; the path is not consulted, so "pdf"
    // with "plan.opml" gives none.
    if (!name.empty())
        return std::nullopt;
    // Reached only without a name: "plan.opml" gives 9, while "plan.xml" or an empty path gives 8.
    return path.ends_with(".opml") ? OPML : IntermediateXML;
}
