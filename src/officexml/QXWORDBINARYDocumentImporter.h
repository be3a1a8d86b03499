#pragma once

#include "platform/foundation/Data.h"
#include "platform/foundation/Error.h"
#include "platform/text/MutableAttributedString.h"

#include <memory>

class QXDocumentNode;

// An older binary Word document (.doc) as a map of one branch: the first line with text, up to its first tab,
// is the title of the only root branch, and the whole text with its footnotes and endnotes, formatted, is that
// branch's text note.
//
// LibreOffice converts the document to RTF for the platform's RTF reader (officexml/LibreOfficeConversion.h).
// Only data that begins with the compound-file signature is handed to it.
class QXWORDBINARYDocumentImporter {
public:
    // Null with an error beginning "failed to open Word binary file. " when the data cannot be read.
    static std::unique_ptr<QXWORDBINARYDocumentImporter> importerWithWordBinaryDocumentData(const platform::Data& data,
                                                                                           platform::Error* error);
    std::shared_ptr<QXDocumentNode> generateDocumentNode();
    const platform::MutableAttributedString& attributedString() const { return _attrString; }

private:
    explicit QXWORDBINARYDocumentImporter(platform::MutableAttributedString text) : _attrString(std::move(text)) {}
    platform::MutableAttributedString _attrString;
};

// The first line with text: after leading blanks, tabs and line ends, the text up to the next white-space or
// line-end character other than U+0020 (tab, line feed, vertical tab, form feed, carriage return, U+0085, the
// other space separators, U+2028, U+2029); the rest of the text when there is none.
std::string wordBinaryTitleFromText(const std::string& text);
