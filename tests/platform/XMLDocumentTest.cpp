#include "platform/xml/XMLDocument.h"

#include "platform/foundation/Exception.h"
#include "platform/xml/XMLElement.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <libxml/parserInternals.h>

#include <fstream>
#include <functional>
#include <vector>

using platform::Error;
using platform::XMLDocument;
using platform::XMLElement;
using platform::XMLNode;

namespace {

void writeFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Records every external resource libxml2 is asked to load while it lives, and loads none.
class LoadRecorder {
public:
    LoadRecorder() : m_previous(xmlGetExternalEntityLoader()) {
        s_urls.clear();
        xmlSetExternalEntityLoader(record);
    }
    ~LoadRecorder() { xmlSetExternalEntityLoader(m_previous); }
    static const std::vector<std::string>& urls() { return s_urls; }

private:
    static xmlParserInputPtr record(const char* url, const char*, xmlParserCtxtPtr) {
        s_urls.push_back(url ? url : "");
        return nullptr;
    }
    static inline std::vector<std::string> s_urls;
    xmlExternalEntityLoader m_previous;
};

} // namespace

TEST(XMLDocument, ParsesAndWritesBackWhiteSpaceAsItStands) {
    const std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                             "<document uid=\"d1\" title=\"Caf\xC3\xA9 &amp; &lt;bar&gt;\">\n"
                             "  <branch uid=\"b1\">text <b>bold</b> tail</branch>\n"
                             "  <!-- note -->\n"
                             "</document>\n";
    Error error;
    XMLDocument doc = XMLDocument::withXMLString(text, platform::XMLNodeOptionsNone, &error);
    ASSERT_TRUE(doc) << error.localizedDescription();
    EXPECT_EQ(doc.XMLString(), text);
    EXPECT_EQ(doc.XMLData().string(), text);
    EXPECT_EQ(doc.version(), "1.0");
    XMLElement root = doc.rootElement();
    EXPECT_EQ(root.name(), "document");
    EXPECT_EQ(*root.attributeValue("title"), "Caf\xC3\xA9 & <bar>");
    EXPECT_EQ(root.firstElementForName("branch").stringValue(), "text bold tail");
    EXPECT_EQ(doc.XMLString(platform::XMLNodeOmitDeclaration).rfind("<document", 0), 0u);
}

TEST(XMLDocument, BuildsAndSerialisesCompactAndPretty) {
    XMLElement root("document");
    root.addAttribute("uid", "1");
    XMLElement branch("branch");
    branch.addAttribute("title", "a \"quoted\"\nline");
    branch.setStringValue("x < y & z");
    root.addChild(branch);
    root.addChild(XMLElement("empty"));
    XMLDocument doc(root);

    EXPECT_EQ(doc.XMLString(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                               "<document uid=\"1\"><branch title=\"a &quot;quoted&quot;&#10;line\">x &lt; y &amp; "
                               "z</branch><empty/></document>\n");
    EXPECT_EQ(doc.XMLString(platform::XMLNodePrettyPrint | platform::XMLNodeOmitDeclaration),
              "<document uid=\"1\">\n"
              "  <branch title=\"a &quot;quoted&quot;&#10;line\">x &lt; y &amp; z</branch>\n"
              "  <empty/>\n"
              "</document>\n");
    EXPECT_EQ(root.XMLString(), "<document uid=\"1\"><branch title=\"a &quot;quoted&quot;&#10;line\">x &lt; y "
                                "&amp; z</branch><empty/></document>");

    // What is written reads back the same.
    XMLDocument again = XMLDocument::withData(doc.XMLData());
    ASSERT_TRUE(again);
    EXPECT_EQ(*again.rootElement().firstElementForName("branch").attributeValue("title"), "a \"quoted\"\nline");
    EXPECT_EQ(again.XMLString(), doc.XMLString());
}

TEST(XMLDocument, ReportsMalformedTextAndRepairsItWhenTidy) {
    struct Case {
        std::string text;
        bool tidyGivesDocument;
    };
    const Case cases[] = {
        {"", false}, {"not xml at all", false}, {"<a><b></a>", true}, {"<a>unclosed", true}, {"<a x='1' x='2'/>", true},
    };
    for (const auto& c : cases) {
        Error error;
        EXPECT_FALSE(XMLDocument::withXMLString(c.text, platform::XMLNodeOptionsNone, &error)) << c.text;
        EXPECT_EQ(error.domain, "NSXMLParserErrorDomain");
        EXPECT_FALSE(error.failureReason.empty()) << c.text;

        Error tidyError;
        XMLDocument tidy = XMLDocument::withXMLString(c.text, platform::XMLDocumentTidyXML, &tidyError);
        EXPECT_EQ(bool(tidy), c.tidyGivesDocument) << c.text;
        EXPECT_FALSE(tidyError.failureReason.empty()) << c.text;
    }
    XMLDocument repaired = XMLDocument::withXMLString("<a><b>text</a>", platform::XMLDocumentTidyXML);
    ASSERT_TRUE(repaired);
    EXPECT_EQ(repaired.rootElement().firstElementForName("b").stringValue(), "text");
}

TEST(XMLDocument, ReadsFilesAndReportsMissingOnes) {
    testsupport::TemporaryFolder folder;
    writeFile(folder.file("a.xml"), "<a>\xEF\xBB\xBF</a>");
    EXPECT_EQ(XMLDocument::withContentsOfFile(folder.file("a.xml")).rootElement().stringValue(), "\xEF\xBB\xBF");
    Error error;
    EXPECT_FALSE(XMLDocument::withContentsOfFile(folder.file("missing.xml"), 0, &error));
    EXPECT_EQ(error.domain, "NSPOSIXErrorDomain");
}

TEST(XMLDocument, ReadsOtherEncodingsAndWritesUTF8) {
    std::string latin1 = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>caf\xE9</a>";
    XMLDocument doc = XMLDocument::withXMLString(latin1);
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc.rootElement().stringValue(), "caf\xC3\xA9");
    EXPECT_EQ(doc.XMLString(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<a>caf\xC3\xA9</a>\n");
}

TEST(XMLDocument, NeverExpandsExternalEntities) {
    testsupport::TemporaryFolder folder;
    writeFile(folder.file("secret.txt"), "TOP-SECRET");
    const std::string payloads[] = {
        "<!DOCTYPE r [<!ENTITY x SYSTEM \"file://" + folder.file("secret.txt") + "\">]><r>&x;</r>",
        "<!DOCTYPE r [<!ENTITY x SYSTEM \"" + folder.file("secret.txt") + "\">]><r a=\"1\">&x;</r>",
        "<!DOCTYPE r [<!ENTITY % p SYSTEM \"file://" + folder.file("secret.txt") + "\">%p;]><r/>",
    };
    for (const auto& payload : payloads) {
        LoadRecorder recorder;
        for (unsigned options : {unsigned(platform::XMLNodeOptionsNone), unsigned(platform::XMLDocumentTidyXML)}) {
            XMLDocument doc = XMLDocument::withXMLString(payload, options);
            ASSERT_TRUE(doc) << payload;
            EXPECT_EQ(doc.XMLString().find("TOP-SECRET"), std::string::npos) << payload;
            EXPECT_EQ(doc.rootElement().stringValue().find("TOP-SECRET"), std::string::npos) << payload;
            auto found = doc.nodesForXPath("string(/r)");
            EXPECT_FALSE(found); // not a node set
        }
        EXPECT_TRUE(LoadRecorder::urls().empty()) << payload << " loaded " << LoadRecorder::urls().front();
    }
    // Internal entities stay references and still read as their text.
    XMLDocument internal = XMLDocument::withXMLString("<!DOCTYPE r [<!ENTITY e \"inner\">]><r>&e;</r>");
    ASSERT_TRUE(internal);
    EXPECT_EQ(internal.rootElement().stringValue(), "inner");
    EXPECT_NE(internal.XMLString().find("<r>&e;</r>"), std::string::npos);
}

TEST(XMLDocument, NeverLoadsAnExternalDTD) {
    testsupport::TemporaryFolder folder;
    writeFile(folder.file("defaults.dtd"), "<!ATTLIST r leaked CDATA \"yes\">");
    const std::string documents[] = {
        "<!DOCTYPE r SYSTEM \"http://127.0.0.1:9/never.dtd\"><r/>",
        "<!DOCTYPE r PUBLIC \"-//X//DTD X//EN\" \"https://example.invalid/x.dtd\"><r/>",
        "<!DOCTYPE r SYSTEM \"" + folder.file("defaults.dtd") + "\"><r/>",
    };
    for (const auto& text : documents) {
        LoadRecorder recorder;
        XMLDocument doc = XMLDocument::withXMLString(text, platform::XMLDocumentTidyXML);
        ASSERT_TRUE(doc) << text;
        EXPECT_FALSE(doc.rootElement().attributeForName("leaked")) << text;
        EXPECT_TRUE(LoadRecorder::urls().empty()) << text;
    }
}

TEST(XMLDocument, SettingTheRootKeepsTheOldOneAliveWhileHeld) {
    XMLElement first("first");
    XMLDocument doc(first);
    XMLElement second("second");
    doc.setRootElement(second);
    EXPECT_EQ(doc.rootElement(), second);
    EXPECT_FALSE(first.parent());
    EXPECT_FALSE(first.rootDocument());
    EXPECT_EQ(second.rootDocument(), doc);
    EXPECT_EQ(first.XMLString(), "<first/>");
    EXPECT_THROW(doc.setRootElement(second), platform::InternalInconsistencyException);
}

TEST(XMLDocument, NestingIsReadWholeUpToTheBoundAndRefusedBeyondIt) {
    auto nested = [](size_t depth) {
        std::string text;
        for (size_t i = 0; i < depth; ++i)
            text += "<e>";
        for (size_t i = 0; i < depth; ++i)
            text += "</e>";
        return text;
    };
    const size_t bound = platform::XMLDocumentMaximumDepth;
    for (unsigned options : {unsigned(platform::XMLNodeOptionsNone), unsigned(platform::XMLDocumentTidyXML)}) {
        SCOPED_TRACE(options);
        Error error;
        XMLDocument whole = XMLDocument::withXMLString(nested(bound), options, &error);
        ASSERT_TRUE(whole) << error.failureReason;
        // The deepest element is there, and writing walks the whole tree.
        XMLNode deepest = whole.rootElement();
        for (size_t level = 1; level < bound; ++level)
            deepest = deepest.childAtIndex(0);
        EXPECT_EQ(deepest.childCount(), 0u);
        const std::string text = whole.rootElement().XMLString();
        EXPECT_EQ(text.size(), 7 * bound - 3); // "<e>" and "</e>" a level, "<e/>" at the bottom

        Error refused;
        EXPECT_FALSE(XMLDocument::withXMLString(nested(bound + 1), options, &refused));
        EXPECT_EQ(refused.code, platform::XMLDocumentTooDeepError);
        EXPECT_EQ(refused.failureReason, "Elements are nested more than 200000 levels deep.");
    }
}

// A handle is the sole one only while no copy of it and no handle to a node of its tree is held.
TEST(XMLDocument, IsTheSoleHandleOnlyWhileNothingElseReachesItsTree) {
    XMLDocument document = XMLDocument::withXMLString("<r a='1'><c>text</c></r>");
    ASSERT_TRUE(document);
    EXPECT_TRUE(document.isSoleHandle());
    EXPECT_FALSE(XMLDocument().isSoleHandle());
    {
        XMLDocument copy = document;
        EXPECT_FALSE(document.isSoleHandle());
    }
    EXPECT_TRUE(document.isSoleHandle());
    const std::vector<std::function<XMLNode(const XMLDocument&)>> holders = {
        [](const XMLDocument& d) { return XMLNode(d.rootElement()); },
        [](const XMLDocument& d) { return d.rootElement().attributeForName("a"); },
        [](const XMLDocument& d) { return d.rootElement().childAtIndex(0).childAtIndex(0); },
    };
    for (size_t i = 0; i < holders.size(); ++i) {
        SCOPED_TRACE(i);
        XMLDocument fresh = XMLDocument::withXMLString("<r a='1'><c>text</c></r>");
        {
            XMLNode held = holders[i](fresh);
            ASSERT_TRUE(held);
            EXPECT_FALSE(fresh.isSoleHandle());
        }
        EXPECT_TRUE(fresh.isSoleHandle());
    }
}
