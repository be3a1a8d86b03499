#pragma once

#include "platform/text/AttributedString.h"

#include <string>
#include <utility>
#include <vector>

namespace platform {

// Writes an attributed string as RTF that RTFReader reads back to an equal string. Images become \pict
// groups; for RTFD every attachment is instead a reference to a file of the package.
class RTFWriter {
public:
    struct Output {
        Data rtf;
        // RTFD only: each attachment's file name in the package (unique) with the attachment.
        std::vector<std::pair<std::string, AttachmentRef>> files;
    };

    static Output write(const AttributedString& text, Range range, const DocumentAttributes& documentAttributes,
                        bool forRTFD = false);
    // Text escaped for RTF: \uN with a code-page-1252 fallback for what is not ASCII.
    static std::string escapedText(std::u16string_view text);
};

} // namespace platform
