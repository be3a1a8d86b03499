#pragma once

#include "platform/foundation/Data.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/PropertyValue.h"
#include "platform/text/AttributedString.h"
#include "platform/text/MutableAttributedString.h"

#include <optional>

class QXBranchNode;
class QXOfficeExportWindow;

// Attributed text as an Office Open XML text document, and the Office library's Word export.
class QXWordExport {
public:
    using Options = platform::PropertyValue::Dictionary;
    // A complete DOCX package whose body holds the whole text, one "w:p" per paragraph with its runs' fonts,
    // underlines, baselines, colours and links (as HYPERLINK fields, so the paragraphs need no relationships
    // when they are moved into another document) and its alignment. Attachments are left out.
    static std::optional<platform::Data> wordParagraphsFromAttributtedString(const platform::AttributedString& text);

    // The Office library's export (defined in src/officexml/QXWordExport+Export.cpp; its callers link
    // officexml): the branch and its subtree as a Word package made from a template and the style sheet
    // "qx_to_wordxml.xsl"; none with the error when the template or the style sheet fails.
    static std::optional<platform::Data> exportToWordForWindowController(QXOfficeExportWindow& window,
                                                                         QXBranchNode& branchToExport,
                                                                         const Options& options,
                                                                         platform::Error* error = nullptr);
    static std::string defaultTemplateFile() { return "Template 1_word.docx"; }
    // The default option set: the first template, numbering to level 3, a table of contents, the map picture
    // and every object; attached pictures in the document.
    static Options wordExportOptions();
    // The reverse conversion is not provided.
    static std::optional<platform::MutableAttributedString> attributtedStringFromWordParagraphs(const platform::Data&) {
        return std::nullopt;
    }
};
