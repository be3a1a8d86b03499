#pragma once

#include "importexport/QXDocumentImporter.h"

#include <string>
#include <vector>

struct QXCvtContext;
class HSZipArchive;

// Importers that let a conversion job turn their file into a native package in a private work folder and
// read that package. The conversion runs on the calling thread, which answers the job's requests.
class QXCVTDocumentImporter : public QXDocumentImporter {
public:
    bool isAsynchonus() const override { return true; }
    // A zip archive holding the format's required entry.
    bool isValidSourceData(const platform::Data& data, platform::Error* error) override;
    // The node read from the job's output; null with lastError (the job's own message when it failed).
    std::shared_ptr<QXDocumentNode> generateDocumentNode() override;
    // Runs the job through the host loop, reporting its progress; releases the context.
    int64_t convert(QXCvtContext* context);

protected:
    // What a subclass converts: its archive's required entry, the stem of the work files ("word2qxd"), the input
    // file's extension, the job's input format and whether the job gets the source name as default title.
    struct Format {
        const char* requiredEntry;
        const char* stem;
        const char* extension;
        const char* inputFormat;
        bool defaultTitle;
    };
    virtual Format format() const = 0;
    // Further job properties of the subclass.
    virtual void setJobProperties(QXCvtContext*) {}

    std::shared_ptr<HSZipArchive> m_zipDoc;

private:
    std::string m_jobMessage;
    // The job's warnings (parts skipped or repaired); they become warnings of the document.
    std::vector<std::string> m_jobWarnings;
    std::string m_extractionFolder;
};
