/*
 * Opens a map as a zip archive, parses its "Document.xml" and has a style sheet transform the
 * tree; m_zipDoc keeps the archive after validation, so that resourceForPath can serve the map's
 * files later.
 */
#include "importexport/QXMindJetDocumentImporter.h"

#include "utilities/HSZipArchive.h"
#include "utilities/QuennixErrors.h"

bool QXMindJetDocumentImporter::isValidSourceData(const platform::Data& data, platform::Error* error) {
    const auto broken = [&] {
        if (error)
            *error = errorWithFailureReason("Unsupported format or broken document content");
        return false;
    };
    m_zipDoc = HSZipArchive::withData(data);
    if (!m_zipDoc)
        return broken();
    if (error)
        *error = {};
    auto entry = m_zipDoc->dataByPath("Document.xml");
    if (!entry)
        return broken();
    m_sourceRepairs.clear();
    auto document = parseSourceXML(*entry, false, error, &m_sourceRepairs);
    return document && transformDocument(std::move(document), "MindManager XML", error);
}

std::optional<platform::Data> QXMindJetDocumentImporter::resourceForPath(const std::string& path) {
    static constexpr std::string_view scheme = "mmarch://";
    if (!m_zipDoc || !path.starts_with(scheme))
        return std::nullopt;
    return m_zipDoc->dataByPath(path.substr(scheme.size()));
}
