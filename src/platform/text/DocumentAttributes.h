#pragma once

#include "platform/graphics/Color.h"
#include "platform/text/StringEncoding.h"

#include <optional>
#include <string>
#include <vector>

namespace platform {

enum class DocumentType { PlainText, RTF, RTFD, HTML };

// What a document holds beside its text, as readers report it and writers take it. Lengths in points.
struct DocumentAttributes {
    std::optional<DocumentType> documentType;
    std::optional<StringEncoding> characterEncoding;
    std::optional<double> paperWidth;
    std::optional<double> paperHeight;
    std::optional<double> leftMargin;
    std::optional<double> rightMargin;
    std::optional<double> topMargin;
    std::optional<double> bottomMargin;
    std::optional<double> defaultTabInterval;
    std::optional<Color> backgroundColor;
    std::string title;
    std::string author;
    std::string subject;
    std::string keywords;
    std::string comment;
    std::string company;
    std::string copyright;
    // Writing HTML: elements the writer leaves out (upper-case names, such as "FONT" or "XML"), and the
    // indentation in spaces of nested elements.
    std::vector<std::string> excludedElements;
    int prefixSpaces = 0;

    friend bool operator==(const DocumentAttributes&, const DocumentAttributes&) = default;
};

// How to read a document: the type when known (else detected from the bytes) and the encoding of plain text.
struct DocumentReadingOptions {
    std::optional<DocumentType> documentType;
    std::optional<StringEncoding> characterEncoding;
};

} // namespace platform
