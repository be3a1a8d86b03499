#pragma once

#include "platform/foundation/Data.h"
#include "plugins/QXMetadataAttributes.h"

#include <optional>
#include <string>

// Reads the search attributes of a native document package (and of the older native package).
class QXDocumentParser {
public:
    // False when the file is no package or holds no "contents.xml"; a part that does not parse still
    // answers true with only the (empty) text content stored.
    static bool parseDocument(const std::string& path, QXMetadataAttributes& attributes);

    // Shared with the cross-platform reader. Stores each value that is present: the title and company
    // as texts, the author and the keywords as one-element lists.
    static void storeDocumentProperties(QXMetadataAttributes& attributes, const std::optional<std::string>& author,
                                        const std::optional<std::string>& company,
                                        const std::optional<std::string>& title,
                                        const std::optional<std::string>& keywords);
    // The plain text of a note entry, read as HTML when the entry name's extension is "html" (any case)
    // and as RTF otherwise; none when it does not convert or has no text.
    static std::optional<std::string> plainTextOfNote(const platform::Data& data, const std::string& entryName);
    // Stores the collected note texts under the notes attribute when there are any.
    static void storeNotes(QXMetadataAttributes& attributes, std::vector<std::string> notes);
};
