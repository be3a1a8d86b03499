/*
 * Exercises the Office packager, which reads and edits the XML parts, relationships and content
 * types of a zip package, and the bookmark class that packs strings and integers into one name.
 * The fixture supplies a job and part templates, and builds packagers either over a file on disk
 * or over a tiny package made in memory. Tests fetch a part, add relationships to it and read ids,
 * types and targets back from the same packager. The largest test also commits the parts, writes
 * the packages to disk and lets Python and xmllint judge them. Bad arguments are checked by the
 * text of the exception raised.
 */
#include "ConverterTestSupport.h"

#include "converter/QXOfficeBookmark.h"
#include "converter/QXOfficeXMLPackager.h"
#include "core/CLData.h"
#include "core/CLDate.h"
#include "core/CLFileWrapper.h"
#include "core/CLMutableArray.h"
#include "core/CLZipFileWrapper.h"
#include "core/XMLDocument.h"
#include "core/XMLElement.h"
#include "support/TestSupport.h"

#include <cstring>
#include <fstream>

namespace {

// Turns a null string into "(none)", so that a comparison can tell no string from an empty one and
// a null result fails the test instead of being dereferenced.
std::string officeText(CLString* string) {
    return string ? string->UTF8String() : "(none)";
}

// The length comes from the string's size and not from a terminator, so the bytes may include
// zeros.
CLData* officeData(const std::string& bytes) {
    return CLData::dataWithBytesLength(bytes.data(), bytes.size());
}

// SetUp makes a fresh job and template set for each test, and both helpers hand them to the
// packagers they build. A test that wants no templates therefore clears them on its own packager
// and leaves the wrapper alone.
class OfficeTest : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        job = QXConverter::alloc()->init()->autorelease();
        // The bundled part templates, and one for a footer.
        templates = CLZipFileWrapper::alloc()->initWithPath(converterResources() + "/office/parts")->autorelease();
        // The template's name is the office type followed by ".xml". RealPackagesStayValid depends
        // on this entry when it creates /word/footer9.xml from the type wordprocessingml.footer.
        templates->addRegularFileWithContentsPreferredFilename(
            officeData("<w:ftr xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"/>"),
            "wordprocessingml.footer.xml");
    }
    QXOfficeXMLPackager* open(const std::string& path) {
        QXOfficeXMLPackager* packager =
            static_cast<QXOfficeXMLPackager*>(QXOfficeXMLPackager::alloc()->initWithFormatConverter("DOCX", job))
                ->autorelease();
        packager->readFromFile(path);
        packager->setTemplatesFileWrapper(templates);
        return packager;
    }
    // A package holding one part with its relationships.
    QXOfficeXMLPackager* withRelationships(const std::string& ids) {
        // The package holds just what the relationship calls need: a content type list with no
        // entries, a one-element main part, and that part's relationships, which by the package
        // format live in a _rels folder beside it under the part's name plus ".rels".
        auto* package = static_cast<CLZipFileWrapper*>(
            CLZipFileWrapper::alloc()->initDirectoryWithFileWrappers(nullptr)->autorelease());
        package->addFileWrapperAtPath("[Content_Types].xml")
            ->setRegularFileContents(
                officeData("<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>"));
        package->addFileWrapperAtPath("word/document.xml")->setRegularFileContents(officeData("<d/>"));
        std::string rels = "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
        // Splits the ids at commas and builds each target from the id's offset, which keeps the
        // targets distinct: "rId1,rId2,rId7" gives x0, x5 and x10. An empty list skips the loop
        // and leaves a relationships part without entries.
        size_t start = 0;
        while (start < ids.size()) {
            size_t comma = ids.find(',', start);
            // The last id has no comma after it. Treating the end of the text as its comma puts
            // start one past the size, which ends the loop.
            if (comma == std::string::npos)
                comma = ids.size();
            rels += "<Relationship Id=\"" + ids.substr(start, comma - start) + "\" Type=\"t\" Target=\"x" +
                    std::to_string(start) + "\"/>";
            start = comma + 1;
        }
        package->addFileWrapperAtPath("word/_rels/document.xml.rels")
            ->setRegularFileContents(officeData(rels + "</Relationships>"));
        QXOfficeXMLPackager* packager =
            static_cast<QXOfficeXMLPackager*>(QXOfficeXMLPackager::alloc()->initWithFormatConverter("DOCX", job))
                ->autorelease();
        packager->setFileWrapper(package);
        packager->setTemplatesFileWrapper(templates);
        return packager;
    }
    QXConverter* job = nullptr;
    CLZipFileWrapper* templates = nullptr;
    testsupport::TemporaryFolder folder;
};

// RealPackagesStayValid searches by this full content type and by its inner piece
// "wordprocessingml.document.main", and expects the same path from both.
const char Main[] = "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml";

} // namespace

TEST_F(OfficeTest, NextRelationshipIds) {
    // The expected ids fit one more than the larger of the entry count and the highest "rId"
    // number. Three entries up to rId7 give rId8; rId1, image5 and RID9 give rId4, because there
    // are three entries and RID9 does not count as number 9; no entries give rId1.
    const struct {
        const char* ids;
        const char* next;
    } cases[] = {{"rId1,rId2,rId7", "rId8"}, {"rId1,image5,RID9", "rId4"}, {"", "rId1"}, {"rId2x,rId3", "rId4"}};
    for (const auto& test : cases) {
        // A new packager for each row keeps the id counter of one row out of the next.
        QXOfficeXMLPackager* packager = withRelationships(test.ids);
        XMLDocument* part = packager->documentAtPath("word/document.xml");
        EXPECT_EQ(officeText(packager->addRelationshipDocumentTargetMode("image", part, "media/a.png", nullptr)), test.next)
            << test.ids;
    }
    // Later ids follow the stored counter, and an existing relationship is reused.
    QXOfficeXMLPackager* packager = withRelationships("rId1,image5,RID9");
    XMLDocument* part = packager->documentAtPath("word/document.xml");
    // The package has no media/a.png: a relationship may be added before the part it points to
    // exists.
    EXPECT_EQ(officeText(packager->addRelationshipDocumentTargetMode("image", part, "media/a.png", nullptr)), "rId4");
    EXPECT_EQ(officeText(packager->addRelationshipDocumentTargetMode("image", part, "media/b.png", nullptr)), "rId5");
    // The same type and target as the first call give back its id and add no entry.
    EXPECT_EQ(officeText(packager->addRelationshipDocumentTargetMode("image", part, "media/a.png", nullptr)), "rId4");
    packager->commitAllDocuments();
    // Committing writes the parts back but does not restart the numbering, so the id after rId5 is
    // rId6.
    EXPECT_EQ(officeText(packager->addRelationshipDocumentTargetMode("image", part, "media/c.png", nullptr)), "rId6");
    XMLElement* rels = packager->relsForDocument(part)->rootElement();
    // Three entries at the start plus a.png, b.png and c.png make six; the repeated a.png added
    // none.
    EXPECT_EQ(rels->elementsForName("Relationship")->count(), 6u);
    // An empty type or id is refused with an exception that names the parameter, and is not
    // treated as "no match".
    EXPECT_EQ(raisedText([&] { packager->addRelationshipDocumentTargetMode("", part, "x", nullptr); }),
              invalidArgument("reltype"));
    EXPECT_EQ(raisedText([&] { packager->relationshipForDocumentWithId(part, ""); }), invalidArgument("rId"));
}

TEST_F(OfficeTest, RelationshipsTargetModesAndTypes) {
    QXOfficeXMLPackager* packager = withRelationships("rId1");
    XMLDocument* part = packager->documentAtPath("word/document.xml");
    // Each target ends in its mode, so the three calls differ in target and none of them reuses an
    // earlier relationship.
    for (const char* mode : {"External", "internal", "Internal"})
        packager->addRelationshipDocumentTargetMode("hyperlink", part, (std::string("http://x/") + mode).c_str(), mode);
    CLArray* links = packager->relationshipForDocumentWithType(part, "hyperlink");
    ASSERT_NE(links, nullptr);
    ASSERT_EQ(links->count(), 3u);
    // The matches come back in the order they were added, which the indexes here rely on.
    EXPECT_EQ(officeText(QXOfficeXMLPackager::targetModeOfRelationship(static_cast<XMLElement*>(links->objectAtIndex(0)))),
              "External");
    // Internal is the default mode of a relationship. Asking for it, in either spelling, leaves no
    // mode to read back, so the result is null and not "Internal".
    EXPECT_EQ(QXOfficeXMLPackager::targetModeOfRelationship(static_cast<XMLElement*>(links->objectAtIndex(1))),
              nullptr);
    EXPECT_EQ(QXOfficeXMLPackager::targetModeOfRelationship(static_cast<XMLElement*>(links->objectAtIndex(2))),
              nullptr);
    // No match gives null and not an empty array, so a caller must test the pointer before it
    // counts.
    EXPECT_EQ(packager->relationshipForDocumentWithType(part, "footer"), nullptr);
    // The package began with rId1, so the first link added, the external one, became rId2.
    XMLElement* first = packager->relationshipForDocumentWithId(part, "rId2");
    EXPECT_EQ(officeText(QXOfficeXMLPackager::typeOfRelationship(first)), "hyperlink");
    EXPECT_EQ(officeText(QXOfficeXMLPackager::targetOfRelationship(first)), "http://x/External");
    // The type is the last segment of the URI, whatever comes before it. An element that belongs
    // to no package and uses another URI prefix still yields its short name.
    XMLElement* other = XMLNode::elementWithName("Relationship");
    other->setStringValueForAttributeName("http://schemas.microsoft.com/office/2007/relationships/stylesWithEffects",
                                          "Type");
    EXPECT_EQ(officeText(QXOfficeXMLPackager::typeOfRelationship(other)), "stylesWithEffects");

    EXPECT_EQ(officeText(packager->formatDate(CLDate::dateWithTimeIntervalSince1970(0))), "1970-01-01T00:00:00Z");
    // Fractions of a second are cut off and not rounded: 1.9 gives second 01.
    EXPECT_EQ(officeText(packager->formatDate(CLDate::dateWithTimeIntervalSince1970(1.9))), "1970-01-01T00:00:01Z");
    EXPECT_EQ(raisedText([&] { packager->formatDate(nullptr); }), invalidArgument("tt"));
}

// Real Word and PowerPoint packages, changed through the layer and checked again from outside.
TEST_F(OfficeTest, RealPackagesStayValid) {
    // The checks at the end run outside programs, so without them the test is skipped and does not
    // count as failed.
    if (!hasTool("python3") || !hasTool("xmllint"))
        GTEST_SKIP() << "python3 or xmllint missing";
    // Files written by other programs where the shared samples are at hand, else packages laid out the
    // same way by Python's zipfile.
    std::string docx = testsupport::sharedDataPath("docx/pandoc/headers.docx");
    std::string pptx = testsupport::sharedDataPath("pptx/python-pptx/test.pptx");
    // If either sample is absent, both are replaced, so that the two files come from the same
    // source. The fixtures must match the samples closely enough for the ids expected below.
    if (docx.empty() || pptx.empty()) {
        docx = folder.file("fixture.docx");
        pptx = folder.file("fixture.pptx");
        bool made = false;
        commandOutput("python3 " + shellQuoted(testsupport::fixturePath("converter/office-fixtures.py")) + " " +
                          shellQuoted(docx) + " " + shellQuoted(pptx),
                      &made);
        ASSERT_TRUE(made);
    }

    QXOfficeXMLPackager* word = open(docx);
    // The content type is looked up by a path with a leading slash, the form in which part names
    // are registered.
    EXPECT_EQ(officeText(word->contentTypeForPath("/word/document.xml")), Main);
    EXPECT_EQ(texts(word->pathsAtContentType("wordprocessingml.document.main")),
              (std::vector<std::string>{"/word/document.xml"}));
    EXPECT_EQ(texts(word->pathsAtContentType(Main)), (std::vector<std::string>{"/word/document.xml"}));
    XMLDocument* main = word->documentAtPath("/word/document.xml");
    ASSERT_NE(main, nullptr);
    CLArray* styles = word->relationshipForDocumentWithType(main, "styles");
    ASSERT_NE(styles, nullptr);
    auto* stylesRelationship = static_cast<XMLElement*>(styles->objectAtIndex(0));
    EXPECT_EQ(officeText(QXOfficeXMLPackager::targetOfRelationship(stylesRelationship)), "styles.xml");
    // The id of the styles relationship is read and not assumed, since it depends on the program
    // that wrote the package.
    const std::string stylesId = officeText(stylesRelationship->stringValueForAttributeName("Id"));
    // Pointers are compared: searching by type and by id must lead to the same element, not to
    // equal copies.
    EXPECT_EQ(word->relationshipForDocumentWithId(main, stylesId.c_str()), stylesRelationship);
    // The next id is rId7, so the input must bring six relationships. The script counts eight once
    // the footer is added as well.
    EXPECT_EQ(officeText(word->addRelationshipDocumentTargetMode("hyperlink", main, "https://example.org/", "External")),
              "rId7");
    // The styles target is already related to the main part, so its existing id comes back and
    // rId8 stays free for the footer.
    EXPECT_EQ(officeText(word->addRelationshipDocumentTargetMode("styles", main, "styles.xml", nullptr)), stylesId);
    // The part does not exist yet. With no contents passed, it is made from the footer template
    // and registered under the full content type that belongs to the short office type.
    word->documentAtPathOfficeType("/word/footer9.xml", "wordprocessingml.footer", true, nullptr);
    EXPECT_EQ(officeText(word->contentTypeForPath("/word/footer9.xml")),
              "application/vnd.openxmlformats-officedocument.wordprocessingml.footer+xml");
    EXPECT_EQ(officeText(word->addRelationshipDocumentTargetMode("footer", main, "footer9.xml", nullptr)), "rId8");
    // An existing part given new contents keeps its registration.
    word->documentAtPathOfficeType(
        "/word/styles.xml", "wordprocessingml.styles", false,
        officeData("<w:styles xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"/>"));
    word->addExtensionContentType("png", "image/png");
    // The title holds characters that XML reserves. The script looks for them escaped, as
    // &lt;map&gt; &amp; more.
    word->setDocumentTitle("Converted <map> & more");
    word->setDocumentCreator("Plexmora");
    // 86400 seconds is one day after the epoch, so the script expects 1970-01-02T00:00:00Z.
    word->setDocumentDateModified(word->formatDate(CLDate::dateWithTimeIntervalSince1970(86400)));
    // The result tells whether there was something to remove: true the first time, false once the
    // property is gone.
    EXPECT_TRUE(word->removeCoreDocumentProperty("cp:revision"));
    EXPECT_FALSE(word->removeCoreDocumentProperty("cp:revision"));
    word->setAppDocumentProperty("Plexmora", "Application");
    // An office type without a template raises an exception that names the type.
    EXPECT_EQ(raisedText([&] { word->documentAtPathOfficeType("/word/x.xml", "nothing.here", true, nullptr); }),
              "ConverterException: Failed to load template for nothing.here");
    // Edits are made on parsed documents, so they are committed to the package before it is
    // written out; the script sees only what reached the file.
    word->commitAllDocuments();
    ASSERT_TRUE(word->writeToFile(folder.file("out.docx")));

    QXOfficeXMLPackager* slides = open(pptx);
    XMLDocument* presentation = slides->documentAtPath("/ppt/presentation.xml");
    ASSERT_NE(presentation, nullptr);
    // Ids are numbered per package: here the presentation's own relationships decide that rId8
    // comes next.
    EXPECT_EQ(officeText(slides->addRelationshipDocumentTargetMode("slide", presentation, "slides/slide2.xml", nullptr)),
              "rId8");
    EXPECT_EQ(officeText(slides->addRelationshipDocumentTargetMode("slide", presentation, "slides/slide3.xml", nullptr)),
              "rId9");
    slides->setDocumentTitle("Slides");
    slides->commitAllDocuments();
    ASSERT_TRUE(slides->writeToFile(folder.file("out.pptx")));

    // The script takes the input package, the written one and the kind. It checks the stored
    // checksums, that no entry of the input was lost and that each XML part parses, and then looks
    // for the edits made above, using none of the code under test.
    const std::string script = folder.file("check.py");
    // The stream is a temporary, so the script is flushed and closed at the end of this statement,
    // before Python opens it.
    std::ofstream(script) << R"PY(
import sys, zipfile, xml.dom.minidom as md
R = "{http://schemas.openxmlformats.org/package/2006/relationships}"
def rels(z, name):
    import xml.etree.ElementTree as et
    return {r.get("Id"): (r.get("Type").rsplit("/", 1)[1], r.get("Target"), r.get("TargetMode"))
            for r in et.fromstring(z.read(name)).iter(R + "Relationship")}
def types(z):
    import xml.etree.ElementTree as et
    root = et.fromstring(z.read("[Content_Types].xml"))
    return {e.get("PartName") or e.get("Extension"): e.get("ContentType") for e in root}
original, written, kind = sys.argv[1:4]
a, b = zipfile.ZipFile(original), zipfile.ZipFile(written)
assert b.testzip() is None
missing = set(n for n in a.namelist() if not n.endswith("/")) - set(b.namelist())
assert not missing, missing
for name in b.namelist():
    if name.endswith(".xml") or name.endswith(".rels"):
        md.parseString(b.read(name))
if kind == "docx":
    r = rels(b, "word/_rels/document.xml.rels")
    assert r["rId7"] == ("hyperlink", "https://example.org/", "External"), r["rId7"]
    assert r["rId8"] == ("footer", "footer9.xml", None), r["rId8"]
    assert len(r) == 8, r
    t = types(b)
    assert t["/word/footer9.xml"].endswith("wordprocessingml.footer+xml")
    assert t["png"] == "image/png"
    core = b.read("docProps/core.xml").decode()
    assert "<dc:title>Converted &lt;map&gt; &amp; more</dc:title>" in core, core
    assert "<dcterms:modified>1970-01-02T00:00:00Z</dcterms:modified>" in core, core
    assert "cp:revision" not in core and "<dc:creator>Plexmora</dc:creator>" in core, core
    assert "<Application>Plexmora</Application>" in b.read("docProps/app.xml").decode()
    assert b"w:styles" in b.read("word/styles.xml")
else:
    r = rels(b, "ppt/_rels/presentation.xml.rels")
    assert r["rId9"] == ("slide", "slides/slide3.xml", None), r["rId9"]
print("ok")
)PY";
    bool ok = false;
    // Error output is joined to standard output, so a failed assertion in the script shows up in
    // the test's message.
    std::string output = commandOutput("python3 " + shellQuoted(script) + " " + shellQuoted(docx) + " " +
                                           shellQuoted(folder.file("out.docx")) + " docx 2>&1",
                                       &ok);
    EXPECT_TRUE(ok) << output;
    output = commandOutput("python3 " + shellQuoted(script) + " " + shellQuoted(pptx) + " " +
                               shellQuoted(folder.file("out.pptx")) + " pptx 2>&1",
                           &ok);
    EXPECT_TRUE(ok) << output;
    // xmllint needs files and not zip entries, so the package is unpacked first. The brackets in
    // [Content_Types].xml are quoted because the shell would read them as a pattern.
    output = commandOutput("cd " + shellQuoted(folder.path().string()) +
                               " && mkdir x && cd x && python3 -m zipfile -e ../out.docx . && xmllint --noout "
                               "'[Content_Types].xml' word/_rels/document.xml.rels docProps/core.xml 2>&1",
                           &ok);
    EXPECT_TRUE(ok) << output;
}

TEST_F(OfficeTest, MissingTemplatesAndRegistry) {
    QXOfficeXMLPackager* packager = withRelationships("rId1");
    // Templates are needed only when a part has to be made from one. The checks below separate
    // calls that get by without them from calls that raise.
    packager->setTemplatesFileWrapper(nullptr);
    EXPECT_EQ(raisedText([&] { packager->documentAtPathOfficeType("/word/new.xml", "x", true, nullptr); }),
              invalidArgument("_tmpls"));
    XMLDocument* part = packager->documentAtPath("word/document.xml");
    // This part is made from the given contents and needs no template, but it has no relationships
    // part. Asking for one would have to create it, and that is where the lack of templates shows.
    packager->documentAtPathDefaultContents("word/other.xml", officeData("<o/>"));
    EXPECT_EQ(raisedText([&] { packager->relsForDocument(packager->documentAtPath("word/other.xml")); }),
              invalidArgument("_tmpls"));
    // The relationships of document.xml are already in the package, so they load without
    // templates.
    EXPECT_NE(packager->relsForDocument(part), nullptr);
    // A document that did not come from this packager has no path here, so its relationships
    // cannot be located.
    XMLDocument* stranger = XMLDocument::alloc()->init()->autorelease();
    EXPECT_EQ(raisedText([&] { packager->relsForDocument(stranger); }), invalidArgument("path"));

    auto* bare = static_cast<CLZipFileWrapper*>(
        CLZipFileWrapper::alloc()->initDirectoryWithFileWrappers(nullptr)->autorelease());
    QXOfficeXMLPackager* empty =
        static_cast<QXOfficeXMLPackager*>(QXOfficeXMLPackager::alloc()->initWithFormatConverter("DOCX", job))
            ->autorelease();
    // The package has no [Content_Types].xml, so asking for a content type raises an exception and
    // does not return null.
    empty->setFileWrapper(bare);
    EXPECT_EQ(raisedText([&] { empty->contentTypeForPath("/x"); }), invalidArgument("ct"));
}

TEST_F(OfficeTest, BookmarkNames) {
    // Bytes other than ASCII letters and digits become "y" and two upper-case hex digits: a space
    // is 0x20, so "a b" becomes "ay20b". The letter "y" must itself be escaped as y79, or a reader
    // would take it for the start of an escape; "Y" needs no escape. A two-byte UTF-8 character
    // gives two escapes.
    const struct {
        const char* value;
        const char* escaped;
    } escapes[] = {{"x", "x"},       {"y", "y79"}, {"_", "y5F"}, {"\xC3\xA9", "yC3yA9"}, {"a b", "ay20b"},
                   {"Az09", "Az09"}, {"Y", "Y"},   {"-", "y2D"}, {"{1A}", "y7B1Ay7D"},   {"", ""}};
    for (const auto& test : escapes) {
        QXOfficeBookmark bookmark;
        // The first value added to an empty bookmark gets no "_" in front of it.
        bookmark += test.value;
        EXPECT_EQ(bookmark.name(), test.escaped) << test.value;
        QXOfficeBookmark reader(bookmark.name().c_str());
        // An empty name holds no value at all, so reading it gives null and not an empty string.
        EXPECT_EQ(officeText(reader.nextString()), *test.value ? test.value : "(none)") << test.value;
    }

    // Values are joined by "_", which is why "_" within a value is escaped. "_P", "a b" and -12
    // make "_P", "ay20b" and "y2D12", the minus sign being 0x2D.
    QXOfficeBookmark built("_P");
    built += "a b";
    built += -12;
    EXPECT_EQ(built.name(), "_P_ay20b_y2D12");
    // Reading starts at the front of the name, so the prefix must be skipped before the values can
    // be taken in the order they were added.
    EXPECT_TRUE(built.skipPrefix("_P"));
    EXPECT_EQ(officeText(built.nextString()), "a b");
    EXPECT_EQ(built.nextInt(), -12);
    // Past the end, nextString gives null but nextInt gives 0, the same as for a stored zero; only
    // nextString shows that the values have run out.
    EXPECT_EQ(built.nextString(), nullptr);
    EXPECT_EQ(built.nextInt(), 0);

    // A prefix matches only as a whole field: the name ends after it or goes on with "_". That is
    // why "_Pq" does not match "_P".
    for (const char* name : {"_P", "_P_x"})
        EXPECT_TRUE(QXOfficeBookmark(name).hasPrefix("_P")) << name;
    for (const char* name : {"_Pq", "_", ""})
        EXPECT_FALSE(QXOfficeBookmark(name).hasPrefix("_P")) << name;
    EXPECT_EQ(raisedText([] { QXOfficeBookmark("x").hasPrefix(nullptr); }), invalidArgument("s"));

    // Two separators in a row enclose an empty value. It reads as an empty string, unlike the null
    // that marks the end.
    QXOfficeBookmark gaps("_P__x");
    EXPECT_TRUE(gaps.skipPrefix("_P"));
    EXPECT_EQ(officeText(gaps.nextString()), "");
    EXPECT_EQ(officeText(gaps.nextString()), "x");
    EXPECT_EQ(gaps.nextString(), nullptr);

    QXOfficeBookmark other("_Q_v");
    // A failed skip leaves the reading position alone. The next read therefore starts at the
    // leading "_" and returns the empty text before it.
    EXPECT_FALSE(other.skipPrefix("_P"));
    EXPECT_EQ(officeText(other.nextString()), "");
    other.setIdText("12");
    // Starting over with a new prefix clears the id text as well as the name.
    other.init("_R");
    EXPECT_EQ(other.idText(), "");
    EXPECT_EQ(other.name(), "_R");
    // An escape cut short or with other characters stays as written.
    EXPECT_EQ(officeText(QXOfficeBookmark("ay4").nextString()), "ay4");
    // Two characters follow the "y" here, but neither is a hex digit, so they are not decoded.
    EXPECT_EQ(officeText(QXOfficeBookmark("yzz").nextString()), "yzz");
}
