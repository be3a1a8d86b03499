#include "plugins/PackageBuilder.h"
#include "plugins/QXMetadataJSON.h"
#include "plugins/QXSpotlightImporter.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace plugintests;
using Texts = std::vector<std::string>;

namespace {

const char* kRTFNote = "{\\rtf1\\ansi{\\fonttbl{\\f0 Helvetica;}}\\f0 Rich \\b note\\b0}";

std::string contentsXML(const std::string& rootAttributes, const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><document " + rootAttributes + ">" + body + "</document>";
}

QXMetadataAttributes import(const std::string& path, const std::string& type, bool* result = nullptr) {
    QXMetadataAttributes attributes;
    bool ok = GetMetadataForFile(attributes, type, path);
    if (result)
        *result = ok;
    return attributes;
}

} // namespace

TEST(Metadata, WelcomeDocument) {
    testsupport::LogCapture log;
    bool ok = false;
    auto attributes = import("examples/welcome.zvd", PlexmoraDocumentFormat, &ok);
    EXPECT_TRUE(ok);
    QXMetadataAttributes expected = {
        {kMDItemKind, "Plexmora for Mac OS X"},
        {kMDItemTitle, "Welcome"},
        {kMDItemAuthors, Texts{"Plexmora"}},
        {kMDItemOrganizations, ""},
        {kMDItemKeywords, Texts{""}},
        {kMDItemTextContent, "\nWelcome to Plexmora\nStart here.\nIdeas\nBranches hold subbranches\n"
                             "A text note holds longer text.\nNotes and comments\nA rich note is stored as forma\n"
                             "Resources\nPlan\nDrag me anywhere"},
        {PlexmoraDocumentTextNotesType,
         Texts{"A text note holds longer text.", "A rich note is stored as formatted text."}},
    };
    EXPECT_EQ(attributes, expected);
    EXPECT_TRUE(log.contains("Plexmora Importer GetMetadataForFile com.harlowin.plexmora: examples/welcome.zvd"));
}

// Written by Python's zipfile (tests/data/plugins/make_crossplatform.py): the last property list of the
// last "document" counts, the first present text property of each owner counts even when empty, note
// streams are found by their backslash paths in any case, and a missing stream is skipped.
TEST(Metadata, CrossPlatformDocument) {
    bool ok = false;
    auto attributes = import(testsupport::fixturePath("plugins/crossplatform.zvdx"), PlexmoraWinDocumentFormat, &ok);
    EXPECT_TRUE(ok);
    QXMetadataAttributes expected = {
        {kMDItemKind, "Plexmora for Windows"},
        {kMDItemTitle, "Launch & plan"},
        {kMDItemAuthors, Texts{"Ada Example"}},
        {kMDItemOrganizations, "Example Works"},
        {kMDItemKeywords, Texts{"launch, rocket"}},
        {kMDItemTextContent, "\nRoot comment\nLaunch\nSite\nNote <A>"},
        {PlexmoraDocumentTextNotesType, Texts{"Budget is fixed.", "Ask the team.\n"}},
    };
    EXPECT_EQ(attributes, expected);
}

TEST(Metadata, NativeDocuments) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> files;
        QXMetadataAttributes expected;
    };
    const std::string kind = "Plexmora for Mac OS X";
    const std::vector<Case> cases = {
        {"root attributes",
         {{"contents.xml", contentsXML("title=\"Plan\" keywords=\"alpha, beta\" author=\"Ann\" company=\"Co\"", "")}},
         {{kMDItemKind, kind},
          {kMDItemTitle, "Plan"},
          {kMDItemKeywords, Texts{"alpha, beta"}},
          {kMDItemAuthors, Texts{"Ann"}},
          {kMDItemOrganizations, "Co"},
          {kMDItemTextContent, ""}}},
        {"titles in document order, empty ones skipped",
         {{"contents.xml",
           contentsXML("", "<branch><title>A</title><title/><branch><title>B</title></branch></branch>")}},
         {{kMDItemKind, kind}, {kMDItemTextContent, "\nA\nB"}}},
        {"notes by file name anywhere, HTML by extension; missing, empty and folder targets skipped",
         {{"contents.xml", contentsXML("", "<note target=\"local:note1.rtf\"/><note target=\"local:gone.rtf\"/>"
                                           "<note target=\"local:n2.HTML\"/><note target=\"local:empty.rtf\"/>"
                                           "<note target=\"Resources/note1.rtf\"/>")},
          {"Resources/note1.rtf", kRTFNote},
          {"n2.html", "<p>Para &amp; more</p>"},
          {"empty.rtf", "{\\rtf1 }"}},
         {{kMDItemKind, kind},
          {kMDItemTextContent, ""},
          {PlexmoraDocumentTextNotesType, Texts{"Rich note", "Para & more\n"}}}},
        {"contents.xml found in a folder, in any case",
         {{"Old/CONTENTS.XML", contentsXML("title=\"Deep\"", "")}},
         {{kMDItemKind, kind}, {kMDItemTitle, "Deep"}, {kMDItemTextContent, ""}}},
        {"a part that does not parse stores only the empty text",
         {{"contents.xml", "\x01\x02 not xml"}},
         {{kMDItemKind, kind}, {kMDItemTextContent, ""}}},
    };
    testsupport::TemporaryFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(folder.file("doc.zvd"), package(c.files));
        bool ok = false;
        EXPECT_EQ(import(folder.file("doc.zvd"), PlexmoraDocumentFormat, &ok), c.expected);
        EXPECT_TRUE(ok);
    }
}

TEST(Metadata, TypeIdentifierChoosesKindAndReader) {
    testsupport::TemporaryFolder folder;
    writeFile(folder.file("doc.zvd"), package({{"contents.xml", contentsXML("title=\"T\"", "")}}));
    bool ok = false;

    auto older = import(folder.file("doc.zvd"), QuennixDocumentFormat, &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(std::get<std::string>(older[kMDItemKind]), "Quen Nix for Mac OS X");
    EXPECT_EQ(std::get<std::string>(older[kMDItemTitle]), "T");

    EXPECT_TRUE(import(folder.file("doc.zvd"), "public.zip-archive", &ok).empty());
    EXPECT_FALSE(ok);

    auto crossPlatform = import(folder.file("doc.zvd"), PlexmoraWinDocumentFormat, &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(crossPlatform, (QXMetadataAttributes{{kMDItemKind, "Plexmora for Windows"}}));
}

// Every one of these answers false with only the kind stored, for the logged reason, without inflating
// anything large.
TEST(Metadata, DamagedAndHostilePackages) {
    const std::string contents = contentsXML("title=\"T\"", "<branch><title>A</title></branch>");
    const uint64_t bombSize = 80u << 20; // above the entry limit, well within the archive's own ratio check
    const std::string bomb = deflatedZeros(bombSize);
    struct Case {
        const char* what;
        std::string bytes;
        const char* logged;
    };
    const std::vector<Case> cases = {
        {"empty file", "", "Cannot load file"},
        {"not a zip", "PK\x03\x04 this is not really a zip archive at all", "No entries"},
        {"no contents.xml", package({{"legend.xml", "<legend/>"}}), ""},
        {"huge declared size", rawZip({{.name = "contents.xml", .contents = contents, .declaredSize = 0xFFFFFFF0u}}),
         "declares 4294967280 bytes; refused"},
        {"zip bomb", rawZip({{.name = "contents.xml", .raw = bomb, .declaredInflatedSize = uint32_t(bombSize)}}),
         "declares 83886080 bytes; refused"},
        {"inflates past its declared size",
         rawZip({{.name = "contents.xml", .raw = bomb, .declaredInflatedSize = 4096}}), "more data than declared"},
        {"unknown compression method", rawZip({{.name = "contents.xml", .contents = contents, .method = 14}}),
         "compression method 14"},
        {"stored entry above the limit",
         rawZip({{.name = "contents.xml", .contents = std::string(65u << 20, ' '), .method = 0}}), "refused"},
        {"bad CRC", rawZip({{.name = "contents.xml", .contents = contents, .declaredCRC = 1234}}), "CRC mismatch"},
        {"truncated", rawZip({{.name = "contents.xml", .contents = contents}}).substr(0, 60), "No entries"},
        {"folder named contents.xml", package({{"contents.xml/inner.xml", contents}}), ""},
        {"folder entry shadowing the file",
         rawZip({{.name = "contents.xml/", .contents = ""}, {.name = "contents.xml", .contents = contents}}),
         "shadowed"},
    };
    testsupport::TemporaryFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::LogCapture log;
        writeFile(folder.file("bad.zvd"), c.bytes);
        bool ok = true;
        EXPECT_EQ(import(folder.file("bad.zvd"), PlexmoraDocumentFormat, &ok),
                  (QXMetadataAttributes{{kMDItemKind, "Plexmora for Mac OS X"}}));
        EXPECT_FALSE(ok);
        EXPECT_TRUE(log.contains(c.logged));
    }
    bool ok = true;
    import(folder.file("missing.zvd"), PlexmoraWinDocumentFormat, &ok);
    EXPECT_FALSE(ok);
}

TEST(Metadata, HostileNoteEntriesAreSkipped) {
    const std::string contents = contentsXML("", "<note target=\"local:big.rtf\"/><note target=\"local:ok.rtf\"/>");
    testsupport::TemporaryFolder folder;
    writeFile(folder.file("doc.zvd"),
              rawZip({{.name = "contents.xml", .contents = contents},
                      {.name = "big.rtf", .raw = deflatedZeros(70u << 20), .declaredInflatedSize = 70u << 20},
                      {.name = "ok.rtf", .contents = kRTFNote}}));
    bool ok = false;
    auto attributes = import(folder.file("doc.zvd"), PlexmoraDocumentFormat, &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(std::get<Texts>(attributes[PlexmoraDocumentTextNotesType]), Texts{"Rich note"});
}

TEST(Metadata, JSON) {
    EXPECT_EQ(QXMetadataJSON({}), "{}\n");
    QXMetadataAttributes attributes = {
        {"a", "quote \" backslash \\ line\nfeed tab\t bell\x07 del\x7F"},
        {"b", Texts{"caf\xC3\xA9 \xF0\x9F\x9A\x80", "bad \xFF byte \xC3", "overlong \xC0\xAF surrogate \xED\xA0\x80"}},
        {"c", Texts{}},
    };
    EXPECT_EQ(QXMetadataJSON(attributes),
              "{\n"
              "  \"a\": \"quote \\\" backslash \\\\ line\\nfeed tab\\t bell\\u0007 del\\u007f\",\n"
              "  \"b\": [\"caf\xC3\xA9 \xF0\x9F\x9A\x80\", \"bad \xEF\xBF\xBD byte \xEF\xBF\xBD\", "
              "\"overlong \xEF\xBF\xBD\xEF\xBF\xBD surrogate \xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\"],\n"
              "  \"c\": []\n"
              "}\n");
}
