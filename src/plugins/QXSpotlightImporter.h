#pragma once

#include "plugins/QXMetadataAttributes.h"

#include <map>
#include <string>

// Fills the search attributes of one document; one importer is made for each file.
class QXSpotlightImporter {
public:
    // Type identifier to the kind text shown for it.
    static const std::map<std::string, std::string>& utiKind();
    // The kind when the type is known, then the parser's attributes. True when the document was read;
    // false for an unknown type (nothing stored) or an unreadable package (only the kind stored).
    bool importDocument(const std::string& path, const std::string& contentType, QXMetadataAttributes& attributes);
};

// The entry the search service calls. Logs the request; an exception inside is logged and answers false.
bool GetMetadataForFile(QXMetadataAttributes& attributes, const std::string& contentTypeUTI,
                        const std::string& pathToFile);
