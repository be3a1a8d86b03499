/*
 * Applies a style file and then a colour scheme through a document object made around the node;
 * the first failure stops, and a style already applied is not undone when the scheme fails.
 */
#include "StyleOptions.h"

#include "document/QXDocument.h"

bool applyStyleOptions(const std::shared_ptr<QXDocumentNode>& node, const std::string& styleFile,
                       const std::string& colorScheme, std::string& failedPath, platform::Error* error) {
    auto document = QXDocument::withDocumentNode(node);
    if (!styleFile.empty() && !document->applyDocumentStyleAtPath(styleFile, error)) {
        failedPath = styleFile;
        return false;
    }
    if (!colorScheme.empty() && !document->applyColorStyleAtPath(colorScheme, {}, error)) {
        failedPath = colorScheme;
        return false;
    }
    return true;
}
