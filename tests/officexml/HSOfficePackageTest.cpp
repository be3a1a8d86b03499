/*
 * Checks how HSOfficePackage reads, changes and writes Office packages: parts, content types,
 * relationships and the errors for bad input. Several tests make a round trip, in which a package
 * is opened, turned into bytes by getZipData, opened again from those bytes and compared with what
 * went in. Real documents come from the shared samples, and tests that need them skip when they
 * are absent. The other packages are built in memory by packageWith from a few entry texts, so a
 * test shows just the entries its rule depends on.
 */
#include "officexml/HSOfficePackage.h"
#include "officexml/OfficePackageConstants.h"
#include "platform/foundation/Exception.h"
#include "platform/xml/XMLElement.h"
#include "support/TestSupport.h"
#include "utilities/HSZipArchive.h"

#include <gtest/gtest.h>

#include <map>

using namespace platform;
using testsupport::sharedDataPath;

namespace {

const char* const kSamples[] = {
    "docx/python-docx/having-images.docx",   "docx/python-docx/comments-rich-para.docx",
    "docx/python-docx/hdr-header-footer.docx", "docx/pandoc/headers.docx",
    "docx/pandoc/notes.docx",                 "pptx/python-pptx/shp-picture.pptx",
    "pptx/python-pptx/sld-notes.pptx",        "pptx/python-pptx/test.pptx",
    "pptx/pandoc/basic.pptx",                 "pptx/pandoc/speaker-notes-output.pptx"};

// Part name -> content type, relationships (id, type, target, mode) and bytes.
struct Snapshot {
    // Has an entry for every part, relationship streams included, so a part lost or added by a
    // save shows up as a difference here.
    std::map<std::string, std::string> types;
    // Keyed by the owning part; a part without relationships still gets an entry with an empty
    // list.
    std::map<std::string, std::vector<std::string>> relationships;
    std::map<std::string, std::string> data;
    // Kept apart because these belong to the package and have no part path to be filed under.
    std::vector<std::string> packageRelationships;
};

// Flattens each relationship to text so that lists compare by value and not by pointer. An id
// "rId1" of type "t" to "a.xml" with mode 0 becomes "rId1 t a.xml 0". List order is kept, so
// reordering counts as a change.
std::vector<std::string> describe(const HSOfficePackageRelationship::List& list) {
    std::vector<std::string> result;
    for (const auto& r : list)
        result.push_back(r->relationshipID() + " " + r->type() + " " + r->targetPath() + " " +
                         std::to_string(r->targetMode()));
    return result;
}

Snapshot snapshotOf(HSOfficePackage& package) {
    Snapshot snapshot;
    for (const auto& part : package.parts()) {
        snapshot.types[part->partPath()] = part->contentType();
        if (part->partPath().find("/_rels/") == std::string::npos)
            snapshot.relationships[part->partPath()] = describe(part->relationships());
        // Relationship streams are compared through the relationships they hold.
        if (part->data() && part->partPath() != kContentTypesPartName && !part->partPath().ends_with(".rels"))
            snapshot.data[part->partPath()] = part->data()->string();
    }
    snapshot.packageRelationships = describe(package.relationships());
    return snapshot;
}

// Null has two meanings: the samples are missing, which is silent, or the package could not be
// opened, which has already recorded a failure. Callers may therefore skip on null without hiding
// a broken sample.
std::shared_ptr<HSOfficePackage> openSample(const std::string& name) {
    std::string path = sharedDataPath(name);
    if (path.empty())
        return nullptr;
    Error error;
    auto package = HSOfficePackage::officePackageWithFilePath(path, &error);
    EXPECT_TRUE(package) << name << ": " << error.description;
    return package;
}

} // namespace

TEST(HSOfficePackage, SamplesSurviveAnUnchangedSave) {
    for (const char* name : kSamples) {
        SCOPED_TRACE(name);
        auto package = openSample(name);
        // The skip returns from the whole test, so the first missing sample also ends the loop.
        if (!package)
            GTEST_SKIP() << "shared samples missing";
        Snapshot before = snapshotOf(*package);
        EXPECT_FALSE(before.types.empty());
        EXPECT_FALSE(before.packageRelationships.empty());
        Data saved = package->getZipData();
        auto again = HSOfficePackage::officePackageWithData(saved);
        ASSERT_TRUE(again);
        Snapshot after = snapshotOf(*again);
        EXPECT_EQ(before.types, after.types);
        EXPECT_EQ(before.packageRelationships, after.packageRelationships);
        for (const auto& [part, relationships] : before.relationships)
            EXPECT_EQ(relationships, after.relationships[part]) << part;
        // The size has to be compared before the loop below, because operator[] inserts an empty
        // entry for a part that is missing. Equal sizes plus a match for each old part mean that
        // no part with data was added either. The bytes are compared inside EXPECT_TRUE, which
        // keeps binary content out of the failure text.
        EXPECT_EQ(before.data.size(), after.data.size());
        for (const auto& [part, bytes] : before.data)
            EXPECT_TRUE(after.data[part] == bytes) << part;
    }
}

// Here a foreign zip reader judges the archive, since a round trip through the same code could
// hide an error made alike in writing and reading. The main document part is set to its own bytes
// first, so that the save covers a part that went through setData without changing the content.
TEST(HSOfficePackage, SavedSampleIsReadByPythonZipfile) {
    if (!testsupport::hasTool("python3"))
        GTEST_SKIP();
    auto package = openSample("docx/python-docx/having-images.docx");
    if (!package)
        GTEST_SKIP();
    package->partForPath("/word/document.xml")->setData(package->partForPath("/word/document.xml")->data().value());
    testsupport::TemporaryFolder folder;
    ASSERT_TRUE(package->getZipData().writeToFile(folder.file("out.docx")));
    bool ok = false;
    // testzip reads every entry and returns None if all checksums match; otherwise the assert ends
    // python with an error. The path is quoted for the shell so that it arrives as one argument.
    std::string listing = testsupport::commandOutput(
        "python3 -c 'import sys,zipfile; z=zipfile.ZipFile(sys.argv[1]); assert z.testzip() is None; "
        "print(len(z.namelist()))' " + testsupport::shellQuoted(folder.file("out.docx")), &ok);
    EXPECT_TRUE(ok) << listing;
}

// The new number is one above the highest that follows "rId": from rId2, rId7 and image the
// highest is 7, giving rId8. Gaps are not filled, so rId1 and rId5 give rId6. Ids with another
// prefix or no digits count for nothing, and trailing letters are ignored, so rId12abc counts as
// 12.
TEST(HSOfficePackage, NewRelationshipIds) {
    struct Case {
        std::vector<std::string> ids;
        std::string expected;
    } cases[] = {{{}, "rId1"}, {{"rId1", "rId5"}, "rId6"}, {{"rId2", "rId7", "image"}, "rId8"},
                 {{"R7", "image1"}, "rId1"}, {{"rId", "rIdx"}, "rId1"}, {{"rId12abc"}, "rId13"}};
    for (const auto& c : cases) {
        HSOfficePackageRelationship::List list;
        // Only the ids matter to the numbering, so the relationships belong to no package and
        // share dummy values.
        for (const auto& id : c.ids)
            list.push_back(HSOfficePackageRelationship::relationshipForPackage(nullptr, "/", "t", 0, "x", id));
        EXPECT_EQ(HSOfficePackageRelationship::generateNewIDForRelationships(list), c.expected);
    }
}

namespace {

// A minimal package from entry texts.
std::shared_ptr<HSOfficePackage> packageWith(const std::map<std::string, std::string>& entries) {
    // The map hands over its entries sorted by name, whatever order a test lists them in:
    // "[Content_Types].xml" comes before "_rels/.rels", and that before "a.xml".
    HSZipArchive archive;
    for (const auto& [name, text] : entries)
        archive.setDataForFilePath(Data(text), name);
    return HSOfficePackage::officePackageWithData(archive.getZipData().take());
}

// The default namespace on the root also covers the Default and Override elements in the body, so
// tests can write them without a prefix.
std::string typesWith(const std::string& body) {
    return "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">" +
           body + "</Types>";
}

// Reads the stream as it stands in memory, so a registration can be checked without saving. The
// package must have a content types part with data, as neither is tested for.
std::string typesOf(HSOfficePackage& package) {
    return package.partForPath(kContentTypesPartName)->data()->string();
}

} // namespace

TEST(HSOfficePackage, RegisteringContentTypes) {
    const std::string xmlDefault = "<Default Extension=\"xml\" ContentType=\"application/xml\"/>";
    auto count = [](const std::string& text, const std::string& what) {
        size_t n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            ++n;
        return n;
    };
    // A Default of that type: nothing changes.
    auto package = packageWith({{"[Content_Types].xml", typesWith(xmlDefault + "<Default Extension=\"png\" ContentType=\"image/png\"/>")}});
    std::string before = typesOf(*package);
    package->registerContentTypeForPartName("image/png", "/word/media/image1.png");
    EXPECT_EQ(typesOf(*package), before);
    // No Default for png: a Default is added.
    package = packageWith({{"[Content_Types].xml", typesWith(xmlDefault)}});
    package->registerContentTypeForPartName("image/png", "/word/media/image1.png");
    EXPECT_NE(typesOf(*package).find("<Default Extension=\"png\" ContentType=\"image/png\"/>"), std::string::npos);
    // The new Default already covers the part, so an Override beside it would be redundant.
    EXPECT_EQ(count(typesOf(*package), "Override"), 0u);
    // A Default of another type: an Override for that part.
    package = packageWith({{"[Content_Types].xml", typesWith(xmlDefault + "<Default Extension=\"png\" ContentType=\"image/x-png\"/>")}});
    package->registerContentTypeForPartName("image/png", "/word/media/image1.png");
    // An Override speaks for a single part, so other png parts keep the type that the existing
    // Default gives them.
    EXPECT_NE(typesOf(*package).find("<Override PartName=\"/word/media/image1.png\" ContentType=\"image/png\"/>"),
              std::string::npos);
    // An Override of another type is replaced at the end.
    package = packageWith({{"[Content_Types].xml",
                            typesWith(xmlDefault + "<Override PartName=\"/a.xml\" ContentType=\"old\"/>" +
                                      "<Override PartName=\"/b.xml\" ContentType=\"b\"/>")}});
    package->registerContentTypeForPartName("new", "/a.xml");
    std::string types = typesOf(*package);
    // One occurrence shows that the old entry is gone and not merely outvoted by a second one.
    EXPECT_EQ(count(types, "/a.xml"), 1u);
    // /a.xml stood first in the input. Finding it behind /b.xml shows that the entry was removed
    // and appended, not edited in place.
    EXPECT_LT(types.find("/b.xml"), types.find("/a.xml"));
    EXPECT_NE(types.find("ContentType=\"new\""), std::string::npos);
}

TEST(HSOfficePackage, TemplateOpensAsDocumentAndSavesThatType) {
    const std::string body = "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"/>";
    auto package = packageWith(
        {{"[Content_Types].xml",
          typesWith(std::string("<Default Extension=\"xml\" ContentType=\"application/xml\"/><Override "
                                "PartName=\"/word/document.xml\" ContentType=\"") +
                    kContentType_Openxmlformats_Wordprocessingml_TemplateMain + "\"/>")},
         {"word/document.xml", body}});
    ASSERT_TRUE(package);
    // The type is already switched when the package is opened, before anything is saved.
    EXPECT_EQ(package->partForPath("/word/document.xml")->contentType(),
              kContentType_Openxmlformats_Wordprocessingml_DocumentMain);
    auto saved = HSOfficePackage::officePackageWithData(package->getZipData());
    std::string types = typesOf(*saved);
    // Looks at the stream written by the save, since a part could report the new type while the
    // file still held the old one.
    EXPECT_EQ(types.find("template.main"), std::string::npos);
    EXPECT_NE(types.find(kContentType_Openxmlformats_Wordprocessingml_DocumentMain), std::string::npos);
}

TEST(HSOfficePackage, OverridesDefaultsAndPartNames) {
    auto package = packageWith(
        {{"[Content_Types].xml",
          typesWith("<Override PartName=\"/a.xml\" ContentType=\"first\"/>"
                    "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                    "<Override PartName=\"/a.xml\" ContentType=\"second\"/>"
                    "<Override PartName=\"/../evil.xml\" ContentType=\"x\"/>"
                    "<Override PartName=\"relative.xml\" ContentType=\"x\"/>"
                    "<Override PartName=\"/w/./b.xml\" ContentType=\"x\"/>")},
         {"a.xml", "<a/>"},
         {"b.xml", "<b/>"},
         {"dir/../c.xml", "<c/>"}});
    ASSERT_TRUE(package);
    std::vector<std::string> names;
    for (const auto& part : package->parts())
        names.push_back(part->partPath() + "=" + part->contentType());
    // /a.xml has two Overrides and the later one wins. Parts typed by a Default come first and the
    // overridden part follows, although a.xml precedes b.xml in the archive. The entry
    // "dir/../c.xml" yields no part, and neither do the Overrides with a parent step, a relative
    // name or a "." segment.
    EXPECT_EQ(names, (std::vector<std::string>{"/[Content_Types].xml=application/xml", "/b.xml=application/xml", "/a.xml=second"}));
    // In turn: no name at all, no leading slash, a trailing slash, an empty segment, a parent
    // step, a "." segment, a backslash and a control character.
    for (const char* bad : {"/", "a", "/a/", "/a//b", "/a/../b", "/./a", "/a\\b", "/a\nb"})
        EXPECT_FALSE(HSOfficePackage::isValidPartName(bad)) << bad;
    EXPECT_TRUE(HSOfficePackage::isValidPartName("/[Content_Types].xml"));
    // An invalid name gives null instead of being normalised into a path that might be valid.
    EXPECT_FALSE(package->createPartWithPath("/x/../../etc/passwd", "text/plain"));
    // A second part of one name is appended; lookups answer the first.
    auto first = package->partForPath("/a.xml");
    package->createPartWithPath("/a.xml", "third");
    EXPECT_EQ(package->partForPath("/a.xml"), first);
    EXPECT_EQ(package->partsForName("^/[ab]\\.xml$").size(), 3u);
    // An unclosed group is no valid pattern, and this must not pass for a search without matches.
    EXPECT_THROW(package->partsForName("("), InternalInconsistencyException);
}

TEST(HSOfficePackage, RelationshipsAreEscapedAndPackageLevelOnesStayInMemory) {
    auto package = packageWith({{"[Content_Types].xml", typesWith("<Default Extension=\"xml\" ContentType=\"application/xml\"/>")},
                                {"_rels/.rels", "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                                                "<Relationship Id=\"rId1\" Type=\"t\" Target=\"a.xml\"/>"
                                                "<Relationship Id=\"rId2\" Type=\"t\"/></Relationships>"},
                                {"a.xml", "<a/>"}});
    ASSERT_TRUE(package);
    // The entry rId2 has no Target and is dropped on reading. That leaves rId1 as the highest id,
    // which is why the relationship created below can be given rId2.
    EXPECT_EQ(package->relationships().size(), 1u);
    auto part = package->partForPath("/a.xml");
    // The target holds characters that XML reserves, "&" and "<". They must be escaped in the
    // saved stream and come back unchanged when it is read.
    part->createRelationshipForTargetTargetModeRelationshipType("http://x.org/?a=1&b=<2>", 1, kRelationshipType_Hyperlink);
    auto created = package->createRelationshipForTargetTargetModeRelationshipType("b.xml", 0, "t");
    EXPECT_EQ(created->relationshipID(), "rId2");
    EXPECT_EQ(package->relationshipForID("rId2"), created);
    auto saved = HSOfficePackage::officePackageWithData(package->getZipData());
    ASSERT_TRUE(saved);
    // Still one: the relationship to b.xml, found by its id a moment ago, did not reach the saved
    // bytes.
    EXPECT_EQ(saved->relationships().size(), 1u);
    auto links = saved->partForPath("/a.xml")->relationships();
    // Asserted, not just expected, because the lines below index the first link.
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(links[0]->targetPath(), "http://x.org/?a=1&b=<2>");
    EXPECT_EQ(links[0]->targetMode(), 1);
    // Every relationship deleted: nothing is written and the old stream stays.
    saved->partForPath("/a.xml")->deleteRelationshipWithID(links[0]->relationshipID());
    auto third = HSOfficePackage::officePackageWithData(saved->getZipData());
    EXPECT_EQ(third->partForPath("/a.xml")->relationships().size(), 1u);
}

TEST(HSOfficePackage, DamagedAndForeignInputGiveClearErrors) {
    // Shared by the calls below, so each text has to be checked before the next call can replace
    // it.
    Error error;
    EXPECT_FALSE(HSOfficePackage::officePackageWithData(Data(std::string("not a zip at all")), &error));
    EXPECT_NE(error.description.find("not an Office package"), std::string::npos);
    auto path = sharedDataPath("docx/python-docx/having-images.docx");
    if (path.empty())
        GTEST_SKIP();
    std::string bytes = Data::contentsOfFile(path).string();
    // A zip archive keeps its directory at the end, so half a file still starts like an archive
    // but has lost its index. That is why the expected text speaks of damage and not of a foreign
    // format.
    bytes.resize(bytes.size() / 2);
    testsupport::LogCapture quiet;
    EXPECT_FALSE(HSOfficePackage::officePackageWithData(Data(bytes), &error));
    EXPECT_NE(error.description.find("damaged"), std::string::npos) << error.description;
    EXPECT_FALSE(HSOfficePackage::officePackageWithFilePath("/nonexistent/file.docx", &error));
}
