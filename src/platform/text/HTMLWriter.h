#pragma once

#include "platform/text/AttributedString.h"

#include <optional>

namespace platform {

// Writes an attributed string as an HTML document with inline styles. The document attributes choose the
// encoding, XHTML or HTML (documentType HTML; "XML" absent from excludedElements asks for XHTML), the
// elements to leave out (their formatting is then written as CSS) and the indentation of nested elements.
class HTMLWriter {
public:
    static std::optional<Data> write(const AttributedString& text, Range range,
                                     const DocumentAttributes& documentAttributes, Error* error = nullptr);
};

} // namespace platform
