#include "model/QXBranchNode.h"
#include "model/QXDocumentNode.h"
#include "model/QXFilterSetNode.h"
#include "model/QXLegendNode.h"

#include "model/ModelTestSupport.h"
#include "model/PackageTestSupport.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Exception.h"
#include "platform/foundation/RunLoop.h"
#include "platform/xml/XMLDocument.h"
#include "utilities/QuennixErrors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

using namespace packagetest;
using platform::XMLElement;

namespace {

std::string contentsWith(const std::string& attributes, const std::string& children = {}) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<document " + attributes + ">" + children + "</document>";
}

} // namespace

TEST(QXDocumentNodePackage, RefusesWhatIsNoPackage) {
    struct Case {
        const char* name;
        platform::Data data;
        std::string reason;
    };
    const Case cases[] = {
        {"not a zip", platform::Data(std::string("plain text, no archive")), "failed to load document file"},
        {"no contents", package({{"other.xml", "<a/>"}}), "failed to load contents.xml"},
        {"empty contents", package({{"contents.xml", ""}}), "failed to load contents.xml"},
    };
    for (const auto& c : cases) {
        platform::Error error;
        EXPECT_FALSE(QXDocumentNode::withZipData(c.data, &error)) << c.name;
        EXPECT_EQ(error.failureReason, c.reason) << c.name;
    }
    platform::Error error;
    testsupport::LogCapture log;
    EXPECT_TRUE(QXDocumentNode::withZipData(package({{"contents.xml", "<document><branch></document>"}}), &error));
    EXPECT_TRUE(log.contains("repaired")) << (log.lines().empty() ? "" : log.lines()[0]);
    EXPECT_FALSE(QXDocumentNode::withZipData(package({{"contents.xml", "\x01\x02"}}), &error));
}

TEST(QXDocumentNodePackage, OpensUpperCaseNamesAndKeepsUnknownEntriesByteForByte) {
    const std::string binary("\x89PNG\r\n\x1a\n\0\0\xff", 11);
    const Entries original{{"CONTENTS.XML", EmptyContents},
                           {"mystery.bin", binary},
                           {"Resources/legend.xml", "<not>the legend part</not>"},
                           {"notes/deep/file.txt", "kept"},
                           {"mindmap.styles.xml", "<styles/>"}};
    auto document = open(package(original));
    ASSERT_TRUE(document);
    auto once = save(*document);
    auto twice = save(*open(once));
    for (const auto& saved : {once, twice}) {
        for (const auto& [name, text] : original) {
            if (name != "CONTENTS.XML") {
                EXPECT_EQ(entry(saved, name), text) << name;
            }
        }
        EXPECT_EQ(entry(saved, "document.styles.xml"), "<none>");
        EXPECT_EQ(entry(saved, "document.filters.xml"), "<none>");
        EXPECT_EQ(entry(saved, "ui-state.plist"), "<none>");
        EXPECT_EQ(entry(saved, "legend.xml"), "<none>");
    }
    EXPECT_NE(entry(once, "CONTENTS.XML").find("<document "), std::string::npos) << entry(once, "CONTENTS.XML");
}

TEST(QXDocumentNodePackage, PartsAreWrittenByFullPathNeverOverAPackedFile) {
    auto document = open(package({{"contents.xml", EmptyContents},
                                  {"Resources/legend.xml", "<attachment/>"},
                                  {"Resources/citations.xml", "<attachment/>"}}));
    document->addLegendItem(QXLegendNode::withIconLabel("star", "Stars"));
    document->setDataNamed(platform::Data(std::string("part")), "preview");
    auto saved = save(*document);
    EXPECT_EQ(entry(saved, "Resources/legend.xml"), "<attachment/>");
    EXPECT_NE(entry(saved, "legend.xml").find("Stars"), std::string::npos);
    EXPECT_EQ(entry(saved, "preview"), "part");
    auto reopened = open(saved);
    EXPECT_EQ(reopened->legend().size(), 1u);
    EXPECT_EQ(*reopened->internalResourceForName("legend.xml"), platform::Data(std::string("<attachment/>")));
}

TEST(QXDocumentNodePackage, EmptiedListsLoseTheirParts) {
    auto document = open(package({{"contents.xml", EmptyContents},
                                  {"legend.xml", fixture("model/legend.xml")},
                                  {"citations.xml", fixture("model/citations.xml")},
                                  {"bibliographysources.xml", fixture("model/bibliographysources.xml")}}));
    ASSERT_EQ(document->legend().size(), 4u);
    document->setLegend({});
    document->setCitations({});
    document->setBibliographySources({});
    auto saved = save(*document);
    auto reopened = open(saved);
    EXPECT_TRUE(reopened->legend().empty());
    EXPECT_TRUE(reopened->citations().empty());
    EXPECT_TRUE(reopened->bibliographySources().empty());
    auto again = save(*reopened);
    for (const auto& package : {saved, again})
        for (const char* name : {"legend.xml", "citations.xml", "bibliographysources.xml"})
            EXPECT_EQ(entry(package, name), "<none>") << name;
    EXPECT_EQ(entry(again, "Resources/legend.xml"), "<none>");
    EXPECT_NE(entry(again, "contents.xml"), "<none>");

    // A duplicate entry of an emptied part goes too, so the old items never come back. The reader scans for
    // entries, so two packages one after the other read as one with both entries.
    const std::string first =
        package({{"contents.xml", EmptyContents}, {"legend.xml", fixture("model/legend.xml")}}).string();
    const std::string second = package({{"LEGEND.XML", fixture("model/legend.xml")}}).string();
    auto doubled = open(platform::Data(first + second));
    ASSERT_EQ(doubled->legend().size(), 4u);
    doubled->setLegend({});
    EXPECT_TRUE(open(save(*doubled))->legend().empty());

    // An item added before the legend was read joins the stored items.
    auto stored = open(package({{"contents.xml", EmptyContents}, {"legend.xml", fixture("model/legend.xml")}}));
    stored->addLegendItem(QXLegendNode::withIconLabel("star", "Late"));
    EXPECT_EQ(open(save(*stored))->legend().size(), 5u);
}

TEST(QXDocumentNodePackage, ValidatesAgainstTheBundleSchemaAndOnlyLogs) {
    testsupport::LogCapture log;
    auto invalid = open(package({{"contents.xml", fixture("model/invalid/contents-misspelt-child.xml")}}));
    EXPECT_TRUE(invalid);
    EXPECT_TRUE(log.contains("not valid")) << (log.lines().empty() ? "" : log.lines()[0]);

    platform::Error error;
    auto data = platform::Data(fixture("model/contents.xml"));
    EXPECT_TRUE(QXDocumentNode::loadXML(data, &error));
    EXPECT_TRUE(error.domain.empty()) << error.localizedDescription();

    // A schema outside the bundle is never followed.
    testsupport::TemporaryFolder folder;
    std::ofstream(folder.file("strict.xsd")) << "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\"/>";
    for (const std::string& location : {folder.file("strict.xsd"), "file://" + folder.file("strict.xsd"),
                                        std::string("../strict.xsd"), std::string("unknown.xsd")}) {
        platform::Error outside;
        auto xml = QXDocumentNode::loadXML(
            platform::Data(contentsWith("xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                                        "xsi:noNamespaceSchemaLocation=\"" +
                                        location + "\"")),
            &outside);
        EXPECT_TRUE(xml) << location;
        EXPECT_TRUE(outside.domain.empty()) << location;
    }
    EXPECT_THROW(QXDocumentNode::loadXML(platform::Data(), &error), platform::InternalInconsistencyException);
}

// A contents part the schema refuses still opens (the refusal is only logged), and the line logged is the schema's
// own answer on the text, the place of the first problem included, whether the part holds one root branch or
// several, the problem early, late, on a later line or inside a deep branch.
TEST(QXDocumentNodePackage, LogsTheSchemasAnswerOnRefusedContents) {
    const std::string schema = platform::Bundle::main().pathForResource("contents", "xsd", "XMLSchema");
    ASSERT_FALSE(schema.empty());
    const std::string located = "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" version=\"1\" revision=\"1\" "
                                "xsi:noNamespaceSchemaLocation=\"contents.xsd\"";
    std::string deep;
    for (int level = 0; level < 40; ++level)
        deep += "<branch uid=\"{D" + std::to_string(level) + "}\"><title>level</title>";
    deep += "<titel>misspelt</titel>";
    for (int level = 0; level < 40; ++level)
        deep += "</branch>";
    std::string many;
    for (int i = 0; i < 3000; ++i)
        many += "<branch uid=\"{M" + std::to_string(i) + "}\"><title>floating " + std::to_string(i) + "</title></branch>";
    struct Case {
        std::string name;
        std::string text;
    };
    std::vector<Case> cases;
    for (const auto& entry : std::filesystem::directory_iterator(testsupport::fixturePath("model/invalid")))
        if (const std::string name = entry.path().filename().string(); name.starts_with("contents-"))
            cases.push_back({name, fixture("model/invalid/" + name)});
    std::sort(cases.begin(), cases.end(), [](const Case& a, const Case& b) { return a.name < b.name; });
    cases.push_back({"on a later line", contentsWith(located, "\n<branch uid=\"{A}\">\n<title>t</title>\n\n<titel>x</titel>"
                                                              "\n</branch>\n")});
    cases.push_back({"deep", contentsWith(located, deep)});
    cases.push_back({"late, among many root branches", contentsWith(located, many + "<branch><titel>x</titel></branch>")});
    cases.push_back({"early, before many root branches", contentsWith(located, "<branch><titel>x</titel></branch>" + many)});
    for (const auto& c : cases) {
        platform::Error expected;
        ASSERT_FALSE(platform::XMLDocument::validateData(platform::Data(c.text), schema, &expected)) << c.name;
        ASSERT_FALSE(expected.failureReason.empty()) << c.name;
        testsupport::LogCapture log;
        platform::Error error;
        auto document = QXDocumentNode::withZipData(package({{"contents.xml", c.text}}), &error);
        if (c.name == "contents-wrong-root.xml") {
            EXPECT_FALSE(document) << c.name;
            continue;
        }
        EXPECT_TRUE(document) << c.name << ": " << error.localizedDescription();
        EXPECT_TRUE(log.contains(expected.localizedDescription()))
            << c.name << ": " << expected.localizedDescription() << " / "
            << (log.lines().empty() ? "nothing logged" : log.lines()[0]);
    }

    // What the schema accepts logs nothing of the kind.
    testsupport::LogCapture log;
    EXPECT_TRUE(QXDocumentNode::withZipData(package({{"contents.xml", contentsWith(located, many)}}), nullptr));
    EXPECT_FALSE(log.contains("not valid"));
}

TEST(QXDocumentNodePackage, XMLAndPlistPartsShareOneErrorSlot) {
    auto document = std::make_shared<QXDocumentNode>();
    platform::Error pending = errorWithFailureReason("an earlier step failed");
    EXPECT_FALSE(document->setXmlNamed(platform::XMLDocument(XMLElement("a")), "a", &pending));
    EXPECT_FALSE(document->setPlistNamed({{"k", 1}}, "b", &pending));
    EXPECT_FALSE(document->dataNamed("a.xml"));
    EXPECT_FALSE(document->dataNamed("b.plist"));

    platform::Error error;
    EXPECT_FALSE(document->setXmlNamed(platform::XMLDocument(), "c", &error));
    EXPECT_EQ(error.failureReason, "failed to produce XML text");

    platform::Error fine;
    EXPECT_TRUE(document->setPlistNamed({{"k", 1}}, "b", &fine));
    ASSERT_TRUE(document->plistNamed("b", &fine));
    EXPECT_EQ(document->plistNamed("b", &fine)->at("k").integerValue(), 1);
    document->setDataNamed(platform::Data(std::string("<plist version=\"1.0\"><array/></plist>")), "arr.plist");
    EXPECT_FALSE(document->plistNamed("arr", &error));
    EXPECT_EQ(error.failureReason, "invalid content");
    platform::Error missing;
    EXPECT_FALSE(document->plistNamed("none", &missing));
    EXPECT_TRUE(missing.domain.empty());
}

TEST(QXDocumentNodePackage, OptionsSpellingAndImagesSurviveASave) {
    auto document = std::make_shared<QXDocumentNode>();
    EXPECT_TRUE(document->optionsForName("export").empty());
    document->userInterfaceOptions()["zoom"] = 1.5;
    document->setIgnoredWords({"plexmora", "zvd"});
    document->saveIgnoredWords();
    auto image = platform::Image::withSize({4, 3}, false, [](const platform::Rect&) {});
    document->setDataNamed(image.pngRepresentation(), "thumbnail.png");
    auto saved = save(*document);
    EXPECT_NE(entry(saved, "export.plist"), "<none>");

    auto reopened = open(saved);
    EXPECT_EQ(reopened->userInterfaceOptions()["zoom"].realValue(), 1.5);
    ASSERT_TRUE(reopened->ignoredWords());
    EXPECT_EQ(*reopened->ignoredWords(), (std::vector<std::string>{"plexmora", "zvd"}));
    ASSERT_TRUE(reopened->thumbnail());
    EXPECT_EQ(reopened->thumbnail()->size().width, 4);
    EXPECT_FALSE(reopened->preview());
}

// What is stored once the contents are written is saved with them, and the contents are those from before it ran,
// whether they were compressed at once (a small map) or on another thread (a large one).
TEST(QXDocumentNodePackage, PartsStoredAfterTheContentsAreSavedWithThem) {
    for (const size_t subbranches : {size_t(0), size_t(20'000)}) {
        auto document = std::make_shared<QXDocumentNode>();
        auto root = std::make_shared<QXBranchNode>();
        root->setTitle("Before");
        document->addRootBranch(root);
        std::vector<std::shared_ptr<QXBranchNode>> children;
        for (size_t i = 0; i < subbranches; ++i) {
            children.push_back(std::make_shared<QXBranchNode>());
            children.back()->setTitle("Branch " + std::to_string(i) + " with a title of some ordinary length");
        }
        root->setBranches(children);
        platform::Error error;
        int calls = 0;
        auto saved = document->zipData(&error, [&] {
            ++calls;
            document->setDataNamed(platform::Data(std::string("drawn")), "preview");
            root->setTitle("After");
        });
        ASSERT_TRUE(saved) << subbranches << ": " << error.localizedDescription();
        EXPECT_EQ(calls, 1) << subbranches;
        EXPECT_EQ(entry(*saved, "preview"), "drawn") << subbranches;
        auto reopened = open(*saved);
        ASSERT_TRUE(reopened) << subbranches;
        ASSERT_EQ(reopened->rootBranches().size(), 1u) << subbranches;
        auto& reread = *reopened->rootBranches().front();
        EXPECT_EQ(reread.title(), "Before") << subbranches;
        ASSERT_EQ(reread.branches().size(), subbranches);
        if (subbranches > 0) {
            EXPECT_EQ(reread.branches().back()->title(), children.back()->title());
        }
    }
}

TEST(QXDocumentNodePackage, PackedResourcesGetFreeNames) {
    auto document = open(
        package({{"contents.xml", EmptyContents}, {"Resources/photo.png", "1"}, {"Resources/photo_001.png", "2"}}));
    EXPECT_EQ(document->addInternalResourcePreferedName(platform::Data(std::string("3")), "photo.png"),
              "local:Resources/photo_002.png");
    EXPECT_EQ(document->addInternalResourcePreferedName(platform::Data(std::string("4")), "README"),
              "local:Resources/README");
    EXPECT_EQ(document->addInternalResourcePreferedName(platform::Data(std::string("5")), "README"),
              "local:Resources/README_001");
    EXPECT_EQ(*document->internalResourceForName("photo_002.png"), platform::Data(std::string("3")));
    EXPECT_TRUE(QXDocumentNode::isInternalResource("local:Resources/photo.png"));
    EXPECT_FALSE(QXDocumentNode::isInternalResource("local:photo.png"));
    EXPECT_THROW(document->addInternalResourcePreferedName(platform::Data(), ""),
                 platform::InternalInconsistencyException);

    // A new document keeps what is packed before its first save.
    auto fresh = std::make_shared<QXDocumentNode>();
    EXPECT_EQ(fresh->addInternalResourcePreferedName(platform::Data(std::string("x")), "a.txt"),
              "local:Resources/a.txt");
    EXPECT_EQ(entry(save(*fresh), "Resources/a.txt"), "x");
}
