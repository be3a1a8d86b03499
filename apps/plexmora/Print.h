#pragma once

#include <memory>
#include <optional>
#include <string>

class QXDocumentNode;
namespace platform {
struct Error;
}

// Writes the document's print layout as a PDF, as the window prints it: the poster of pages of the layout's
// print settings (page spread, scale, offsets, alignment) on the default paper. The layout is the named one, or
// the document's own; the Gantt layout prints its task table with the chart beside it. A logo picture (its path, or
// empty for none) is printed where the layout's print settings show one. The file is replaced only once the PDF is
// complete.
bool printDocument(const std::shared_ptr<QXDocumentNode>& document, const std::string& path,
                   const std::optional<std::string>& layoutName, const std::string& logoPath, platform::Error* error);
