#pragma once

#include "platform/foundation/Data.h"
#include "platform/text/AttributedString.h"

#include <optional>

// Attributed text as an Office Open XML text document.
class QXWordExport {
public:
    // A complete DOCX package whose body holds the whole text, one "w:p" per paragraph with its runs' fonts,
    // underlines, baselines, colours and links (as HYPERLINK fields, so the paragraphs need no relationships
    // when they are moved into another document) and its alignment. Attachments are left out.
    static std::optional<platform::Data> wordParagraphsFromAttributtedString(const platform::AttributedString& text);
};
