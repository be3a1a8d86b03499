/*
 * Tests the import of Word XML documents and the element builders and readers beneath it. Most
 * import tests write their own small package: paragraph makes the XML, wordPackage zips it,
 * importWord runs the importer, and wordOutline turns the resulting branches into text. Heading
 * styles decide the nesting, while specially named bookmarks carry connections, comments and
 * attachments. The WordElements tests call the helpers directly with tables of inputs and expected
 * values.
 */
#include "OfficeTestSupport.h"

#include "model/QXBranchNode.h"
#include "model/QXCommentNode.h"
#include "model/QXConnectionNode.h"
#include "model/QXDocumentNode.h"
#include "model/QXPictureNode.h"
#include "model/QXStyleNode.h"
#include "officexml/HSOfficePackage.h"
#include "officexml/OfficePackageConstants.h"
#include "officexml/OfficeXPath.h"
#include "officexml/QXWORDDocumentImporter.h"
#include "officexml/WordElements.h"
#include "utilities/HSZipArchive.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

const char* const kWordNamespaces =
    "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";

// The text goes into the XML unescaped, so callers must not pass characters such as & or <. An
// empty style leaves out w:pPr, and before and after are placed inside the paragraph on either
// side of its run.
std::string paragraph(const std::string& style, const std::string& text, const std::string& before = {},
                      const std::string& after = {}) {
    std::string p = "<w:p>";
    if (!style.empty())
        p += "<w:pPr><w:pStyle w:val=\"" + style + "\"/></w:pPr>";
    return p + before + "<w:r><w:t>" + text + "</w:t></w:r>" + after + "</w:p>";
}

// A DOCX package whose body is the given paragraphs.
Data wordPackage(const std::string& body) {
    // Only the content types and the main document are written, with no relationship parts. The
    // importer therefore has to cope without them and can find the document through its Override
    // entry.
    HSZipArchive archive;
    archive.setDataForFilePath(
        Data(std::string("<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                         "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                         "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                         "<Override PartName=\"/word/document.xml\" ContentType=\"") +
             kContentType_Openxmlformats_Wordprocessingml_DocumentMain + "\"/></Types>"),
        "[Content_Types].xml");
    archive.setDataForFilePath(Data(std::string("<w:document ") + kWordNamespaces + "><w:body>" + body +
                                    "</w:body></w:document>"),
                               "word/document.xml");
    return archive.getZipData().take();
}

std::shared_ptr<QXDocumentNode> importWord(const Data& data) {
    Error error;
    auto importer = QXWORDDocumentImporter::importerWithWordXMLDocumentData(data, &error);
    // The ASSERT macros return without a value and cannot be used in a function with a result. The
    // failure is recorded here, and callers stop on the null pointer.
    EXPECT_TRUE(importer) << error.failureReason;
    return importer ? importer->generateDocumentNode() : nullptr;
}

std::string wordOutline(const std::vector<std::shared_ptr<QXBranchNode>>& branches, int depth = 0) {
    std::string text;
    for (const auto& branch : branches)
        text += std::string(size_t(depth) * 2, ' ') + branch->title() + "\n" + wordOutline(branch->branches(), depth + 1);
    return text;
}

} // namespace

TEST(WordImport, HeadingsNestByTheDepthOfTheMap) {
    // D is a third-level heading below the first-level C and lands just one level under it. E, a
    // second-level heading, then becomes D's sibling, since D sits at depth 2 in the map. The last
    // four paragraphs make no branches: "Heading" without a number and the lower-case "heading1"
    // are ordinary text and join E's note.
    auto document = importWord(wordPackage(paragraph("Title", "Plan") + paragraph("Heading1", "A") +
                                           paragraph("Heading2", "B") + paragraph("Heading1", "C") +
                                           paragraph("Heading3", "D") + paragraph("Heading2", "E") +
                                           paragraph("", "x") + paragraph("", "y") + paragraph("Heading", "not a heading") +
                                           paragraph("heading1", "nor this")));
    ASSERT_TRUE(document);
    EXPECT_EQ(wordOutline(document->rootBranches()), "Plan\n  A\n    B\n  C\n    D\n    E\n");
    // The path leads from Plan to its second child C and on to C's second child E.
    auto e = document->rootBranches()[0]->branches()[1]->branches()[1];
    ASSERT_EQ(e->textnotes().size(), 1u);
    EXPECT_EQ(e->textnotes()[0]->text().string(), "x\ny\nnot a heading\nnor this");
    // The title of a note is its first line.
    EXPECT_EQ(e->textnotes()[0]->title(), "x");
}

TEST(WordImport, LevelsCompareWithTheDepthInTheMap) {
    // Without a Title paragraph the centre is called "Root". "deep" is placed at depth 1 in spite
    // of its Heading3 style, and "next" at level 2 is compared with that depth, not with 3, so it
    // goes below "deep".
    auto document = importWord(wordPackage(paragraph("Heading3", "deep") + paragraph("Heading2", "next")));
    ASSERT_TRUE(document);
    EXPECT_EQ(wordOutline(document->rootBranches()), "Root\n  deep\n    next\n");
}

TEST(WordImport, TaggedBookmarksComeBackAsMapObjects) {
    // The start and end marks are tied together by the id, so it must be different for each
    // bookmark in the body.
    auto bookmarked = [](int id, const std::string& name, const std::string& content) {
        return "<w:bookmarkStart w:id=\"" + std::to_string(id) + "\" w:name=\"" + name + "\"/>" + content +
               "<w:bookmarkEnd w:id=\"" + std::to_string(id) + "\"/>";
    };
    // The order matters: "Source" is the last heading before the connections and the attachment,
    // so they belong to that branch. The name brt7 marks the target that the REF field points to,
    // while brt99 marks nothing, so the connection to it is dropped.
    std::string body = paragraph("Title", "Root title") +
                       bookmarked(1, "brt7", paragraph("Heading1", "Target")) +
                       paragraph("Heading1", "Source") +
                       bookmarked(2, "cnt_br_30_40_10_20",
                                  "<w:p><w:r><w:instrText> REF brt7 \\h </w:instrText></w:r><w:r><w:t>Target</w:t></w:r></w:p>") +
                       bookmarked(3, "cnt_br_1_2_3_4",
                                  "<w:p><w:r><w:instrText> REF brt99 \\h </w:instrText></w:r><w:r><w:t>Gone</w:t></w:r></w:p>") +
                       bookmarked(4, "cmt_fl_0_0_12_7_ABC", paragraph("", "Floating words")) +
                       bookmarked(5, "_ZV3ATxyz",
                                  "<w:p><w:r><w:instrText> HYPERLINK \"x\" \\o \"http://example.org/a.html\"</w:instrText></w:r>"
                                  "<w:r><w:t>a.html</w:t></w:r></w:p>") +
                       bookmarked(6, "txt_noimp1", paragraph("", "skipped"));
    auto document = importWord(wordPackage(body));
    ASSERT_TRUE(document);
    auto root = document->rootBranches()[0];
    EXPECT_EQ(root->title(), "Root title");
    ASSERT_EQ(root->branches().size(), 2u);
    auto source = root->branches()[1];
    ASSERT_EQ(source->connections().size(), 1u);
    auto connection = source->connections()[0];
    EXPECT_EQ(connection->targetNode(), std::static_pointer_cast<QXNode>(root->branches()[0]));
    // The pairs in the bookmark name are swapped: from 30_40_10_20 the last two numbers are the
    // first offset and the first two are the second.
    EXPECT_EQ(connection->style()->connectionOffset1(), Point(10, 20));
    EXPECT_EQ(connection->style()->connectionOffset2(), Point(30, 40));
    ASSERT_EQ(document->comments().size(), 1u);
    EXPECT_EQ(document->comments()[0]->title(), "Floating words");
    EXPECT_EQ(document->comments()[0]->style()->floatingTargetOffset(), Point(12, 7));
    ASSERT_EQ(source->attachments().size(), 1u);
    // The title is the shown name a.html without its extension.
    EXPECT_EQ(source->attachments()[0]->title(), "a");
    EXPECT_EQ(source->attachments()[0]->subtype(), 3);
    // An empty list shows that neither the text of the fields, nor the floating comment, nor the
    // txt_noimp paragraph was also taken in as a note.
    EXPECT_TRUE(source->textnotes().empty());
}

TEST(WordImport, SamplesOfOtherPrograms) {
    std::string path = testsupport::sharedDataPath("docx/pandoc/headers.docx");
    if (path.empty())
        GTEST_SKIP();
    auto document = importWord(Data::contentsOfFile(path));
    ASSERT_TRUE(document);
    auto root = document->rootBranches()[0];
    // Heading 1 to Heading 7, each one level deeper.
    int depth = 0;
    // Follows the first child down from the root, which itself is not counted, until a branch has
    // no children.
    for (auto branch = root; !branch->branches().empty(); branch = branch->branches().front())
        ++depth;
    EXPECT_GE(depth, 6);
    for (const char* name : {"docx/python-docx/having-images.docx", "docx/python-docx/comments-rich-para.docx",
                             "docx/pandoc/instrText_hyperlink.docx", "docx/pandoc/lists.docx"}) {
        std::string sample = testsupport::sharedDataPath(name);
        SCOPED_TRACE(name);
        auto imported = importWord(Data::contentsOfFile(sample));
        ASSERT_TRUE(imported);
        EXPECT_EQ(imported->rootBranches().size(), 1u);
    }
    Error error;
    EXPECT_FALSE(QXWORDDocumentImporter::importerWithWordXMLDocumentData(Data(std::string("nope")), &error));
    // The message is compared whole, letter for letter, so it has to be changed here together with
    // the importer.
    EXPECT_EQ(error.failureReason, "failed to open Word zip arhcive");
}

TEST(WordElements, BuildersAndBookmarkOffsets) {
    XMLElement start = bookmarkStartWithId(1005);
    EXPECT_EQ(start.attributeValue("w:id"), "1005");
    EXPECT_EQ(start.attributeValue("w:name"), "Bookmark_1005");
    // With neither style nor content the paragraph is truly empty, without even a w:pPr.
    EXPECT_EQ(wordParagraphWithStyle(std::nullopt, {}).childCount(), 0u);
    XMLElement styled = wordParagraphWithStyle(std::string("Heading1"), {wordRunWithContent(wordTypeWithString("  a "))});
    // The paragraph properties come before the runs, as WordprocessingML requires.
    EXPECT_EQ(styled.childElements().front().name(), "w:pPr");
    XMLElement t = wordTypeWithString("  a ");
    EXPECT_EQ(t.stringValue(), "  a ");
    EXPECT_FALSE(t.attributeValue("xml:space"));
    XMLElement toc = wordTOCParagraphWithMaxLevel(3);
    EXPECT_EQ(toc.childElements()[1].attributeValue("w:instr"), "TOC \\o '1-3' \\h \\z");
    // The dirty mark asks Word to refresh the field when it opens the document, so the entries
    // need not be computed here.
    EXPECT_EQ(toc.childElements()[1].attributeValue("w:dirty"), "true");

    // In the two floating names the offset is the last pair of numbers, which may be negative:
    // 120_80_-35_14 gives (-35, 14). A connection needs four numbers, and with only 5_6 both
    // offsets stay zero.
    struct OffsetCase {
        const char* name;
        Point first, second;
    } offsets[] = {{"_ZV3FP_120_80_-35_14_ABC", {-35, 14}, {}},
                   {"cmt_fl_0_0_12_7_ABC", {12, 7}, {}},
                   {"cnt_br_5_6", {}, {}},
                   {"cnt_br_10_20_30_40", {30, 40}, {10, 20}},
                   {"brt123", {}, {}}};
    for (const auto& c : offsets) {
        EXPECT_EQ(HSWordUtility::offsetFromBookmark(c.name), c.first) << c.name;
        EXPECT_EQ(HSWordUtility::offset2FromBookmark(c.name), c.second) << c.name;
    }
    // The whole number after "Heading" is read, so Heading12 gives 12 and not 1. A suffix that is
    // no number gives 9, and -1 means that the style is no heading.
    struct LevelCase {
        const char* style;
        int level;
    } levels[] = {{"Heading1", 1}, {"Heading12", 12}, {"HeadingX", 9}, {"Heading", -1}, {"heading1", -1}};
    for (const auto& c : levels)
        EXPECT_EQ(branchLevelFromHeadingStyle(c.style), c.level) << c.style;
}

TEST(WordElements, PictureSizes) {
    const Size limit{866, 866};
    // One pixel at 96 dpi is 9525 EMU, so 400 x 300 is kept at full size. The upright 300 x 400 is
    // scaled by the square root of 60000 / 120000, about 0.707, which brings its area to 60000
    // pixels. The wide 2000 x 1000 is cut to the limit of 866 pixels across, and 866 * 9525 is
    // 8248650.
    struct Case {
        Size pixels, emu;
    } cases[] = {{{400, 300}, {3810000, 2857500}}, {{300, 400}, {2020558, 2694077}}, {{2000, 1000}, {8248650, 4124325}}};
    for (const auto& c : cases) {
        Size emu = wordImageExtent(c.pixels, 60000, limit, 96);
        EXPECT_NEAR(emu.width, c.emu.width, 2) << c.pixels.width;
        EXPECT_NEAR(emu.height, c.emu.height, 2) << c.pixels.width;
    }
}

TEST(WordElements, ParagraphReaders) {
    XMLDocument xml = XMLDocument::withXMLString(
        std::string("<w:document ") + kWordNamespaces + "><w:body>"
        "<w:p><w:pPr><w:numPr/></w:pPr><w:r><w:rPr><w:b w:val=\"off\"/><w:sz w:val=\"9\"/><w:u w:val=\"wave\"/></w:rPr><w:t>Apple</w:t></w:r></w:p>"
        "<w:p><w:r><w:rPr><w:b/><w:sz w:val=\"25\"/><w:u w:val=\"single\" w:color=\"auto\"/><w:color w:val=\"FF0000\"/></w:rPr><w:t>Bold</w:t></w:r></w:p>"
        "<w:p><w:r><w:instrText>HYPERLINK \\o</w:instrText></w:r></w:p>"
        "<w:p><w:r><w:instrText>REF brt42 \\h</w:instrText></w:r></w:p>"
        "<w:p><w:r><w:instrText>REF Other \\h</w:instrText></w:r></w:p>"
        "</w:body></w:document>");
    auto paragraphs = officexml::nodes(xml, "//w:p");
    ASSERT_EQ(paragraphs.size(), 5u);
    MutableAttributedString list = attributedStringOfWordParagraph(paragraphs[0].asElement());
    // A numbered paragraph gets a tab, a bullet and another tab in front of its text, so index 3
    // is the "A" of "Apple".
    EXPECT_EQ(list.string(), "\t\u2022\tApple");
    auto apple = list.attributesAtIndex(3);
    ASSERT_TRUE(apple.font);
    EXPECT_FALSE(apple.font->bold);
    // w:sz counts half points. The 9 would be 4.5 points but is expected to come out as 6, while
    // 25 in the next paragraph is 12.5 and is cut to 12.
    EXPECT_EQ(apple.font->size, 6);
    // The wave underline is not carried over, unlike the single one in the next paragraph.
    EXPECT_FALSE(apple.underlineStyle);
    ASSERT_TRUE(apple.paragraphStyle);
    EXPECT_EQ(apple.paragraphStyle->textLists.at(0).markerFormat, "{disc}");
    auto bold = attributedStringOfWordParagraph(paragraphs[1].asElement()).attributesAtIndex(0);
    EXPECT_TRUE(bold.font->bold);
    EXPECT_EQ(bold.font->size, 12);
    EXPECT_EQ(bold.underlineStyle, 1);
    EXPECT_EQ(bold.foregroundColor, Color::rgb(1, 0, 0));
    // The field has the \o switch but no address after it, so there is no link to return.
    EXPECT_FALSE(hyperlink(paragraphs[2].asElement()));
    EXPECT_EQ(connectionTargetUid(paragraphs[3].asElement()), "brt42");
    // A REF field counts as a connection only if its name begins like a branch bookmark. "Other"
    // does not.
    EXPECT_FALSE(connectionTargetUid(paragraphs[4].asElement()));
    // The word is read like any hexadecimal string: "a" is a digit worth 10 and "u" ends the
    // number, which leaves 10 in the blue part.
    EXPECT_EQ(colorFromHexString("auto"), Color::rgb(0, 0, 10 / 255.0));
}
