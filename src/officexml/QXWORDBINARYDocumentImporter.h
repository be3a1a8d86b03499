#pragma once

#include "platform/foundation/Data.h"
#include "platform/foundation/Error.h"
#include "platform/text/MutableAttributedString.h"

#include <memory>

class QXDocumentNode;

// An older binary Word document (.doc) as a map of one branch: the text up to the first tab or line end is
// the title of the only root branch, and the whole text, with its formatting, is that branch's text note.
//
// The platform's reader of Word binary files is LibreOffice, run headless without a shell in a private
// folder with a private profile, which converts the document to RTF for the platform's RTF reader. Only
// data that begins with the compound-file signature of Word binary files is handed to it.
class QXWORDBINARYDocumentImporter {
public:
    // Null with an error beginning "failed to open Word binary file. " when the data cannot be read.
    static std::unique_ptr<QXWORDBINARYDocumentImporter> importerWithWordBinaryDocumentData(const platform::Data& data,
                                                                                           platform::Error* error);
    std::shared_ptr<QXDocumentNode> generateDocumentNode();
    const platform::MutableAttributedString& attributedString() const { return _attrString; }

    static constexpr uint64_t kMaximumDocumentSize = uint64_t(256) << 20;
    static constexpr int kConversionTimeoutSeconds = 120;

private:
    explicit QXWORDBINARYDocumentImporter(platform::MutableAttributedString text) : _attrString(std::move(text)) {}
    platform::MutableAttributedString _attrString;
};

// The text up to the first white-space or line-end character other than U+0020 (tab, line feed, vertical
// tab, form feed, carriage return, U+0085, the other space separators, U+2028, U+2029); the whole text
// when there is none.
std::string wordBinaryTitleFromText(const std::string& text);
