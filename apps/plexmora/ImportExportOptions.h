#pragma once

#include "platform/foundation/Data.h"
#include "platform/foundation/Error.h"

#include <memory>
#include <string>

class QXDocumentNode;

// Opens a file by its content: a native package through the model; MindManager, Word, PowerPoint and
// cross-platform archives and every XML format through the importer registry. Null with the error when nothing
// reads it. The source name titles an imported document that has no title of its own.
std::shared_ptr<QXDocumentNode> openDocumentByContent(const platform::Data& data, platform::Error* error,
                                                      const std::string& sourceName = {});

// Whether an export of that path and type writes the Windows edition's document.
bool isWindowsExport(const std::string& path, const std::string& type);

// Writes the document as OPML, Project XML, the intermediate XML or the Windows edition's document: `type` is
// "opml", "project", "xml" or "qxp", or empty to choose by the file's extension (".opml" OPML, ".qxp" the
// Windows edition's document, ".docx" Word, ".pptx" PowerPoint and ".zvdx" the cross-platform package through
// the converter, anything else the intermediate XML).
bool exportDocument(QXDocumentNode& document, const std::string& path, const std::string& type, platform::Error* error);
