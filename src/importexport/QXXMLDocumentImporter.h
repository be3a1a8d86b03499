#pragma once

#include "platform/foundation/Data.h"
#include "platform/foundation/Error.h"
#include "platform/xml/XMLDocument.h"

#include <memory>

class QXDocumentNode;

// The older, self-contained reader of Project XML files: QXProjectXMLReader turns the file into
// the intermediate XML, which is read into a new document. It is no importer of the registry. It reads branch
// texts with their colours and fonts, dates, tasks, comments, identifiers, export flags, priorities, completion,
// resource assignments, task resources, the project and its calendars; no pictures, boundaries, icons, branch
// resources, document resources or connections. What the registry's reader tolerates it refuses: generation
// then ends without a document.
class QXXMLDocumentImporter {
public:
    // None, with the parser's or the style sheet's error, for data that is no XML or cannot be transformed.
    static std::unique_ptr<QXXMLDocumentImporter> importerWithXMLDocumentData(const platform::Data& data,
                                                                            platform::Error* error);
    ~QXXMLDocumentImporter();

    // Reads the intermediate XML once; none when it breaks a requirement (see `refusal`).
    std::shared_ptr<QXDocumentNode> generateDocumentNode();
    // The document made, answered only when generation has ended.
    std::shared_ptr<QXDocumentNode> documentNode() const;
    double progress() const;
    void setProgress(double progress);
    const platform::XMLDocument& intermediateXmlDoc() const;
    // Why the last generation made no document; empty otherwise.
    const std::string& refusal() const { return m_refusal; }

private:
    class Reader;
    QXXMLDocumentImporter();
    // The first requirement the intermediate XML breaks, or empty; strips what this reader does not read.
    std::string checkAndStrip();

    std::unique_ptr<Reader> m_reader;
    std::string m_refusal;
};
