/*
 * Turns the bytes of an older binary Word document into a map with a single root branch. The
 * factory checks the leading bytes, has LibreOffice convert them to RTF and reads that into an
 * attributed string; only then is an importer constructed, so each instance holds text that was
 * read. generateDocumentNode builds a new map from this stored text and takes the branch title
 * from wordBinaryTitleFromText.
 */
#include "officexml/QXWORDBINARYDocumentImporter.h"

#include "model/QXBranchNode.h"
#include "model/QXCommentNode.h"
#include "model/QXDocumentNode.h"
#include "officexml/CompoundFile.h"
#include "officexml/LibreOfficeConversion.h"
#include "platform/foundation/Bundle.h"
#include "platform/text/RTFReader.h"
#include "platform/text/TextUtilities.h"
#include "utilities/QuennixErrors.h"

using platform::Data;
using platform::Error;
using platform::RTFReader;
using platform::decodeUtf8;

namespace {

// U+0020 is left out on purpose, since a title may contain it; the skipping loop in
// wordBinaryTitleFromText tests for it separately.
bool isTitleEnd(char32_t c) {
    switch (c) {
    case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x85: case 0xA0: case 0x1680:
    case 0x202F: case 0x205F: case 0x3000: case 0x2028: case 0x2029:
        return true;
    default:
        return c >= 0x2000 && c <= 0x200A;
    }
}

} // namespace

std::string wordBinaryTitleFromText(const std::string& text) {
    // Leading blanks, tabs and empty lines (a list item's tab, a blank first paragraph) are skipped, so the
    // title is the first line with text.
    size_t offset = 0, start = 0;
    // decodeUtf8 moves offset past the character it reads, so start keeps the first byte of that
    // character. For "\n\tTrip plan\t2" the loop stops with start at 2, and the second loop finds
    // the tab at 11 and returns the 9 bytes between.
    while (offset < text.size()) {
        start = offset;
        char32_t c = decodeUtf8(text, offset);
        if (c != U' ' && !isTitleEnd(c))
            break;
        // Text of nothing but blanks leaves start at the end, which gives an empty title.
        start = offset;
    }
    offset = start;
    while (offset < text.size()) {
        size_t end = offset;
        if (isTitleEnd(decodeUtf8(text, offset)))
            return text.substr(start, end - start);
    }
    return text.substr(start);
}

std::unique_ptr<QXWORDBINARYDocumentImporter>
QXWORDBINARYDocumentImporter::importerWithWordBinaryDocumentData(const Data& data, Error* error) {
    auto fail = [&](const std::string& reason) -> std::unique_ptr<QXWORDBINARYDocumentImporter> {
        if (error)
            *error = errorWithFailureReason("failed to open Word binary file. " + reason);
        return nullptr;
    };
    if (!officexml::hasCompoundFileSignature(data) && !officexml::hasWord2Header(data))
        return fail("The data is not a Word binary document.");
    std::string reason;
    auto rtf = officexml::convertWithLibreOffice(data, "doc", "rtf", "rtf", reason);
    if (!rtf)
        return fail(reason);
    auto text = RTFReader::read(*rtf, nullptr, nullptr, nullptr, true);
    if (!text)
        return fail("The converted document could not be read.");
    return std::unique_ptr<QXWORDBINARYDocumentImporter>(new QXWORDBINARYDocumentImporter(std::move(*text)));
}

std::shared_ptr<QXDocumentNode> QXWORDBINARYDocumentImporter::generateDocumentNode() {
    auto document = std::make_shared<QXDocumentNode>();
    auto root = std::make_shared<QXBranchNode>();
    const std::string title = wordBinaryTitleFromText(_attrString.string());
    // A document without text has an untitled centre and no note, as an empty Word document of the current
    // format does.
    root->setTitle(title.empty() ? platform::localizedString("untitled") : title);
    document->addRootBranch(root);
    if (!title.empty())
        root->addTextnote()->setText(_attrString);
    return document;
}
