#pragma once

#include "platform/text/MutableAttributedString.h"

#include <functional>
#include <optional>
#include <string>

namespace platform {

// Reads RTF into an attributed string: font and colour tables, character and paragraph formatting,
// Unicode and code-page text, pictures, fields, lists, and tables as tab-separated text.
class RTFReader {
public:
    // Finds the file of an RTFD attachment ("\NeXTGraphic name"); null when there is none.
    using AttachmentResolver = std::function<AttachmentRef(const std::string& fileName)>;

    // With includeNotes, the text of each footnote and endnote follows the body as a paragraph of its own;
    // otherwise notes are skipped.
    static std::optional<MutableAttributedString> read(const Data& data,
                                                       DocumentAttributes* documentAttributes = nullptr,
                                                       Error* error = nullptr,
                                                       const AttachmentResolver& resolver = nullptr,
                                                       bool includeNotes = false);
};

} // namespace platform
