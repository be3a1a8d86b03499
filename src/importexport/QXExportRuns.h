#pragma once

#include "platform/foundation/Error.h"

#include <optional>
#include <string>

class QXDocumentNode;

// The export runs that write the intermediate XML and its Project XML and OPML transformations: each builds
// the intermediate XML of the document, transforms it with the bundle style sheet where one is named, and
// writes the result pretty-printed and atomically. False with the error when the sheet fails or the file
// cannot be written; nothing is written then.
class QXExportRuns {
public:
    // Export types of the export sheet.
    static constexpr int ProjectXML = 7;
    static constexpr int IntermediateXML = 8;
    static constexpr int OPML = 9;

    static bool performZVXMLExportToPath(QXDocumentNode& document, const std::string& path,
                                         platform::Error* error = nullptr);
    static bool performProjectExportToPath(QXDocumentNode& document, const std::string& path,
                                           platform::Error* error = nullptr);
    static bool performOPMLExportToPath(QXDocumentNode& document, const std::string& path,
                                        platform::Error* error = nullptr);
    // The run of the type (7, 8 or 9); false with an error for any other type.
    static bool performExportToPath(QXDocumentNode& document, int exportType, const std::string& path,
                                    platform::Error* error = nullptr);
    // The type for a name ("project", "opml", "xml") or, without one, for the path's extension (".opml" OPML,
    // anything else the intermediate XML); none for an unknown name.
    static std::optional<int> exportTypeForName(const std::string& name, const std::string& path);

private:
    static bool transformAndWrite(QXDocumentNode& document, const std::string& styleSheet, const std::string& path,
                                  platform::Error* error);
};
