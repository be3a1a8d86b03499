#pragma once

#include "platform/foundation/Error.h"

#include <memory>
#include <string>

class QXDocumentNode;

// Writes the document's first top-level branch as a web site into the folder, styled by the template: a
// ".tdf" file, or the name of a bundled template ("Standard" when empty). Files already in the folder with
// the names of the site's files are replaced; links in the folder are replaced, never followed.
bool exportSite(const std::shared_ptr<QXDocumentNode>& document, const std::string& folder,
                const std::string& templateName, platform::Error* error);
