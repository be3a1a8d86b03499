#pragma once

#include "model/QXDocumentNode.h"
#include "platform/foundation/Error.h"

#include <memory>
#include <string>

// Applies a style file and then a colour scheme (either may be empty) to the whole document through the
// document class. On failure names the file that failed in `failedPath`.
bool applyStyleOptions(const std::shared_ptr<QXDocumentNode>& document, const std::string& styleFile,
                       const std::string& colorScheme, std::string& failedPath, platform::Error* error);
