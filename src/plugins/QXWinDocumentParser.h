#pragma once

#include "plugins/QXMetadataAttributes.h"

#include <string>

// Reads the search attributes of a cross-platform document package (data entry "PlexmoraData").
class QXWinDocumentParser {
public:
    // False when the file is no package or holds no "PlexmoraData"; a part that does not parse still
    // answers true with only the (empty) text content stored.
    static bool parseDocument(const std::string& path, QXMetadataAttributes& attributes);
};
