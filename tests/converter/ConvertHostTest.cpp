/*
 * Tests the host side of a conversion, which answers requests the converter makes through a shared
 * context. A test puts the question in a property, calls answer with the request code, and reads
 * the reply from the context. Other tests check input files against the format claimed for them,
 * and where attached files are to go. Files live in a temporary folder owned by the fixture.
 */
#include "ConverterTestSupport.h"

#include "ConvertHost.h"
#include "support/TestSupport.h"

#include <cstring>
#include <fstream>

namespace {

class ConvertHostTest : public CoreTest {
protected:
    // The base fixture is set up before the context is created, and TearDown goes in reverse, so
    // the context is released while the base fixture is still in place.
    void SetUp() override {
        CoreTest::SetUp();
        context = QXCvtContextCreate();
    }
    void TearDown() override {
        QXCvtContextRelease(context);
        CoreTest::TearDown();
    }
    // Builds the string from the stored length, so the bytes need no terminator; a property
    // without data reads as "(none)".
    std::string data(const char* key) {
        const void* bytes = nullptr;
        uint32_t length = 0;
        QXCvtGetPropertyData(context, key, &bytes, &length);
        return bytes ? std::string(static_cast<const char*>(bytes), length) : "(none)";
    }
    QXCvtContext* context = nullptr;
    testsupport::TemporaryFolder folder;
};

} // namespace

TEST_F(ConvertHostTest, AnswersFromTheSearchFoldersAndTheRichTextLayer) {
    // Only "b" is created, so the search must get past the folder "a", which does not exist.
    std::filesystem::create_directories(folder.path() / "b");
    std::ofstream(folder.file("b/report.pdf")) << "pdf";
    ConvertHost host({folder.file("a"), folder.file("b")});

    // Missing files are found by their name only, whatever folders the reference names.
    QXCvtSetPropertyStr(context, qxcvt::MissingFile, "C:\\docs\\report.pdf");
    host.answer(context, QXCVT_REQUEST_MISSING_FILE);
    EXPECT_EQ(propertyText(context, qxcvt::MissingFile), folder.file("b/report.pdf"));
    EXPECT_EQ(QXCvtGetPropertyInt(context, qxcvt::Result, 0), QXCVT_RESULT_RUNNING);
    // None of these names a file to be found: the first ends in "..", the second differs in its
    // extension, and the last is empty.
    for (const char* reference : {"../b/..", "report.txt", ""})
        EXPECT_EQ(host.find(reference), "") << reference;

    // The host has no file for this address, and the property must keep its text.
    QXCvtSetPropertyStr(context, qxcvt::MissingImageURI, "qxcvt://MindMapPreview/");
    host.answer(context, QXCVT_REQUEST_MISSING_IMAGE);
    EXPECT_EQ(propertyText(context, qxcvt::MissingImageURI), "qxcvt://MindMapPreview/");

    QXCvtSetPropertyStr(context, qxcvt::Html2Rtf, "<p>Hello <b>bold</b></p>");
    host.answer(context, QXCVT_REQUEST_HTML2RTF);
    const std::string rtf = propertyText(context, qxcvt::Html2Rtf);
    EXPECT_TRUE(rtf.starts_with("{\\rtf1")) << rtf;
    EXPECT_NE(rtf.find("\\b bold"), std::string::npos) << rtf;

    const char* rich = "{\\rtf1\\ansi Plain \\b text\\b0}";
    // The length leaves out the terminating zero, so the reply is compared with "Plain text"
    // without a stray byte.
    QXCvtSetPropertyData(context, qxcvt::Rtf2UTF8, rich, static_cast<uint32_t>(std::strlen(rich)));
    host.answer(context, QXCVT_REQUEST_RTF2UTF8);
    EXPECT_EQ(data(qxcvt::Rtf2UTF8), "Plain text");
    const char* html = "<p>Caf\xC3\xA9 &amp; more</p>";
    QXCvtSetPropertyData(context, qxcvt::HtmlML2UTF8, html, static_cast<uint32_t>(std::strlen(html)));
    host.answer(context, QXCVT_REQUEST_HTML2UTF8);
    EXPECT_NE(data(qxcvt::HtmlML2UTF8).find("Caf\xC3\xA9 & more"), std::string::npos) << data(qxcvt::HtmlML2UTF8);

    // What is no WordprocessingML document gets no answer: the property is cleared and the result reset.
    QXCvtSetPropertyData(context, qxcvt::WordML2Html, "w", 1);
    // Setting the result to the request code first makes the reset visible; otherwise RUNNING
    // could be left over from the answers above.
    QXCvtSetPropertyInt(context, qxcvt::Result, QXCVT_REQUEST_WORDML2HTML);
    host.answer(context, QXCVT_REQUEST_WORDML2HTML);
    EXPECT_EQ(data(qxcvt::WordML2Html), "(none)");
    EXPECT_EQ(QXCvtGetPropertyInt(context, qxcvt::Result, 0), QXCVT_RESULT_RUNNING);
}

TEST_F(ConvertHostTest, InputsMustBeTheFormatTheirNameClaims) {
    const std::string native = welcomeDocument();
    // A copy with identical bytes but another extension, which shows that the content decides: it
    // is refused as ZVDX and accepted as "zvd".
    const std::string mislabelled = folder.file("welcome.zvdx");
    std::filesystem::copy_file(native, mislabelled);
    std::ofstream(folder.file("notes.docx")) << "plain text, no package";
    // The temporary stream creates the file and closes it at the end of the statement, leaving it
    // at zero bytes.
    std::ofstream(folder.file("empty.pptx"));
    struct Case {
        // An empty message means the input is accepted. Formats may be given as a short name in
        // either case or as a media type.
        std::string path, format, message;
    } cases[] = {
        {native, "ZVD", ""},
        {native, "application/plexmoramac", ""},
        {mislabelled, "ZVDX",
         "'" + mislabelled + "' is a native Plexmora document, not ZVDX; give --from to name its format"},
        {mislabelled, "zvd", ""},
        {native, "DOCX", "'" + native + "' is a native Plexmora document, not DOCX; give --from to name its format"},
        {folder.file("notes.docx"), "DOCX",
         "'" + folder.file("notes.docx") + "' is not a Word document (it is no zip package)"},
        {folder.file("empty.pptx"), "PPTX", "cannot open '" + folder.file("empty.pptx") + "': The file is empty."},
        // Formats that no packager reads.
        {native, "OPML",
         "cannot open '" + native + "': the converter reads Plexmora documents (.zvd, .zvdx), Word (.docx) and "
         "PowerPoint (.pptx) files, not OPML"},
        // What the application refuses unread is refused in its words, whatever the format named.
        {folder.file("missing.zvdx"), "ZVDX", "cannot open '" + folder.file("missing.zvdx") + "': No such file or directory"},
        {folder.file("picture.docx"), "DOCX",
         "cannot open '" + folder.file("picture.docx") + "': The file is a PNG picture, which Plexmora cannot open."},
        {folder.file("picture.docx"), "PDF",
         "cannot open '" + folder.file("picture.docx") + "': The file is a PNG picture, which Plexmora cannot open."},
    };
    // Written after the table, which holds only paths, but before the loop that opens them. The
    // content is marked as PNG under a Word name, so both formats tried must give the same
    // refusal.
    std::ofstream(folder.file("picture.docx")) << "\x89PNG\r\n\x1A\n\1\2\3";
    for (const auto& test : cases)
        EXPECT_EQ(ConvertHost::checkInput(test.path, test.format).refusal, test.message)
            << test.path << " " << test.format;
}

TEST_F(ConvertHostTest, AttachedFilesGoToTheFolderGivenForThem) {
    // A host without a folder leaves the property unset; the null default tells that apart from an
    // empty path.
    ConvertHost silent({});
    silent.answer(context, QXCVT_REQUEST_RESOURCES_FOLDER);
    EXPECT_EQ(QXCvtGetPropertyStr(context, qxcvt::OutputResourcesFilePath, nullptr), nullptr);
    ConvertHost host({});
    // The folder is never created here, so the path must come back as given, space included.
    host.setResourcesFolder(folder.file("map files"));
    host.answer(context, QXCVT_REQUEST_RESOURCES_FOLDER);
    EXPECT_STREQ(QXCvtGetPropertyStr(context, qxcvt::OutputResourcesFilePath, ""), folder.file("map files").c_str());
}
