#include "WordTestSupport.h"

using namespace wordtest;

namespace {

const char W[] = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
const char R[] = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// "level title" lines of every branch, depth first.
void outline(XMLElement* element, std::vector<std::string>& lines) {
    CLArray* branches = element->elementsForName("branch");
    for (size_t i = 0; i < branches->count(); ++i) {
        auto* branch = static_cast<XMLElement*>(branches->objectAtIndex(i));
        XMLElement* title = branch->firstElementForName("title");
        lines.push_back(text(branch->stringValueForAttributeName("level")) + " " +
                        text(title ? title->stringValue() : nullptr));
        outline(branch, lines);
    }
}

class WordImportTest : public CoreTest {
protected:
    // Imports a Word file; the result's contents part.
    XMLDocument* imported(const std::string& input, const std::map<std::string, std::string>& texts = {}) {
        output = folder.file("map" + std::to_string(++count) + ".zvd");
        last = convert(input, output, {}, texts);
        EXPECT_EQ(last.result, 0) << last.error;
        return last.result == 0 ? part(output, "contents.xml") : nullptr;
    }
    std::vector<std::string> lines(XMLDocument* contents) {
        std::vector<std::string> result;
        if (contents)
            outline(contents->rootElement(), result);
        return result;
    }
    // A Word package folder with the bundled styles, the given body and further parts.
    std::string docx(const std::string& name, const std::string& body, const std::string& relationships = "",
                     std::map<std::string, std::string> files = {}) {
        std::string root = folder.file(name);
        files["[Content_Types].xml"] =
            "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
            "<Default Extension=\"xml\" ContentType=\"application/xml\"/><Override PartName=\"/word/document.xml\" "
            "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/></"
            "Types>";
        files["word/document.xml"] =
            std::string("<w:document xmlns:w=\"") + W + "\" xmlns:r=\"" + R +
            "\" xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\""
            " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\""
            " xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"><w:body>" +
            body + "</w:body></w:document>";
        files["word/styles.xml"] = fileText(converterResources() + "/docx/Template.docx/word/styles.xml");
        files["word/settings.xml"] = std::string("<w:settings xmlns:w=\"") + W + "\"/>";
        files["word/_rels/document.xml.rels"] =
            "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" + relationships +
            "</Relationships>";
        writeTree(root, files);
        return root;
    }
    static std::string p(const std::string& style, const std::string& content) {
        return "<w:p>" + (style.empty() ? "" : "<w:pPr><w:pStyle w:val=\"" + style + "\"/></w:pPr>") + content +
               "</w:p>";
    }
    static std::string r(const std::string& t, const std::string& properties = "") {
        return "<w:r>" + (properties.empty() ? "" : "<w:rPr>" + properties + "</w:rPr>") +
               "<w:t xml:space=\"preserve\">" + t + "</w:t></w:r>";
    }
    static std::string field(const std::vector<std::string>& pieces, const std::string& result) {
        std::string runs = "<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r>";
        for (const std::string& piece : pieces)
            runs += "<w:r><w:instrText xml:space=\"preserve\">" + piece + "</w:instrText></w:r>";
        return runs + "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r>" + r(result) +
               "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>";
    }
    std::string noteText(XMLElement* branch) {
        XMLElement* note = branch ? branch->firstElementForName("note") : nullptr;
        CLData* rtf = note ? bytes(output, text(note->stringValueForAttributeName("target")).substr(6)) : nullptr;
        return rtf ? std::string(static_cast<const char*>(rtf->bytes()), rtf->length()) : "";
    }
    XMLElement* branchTitled(XMLDocument* contents, const std::string& title) {
        CLArray* all = contents->rootElement()->nodesForXPathError("//branch", nullptr);
        for (size_t i = 0; all && i < all->count(); ++i) {
            auto* branch = static_cast<XMLElement*>(all->objectAtIndex(i));
            XMLElement* t = branch->firstElementForName("title");
            if (t && text(t->stringValue()) == title)
                return branch;
        }
        return nullptr;
    }
    bool warned(const std::string& warning) const {
        return std::find(last.warnings.begin(), last.warnings.end(), warning) != last.warnings.end();
    }
    testsupport::TemporaryFolder folder;
    std::string output;
    JobResult last;
    int count = 0;
};

TEST_F(WordImportTest, SharedSamplesGiveTheirOutlines) {
    struct Sample {
        const char* file;
        std::vector<std::string> outline;
    };
    const Sample samples[] = {
        {"pandoc/headers.docx",
         {"0 headers", "1 A Test of Headers", "2 Second Level", "3 Third level", "4 Fourth level", "5 Fifth level",
          "6 Sixth level", "7 Seventh level"}},
        {"python-docx/par-known-styles.docx", {"0 no specified style", "1 Heading 1"}},
        {"pandoc/lists.docx", {"0 Some nested lists"}},
        {"python-docx/comments-rich-para.docx", {"0 Document text"}},
        {"python-docx/having-images.docx", {"0 having-images"}},
        {"python-docx/tbl-2x2-table.docx", {"0 tbl-2x2-table"}},
    };
    for (const Sample& sample : samples) {
        SCOPED_TRACE(sample.file);
        std::string path = sharedSample(sample.file);
        if (path.empty())
            GTEST_SKIP() << "shared samples not found";
        EXPECT_EQ(lines(imported(path)), sample.outline);
    }
}

TEST_F(WordImportTest, SharedSamplesKeepCommentsPicturesTablesAndLinks) {
    std::string path = sharedSample("python-docx/comments-rich-para.docx");
    if (path.empty())
        GTEST_SKIP() << "shared samples not found";
    XMLDocument* contents = imported(path);
    XMLElement* comment = contents->rootElement()->firstElementForName("branch")->firstElementForName("comment");
    ASSERT_TRUE(comment);
    EXPECT_NE(text(comment->firstElementForName("title")->stringValue()).find("Text with hyperlink"),
              std::string::npos);

    XMLElement* root =
        imported(sharedSample("python-docx/having-images.docx"))->rootElement()->firstElementForName("branch");
    EXPECT_TRUE(root->firstElementForName("picture"));

    imported(sharedSample("python-docx/tbl-having-tables.docx"));
    std::string rtf = noteText(part(output, "contents.xml")->rootElement()->firstElementForName("branch"));
    EXPECT_NE(rtf.find("\\trowd \\trgaph108 \\cellx1440 "), std::string::npos);
    EXPECT_NE(rtf.find("\\lastrow \\row "), std::string::npos);

    // Hyperlinks addressed through relationships keep their addresses.
    XMLElement* links =
        imported(sharedSample("python-docx/par-hyperlinks.docx"))->rootElement()->firstElementForName("branch");
    CLArray* references = links->elementsForName("reference");
    ASSERT_EQ(references->count(), 4u);
    EXPECT_TRUE(text(static_cast<XMLElement*>(references->objectAtIndex(0))->stringValueForAttributeName("target"))
                    .starts_with("http"));
    // The links' text stays in its sentences, every run of a link included.
    std::string note = noteText(part(output, "contents.xml")->rootElement()->firstElementForName("branch"));
    for (const char* sentence : {"{One }{awesome hyperlink}{.}", "{the first one}{ here, the }{second}{ one}"})
        EXPECT_NE(note.find(sentence), std::string::npos) << sentence << " in " << note;

    // A field-code link keeps its text in the title and becomes a web link with its place ("\l") kept.
    XMLElement* field = imported(sharedSample("pandoc/instrText_hyperlink.docx"))->rootElement()->firstElementForName(
        "branch");
    EXPECT_NE(text(field->firstElementForName("title")->stringValue()).find("Foundations of Analysis, 2nd Edition"),
              std::string::npos);
    CLArray* fieldLinks = field->elementsForName("reference");
    ASSERT_EQ(fieldLinks->count(), 2u);
    auto* first = static_cast<XMLElement*>(fieldLinks->objectAtIndex(0));
    EXPECT_EQ(text(first->stringValueForAttributeName("target")),
              "https://books.google.com/books?id=sp_Zcb9ot90C&lpg=PR4&hl=zh-CN&pg=PA19#v=onepage&q&f=true");
    EXPECT_EQ(text(first->stringValueForAttributeName("type")), "web");
}

TEST_F(WordImportTest, HeadingWalksAndParagraphStyles) {
    std::string body = p("Title", r("Map")) + p("Heading1", r("A")) + p("Heading2", r("A1")) + p("Heading2", r("A2")) +
                       p("Heading1", r("B")) + p("Heading0", r("zero is text")) + p("HeadingX", r("so is this")) +
                       p("Heading1", "") + p("", r("under an empty heading")) + p("Title", r("Second")) +
                       p("Heading3", r("deep first"));
    XMLDocument* contents = imported(docx("walk.docx", body));
    EXPECT_EQ(lines(contents),
              (std::vector<std::string>{"0 Map", "1 A", "2 A1", "2 A2", "1 B", "1 Idea", "0 Second", "1 deep first"}));
    EXPECT_NE(noteText(branchTitled(contents, "B")).find("zero is text"), std::string::npos);
    EXPECT_NE(noteText(branchTitled(contents, "B")).find("so is this"), std::string::npos);
    EXPECT_NE(noteText(branchTitled(contents, "Idea")).find("under an empty heading"), std::string::npos);
}

// Symbol characters come as the characters they show: a Symbol-font code in its private-use form or plain, and
// another font's code as it stands; a code that is no character is left out.
TEST_F(WordImportTest, SymbolsBecomeTheirCharacters) {
    auto sym = [](const std::string& font, const std::string& code) {
        return "<w:r><w:sym w:font=\"" + font + "\" w:char=\"" + code + "\"/></w:r>";
    };
    std::string body = p("Title", r("Set ") + sym("Symbol", "F0B7") + sym("symbol", "61") + sym("Symbol", "F0A5") +
                                      sym("Wingdings", "F04A") + sym("Arial", "263A") + sym("Symbol", "zz") +
                                      sym("Symbol", "D800"));
    XMLDocument* contents = imported(docx("symbols.docx", body));
    EXPECT_EQ(lines(contents), (std::vector<std::string>{"0 Set \u2022\u03B1\u221E\uF04A\u263A"}));
}

// Headings of one number stay siblings where the numbers above them are missing; tracked insertions are kept
// (with a warning) and deletions dropped; the paragraphs of a table cell stay apart, and a table that opens the
// document gives the root its first cell's text.
TEST_F(WordImportTest, SiblingHeadingsTrackedChangesAndCells) {
    std::string body = p("Title", r("Map")) + p("Heading2", r("First")) + p("Heading2", r("Second")) +
                       p("Heading3", r("Deep")) + p("Heading2", r("Third")) + p("Heading1", r("Top"));
    EXPECT_EQ(lines(imported(docx("siblings.docx", body))),
              (std::vector<std::string>{"0 Map", "1 First", "1 Second", "2 Deep", "1 Third", "1 Top"}));

    body = p("Title", r("Map")) +
           p("", r("kept ") + "<w:ins w:id=\"1\" w:author=\"a\">" + r("inserted") + "</w:ins>" +
                     "<w:del w:id=\"2\" w:author=\"a\"><w:r><w:delText>gone</w:delText></w:r></w:del>" +
                     "<w:moveTo w:id=\"3\" w:author=\"a\">" + r(" moved") + "</w:moveTo>");
    std::string rtf = noteText(imported(docx("tracked.docx", body))->rootElement()->firstElementForName("branch"));
    for (const char* kept : {"kept ", "inserted", " moved"})
        EXPECT_NE(rtf.find(kept), std::string::npos) << kept << " in " << rtf;
    EXPECT_EQ(rtf.find("gone"), std::string::npos);
    EXPECT_TRUE(warned("w: tracked change w:ins accepted"));

    auto cell = [](const std::string& paragraphs) { return "<w:tc>" + paragraphs + "</w:tc>"; };
    std::string table = "<w:tbl><w:tr>" + cell(p("", r("Name"))) + cell(p("", r("one")) + p("", r("two"))) +
                        "</w:tr></w:tbl>";
    XMLDocument* contents = imported(docx("table.docx", table + p("", r("after"))));
    EXPECT_EQ(lines(contents), (std::vector<std::string>{"0 Name"}));
    rtf = noteText(contents->rootElement()->firstElementForName("branch"));
    EXPECT_NE(rtf.find("one}\\par \\pard \\intbl {two"), std::string::npos) << rtf;
    EXPECT_NE(rtf.find("after"), std::string::npos) << rtf;
}

TEST_F(WordImportTest, RunPropertiesBecomeRTF) {
    std::string body = p("Title", r("Map")) + p("", r("bold", "<w:b/>") + r("big", "<w:sz w:val=\"24\"/>") +
                                                        r("red", "<w:color w:val=\"FF0000\"/>") +
                                                        r("plain", "<w:b w:val=\"0\"/><w:u w:val=\"none\"/>"));
    std::string rtf = noteText(imported(docx("runs.docx", body))->rootElement()->firstElementForName("branch"));
    EXPECT_NE(rtf.find("{\\b bold}"), std::string::npos) << rtf;
    EXPECT_NE(rtf.find("{\\fs24 big}"), std::string::npos) << rtf;
    EXPECT_NE(rtf.find("\\red255\\green0\\blue0"), std::string::npos) << rtf;
    EXPECT_NE(rtf.find("{\\b0 \\ulnone plain}"), std::string::npos) << rtf;
}

TEST_F(WordImportTest, FieldsJoinTheirPiecesAndKeepNotes) {
    std::string body =
        p("Title", r("Map")) +
        p("Heading1",
          "<w:bookmarkStart w:id=\"7\" w:name=\"BRANCH_T\"/>" + r("Target") + "<w:bookmarkEnd w:id=\"7\"/>") +
        p("Heading1", r("Source")) + p("", r("kept note text")) + p("", field({" REF BRANCH_T ", "\\h "}, "Target")) +
        p("", field({" HYPER", "LINK \"file:///tmp/a%20b.txt\" "}, "the file")) +
        p("", field({" HYPERLINK \"https://example.org/\" "}, "")) +
        p("", field({" TOC \\o \"1-3\" "}, "an entry of the contents")) + p("", field({"TOC"}, "not a contents"));
    XMLDocument* contents = imported(docx("fields.docx", body));
    XMLElement* source = branchTitled(contents, "Source");
    ASSERT_TRUE(source);
    std::string rtf = noteText(source);
    EXPECT_NE(rtf.find("kept note text"), std::string::npos) << rtf;
    EXPECT_EQ(rtf.find("an entry of the contents"), std::string::npos);
    EXPECT_NE(rtf.find("not a contents"), std::string::npos);
    XMLElement* connection = source->firstElementForName("connection");
    ASSERT_TRUE(connection);
    EXPECT_EQ(text(connection->stringValueForAttributeName("target")),
              "branch:" + text(branchTitled(contents, "Target")->stringValueForAttributeName("uid")));
    CLArray* references = source->elementsForName("reference");
    ASSERT_EQ(references->count(), 2u);
    auto* file = static_cast<XMLElement*>(references->objectAtIndex(0));
    EXPECT_EQ(text(file->stringValueForAttributeName("target")), "file:///tmp/a b.txt");
    EXPECT_EQ(text(file->firstElementForName("title") ? file->firstElementForName("title")->stringValue()
                                                      : file->stringValueForAttributeName("title")),
              "the file");
    auto* web = static_cast<XMLElement*>(references->objectAtIndex(1));
    EXPECT_EQ(text(web->firstElementForName("title") ? web->firstElementForName("title")->stringValue()
                                                     : web->stringValueForAttributeName("title")),
              "hyperlink");
}

TEST_F(WordImportTest, BookmarksCarryTaskValues) {
    auto mark = [](const std::string& id, const std::string& name) {
        return "<w:bookmarkStart w:id=\"" + id + "\" w:name=\"" + name + "\"/><w:bookmarkEnd w:id=\"" + id + "\"/>";
    };
    std::string body = p("Title", mark("9", "_ZV3TS_projectmanagement_9") + r("Map")) + p("Heading1", r("Task")) +
                       mark("1", "_ZV3TD_3y20days_1") + mark("2", "_ZV3TP_900_2") + mark("3", "_ZV3TC_75_3") +
                       mark("4", "_ZV3TRy5FAnn_4") + mark("5", "_ZV3TR_Bob_5") +
                       "<w:bookmarkStart w:id=\"6\" w:name=\"_ZV3XX_6\"/>" + p("", r("skipped")) +
                       "<w:bookmarkEnd w:id=\"6\"/>";
    XMLDocument* contents = imported(docx("task.docx", body));
    // Project scheduling does not come back from Word: a project map returns as a task map.
    EXPECT_EQ(xpath(contents, "/document/timescale/@type"), (std::vector<std::string>{"taskmanagement"}));
    XMLElement* task = branchTitled(contents, "Task");
    ASSERT_TRUE(task);
    // A duration without a task element is kept on a task made for it.
    ASSERT_TRUE(task->firstElementForName("task"));
    EXPECT_EQ(text(task->firstElementForName("task")->stringValueForAttributeName("duration")), "3 days");
    EXPECT_EQ(text(task->stringValueForAttributeName("priority")), "900");
    EXPECT_EQ(text(task->stringValueForAttributeName("percentcomplete")), "75");
    CLArray* resources = task->elementsForName("taskresource");
    ASSERT_EQ(resources->count(), 1u);
    EXPECT_EQ(text(static_cast<XMLElement*>(resources->objectAtIndex(0))->stringValueForAttributeName("target")),
              "resource:Bob");
    EXPECT_EQ(noteText(task).find("skipped"), std::string::npos);
}

TEST_F(WordImportTest, OutsideFilesAreNeverRead) {
    // A file beside the document that external and climbing relationships name.
    std::string secret = folder.file("secret.png");
    std::ofstream(secret) << fileText(wordFixture("fixture.zvd/Resources/wide.png"));
    auto drawing = [](const std::string& rid, const std::string& name) {
        return "<w:r><w:drawing><wp:inline><a:graphic><a:graphicData><pic:pic><pic:nvPicPr><pic:cNvPr id=\"1\" "
               "name=\"" +
               name + "\"/></pic:nvPicPr><pic:blipFill><a:blip r:embed=\"" + rid +
               "\"/></pic:blipFill></pic:pic></a:graphicData></a:graphic></wp:inline></w:drawing></w:r>";
    };
    std::string rels =
        "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image\" "
        "Target=\"file://" +
        secret +
        "\" TargetMode=\"External\"/>"
        "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image\" "
        "Target=\"../../secret.png\"/>"
        "<Relationship Id=\"rId3\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image\" "
        "Target=\"media/inside.png\"/>"
        "<Relationship Id=\"rId4\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/aFChunk\" "
        "Target=\"../../secret.png\"/>";
    std::string body = p("Title", r("Map")) + p("", drawing("rId1", "linked")) + p("", drawing("rId2", "climbing")) +
                       "<w:altChunk r:id=\"rId4\"/>" +
                       p("", "<w:hyperlink>" + drawing("rId3", "../../escape.png") + "</w:hyperlink>");
    std::string resources = folder.file("resources");
    XMLDocument* contents = imported(docx("outside.docx", body, rels, {{"word/media/inside.png", fileText(secret)}}),
                                     {{"OutputResourcesFilePath", resources}});
    XMLElement* root = contents->rootElement()->firstElementForName("branch");
    EXPECT_TRUE(warned("w: linked image not imported"));
    EXPECT_TRUE(warned("w: could not find altChunk RTF file"));
    EXPECT_FALSE(root->firstElementForName("picture"));
    // The picture inside the hyperlink is written into the resources folder, named by its part.
    EXPECT_TRUE(std::filesystem::exists(resources + "/inside.png"));
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "escape.png"));
    EXPECT_FALSE(std::filesystem::exists(folder.path().parent_path() / "escape.png"));
}

TEST_F(WordImportTest, CommentsAndChunks) {
    std::string comments = std::string("<w:comments xmlns:w=\"") + W +
                           "\">"
                           "<w:comment w:id=\"a'b\"><w:p>" +
                           r("first") + "<w:r><w:cr/></w:r>" + r("line") +
                           "</w:p></w:comment>"
                           "<w:comment w:id=\"2\"><w:p><w:r><w:rPr><w:rStyle w:val=\"CommentReference\"/></w:rPr>"
                           "<w:t>ref only</w:t></w:r></w:p></w:comment><w:comment w:id=\"3\"><w:p>" +
                           r("second") + "</w:p></w:comment></w:comments>";
    std::string rels = "<Relationship Id=\"rId9\" "
                       "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/aFChunk\" "
                       "Target=\"/html/note.HTML\"/>";
    std::string body = p("Title", "<w:commentRangeStart w:id=\"a'b\"/><w:commentRangeStart w:id=\"2\"/>"
                                  "<w:commentRangeStart w:id=\"3\"/>" +
                                      r("Map")) +
                       "<w:altChunk r:id=\"rId9\"/>";
    XMLDocument* contents = imported(
        docx("comments.docx", body, rels, {{"word/comments.xml", comments}, {"html/note.HTML", "<p>chunk</p>"}}));
    XMLElement* root = contents->rootElement()->firstElementForName("branch");
    EXPECT_EQ(text(root->firstElementForName("comment")->firstElementForName("title")->stringValue()),
              "first\nline\nsecond");
    XMLElement* note = root->firstElementForName("note");
    ASSERT_TRUE(note);
    EXPECT_TRUE(text(note->stringValueForAttributeName("target")).ends_with(".html"));
}

TEST_F(WordImportTest, EmptyBodyAndMissingStyles) {
    std::string root = docx("empty.docx", "");
    std::ofstream(root + "/word/styles.xml") << "<w:styles xmlns:w=\"" << W << "\"/>";
    EXPECT_EQ(lines(imported(root)), (std::vector<std::string>{"0 untitled"}));
    EXPECT_TRUE(warned("w: Title style not found"));
    EXPECT_TRUE(warned("w: heading1 style not found"));
    EXPECT_EQ(
        lines(imported(docx("untitled.docx", p("", "") + p("", r("text"))), {{"import-default_title", "Fallback"}})),
        (std::vector<std::string>{"0 Fallback"}));
}

} // namespace
