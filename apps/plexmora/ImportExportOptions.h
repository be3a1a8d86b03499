#pragma once

#include "platform/foundation/Data.h"
#include "platform/foundation/Error.h"

#include <memory>
#include <string>
#include <vector>

class QXDocumentNode;

// Opens a file by its content: a native package through the model; MindManager, Word, PowerPoint and
// cross-platform archives and every XML format through the importer registry. Null with the error when nothing
// reads it. The source name titles an imported document that has no title of its own.
std::shared_ptr<QXDocumentNode> openDocumentByContent(const platform::Data& data, platform::Error* error,
                                                      const std::string& sourceName = {});

// Whether an export of that path and type writes the Windows edition's document.
bool isWindowsExport(const std::string& path, const std::string& type);

// Exports the document to the path through the export run of the type the name gives ("word", "powerpoint",
// "rtf", "picture", "html", "project", "xml", "opml") or, without a name, the path's extension (".docx",
// ".pptx", ".rtf"/".rtfd", ".png"/".jpg"/".tiff"/".pdf", ".html", ".opml", ".xml"; ".zvdx" writes the
// cross-platform package; anything else the intermediate XML). "qxp" or ".qxp" writes the Windows edition's
// document. The run uses the document's option set of the
// type with the `--option` settings written over it; an HTML run uses the named site template. What the run
// changed on its own is added to the warnings.
bool exportDocument(QXDocumentNode& document, const std::string& path, const std::string& type,
                    const std::vector<std::string>& settings, const std::string& templateName,
                    std::vector<std::string>& warnings, platform::Error* error);
