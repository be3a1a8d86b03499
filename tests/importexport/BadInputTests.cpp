#include "ImportHelpers.h"

#include "platform/foundation/Data.h"

#include <gtest/gtest.h>

using importtest::importData;
using importtest::importText;

// Every hostile or broken input ends in a clear error or a document, never a crash or a hang.
TEST(ImportBadInput, RefusedWithAClearError) {
    const std::string bomb = "<?xml version=\"1.0\"?>\n<!DOCTYPE opml [\n"
                             " <!ENTITY a \"aaaaaaaaaa\">\n"
                             " <!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">\n"
                             " <!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">\n"
                             " <!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">\n"
                             " <!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\">\n"
                             " <!ENTITY f \"&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;\">\n"
                             " <!ENTITY g \"&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;\">\n"
                             " <!ENTITY h \"&g;&g;&g;&g;&g;&g;&g;&g;&g;&g;\">\n"
                             "]>\n<opml version=\"2.0\"><body><outline text=\"&h;\"/></body></opml>";
    const std::string external = "<?xml version=\"1.0\"?>\n<!DOCTYPE map [ <!ENTITY secret SYSTEM "
                                 "\"file:///etc/passwd\"> ]>\n<map><node TEXT=\"&secret;\"/></map>";
    const std::string parameter = "<?xml version=\"1.0\"?>\n<!DOCTYPE map [ <!ENTITY % remote SYSTEM "
                                  "\"http://example.invalid/x.dtd\"> %remote; ]>\n<map><node TEXT=\"x\"/></map>";
    struct Case {
        const char* name;
        std::string data;
        const char* type;
        const char* error;
    } cases[] = {
        {"empty", "", "XML Document", "The XML text cannot be read."},
        {"not XML", "this is not XML at all", "OPML Document", "The XML text cannot be read."},
        {"truncated", "<opml><body><outline text=\"A\">", "OPML Document", "The XML text cannot be read."},
        {"wrong root", "<rss version=\"2.0\"/>", "OPML Document",
         "The document's content does not correspond to the format of OPML Document."},
        {"entity bomb", bomb, "OPML Document", "The document declares XML entities, which are not read."},
        {"external entity", external, "FreeMind Document", "The document declares XML entities, which are not read."},
        {"parameter entity", parameter, "XML Document", "The document declares XML entities, which are not read."},
        {"zip without map", "PK\x03\x04garbage", "MindJet Document", "Unsupported format or broken document content"},
        {"no zip", "<ap:Map/>", "MindJet Document", "Unsupported format or broken document content"},
    };
    for (const auto& test : cases) {
        auto result = importText(test.data, test.type);
        EXPECT_FALSE(result.document) << test.name;
        EXPECT_TRUE(result.error.description == test.error || result.error.failureReason == test.error)
            << test.name << ": " << result.error.description << " / " << result.error.failureReason;
    }
}

TEST(ImportBadInput, SampleFilesThatAreNotOutlines) {
    auto notXML = importtest::sharedData("opml/holllo-opml/invalid_xml.opml");
    if (notXML.length() == 0)
        GTEST_SKIP() << "shared samples not present";
    EXPECT_FALSE(importData(notXML, "OPML Document").document);
    // A well-formed outline of an unknown version still opens: its outline is all that is read.
    auto badVersion = importData(importtest::sharedData("opml/holllo-opml/invalid_opml_version.opml"), "OPML Document");
    EXPECT_TRUE(badVersion.document);
}

TEST(ImportBadInput, DocumentTypeWithoutEntitiesIsRead) {
    auto result = importText("<?xml version=\"1.0\"?><!DOCTYPE opml SYSTEM \"http://example.invalid/opml.dtd\">"
                             "<opml><body><outline text=\"Kept\"/></body></opml>",
                             "OPML Document");
    ASSERT_TRUE(result.document) << result.error.description;
    EXPECT_EQ(importtest::outline(*result.document), "Kept\n");
}

TEST(ImportBadInput, MegabyteValuesBeyondTenMegabytes) {
    // Outlines are read as a stream, and a format read as one tree is handed to the parser a part at a time, so
    // values past the parser's bound on looking ahead read whole in both.
    const std::string title(1 << 20, 'x');
    std::string outline = "<opml version=\"2.0\"><body><outline text=\"Root\">";
    std::string map = "<map><node TEXT=\"Root\">";
    for (int i = 0; i < 12; ++i) {
        outline += "<outline text=\"" + title + "\" _note=\"n\"/>\n";
        map += "<node TEXT=\"" + title + "\"/>\n";
    }
    outline += "</outline></body></opml>";
    map += "</node></map>";
    ASSERT_GT(outline.size(), 12u << 20);
    auto result = importText(outline, "OPML Document");
    ASSERT_TRUE(result.document) << result.error.failureReason;
    EXPECT_EQ(result.document->rootBranches().front()->branches().size(), 12u);
    EXPECT_EQ(result.document->rootBranches().front()->branches().back()->title(), title);
    result = importText(map, "FreeMind Document");
    ASSERT_TRUE(result.document) << result.error.failureReason;
    EXPECT_EQ(result.document->rootBranches().front()->branches().size(), 12u);
    EXPECT_EQ(result.document->rootBranches().front()->branches().back()->title(), title);
}

TEST(ImportBadInput, XMLBeyondTenMegabytesReadOnlyWhenWellFormed) {
    // Beyond 10 MB a file is read whole or refused, never repaired into a part of itself.
    std::string outlines;
    constexpr int count = 250'000;
    for (int i = 0; i < count; ++i)
        outlines += "<outline text=\"Outline " + std::to_string(i) + " of a long list\"/>";
    ASSERT_GT(outlines.size(), 10'000'000u);
    const struct {
        const char* name;
        std::string xml;
        const char* type;
        std::string reason; // empty when the file is read
    } cases[] = {
        {"well-formed outline", "<opml version=\"2.0\"><body>" + outlines + "</body></opml>", "OPML Document", ""},
        {"outline cut short", "<opml version=\"2.0\"><body>" + outlines, "OPML Document",
         "line 1: the text does not end with the end of its root element"},
        // Refused with what is wrong, not for its size.
        {"map that a repair would mend", "<Map>" + outlines + "<broken></Map>", "Visual Mind XML Document",
         "line 1: an end tag does not match its start tag"},
        {"map with one value of 11 MB", "<map><node TEXT=\"" + std::string(11'000'000, 'a') + "\"/></map>",
         "FreeMind Document", "line 1: a text or value is longer than 10,000,000 bytes, the most one may have"},
    };
    for (const auto& c : cases) {
        auto result = importText(c.xml, c.type);
        EXPECT_EQ(bool(result.document), c.reason.empty()) << c.name;
        if (c.reason.empty())
            EXPECT_EQ(result.document->countOfBranches(), count) << c.name;
        else
            EXPECT_EQ(result.error.failureReason, c.reason) << c.name;
    }
}

TEST(ImportBadInput, ProjectXMLWithCyclicAndDanglingLinks) {
    const char* xml = R"(<Project xmlns="http://schemas.microsoft.com/project"><Tasks>
      <Task><UID>1</UID><Name>A</Name><OutlineLevel>1</OutlineLevel><Start>2024-01-01T08:00:00</Start>
        <Finish>2024-01-01T17:00:00</Finish><PredecessorLink><PredecessorUID>2</PredecessorUID></PredecessorLink>
        <PredecessorLink><PredecessorUID>99</PredecessorUID></PredecessorLink></Task>
      <Task><UID>2</UID><Name>B</Name><OutlineLevel>1</OutlineLevel><Start>2024-01-02T08:00:00</Start>
        <Finish>2024-01-02T17:00:00</Finish><PredecessorLink><PredecessorUID>1</PredecessorUID></PredecessorLink></Task>
      <Task><UID>3</UID><Name>Orphan</Name><OutlineLevel>3</OutlineLevel></Task>
    </Tasks></Project>)";
    auto result = importText(xml, "MS Project XML Document");
    ASSERT_TRUE(result.document) << result.error.description;
    EXPECT_EQ(importtest::outline(*result.document), "A\nB\n");
}

TEST(ImportBadInput, DeeplyNestedMaps) {
    auto nested = [](int depth) {
        std::string xml = "<map>";
        for (int i = 0; i < depth; ++i)
            xml += "<node ID=\"n" + std::to_string(i) + "\" TEXT=\"" + std::to_string(i) + "\">";
        for (int i = 0; i < depth; ++i)
            xml += "</node>";
        return xml + "</map>";
    };
    // The style sheet nests so few instructions a level that a chain of 1,000 stays within libxslt's bound.
    for (int depth : {200, 1000}) {
        auto deep = importText(nested(depth), "FreeMind Document");
        ASSERT_TRUE(deep.document) << deep.error.failureReason;
        EXPECT_EQ(importtest::branchCount(*deep.document), size_t(depth));
    }
    // Beyond what the parser nests, a clear error rather than a crash.
    auto deeper = importText(nested(5000), "FreeMind Document");
    EXPECT_FALSE(deeper.document);
    EXPECT_FALSE(deeper.error.description.empty() && deeper.error.failureReason.empty());
}
