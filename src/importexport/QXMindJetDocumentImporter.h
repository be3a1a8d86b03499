#pragma once

#include "importexport/QXZVXMLDocumentImporter.h"

class HSZipArchive;

// MindManager maps: a zip archive whose "Document.xml" the style sheet "MindManager XML" turns into the
// intermediate XML. Files of the map are named "mmarch://" followed by their entry's path and read from the archive.
class QXMindJetDocumentImporter : public QXZVXMLDocumentImporter {
public:
    static std::unique_ptr<QXDocumentImporter> make() {
        return std::unique_ptr<QXDocumentImporter>(new QXMindJetDocumentImporter);
    }

    std::optional<std::string> iconName() const override { return "i_mindmanager"; }
    std::vector<std::string> extensions() const override { return {"mmap"}; }
    bool isValidSourceData(const platform::Data& data, platform::Error* error) override;

    // The archive entry for "mmarch://<entry path>" (letter case ignored); none for any other path.
    std::optional<platform::Data> resourceForPath(const std::string& path) override;
    // The path itself.
    std::optional<std::string> findLocalPath(const std::string& path) override { return path; }

private:
    QXMindJetDocumentImporter() = default;

    std::shared_ptr<HSZipArchive> m_zipDoc;
};
