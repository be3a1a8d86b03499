#include "WordTestSupport.h"

#include "converter/office/OfficeXMLSupport.h"

#include <cstdlib>
#include <set>

using namespace wordtest;

namespace {

// Every regular entry of a package, by its path from the root.
void entries(CLFileWrapper* folder, const std::string& prefix, std::map<std::string, CLFileWrapper*>& result) {
    CLMutableDictionary* children = folder->fileWrappers();
    CLArray* names = children ? static_cast<CLArray*>(children->allKeys()) : nullptr;
    for (size_t i = 0; names && i < names->count(); ++i) {
        auto* name = static_cast<CLString*>(names->objectAtIndex(i));
        auto* child = static_cast<CLFileWrapper*>(children->objectForKey(name));
        std::string path = prefix + text(name);
        if (child->isDirectory())
            entries(child, path + "/", result);
        else
            result[path] = child;
    }
}

// The problems of an Office package: entries without a content type, relationships to missing parts,
// parts that do not parse (checked by xmllint) and a damaged zip (checked by unzip).
std::vector<std::string> packageProblems(const std::string& package, const std::string& scratch) {
    std::vector<std::string> problems;
    if (std::system(("unzip -tq '" + package + "' > /dev/null").c_str()) != 0)
        problems.push_back("unzip -t fails");
    std::filesystem::create_directories(scratch);
    if (std::system(("unzip -qo '" + package + "' -d '" + scratch + "'").c_str()) != 0)
        problems.push_back("unzip fails");
    auto* zip = static_cast<CLZipFileWrapper*>(CLZipFileWrapper::alloc()->initWithPath(package)->autorelease());
    std::map<std::string, CLFileWrapper*> all;
    entries(zip, "", all);
    XMLDocument* types = part(package, "[Content_Types].xml");
    std::set<std::string> overrides, defaults;
    for (const std::string& name : xpath(types, "/ct:Types/ct:Override/@PartName"))
        overrides.insert(name);
    for (const std::string& extension : xpath(types, "/ct:Types/ct:Default/@Extension"))
        defaults.insert(extension);
    for (const auto& [path, file] : all) {
        std::string extension = path.substr(path.rfind('.') + 1);
        if (path != "[Content_Types].xml" && !overrides.count("/" + path) && !defaults.count(extension))
            problems.push_back("no content type: " + path);
        if ((extension == "xml" || extension == "rels") &&
            std::system(("xmllint --noout '" + scratch + "/" + path + "' 2>/dev/null").c_str()) != 0)
            problems.push_back("does not parse: " + path);
        if (extension != "rels")
            continue;
        // "word/_rels/document.xml.rels" relates "word/document.xml"; targets are relative to "word/".
        std::string folder = path.substr(0, path.find("_rels/"));
        XMLDocument* rels = part(package, path);
        CLArray* relationships = rels->rootElement()->children();
        for (size_t i = 0; i < relationships->count(); ++i) {
            auto* relationship = static_cast<XMLElement*>(relationships->objectAtIndex(i));
            if (text(relationship->stringValueForAttributeName("TargetMode")) == "External")
                continue;
            std::string target =
                office::resolvePartPath(folder, text(relationship->stringValueForAttributeName("Target")));
            if (!all.count(target))
                problems.push_back("missing relationship target: " + target + " of " + path);
        }
    }
    for (const std::string& name : overrides)
        if (!all.count(name.substr(1)))
            problems.push_back("content type for a missing part: " + name);
    return problems;
}

class WordExportTest : public CoreTest {
protected:
    // A native package folder whose contents part holds the given branches and root items.
    std::string map(const std::string& name, const std::string& body, const std::string& scale = "standard",
                    const std::map<std::string, std::string>& files = {}) {
        std::map<std::string, std::string> tree = files;
        tree["contents.xml"] =
            "<document uid=\"{D}\" author=\"Tester\"><timescale type=\"" + scale + "\"/>" + body + "</document>";
        writeTree(folder.file(name), tree);
        return folder.file(name);
    }
    XMLDocument* exported(const std::string& source, const std::map<std::string, int>& options = {},
                          const std::map<std::string, std::string>& texts = {}) {
        output = folder.file("out" + std::to_string(++count) + ".docx");
        last = convert(source, output, options, texts);
        EXPECT_EQ(last.result, 0) << last.error;
        return part(output, "word/document.xml");
    }
    testsupport::TemporaryFolder folder;
    std::string output;
    JobResult last;
    int count = 0;
};

TEST_F(WordExportTest, PackagesAreCompleteForEveryOptionSet) {
    const std::map<std::string, int> variants[] = {{}, AllContent, {{"msword-table_of_contents_autoupdate", 1}}};
    for (const auto& options : variants) {
        XMLDocument* document = exported(wordFixture("fixture.zvd"), options);
        ASSERT_TRUE(document);
        EXPECT_EQ(packageProblems(output, folder.file("unpacked" + std::to_string(count))), std::vector<std::string>{});
        // The headings are the map's titles, in order; the template's sample text and markers are gone.
        EXPECT_EQ(xpath(document,
                        "/w:document/w:body/w:p[w:pPr/w:pStyle[@w:val='Title' or starts-with(@w:val,'Heading')]]//w:t"),
                  (std::vector<std::string>{"Project", "Alpha & <more>", "Alpha one", "Beta"}));
        EXPECT_TRUE(xpath(document, "//w:t[contains(., 'CONTENT_') or contains(., 'Sample content')]").empty());
    }
}

TEST_F(WordExportTest, WorkedValuesOfTheExportedParts) {
    XMLDocument* document = exported(wordFixture("fixture.zvd"), AllContent);
    // Bookmarks: long uids get short numbers in export order, a short uid stands for itself.
    EXPECT_EQ(xpath(document, "//w:p/w:bookmarkStart[starts-with(@w:name,'BRANCH')]/@w:name"),
              (std::vector<std::string>{"BRANCH_0", "BRANCH_1", "BRANCH_2", "BRANCH_B7"}));
    EXPECT_EQ(xpath(document, "/w:document/w:body/w:bookmarkStart[starts-with(@w:name,'_ZV3TS')]/@w:name"),
              (std::vector<std::string>{"_ZV3TS_taskmanagement_2"}));
    EXPECT_EQ(xpath(document, "//w:instrText[starts-with(., 'REF')]"),
              (std::vector<std::string>{"REF BRANCH_2 \\h \\* MERGEFORMAT "}));
    // Comments: ids in export order, a two-line comment keeps its line break.
    XMLDocument* comments = part(output, "word/comments.xml");
    EXPECT_EQ(xpath(comments, "//w:comment/@w:id"), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(xpath(comments, "//w:comment/@w:initials"), (std::vector<std::string>{"", ""}));
    EXPECT_EQ(xpath(comments, "//w:comment[@w:id='2']/w:p/w:r[last()]/*[self::w:t or self::w:cr]").size(), 3u);
    EXPECT_EQ(xpath(document, "//w:commentReference/@w:id"), (std::vector<std::string>{"1", "2"}));
    // Pictures: 4 × 2 pixels fit the 100 × 100 box as 100 × 50, a square one as 100 × 100.
    EXPECT_EQ(xpath(document, "//pic:cNvPr/@name"), (std::vector<std::string>{"pic00001.png", "pic00002.png"}));
    EXPECT_EQ(xpath(document, "//wp:extent/@cx"), (std::vector<std::string>{"952500", "952500"}));
    EXPECT_EQ(xpath(document, "//wp:extent/@cy"), (std::vector<std::string>{"476250", "952500"}));
    EXPECT_EQ(
        xpath(part(output, "word/_rels/document.xml.rels"), "//rel:Relationship[contains(@Type,'image')]/@Target"),
        (std::vector<std::string>{"media/pic00001.png", "media/pic00002.png"}));
    // Task table of Alpha: priority in words, completion, resources by name.
    std::vector<std::string> cells = xpath(document, "//w:tbl[2]//w:tc");
    ASSERT_EQ(cells.size(), 10u);
    EXPECT_EQ(cells, (std::vector<std::string>{"Start Date", cells[1], "End Date", cells[3], "Priority", "High",
                                               "Completion", "40%", "Resources", "r1;Ann"}));
    EXPECT_EQ(
        xpath(document, "//w:bookmarkStart[starts-with(@w:name,'_ZV3TP') or starts-with(@w:name,'_ZV3TC')]/@w:name")
            .size(),
        8u);
    // Table of contents: one entry per heading down to level 3, fields updated on opening.
    EXPECT_EQ(xpath(document, "//w:p[w:pPr/w:pStyle[starts-with(@w:val,'TOC')]]/w:hyperlink/w:r[1]/w:t"),
              (std::vector<std::string>{"Alpha & <more>", "Alpha one", "Beta"}));
    EXPECT_EQ(xpath(part(output, "word/settings.xml"), "//w:updateFields/@w:val"), (std::vector<std::string>{"true"}));
}

TEST_F(WordExportTest, CitationsAndBibliography) {
    XMLDocument* document = exported(wordFixture("fixture.zvd"), {{"msword-bibliography_style_enum", 11}},
                                     {{"msword-bibliography_headingtext", "Sources"}});
    XMLDocument* sources = part(output, "customXml/item1.xml");
    ASSERT_TRUE(sources);
    EXPECT_EQ(xpath(sources, "/*/@StyleName"), (std::vector<std::string>{"APA Sixth Edition"}));
    EXPECT_EQ(
        xpath(sources, "/*/*[local-name()='Source']/*[local-name()='Tag']"),
        (std::vector<std::string>{"{B1B10000-0000-4000-8000-000000000001}", "{B1B10000-0000-4000-8000-000000000002}"}));
    // Alpha's two citations: with pages the field shows the title and pages, without it has no result.
    EXPECT_EQ(xpath(document, "//w:sdt[w:sdtContent/w:sdt/w:sdtPr/w:citation]//w:instrText"),
              (std::vector<std::string>{"CITATION {B1B10000-0000-4000-8000-000000000001} \\p 12",
                                        "CITATION {B1B10000-0000-4000-8000-000000000002} "}));
    EXPECT_EQ(xpath(document, "//w:sdt[w:sdtContent/w:sdt/w:sdtPr/w:citation]//w:p[w:pPr]//w:t"),
              (std::vector<std::string>{"(Maps of Thought.; 12)"}));
    // The bibliography after the last branch: its heading, then the entries in order of their texts.
    std::vector<std::string> entries = xpath(document, "//w:p[w:pPr/w:pStyle/@w:val='Bibliography']");
    EXPECT_EQ(entries, (std::vector<std::string>{"Doe,  (Director). , A Film.  (2001).",
                                                 "Example, A. ,  (2024). Maps of Thought. Lyon: Pub. "}));
    EXPECT_EQ(xpath(document, "/w:document/w:body/w:sdt[last()]/w:sdtContent/w:p[1]"),
              (std::vector<std::string>{"Sources"}));
    EXPECT_EQ(
        xpath(part(output, "[Content_Types].xml"), "//ct:Override[@PartName='/customXml/itemProps1.xml']/@ContentType"),
        (std::vector<std::string>{"application/vnd.openxmlformats-officedocument.customXmlProperties+xml"}));
    EXPECT_EQ(packageProblems(output, folder.file("bibliography-unpacked")), std::vector<std::string>{});
    // With the bibliography off, no block is written, and the sources part is still made.
    document = exported(wordFixture("fixture.zvd"), {{"msword-bibliography", 0}, {"msword-citations", 0}});
    EXPECT_TRUE(xpath(document, "//w:sdt").empty());
    EXPECT_TRUE(part(output, "customXml/item1.xml"));
}

TEST_F(WordExportTest, HeadingLevelsClampAtNineAndEmptyBranchesGetAParagraph) {
    std::string chain = "<branch uid=\"{L0}\" level=\"0\"><title>L0</title>";
    for (int level = 1; level <= 12; ++level)
        chain += "<branch level=\"" + std::to_string(level) + "\"><title>L" + std::to_string(level) + "</title>";
    for (int level = 0; level <= 12; ++level)
        chain += "</branch>";
    XMLDocument* document = exported(map("chain.zvd", chain));
    std::vector<std::string> styles = xpath(document, "//w:pStyle/@w:val");
    EXPECT_EQ(styles,
              (std::vector<std::string>{"Title", "Heading1", "Heading2", "Heading3", "Heading4", "Heading5", "Heading6",
                                        "Heading7", "Heading8", "Heading9", "Heading9", "Heading9", "Heading9"}));
    // Branches without uids still get bookmark names of their own.
    std::vector<std::string> names = xpath(document, "//w:bookmarkStart/@w:name");
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size());
    // Each heading is followed by one empty paragraph.
    EXPECT_EQ(xpath(document, "/w:document/w:body/w:p").size(), 26u);
}

TEST_F(WordExportTest, FilteredBranchesAreWrittenWhateverTheirFlag) {
    std::string body = "<branch uid=\"{R}\" level=\"0\"><title>Root</title>"
                       "<branch uid=\"listed\" level=\"1\" export=\"0\"><title>Listed</title></branch>"
                       "<branch uid=\"other\" level=\"1\"><title>Other</title></branch></branch>";
    std::string source = map("filtered.zvd", body);
    EXPECT_EQ(xpath(exported(source, {}, {{"FilteredBranchesToExport", "listed"}}), "//w:p[w:bookmarkStart]//w:t"),
              (std::vector<std::string>{"Root", "Listed"}));
    EXPECT_EQ(xpath(exported(source), "//w:p[w:bookmarkStart]//w:t"), (std::vector<std::string>{"Root", "Other"}));
    // A nested branch chosen by uid is the root of the export.
    XMLDocument* nested = exported(source, {}, {{"RootBranchToExport", "other"}});
    EXPECT_EQ(xpath(nested, "//w:p[w:bookmarkStart]//w:t"), (std::vector<std::string>{"Other"}));
    EXPECT_EQ(xpath(nested, "//w:pStyle/@w:val"), (std::vector<std::string>{"Title"}));
    output = folder.file("none.docx");
    EXPECT_EQ(convert(source, output, {}, {{"RootBranchToExport", "Nowhere"}}).error, "No root branch to export");
    EXPECT_FALSE(std::filesystem::exists(output));
}

TEST_F(WordExportTest, TablesHaveRowsAndMediaHaveContentTypes) {
    std::string body = "<branch uid=\"{R}\" level=\"0\" percentcomplete=\"150\"><title>Root</title>"
                       "<branch uid=\"{C}\" level=\"1\" start=\"Y2027/1/4\"><title>Dated</title></branch>"
                       "<picture uid=\"{P}\" target=\"local:odd.xyz\"/></branch>";
    std::string source = map("bad.zvd", body, "standard", {{"odd.xyz", "not a picture"}});
    XMLDocument* document =
        exported(source, {{"msword-branch-dates", 1}, {"msword-branch-completion", 1}, {"msword-branch-pictures", 1}});
    ASSERT_TRUE(document);
    // The root's completion is out of range: no table, never one without rows.
    EXPECT_TRUE(xpath(document, "//w:tbl[not(w:tr)]").empty());
    EXPECT_EQ(xpath(document, "//w:tbl//w:tc[1]"), (std::vector<std::string>{"Start Date", "Completion"}));
    // A media part of an unknown kind still gets a content type.
    EXPECT_EQ(xpath(part(output, "[Content_Types].xml"), "//ct:Default[@Extension='xyz']/@ContentType"),
              (std::vector<std::string>{"application/octet-stream"}));
    EXPECT_EQ(packageProblems(output, folder.file("bad-unpacked")), std::vector<std::string>{});
}

TEST_F(WordExportTest, TemplatesBecomeDocumentsOfTheirKind) {
    // The bundled template, marked as a macro-enabled template.
    std::string templ = folder.file("macro.dotm");
    std::filesystem::copy(converterResources() + "/docx/Template.docx", templ,
                          std::filesystem::copy_options::recursive);
    std::string types = fileText(templ + "/[Content_Types].xml");
    types.replace(types.find("wordprocessingml.document.main+xml"), 34, "wordprocessingml.template.main+xml");
    std::ofstream(templ + "/[Content_Types].xml") << types;
    XMLDocument* document = exported(wordFixture("fixture.zvd"), {}, {{"TemplateFilePath", templ}});
    ASSERT_TRUE(document);
    EXPECT_EQ(
        xpath(part(output, "[Content_Types].xml"), "//ct:Override[@PartName='/word/document.xml']/@ContentType"),
        (std::vector<std::string>{"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"}));
    // The template itself is untouched.
    EXPECT_EQ(fileText(templ + "/[Content_Types].xml"), types);
}

// Links read from other programs' files carry no uid; they are written all the same.
TEST_F(WordExportTest, AttachmentsWithoutUidAreWritten) {
    std::string body = "<branch uid=\"{R}\" level=\"0\"><title>Root</title>"
                       "<reference type=\"web\" target=\"https://example.org/b\"><title>B</title></reference>"
                       "<reference type=\"picture\" target=\"local:wide.png\"><title>Wide</title></reference>"
                       "</branch>";
    std::string png = fileText(wordFixture("fixture.zvd/Resources/wide.png"));
    std::string source = map("no-uid.zvd", body, "standard", {{"wide.png", png}});
    XMLDocument* document =
        exported(source, {{"msword-attached-hypelink", 1}, {"msword-attached-image_in_document", 1}});
    EXPECT_EQ(xpath(document, "//w:instrText[starts-with(., ' HYPERLINK')]"),
              (std::vector<std::string>{" HYPERLINK \"https://example.org/b\""}));
    EXPECT_EQ(xpath(document, "//w:p[w:bookmarkStart[starts-with(@w:name,'_ZV3AT_picture')]]//pic:cNvPr/@descr"),
              (std::vector<std::string>{"local:wide.png"}));
}

TEST_F(WordExportTest, AttachmentsIconsChunksAndContentsField) {
    std::string body =
        "<branch uid=\"{R}\" level=\"0\"><title>Root</title><icon name=\"star\"/>"
        "<reference uid=\"{W}\" type=\"web\" target=\"https://example.org/a\"><title>Site</title></reference>"
        "<reference uid=\"{S}\" type=\"file\" target=\"/tmp/song.mp3\"><title>Song</title></reference>"
        "<reference uid=\"{D}\" type=\"picture\" target=\"local:paper.pdf\"><title>Paper</title></reference>"
        "<reference uid=\"{I}\" type=\"picture\" target=\"local:wide.png\"><title>Wide</title></reference>"
        "<note uid=\"{AB-12}\" target=\"local:note\"/>"
        "<branch uid=\"{C}\" level=\"1\"><title>Child</title><icon name=\"star\"/></branch></branch>"
        "<iconitem uid=\"star\" title=\"Star\" target=\"local:wide.png\"/>";
    std::string png = fileText(wordFixture("fixture.zvd/Resources/wide.png"));
    std::string source = map("attached.zvd", body, "standard",
                             {{"wide.png", png}, {"paper.pdf", "%PDF-1.4"}, {"note", "{\\rtf1\\ansi {chunk text}}"}});
    std::map<std::string, int> options = {{"msword-attached-hypelink", 1},
                                          {"msword-attached-image_in_document", 1},
                                          {"msword-branch-icons", 1},
                                          {"msword-branch-textnotes", 1},
                                          {"msword-branch-textnotes_altchunks", 1},
                                          {"msword-table_of_contents_autoupdate", 1}};
    XMLDocument* document = exported(source, options);
    // The sound is left out while its option is off; the PDF picture is a link, the PNG one inline.
    EXPECT_EQ(xpath(document, "//w:instrText[starts-with(., ' HYPERLINK')]"),
              (std::vector<std::string>{" HYPERLINK \"https://example.org/a\"", " HYPERLINK \"local:paper.pdf\""}));
    EXPECT_EQ(xpath(document, "//w:bookmarkStart[starts-with(@w:name,'_ZV3AT')]/@w:name").size(), 3u);
    EXPECT_EQ(xpath(document, "//w:p[w:bookmarkStart[starts-with(@w:name,'_ZV3AT_picture')]]//pic:cNvPr/@descr"),
              (std::vector<std::string>{"local:wide.png"}));
    // One icon used by two headings: two media parts, each in its own bookmark.
    EXPECT_EQ(xpath(document, "//w:bookmarkStart[starts-with(@w:name,'_ZV3BI_star')]/@w:name").size(), 2u);
    EXPECT_EQ(xpath(document, "//w:p[w:pPr/w:pStyle]//pic:cNvPr/@name"),
              (std::vector<std::string>{"pic00001.png", "pic00003.png"}));
    // The note is an alternative-format chunk named after its uid.
    std::vector<std::string> chunk = xpath(document, "//w:altChunk/@r:id");
    ASSERT_EQ(chunk.size(), 1u);
    EXPECT_EQ(xpath(part(output, "word/_rels/document.xml.rels"), "//rel:Relationship[@Id='" + chunk[0] + "']/@Target"),
              (std::vector<std::string>{"/rtf/AB-12.rtf"}));
    EXPECT_EQ(xpath(document, "//w:altChunk/w:altChunkPr/w:matchSrc/@w:val"), (std::vector<std::string>{"true"}));
    EXPECT_EQ(xpath(document, "//w:fldSimple/@w:instr"), (std::vector<std::string>{"TOC \\o '1-3' \\h \\z"}));
    EXPECT_EQ(packageProblems(output, folder.file("attached-unpacked")), std::vector<std::string>{});

    // The sound with its option on links to the file by URL; imported again, links, icons and chunk return.
    options["msword-attached-sound_as_hypelink"] = 1;
    document = exported(source, options);
    EXPECT_EQ(xpath(document, "//w:instrText[contains(., 'song')]"),
              (std::vector<std::string>{" HYPERLINK \"file:///tmp/song.mp3\""}));
    std::string back = folder.file("attached-back.zvd");
    ASSERT_EQ(convert(output, back).result, 0);
    XMLElement* root = part(back, "contents.xml")->rootElement()->firstElementForName("branch");
    // The inline picture comes back as a packed attachment file.
    std::vector<std::string> targets = xpath(part(back, "contents.xml"), "/document/branch/reference/@target");
    ASSERT_EQ(targets.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(targets.begin(), targets.begin() + 3),
              (std::vector<std::string>{"https://example.org/a", "file:///tmp/song.mp3", "local:paper.pdf"}));
    EXPECT_EQ(std::string(static_cast<const char*>(bytes(back, targets[3].substr(6))->bytes()), png.size()), png);
    EXPECT_EQ(xpath(part(back, "contents.xml"), "//icon/@name"), (std::vector<std::string>{"star", "star"}));
    XMLElement* note = root->firstElementForName("note");
    ASSERT_TRUE(note);
    CLData* rtf = bytes(back, text(note->stringValueForAttributeName("target")).substr(6));
    ASSERT_TRUE(rtf);
    EXPECT_NE(std::string(static_cast<const char*>(rtf->bytes()), rtf->length()).find("chunk text"), std::string::npos);
}

TEST_F(WordExportTest, TitlePageAndPlaceholders) {
    std::string templ = folder.file("title.docx");
    std::filesystem::copy(converterResources() + "/docx/Template.docx", templ,
                          std::filesystem::copy_options::recursive);
    std::string main = fileText(templ + "/word/document.xml");
    main.replace(main.find("<w:p><w:r><w:t>%CONTENT_START%"), 0,
                 "<w:p><w:r><w:t>Title page</w:t></w:r></w:p><w:sdt><w:sdtPr><w:placeholder><w:docPart "
                 "w:val=\"TitleEntry\"/></w:placeholder></w:sdtPr><w:sdtContent><w:p><w:r><w:t>[Title]</w:t></w:r>"
                 "</w:p></w:sdtContent></w:sdt>");
    std::ofstream(templ + "/word/document.xml") << main;
    writeTree(templ, {{"word/glossary/document.xml",
                       "<w:glossaryDocument xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
                       "<w:docParts><w:docPart><w:docPartBody><w:p><w:pPr><w:pStyle w:val=\"TitleEntry\"/></w:pPr>"
                       "<w:r><w:t>[Title]</w:t></w:r></w:p></w:docPartBody></w:docPart></w:docParts>"
                       "</w:glossaryDocument>"}});
    XMLDocument* document = exported(wordFixture("fixture.zvd"), {}, {{"TemplateFilePath", templ}});
    EXPECT_EQ(xpath(document, "/w:document/w:body/w:p[1]//w:t"), (std::vector<std::string>{"Title page"}));
    EXPECT_EQ(xpath(document, "//w:sdt[w:sdtPr/w:placeholder]//w:t"), (std::vector<std::string>{"Fixture map"}));
    EXPECT_EQ(xpath(part(output, "word/glossary/document.xml"), "//w:t"), (std::vector<std::string>{"Fixture map"}));
    document = exported(wordFixture("fixture.zvd"), {{"msword-include_title_page", 0}}, {{"TemplateFilePath", templ}});
    EXPECT_EQ(xpath(document, "/w:document/w:body/w:p[1]//w:t"), (std::vector<std::string>{"Project"}));
}

TEST_F(WordExportTest, PackagerRefusals) {
    // Resources without a Word folder.
    std::string resources = folder.file("resources");
    std::filesystem::copy(converterResources(), resources, std::filesystem::copy_options::recursive);
    std::filesystem::remove_all(resources + "/docx");
    QXCvtContext* context = makeContext(wordFixture("fixture.zvd"), folder.file("x.docx"));
    QXCvtSetPropertyStr(context, qxcvt::ResourcesFilePath, resources.c_str());
    QXCvtSetPropertyStr(context, qxcvt::TemplateFilePath, (converterResources() + "/docx/Template.docx").c_str());
    ConvertHost host({});
    ASSERT_EQ(QXCvtRun(context), QXCVT_OK);
    EXPECT_EQ(host.run(context, false), QXCVT_RESULT_FAILED);
    EXPECT_EQ(propertyText(context, qxcvt::Error), "Resources folder path is required to export to DOCX format");
    QXCvtContextRelease(context);
    // A template of another format.
    JobResult job = convert(wordFixture("fixture.zvd"), folder.file("y.docx"), {},
                            {{"TemplateFilePath", wordFixture("fixture.zvd")}, {"TemplateFileFormat", "ZVD"}});
    EXPECT_EQ(job.error, "Template is required to export to DOCX format");
}

TEST_F(WordExportTest, MapPictureAndNotesTheHostCannotConvert) {
    std::string png = fileText(wordFixture("fixture.zvd/Resources/wide.png"));
    std::string body = "<branch uid=\"{R}\" level=\"0\"><title>Root</title>"
                       "<note uid=\"{H}\" target=\"local:note.html\"/></branch>";
    std::string source = map("preview.zvd", body, "standard", {{"preview", png}, {"note.html", "<p>html note</p>"}});
    XMLDocument* document = exported(
        source,
        {{"msword-mindmap_preview", 1}, {"msword-branch-textnotes", 1}, {"msword-branch-textnotes_altchunks", 1}},
        {{"msword-default_doc_language", "de-DE"}});
    // The language replaces every language setting of the text and the styles.
    EXPECT_EQ(xpath(document, "//w:lang/@w:val"), (std::vector<std::string>{"de-DE"}));
    EXPECT_EQ(xpath(part(output, "word/styles.xml"), "//w:lang/@w:val"), (std::vector<std::string>{"de-DE"}));
    // 4 × 2 pixels fill 800 × 400 of the 800 × 800 box: 17 cm wide, half as high.
    EXPECT_EQ(xpath(document, "//wp:extent/@cx"), (std::vector<std::string>{"6120000"}));
    EXPECT_EQ(xpath(document, "//wp:extent/@cy"), (std::vector<std::string>{"3060000"}));
    EXPECT_EQ(xpath(document, "//wp:docPr/@title"), (std::vector<std::string>{"MindMap Preview"}));
    EXPECT_EQ(xpath(document, "/w:document/w:body/w:bookmarkStart[starts-with(@w:name,'_ZV3XX')]").size(), 1u);
    // Asked for chunks, the HTML note goes in as one, with no warning.
    std::vector<std::string> chunk = xpath(document, "//w:altChunk/@r:id");
    ASSERT_EQ(chunk.size(), 1u);
    EXPECT_EQ(xpath(part(output, "word/_rels/document.xml.rels"), "//rel:Relationship[@Id='" + chunk[0] + "']/@Target"),
              (std::vector<std::string>{"/html/H.html"}));
    EXPECT_TRUE(last.warnings.empty());
    EXPECT_EQ(packageProblems(output, folder.file("preview-unpacked")), std::vector<std::string>{});
}

TEST_F(WordExportTest, NoteParagraphsFromTheHostsWordDocument) {
    std::string body = "<branch uid=\"{R}\" level=\"0\"><title>Root</title>"
                       "<note uid=\"{H}\" target=\"local:note.html\"/></branch>";
    std::string source = map("note.zvd", body, "standard", {{"note.html", "<p>html <b>note</b></p>"}});
    XMLDocument* document = exported(source, {{"msword-branch-textnotes", 1}}, {});
    EXPECT_TRUE(xpath(document, "//w:altChunk").empty());
    EXPECT_EQ(xpath(document, "//w:r[w:rPr/w:b]/w:t"), (std::vector<std::string>{"note"}));
    EXPECT_EQ(packageProblems(output, folder.file("note-unpacked")), std::vector<std::string>{});
}

} // namespace
