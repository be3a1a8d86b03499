/*
 * Checks the import of binary Word documents, from the title rule up to a whole map. LibreOffice
 * serves as the source of real .doc data and of a plain text copy to compare with, so the tests
 * that depend on it skip when it is absent. The importer puts the document's text into a single
 * note on one root branch, and the title of that branch is cut from the same text by
 * wordBinaryTitleFromText.
 */
#include "OfficeTestSupport.h"

#include "model/QXBranchNode.h"
#include "model/QXCommentNode.h"
#include "model/QXDocumentNode.h"
#include "officexml/QXWORDBINARYDocumentImporter.h"

#include <gtest/gtest.h>

using namespace platform;

// The cases go further than tabs and line ends: a no-break space and the Unicode line separator
// also end the title, while full stops do not. Empty text gives an empty title.
TEST(WordBinaryImport, TitleIsTheTextUpToTheFirstTabOrLineEnd) {
    struct Case {
        std::string text, title;
    } cases[] = {{"Meeting notes\nItem one", "Meeting notes"}, {"Report\tDraft", "Report"},
                 {"One. Two. Three.", "One. Two. Three."}, {"", ""}, {"A\u00a0B", "A"},
                 {"Line\u2028next", "Line"}, {"Grüße aus Köln\r\nx", "Grüße aus Köln"}};
    for (const auto& c : cases)
        EXPECT_EQ(wordBinaryTitleFromText(c.text), c.title) << c.text;
}

TEST(WordBinaryImport, DataThatIsNoWordDocumentGivesAnError) {
    Error error;
    EXPECT_FALSE(QXWORDBINARYDocumentImporter::importerWithWordBinaryDocumentData(Data(std::string("plain text")), &error));
    // rfind with position 0 can match only at the very start, so a result of 0 means the message
    // begins with this text. What follows the prefix is left open.
    EXPECT_EQ(error.failureReason.rfind("failed to open Word binary file. ", 0), 0u) << error.failureReason;
    // The signature alone is no document: LibreOffice cannot read it.
    const unsigned char header[] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1, 0, 0, 0, 0};
    // The skip stands after the plain text case, so that part is tested even without LibreOffice.
    if (!testsupport::hasTool("soffice"))
        GTEST_SKIP();
    EXPECT_FALSE(QXWORDBINARYDocumentImporter::importerWithWordBinaryDocumentData(Data(header, sizeof header), &error));
    EXPECT_EQ(error.failureReason.rfind("failed to open Word binary file. ", 0), 0u);
}

TEST(WordBinaryImport, DocumentMadeByLibreOfficeImportsAsOneBranchWithItsText) {
    std::string docx = testsupport::sharedDataPath("docx/python-docx/par-known-styles.docx");
    if (docx.empty())
        GTEST_SKIP();
    // The same sample is converted twice, to .doc and to text, and each result gets a folder of
    // its own.
    testsupport::TemporaryFolder folder;
    auto doc = libreOfficeConvert(docx, "doc:MS Word 97", folder);
    if (!doc)
        GTEST_SKIP() << "LibreOffice not available";
    testsupport::TemporaryFolder textFolder;
    auto plain = libreOfficeConvert(docx, "txt:Text (encoded):UTF8", textFolder);
    ASSERT_TRUE(plain);
    std::string expected = Data::contentsOfFile(*plain).string();
    // The text export may begin with a UTF-8 byte order mark. Its three bytes are not part of the
    // document's text and would spoil the comparison.
    if (expected.rfind("\xEF\xBB\xBF", 0) == 0)
        expected = expected.substr(3);

    Error error;
    auto importer = QXWORDBINARYDocumentImporter::importerWithWordBinaryDocumentData(Data::contentsOfFile(*doc), &error);
    ASSERT_TRUE(importer) << error.failureReason;
    auto document = importer->generateDocumentNode();
    ASSERT_EQ(document->rootBranches().size(), 1u);
    auto root = document->rootBranches().front();
    EXPECT_TRUE(root->branches().empty());
    ASSERT_EQ(root->textnotes().size(), 1u);
    std::string note = root->textnotes().front()->text().string();
    // Both sides go through normalizedText, because the two conversions need not agree byte for
    // byte. The title below is derived from the note as it was imported.
    EXPECT_EQ(normalizedText(note), normalizedText(expected));
    EXPECT_EQ(root->title(), wordBinaryTitleFromText(note));
    EXPECT_FALSE(root->title().empty());
}

// An empty document, in either format, opens as one untitled centre without notes or branches.
TEST(WordBinaryImport, EmptyDocumentHasAnUntitledCentre) {
    for (const char* name : {"empty.docx", "empty.doc"}) {
        SCOPED_TRACE(name);
        // Only the binary sample needs LibreOffice. GTEST_SKIP leaves the whole test and not just
        // this round, so empty.docx has to come first in the list to be checked in either case.
        if (std::string(name) == "empty.doc" && !testsupport::hasTool("soffice"))
            GTEST_SKIP() << "LibreOffice (soffice) is not installed";
        Error error;
        // Only the bytes are handed over, not the file name, so the format has to be recognised
        // from the content.
        auto document = importFileData(Data::contentsOfFile(testsupport::fixturePath("office-samples/") + name), &error);
        ASSERT_TRUE(document) << error.failureReason;
        ASSERT_EQ(document->rootBranches().size(), 1u);
        auto root = document->rootBranches().front();
        EXPECT_EQ(root->title(), "untitled");
        EXPECT_TRUE(root->textnotes().empty());
        EXPECT_TRUE(root->branches().empty());
    }
}
