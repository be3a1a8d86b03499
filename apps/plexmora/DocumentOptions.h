#pragma once

#include "model/QXDocumentNode.h"
#include "platform/foundation/Error.h"

#include <memory>
#include <string>

// What the command line asks of the document class, each empty when not asked.
struct DocumentOptions {
    std::string styleFile, colorScheme, packPath, unpackFolder, packAndGoPath;
};

// Applies the style file and then the colour scheme to the whole document, packs it into packPath (the linked
// files inside the document's own folder; the others stay links and are named on standard error) and writes
// its packed files into unpackFolder, made when missing, and writes the pack-and-go zip packAndGoPath (missing
// linked files are named on standard error and left out). On failure `failedPath` names the file or folder and
// `action` what failed.
bool runDocumentOptions(const std::shared_ptr<QXDocumentNode>& document, const std::string& documentPath,
                        const DocumentOptions& options, std::string& action, std::string& failedPath,
                        platform::Error* error);
