#pragma once

#include "platform/foundation/Data.h"
#include "platform/foundation/Error.h"

#include <memory>
#include <string>

class QXDocumentNode;

// Opens a file by its content: a native package through the model, a MindManager archive and every XML
// format through the importer registry. Null with the error when nothing reads it.
std::shared_ptr<QXDocumentNode> openDocumentByContent(const platform::Data& data, platform::Error* error);

// Writes the document as OPML, Project XML or the intermediate XML: `type` is "opml", "project" or "xml", or
// empty to choose by the file's extension (".opml" OPML, anything else the intermediate XML).
bool exportDocument(QXDocumentNode& document, const std::string& path, const std::string& type, platform::Error* error);
