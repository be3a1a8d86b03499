#include "platform/xml/XMLNode.h"

#include "platform/xml/XMLDocument.h"
#include "platform/xml/XMLElement.h"

#include <gtest/gtest.h>

using platform::Error;
using platform::XMLDocument;
using platform::XMLElement;
using platform::XMLNode;

namespace {

const char* const sample = "<document xmlns:x=\"urn:x\">"
                           "<branch uid=\"a\"><title>Alpha</title><branch uid=\"a1\"/></branch>"
                           "<branch uid=\"b\"><title>Beta</title></branch>"
                           "<x:extra id=\"e\"/>"
                           "</document>";

std::vector<std::string> values(const std::vector<XMLNode>& nodes) {
    std::vector<std::string> result;
    for (const auto& node : nodes)
        result.push_back(node.kind() == XMLNode::Kind::Element
                             ? node.asElement().attributeValue("uid").value_or(node.name())
                             : node.stringValue());
    return result;
}

} // namespace

TEST(XMLNode, XPathQueries) {
    XMLDocument doc = XMLDocument::withXMLString(sample);
    ASSERT_TRUE(doc);
    XMLElement root = doc.rootElement();
    struct Case {
        XMLNode context;
        std::string xpath;
        std::vector<std::string> expected;
    };
    XMLNode branchA = root.firstElementForName("branch");
    const Case cases[] = {
        {doc, "//branch", {"a", "a1", "b"}},
        {doc, "/document/branch[@uid='b']/title", {"title"}},
        {root, "branch", {"a", "b"}},
        {branchA, "branch", {"a1"}},
        {branchA, "..", {"document"}},
        {branchA, "/document", {"document"}},
        {root, "branch/@uid", {"a", "b"}},
        {root, "branch/title/text()", {"Alpha", "Beta"}},
        {root, "x:extra", {"x:extra"}}, // prefix declared in scope
        {root, "nothing", {}},
    };
    for (const auto& c : cases) {
        Error error;
        auto nodes = c.context.nodesForXPath(c.xpath, &error);
        ASSERT_TRUE(nodes) << c.xpath << ": " << error.localizedDescription();
        EXPECT_EQ(values(*nodes), c.expected) << c.xpath;
    }
    auto attributes = root.nodesForXPath("branch/@uid");
    ASSERT_EQ(attributes->size(), 2u);
    EXPECT_EQ((*attributes)[0].kind(), XMLNode::Kind::Attribute);
    EXPECT_EQ((*attributes)[0].parent(), branchA);
}

TEST(XMLNode, XPathWithRegisteredNamespacesAndErrors) {
    XMLDocument doc = XMLDocument::withXMLString("<a:root xmlns:a=\"urn:a\"><a:item/><item/></a:root>");
    auto found = doc.nodesForXPath("/z:root/z:item", {{"z", "urn:a"}});
    ASSERT_TRUE(found);
    EXPECT_EQ(found->size(), 1u);

    const std::string bad[] = {"//[", "unknown:item", "count(//item)", ""};
    for (const auto& xpath : bad) {
        Error error;
        EXPECT_FALSE(doc.nodesForXPath(xpath, &error)) << xpath;
        EXPECT_EQ(error.domain, "NSXMLParserErrorDomain") << xpath;
        EXPECT_FALSE(error.description.empty()) << xpath;
    }
    EXPECT_FALSE(XMLNode().nodesForXPath("/"));
}

TEST(XMLNode, HandlesOutliveTheirDocument) {
    XMLElement branch;
    XMLNode title;
    XMLNode uid;
    {
        XMLDocument doc = XMLDocument::withXMLString(sample);
        branch = doc.rootElement().firstElementForName("branch");
        title = (*branch.nodesForXPath("title/text()"))[0];
        uid = branch.attributeForName("uid");
    }
    // The document's storage lives on while handles into it do.
    EXPECT_EQ(title.stringValue(), "Alpha");
    EXPECT_EQ(branch.rootDocument().rootElement().name(), "document");
    EXPECT_EQ(uid.stringValue(), "a");
}

TEST(XMLNode, DetachedNodesLiveOnAndMoveBetweenDocuments) {
    XMLDocument source = XMLDocument::withXMLString(sample);
    XMLDocument target = XMLDocument::withXMLString("<target/>");
    XMLElement branch = source.rootElement().firstElementForName("branch");
    XMLNode uid = branch.attributeForName("uid");
    XMLNode text = (*branch.nodesForXPath("title/text()"))[0];

    branch.detach();
    EXPECT_FALSE(branch.parent());
    EXPECT_FALSE(branch.rootDocument());
    source = XMLDocument(); // the old document goes away
    target.rootElement().addChild(branch);
    EXPECT_EQ(branch.rootDocument(), target);
    EXPECT_EQ(text.stringValue(), "Alpha");
    EXPECT_EQ(uid.parent(), branch);
    EXPECT_EQ(target.rootElement().XMLString(),
              "<target><branch uid=\"a\"><title>Alpha</title><branch uid=\"a1\"/></branch></target>");

    // A removed attribute or child keeps its value while held.
    branch.removeAttributeForName("uid");
    EXPECT_EQ(uid.stringValue(), "a");
    EXPECT_FALSE(uid.parent());
    XMLNode title = branch.childAtIndex(0);
    branch.setStringValue("replaced");
    EXPECT_EQ(title.XMLString(), "<title>Alpha</title>");
    EXPECT_EQ(target.XMLString(platform::XMLNodeOmitDeclaration), "<target><branch>replaced</branch></target>\n");
}

// Parsed names and short texts live in the document's dictionary; a tree moved out takes its own copies, so that
// changing or freeing it after the document has gone frees nothing twice.
TEST(XMLNode, TreesMovedOutOfAParsedDocumentOwnTheirStrings) {
    XMLDocument source = XMLDocument::withXMLString("<r><e k=\"ab\">\n  <t>xy</t>\n</e><f/></r>");
    XMLElement e = source.rootElement().firstElementForName("e");
    XMLNode k = e.attributeForName("k");
    e.detach();
    source = XMLDocument();
    EXPECT_EQ(e.XMLString(), "<e k=\"ab\">\n  <t>xy</t>\n</e>");
    k.setStringValue("changed");
    e.firstElementForName("t").setStringValue("z");
    XMLDocument target = XMLDocument::withXMLString("<target/>");
    target.rootElement().addChild(e);
    EXPECT_EQ(target.rootElement().XMLString(), "<target><e k=\"changed\">\n  <t>z</t>\n</e></target>");
    e.detach();
    e.setName("renamed");
    EXPECT_EQ(e.XMLString(), "<renamed k=\"changed\">\n  <t>z</t>\n</renamed>");
}

// The text of elements and attributes is the same whether the document is parsed whole or handed over a child at a
// time (which keeps short texts inside their nodes).
TEST(XMLNode, TextsReadTheSameParsedWholeOrHandedOver) {
    const struct {
        const char* element;
        const char* text;
        const char* attribute;
    } cases[] = {
        {"<e/>", "", nullptr},
        {"<e a=\"\"/>", "", ""},
        {"<e a=\"1\">x</e>", "x", "1"},
        {"<e a=\"preserve\">A longer title than sixteen bytes</e>", "A longer title than sixteen bytes", "preserve"},
        {"<e a=\"a&amp;b &#x41;\">&lt;tag&gt; &amp; more</e>", "<tag> & more", "a&b A"},
        {"<e><![CDATA[<raw>]]></e>", "<raw>", nullptr},
        {"<e>one<![CDATA[two]]>three</e>", "onetwothree", nullptr},
        {"<e>a<i>b<j>c</j></i>d<!--not text--></e>", "abcd", nullptr},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.element);
        const std::string text = std::string("<r>") + test.element + "</r>";
        XMLDocument whole = XMLDocument::withXMLString(text);
        ASSERT_TRUE(whole);
        std::vector<XMLElement> kept;
        XMLDocument streamed = XMLDocument::withData(platform::Data(text), platform::XMLNodeOptionsNone, nullptr,
                                                     [&](const XMLElement& child) {
                                                         kept.push_back(child);
                                                         return true;
                                                     });
        ASSERT_TRUE(streamed);
        ASSERT_EQ(kept.size(), 1u);
        // The child handed over lives on in another document once its own has gone.
        streamed = XMLDocument();
        XMLDocument target = XMLDocument::withXMLString("<target/>");
        target.rootElement().addChild(kept.front());
        for (const XMLElement& element : {whole.rootElement().childElements().front(), kept.front()}) {
            EXPECT_EQ(element.stringValue(), test.text);
            EXPECT_EQ(element.attributeValue("a"), test.attribute ? std::optional<std::string>(test.attribute)
                                                                  : std::nullopt);
        }
        EXPECT_EQ(kept.front().XMLString(), whole.rootElement().childElements().front().XMLString());
    }
}

TEST(XMLNode, MovedTreesKeepTheirNamespaces) {
    XMLDocument source = XMLDocument::withXMLString(
        "<a xmlns:p=\"urn:p\" xml:lang=\"en\"><p:b xml:space=\"preserve\" p:k=\"v\"><p:c/></p:b></a>");
    XMLElement b = source.rootElement().firstElementForName("p:b");
    b.detach();
    source = XMLDocument();
    EXPECT_EQ(b.XMLString(), "<p:b xmlns:p=\"urn:p\" xml:space=\"preserve\" p:k=\"v\"><p:c/></p:b>");

    XMLElement holder("q:holder", "urn:p");
    XMLDocument target(holder);
    holder.addChild(b);
    holder.addChild(XMLElement("q:other", "urn:other"));
    EXPECT_EQ(target.rootElement().XMLString(),
              "<q:holder xmlns:q=\"urn:p\"><p:b xmlns:p=\"urn:p\" xml:space=\"preserve\" p:k=\"v\"><p:c/></p:b>"
              "<q:other xmlns:q=\"urn:other\"/></q:holder>");
    auto found = target.nodesForXPath("//z:c", {{"z", "urn:p"}});
    ASSERT_TRUE(found);
    EXPECT_EQ(found->size(), 1u);
    EXPECT_EQ(b.attributeForLocalNameURI("space", "http://www.w3.org/XML/1998/namespace").stringValue(), "preserve");
}

TEST(XMLNode, CopiesAreIndependent) {
    XMLDocument doc = XMLDocument::withXMLString("<w:a xmlns:w=\"urn:w\"><w:b k=\"v\">t</w:b></w:a>");
    XMLNode b = doc.rootElement().childAtIndex(0);
    XMLElement copy = b.copy().asElement();
    ASSERT_TRUE(copy);
    EXPECT_FALSE(copy.parent());
    EXPECT_EQ(copy.XMLString(), "<w:b xmlns:w=\"urn:w\" k=\"v\">t</w:b>");
    copy.setAttribute("k", "changed");
    EXPECT_EQ(*b.asElement().attributeValue("k"), "v");
    XMLNode docCopy = doc.copy();
    EXPECT_EQ(docCopy.kind(), XMLNode::Kind::Document);
    EXPECT_EQ(docCopy.XMLString(), doc.XMLString());
}

TEST(XMLNode, KindsAndNames) {
    XMLDocument doc = XMLDocument::withXMLString("<?pi data?><r a=\"1\"><![CDATA[c]]><!--n--></r>");
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc.kind(), XMLNode::Kind::Document);
    EXPECT_EQ(doc.childAtIndex(0).kind(), XMLNode::Kind::ProcessingInstruction);
    EXPECT_EQ(doc.childAtIndex(0).name(), "pi");
    XMLElement r = doc.rootElement();
    EXPECT_EQ(r.parent(), doc);
    EXPECT_EQ(r.childAtIndex(0).kind(), XMLNode::Kind::Text);
    EXPECT_EQ(r.childAtIndex(1).kind(), XMLNode::Kind::Comment);
    EXPECT_EQ(r.childAtIndex(1).stringValue(), "n");
    EXPECT_EQ(r.attributeForName("a").kind(), XMLNode::Kind::Attribute);
    EXPECT_TRUE(r.attributeForName("a").children().empty());
    EXPECT_EQ(XMLNode().kind(), XMLNode::Kind::Invalid);
    EXPECT_FALSE(r.childAtIndex(0).asElement());
}
