#include "platform/xml/XMLElement.h"

#include "platform/foundation/Exception.h"
#include "platform/xml/XMLDocument.h"

#include <gtest/gtest.h>

using platform::XMLDocument;
using platform::XMLElement;
using platform::XMLNode;

namespace {

std::vector<std::string> names(const std::vector<XMLNode>& nodes) {
    std::vector<std::string> result;
    for (const auto& node : nodes)
        result.push_back(node.kind() == XMLNode::Kind::Text ? "#" + node.stringValue() : node.name());
    return result;
}

} // namespace

TEST(XMLElement, AddingAnExistingAttributeKeepsTheFirstValue) {
    XMLElement e("node");
    EXPECT_TRUE(e.addAttribute("uid", "1"));
    EXPECT_TRUE(e.addAttribute("title", "t"));
    EXPECT_FALSE(e.addAttribute("uid", "2"));
    EXPECT_EQ(*e.attributeValue("uid"), "1");

    e.setAttribute("uid", "3");
    e.setAttribute("new", "n");
    EXPECT_EQ(*e.attributeValue("uid"), "3");
    EXPECT_EQ(names(e.attributes()), (std::vector<std::string>{"uid", "title", "new"}));

    e.removeAttributeForName("title");
    e.removeAttributeForName("absent");
    EXPECT_FALSE(e.attributeForName("title"));
    EXPECT_FALSE(e.attributeValue("title"));
    EXPECT_EQ(e.XMLString(), "<node uid=\"3\" new=\"n\"/>");
    EXPECT_EQ(e.attributeForName("uid").XMLString(), "uid=\"3\"");

    e.setAttribute("empty", "");
    EXPECT_EQ(*e.attributeValue("empty"), "");
}

TEST(XMLElement, AttributeValuesAreLiteral) {
    XMLElement e("a");
    e.addAttribute("v", "&amp; <x> \"q\"");
    EXPECT_EQ(*e.attributeValue("v"), "&amp; <x> \"q\"");
    e.attributeForName("v").setStringValue("&lt;");
    EXPECT_EQ(e.attributeForName("v").stringValue(), "&lt;");
    EXPECT_EQ(e.XMLString(), "<a v=\"&amp;lt;\"/>");
    e.setStringValue("&amp;");
    EXPECT_EQ(e.stringValue(), "&amp;");
}

TEST(XMLElement, NamespacesAndPrefixedNames) {
    const std::string xsi = "http://www.w3.org/2001/XMLSchema-instance";
    XMLElement root("document");
    root.addAttribute("uid", "1");
    root.addAttribute("xmlns:xsi", xsi);
    root.addAttribute("xsi:noNamespaceSchemaLocation", "contents.xsd");
    EXPECT_EQ(root.XMLString(),
              "<document xmlns:xsi=\"" + xsi + "\" uid=\"1\" xsi:noNamespaceSchemaLocation=\"contents.xsd\"/>");
    XMLNode location = root.attributeForName("xsi:noNamespaceSchemaLocation");
    ASSERT_TRUE(location);
    EXPECT_EQ(location.localName(), "noNamespaceSchemaLocation");
    EXPECT_EQ(location.prefix(), "xsi");
    EXPECT_EQ(location.URI(), xsi);
    EXPECT_EQ(root.attributeForLocalNameURI("noNamespaceSchemaLocation", xsi), location);

    // A prefixed child without a URI takes the namespace in force where it is added; one with a URI
    // declared above does not repeat the declaration.
    const std::string w = "urn:w";
    XMLElement body("w:body", w);
    EXPECT_EQ(body.prefix(), "w");
    EXPECT_EQ(body.localName(), "body");
    XMLElement p("w:p");
    EXPECT_EQ(p.URI(), "");
    body.addChild(p);
    EXPECT_EQ(p.URI(), w);
    p.addChild(XMLElement("w:r", w));
    EXPECT_EQ(body.XMLString(), "<w:body xmlns:w=\"urn:w\"><w:p><w:r/></w:p></w:body>");
    EXPECT_EQ(body.elementsForLocalNameURI("p", w).size(), 1u);
    EXPECT_EQ(body.elementsForName("w:p").size(), 1u);

    // Detached, the element declares what it used from its former ancestors.
    p.detach();
    EXPECT_EQ(p.XMLString(), "<w:p xmlns:w=\"urn:w\"><w:r/></w:p>");
    EXPECT_EQ(body.XMLString(), "<w:body xmlns:w=\"urn:w\"/>");

    XMLElement plain("item", "urn:default");
    EXPECT_EQ(plain.XMLString(), "<item xmlns=\"urn:default\"/>");
    EXPECT_EQ(plain.namespaces(), (std::vector<std::pair<std::string, std::string>>{{"", "urn:default"}}));
}

TEST(XMLElement, ChildrenInOrder) {
    XMLElement e("list");
    e.addChild(XMLElement("a"));
    e.addChild(XMLNode::text("t1"));
    e.addChild(XMLNode::text("t2")); // adjacent text nodes stay two nodes
    e.insertChild(XMLElement("first"), 0);
    e.insertChild(XMLElement("b"), 4);
    e.addChild(XMLNode::comment("c"));
    EXPECT_EQ(names(e.children()), (std::vector<std::string>{"first", "a", "#t1", "#t2", "b", ""}));
    EXPECT_EQ(e.childCount(), 6u);
    EXPECT_EQ(e.childAtIndex(4).name(), "b");
    EXPECT_EQ(e.childAtIndex(4).index(), 4u);
    EXPECT_FALSE(e.childAtIndex(6));
    EXPECT_EQ(e.childElements().size(), 3u);
    EXPECT_EQ(e.stringValue(), "t1t2");

    e.removeChildAtIndex(0);
    e.removeChild(e.childAtIndex(1));
    EXPECT_EQ(e.XMLString(), "<list><a/>t2<b/><!--c--></list>");
    EXPECT_THROW(e.insertChild(XMLElement("x"), 9), platform::InternalInconsistencyException);
    EXPECT_THROW(e.removeChildAtIndex(4), platform::InternalInconsistencyException);

    e.setStringValue("only text");
    EXPECT_EQ(e.XMLString(), "<list>only text</list>");
    e.setStringValue("");
    EXPECT_EQ(e.childCount(), 0u);
}

TEST(XMLElement, RemovingAllButElementsOfOneName) {
    // Parsed with a dictionary and a namespace, as opened files are: the kept and removed nodes keep their names.
    auto doc = XMLDocument::withXMLString("<branch xmlns:x='urn:x' level='1'>text<title>T</title><!--c-->"
                                          "<branch><title>A</title></branch><x:branch/><note><title>N</title></note>"
                                          "<branch/></branch>");
    XMLElement root = doc.rootElement();
    XMLElement note = root.firstElementForName("note"); // a handle keeps the removed note whole
    root.removeChildrenExceptElementsNamed("branch");
    EXPECT_EQ(root.XMLString(), "<branch xmlns:x=\"urn:x\" level=\"1\"><branch><title>A</title></branch><branch/>"
                                "</branch>");
    EXPECT_FALSE(note.parent());
    EXPECT_EQ(note.XMLString(), "<note><title>N</title></note>");
    root.firstElementForName("branch").removeChildrenExceptElementsNamed("branch");
    EXPECT_EQ(root.XMLString(), "<branch xmlns:x=\"urn:x\" level=\"1\"><branch/><branch/></branch>");
    XMLElement().removeChildrenExceptElementsNamed("branch"); // a null handle: nothing
}

// A removed subtree is freed only when no handle refers into it: a handle anywhere in it, an attribute, a text, a
// node deep in a later sibling, keeps the whole subtree, readable from that handle.
TEST(XMLElement, ARemovedSubtreeLivesOnWhileAHandleReachesIntoIt) {
    const std::string subtree = "<s a=\"1\"><x><y b=\"2\">t</y></x><z><w c=\"3\"/></z>end</s>";
    const char* const paths[] = {"/r/s", "/r/s/@a", "/r/s/x/y", "/r/s/x/y/@b", "/r/s/x/y/text()", "/r/s/z/w",
                                 "/r/s/z/w/@c", "/r/s/text()", "/r/s/z"};
    for (const char* path : paths) {
        SCOPED_TRACE(path);
        auto doc = XMLDocument::withXMLString("<r><k/>" + subtree + "<k/></r>");
        XMLNode held = (*doc.nodesForXPath(path)).at(0);
        const std::string value = held.XMLString();
        doc.rootElement().removeChildrenExceptElementsNamed("k");
        EXPECT_EQ(doc.rootElement().XMLString(), "<r><k/><k/></r>");
        EXPECT_EQ(held.XMLString(), value);
        XMLNode top = held.kind() == XMLNode::Kind::Attribute ? held.parent() : held;
        for (XMLNode above = top; above; above = above.parent())
            top = above;
        EXPECT_EQ(top.XMLString(), subtree);
    }
}

TEST(XMLElement, AddingAChildThatHasAParentIsAnInconsistency) {
    XMLElement parent("p");
    XMLElement child("c");
    parent.addChild(child);
    XMLElement other("o");
    EXPECT_THROW(other.addChild(child), platform::InternalInconsistencyException);
    EXPECT_THROW(child.addChild(parent), platform::InternalInconsistencyException); // would make a cycle
    EXPECT_THROW(parent.addChild(parent.attributeForName("x")), platform::InternalInconsistencyException);
    child.detach();
    other.addChild(child);
    EXPECT_EQ(child.parent(), other);
}

TEST(XMLElement, ParsesAStandaloneElement) {
    platform::Error error;
    XMLElement e = XMLElement::withXMLString("<style ref='x'><font size='12'/></style>", &error);
    ASSERT_TRUE(e);
    EXPECT_FALSE(e.parent());
    EXPECT_EQ(e.firstElementForName("font").attributeValue("size"), "12");
    EXPECT_FALSE(XMLElement::withXMLString("<style>", &error));
    EXPECT_FALSE(error.failureReason.empty());

    XMLDocument doc(e);
    EXPECT_EQ(doc.rootElement(), e);
}

TEST(XMLElement, RenamingKeepsTheContent) {
    XMLElement e("node");
    e.addAttribute("uid", "7");
    e.addChild(XMLElement("child"));
    e.setName("picture");
    EXPECT_EQ(e.XMLString(), "<picture uid=\"7\"><child/></picture>");
}
