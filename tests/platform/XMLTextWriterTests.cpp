#include "platform/xml/XMLTextWriter.h"

#include "platform/foundation/Exception.h"
#include "platform/xml/XMLDocument.h"
#include "platform/xml/XMLDocumentBuilder.h"
#include "platform/xml/XMLElement.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using platform::InternalInconsistencyException;
using platform::XMLDocument;
using platform::XMLDocumentBuilder;
using platform::XMLElement;
using platform::XMLNode;
using platform::XMLTextWriter;
using platform::XMLWriter;

namespace {

const std::string xsi = "http://www.w3.org/2001/XMLSchema-instance";

// The same calls made on XMLElement: a tree for XMLDocument to write. A child is linked under its parent
// when it starts, or when it ends (then its attributes and declarations are made before it is in scope).
class ElementRecorder final : public XMLWriter {
public:
    explicit ElementRecorder(bool linkAtEnd) : m_linkAtEnd(linkAtEnd) {}

    void startElement(const std::string& name) override {
        XMLElement element(name);
        if (m_open.empty())
            m_root = element;
        else if (!m_linkAtEnd)
            m_open.back().addChild(element);
        m_open.push_back(element);
    }
    void addAttribute(const std::string& name, const std::string& value, const std::string& URI) override {
        m_open.back().addAttribute(name, value, URI);
    }
    void addNamespace(const std::string& prefix, const std::string& URI) override {
        m_open.back().addNamespace(prefix, URI);
    }
    void addText(const std::string& text) override {
        if (!text.empty())
            m_open.back().addChild(XMLNode::text(text));
    }
    void addElement(const XMLElement& element) override { m_open.back().addChild(element.copy()); }
    void endElement() override {
        XMLElement element = m_open.back();
        m_open.pop_back();
        if (m_linkAtEnd && !m_open.empty())
            m_open.back().addChild(element);
    }

    std::string text() const { return XMLDocument(m_root).XMLData().string(); }

private:
    bool m_linkAtEnd;
    XMLElement m_root;
    std::vector<XMLElement> m_open;
};

std::string written(const std::function<void(XMLWriter&)>& write) {
    XMLTextWriter writer;
    write(writer);
    return writer.data().string();
}

struct Case {
    const char* name;
    std::function<void(XMLWriter&)> write;
    // What XMLElement gives depends on whether an element is in its parent's scope while its attributes come.
    bool topDownOnly = false;
};

std::string everyASCIIByte() {
    std::string bytes;
    for (int c = 1; c < 0x80; ++c)
        bytes += static_cast<char>(c);
    return bytes;
}

// Non-ASCII characters of two, three and four bytes, and bytes that are not UTF-8 at all.
const std::string nonASCII = "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80 \xFF\x80\xC3";

const std::vector<Case>& cases() {
    static const std::vector<Case> table = {
        {"empty root",
         [](XMLWriter& w) {
             w.startElement("document");
             w.endElement();
         }},
        {"every ASCII byte, quotes, CDATA end and non-ASCII in attributes and text",
         [](XMLWriter& w) {
             w.startElement("r");
             w.addAttribute("a", everyASCIIByte());
             w.addAttribute("b", "]]> \"double\" 'single' &amp; " + nonASCII);
             w.addAttribute("c", "\r\n\t \n\n");
             w.addAttribute("empty", "");
             w.addText(everyASCIIByte());
             w.addText("]]> \"double\" 'single' &amp; &#13; " + nonASCII);
             w.endElement();
         }},
        {"each replaced byte and NUL at every place of values and texts of up to 40 bytes, and runs of them",
         [](XMLWriter& w) {
             w.startElement("r");
             const std::string replaced("&<>\r\"\n\t\0", 8);
             for (char byte : replaced)
                 for (size_t length = 1; length <= 40; ++length)
                     for (size_t at = 0; at < length; ++at) {
                         std::string value(length, 'x');
                         value[at] = byte;
                         w.startElement("e");
                         w.addAttribute("a", value);
                         w.addText(value);
                         w.endElement();
                     }
             std::string alternate, runs;
             for (size_t i = 0; i < 40; ++i) {
                 alternate += i % 2 ? 'y' : replaced[i % 7];
                 runs += replaced[i % 7];
             }
             w.startElement("f");
             w.addAttribute("alternate", alternate);
             w.addAttribute("runs", runs);
             w.addText(alternate + runs);
             w.endElement();
             w.endElement();
         }},
        {"a NUL byte ends a value",
         [](XMLWriter& w) {
             w.startElement("r");
             w.addAttribute("a", std::string("before\0after", 12));
             w.startElement("t");
             w.addText(std::string("before\0after", 12));
             w.endElement();
             w.startElement("u");
             w.addText(std::string("\0after", 6)); // a text node all the same: the element is not empty
             w.endElement();
             w.endElement();
         }},
        {"empty and non-empty elements, nested; empty text adds nothing",
         [](XMLWriter& w) {
             w.startElement("outline");
             w.startElement("branch");
             w.addAttribute("uid", "b1");
             w.addText("");
             w.endElement();
             w.startElement("branch");
             w.addAttribute("uid", "b2");
             w.startElement("title");
             w.addText("Caf\xC3\xA9 & <more>");
             w.endElement();
             w.addText("tail");
             w.startElement("branch");
             w.startElement("leaf");
             w.endElement();
             w.addText("");
             w.endElement();
             w.endElement();
             w.addText("\n  ");
             w.startElement("p:x");
             w.endElement();
             w.endElement();
         }},
        {"namespaces declared after attributes, prefixed attributes",
         [](XMLWriter& w) {
             w.startElement("document");
             w.addAttribute("uid", "1");
             w.addAttribute("xsi:noNamespaceSchemaLocation", "contents.xsd", xsi);
             w.addAttribute("p:early", "resolved later"); // no URI: the prefix is declared below
             w.addNamespace("", "urn:default");
             w.addNamespace("xsi", xsi);
             w.addNamespace("p", "urn:p");
             w.startElement("p:item");
             w.addAttribute("p:a", "1", "urn:p");
             w.addAttribute("xsi:type", "t", xsi);
             w.addAttribute("xml:space", "preserve");
             w.addAttribute("xml:lang", "en", "http://www.w3.org/XML/1998/namespace");
             w.addText(" x ");
             w.endElement();
             w.startElement("inner");
             w.addAttribute("q:b", "2", "urn:q"); // declared on the element that uses it
             w.addNamespace("p", "urn:p2");       // shadows the root's
             w.addAttribute("p:c", "3");
             w.startElement("p:leaf");
             w.addAttribute("q:d", "4", "urn:q");
             w.endElement();
             w.endElement();
             w.endElement();
         }},
        {"declarations: by attribute, duplicates, quotes in URIs, the xml prefix",
         [](XMLWriter& w) {
             w.startElement("r");
             w.addAttribute("xmlns:a", "urn:a");
             w.addAttribute("xmlns", "urn:default");
             w.addNamespace("a", "urn:other"); // kept: the first declaration
             w.addNamespace("", "urn:other");
             w.addNamespace("xml", "http://www.w3.org/XML/1998/namespace");
             w.addNamespace("d", "urn:\"double\"");
             w.addNamespace("e", "urn:\"both\"'");
             w.addNamespace("f", "urn:'single' & <angle>");
             w.addNamespace("g", "");
             w.endElement();
         }},
        {"duplicate attributes keep the first value",
         [](XMLWriter& w) {
             w.startElement("r");
             w.addNamespace("x", xsi);
             w.addAttribute("a", "1");
             w.addAttribute("a", "2");
             w.addAttribute("x:t", "1", xsi);
             w.addAttribute("x:t", "2", xsi);
             w.addAttribute("xsi:t", "3", xsi); // the same local name in the same namespace
             w.addAttribute("y:u", "1");        // unresolved until y is declared
             w.addNamespace("y", "urn:y");
             w.addAttribute("z:u", "2", "urn:y");
             w.addAttribute("y:u", "3");
             w.addAttribute("b", "1", "urn:ignored");
             w.addAttribute("b", "2");
             w.startElement("child");
             w.addAttribute("a", "child's own");
             w.addAttribute("x:t", "child's own", xsi);
             w.endElement();
             w.endElement();
         }},
        {"a prefix the element binds to another namespace",
         [](XMLWriter& w) {
             w.startElement("r");
             w.addNamespace("", "urn:2");
             w.addNamespace("s", "urn:2");
             w.startElement("e");
             w.addNamespace("p", "urn:1");
             w.addAttribute("p:x", "by another prefix", "urn:2");
             w.addAttribute("p:y", "by no prefix", "urn:3");
             w.endElement();
             w.endElement();
         },
         true},
        {"parsed subtrees with their own namespaces and comments",
         [](XMLWriter& w) {
             XMLElement extension = XMLElement::withXMLString(
                 "<ext xmlns='urn:ext' xmlns:q='urn:q' q:a='1' title='caf\xC3\xA9 &#9;&quot;'>"
                 "<!-- a note --> <q:b>caf\xC3\xA9 &amp; &#13;</q:b><?pi data?><c xmlns=''/>"
                 "<q:d xmlns:q='urn:q'/></ext>");
             XMLElement redundant = XMLElement::withXMLString("<x:item xmlns:x='urn:x' xmlns:q='urn:q'/>");
             w.startElement("document");
             w.addAttribute("uid", "1");
             w.addElement(extension);
             w.startElement("q:holder");
             w.addNamespace("q", "urn:q");
             w.addElement(extension);
             w.addElement(redundant);
             w.endElement();
             w.addElement(redundant);
             w.endElement();
         }},
        {"an element inside a parsed document without an encoding",
         [](XMLWriter& w) {
             XMLDocument document = XMLDocument::withXMLString("<a xmlns:n='urn:n'><n:b v='caf\xC3\xA9'>"
                                                               "<n:c/></n:b></a>");
             XMLElement inner = document.rootElement().firstElementForName("n:b");
             w.startElement("root");
             w.addNamespace("n", "urn:n");
             w.addElement(inner);
             w.startElement("plain");
             w.addElement(inner);
             w.endElement();
             w.endElement();
         }},
        {"deep and wide",
         [](XMLWriter& w) {
             w.startElement("root");
             for (int i = 0; i < 50; ++i) {
                 w.startElement("branch");
                 w.addAttribute("uid", std::to_string(i));
                 if (i % 3 == 0)
                     w.addText("t" + std::to_string(i));
             }
             for (int i = 0; i < 50; ++i)
                 w.endElement();
             for (int i = 0; i < 100; ++i) {
                 w.startElement(i % 2 ? "a-fairly-long-element-name" : "s");
                 w.endElement();
             }
             w.endElement();
         }},
    };
    return table;
}

// Calls that break the order of XMLWriter.
const std::vector<Case>& misuses() {
    static const std::vector<Case> table = {
        {"attribute after text",
         [](XMLWriter& w) {
             w.startElement("r");
             w.addText("t");
             w.addAttribute("a", "1");
         }},
        {"attribute after a child",
         [](XMLWriter& w) {
             w.startElement("r");
             w.startElement("c");
             w.endElement();
             w.addAttribute("a", "1");
         }},
        {"namespace after an added element",
         [](XMLWriter& w) {
             w.startElement("r");
             w.addElement(XMLElement("c"));
             w.addNamespace("p", "urn:p");
         }},
        {"attribute with nothing open", [](XMLWriter& w) { w.addAttribute("a", "1"); }},
        {"text with nothing open", [](XMLWriter& w) { w.addText(""); }},
        {"element with nothing open", [](XMLWriter& w) { w.addElement(XMLElement("c")); }},
        {"end with nothing open", [](XMLWriter& w) { w.endElement(); }},
        {"end after the root",
         [](XMLWriter& w) {
             w.startElement("r");
             w.endElement();
             w.endElement();
         }},
        {"second root",
         [](XMLWriter& w) {
             w.startElement("r");
             w.endElement();
             w.startElement("s");
         }},
        {"null element",
         [](XMLWriter& w) {
             w.startElement("r");
             w.addElement(XMLElement());
         }},
    };
    return table;
}

} // namespace

TEST(XMLTextWriter, WritesTheBytesThatTheTreeGives) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        const std::string text = written(c.write);
        for (bool linkAtEnd : {false, true}) {
            if (linkAtEnd && c.topDownOnly)
                continue;
            ElementRecorder recorder(linkAtEnd);
            c.write(recorder);
            EXPECT_EQ(text, recorder.text()) << (linkAtEnd ? "linked at the end" : "linked at the start");
        }
    }
}

TEST(XMLTextWriter, WritesTheDeclarationTheRootAndANewline) {
    XMLTextWriter writer;
    writer.reserve(1 << 16);
    writer.startElement("map");
    writer.addAttribute("title", "a\tb\n\"c\"");
    writer.startElement("topic");
    writer.addText("1 < 2\r\n");
    writer.endElement();
    writer.endElement();
    EXPECT_EQ(writer.data().string(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                      "<map title=\"a&#9;b&#10;&quot;c&quot;\"><topic>1 &lt; 2&#13;\n</topic></map>\n");
}

// Each misuse throws; the result is handed over once, and only once the root is closed. `handOver` answers
// whether the result holds something.
template <class Writer, class HandOver> void expectMisuseRefused(HandOver handOver) {
    for (const Case& c : misuses()) {
        SCOPED_TRACE(c.name);
        Writer writer;
        EXPECT_THROW(c.write(writer), InternalInconsistencyException);
    }

    Writer unfinished;
    EXPECT_THROW(handOver(unfinished), InternalInconsistencyException);
    unfinished.startElement("r");
    EXPECT_THROW(handOver(unfinished), InternalInconsistencyException);
    unfinished.endElement();
    EXPECT_TRUE(handOver(unfinished));
    EXPECT_THROW(handOver(unfinished), InternalInconsistencyException); // handed over already
}

TEST(XMLTextWriter, MisuseIsAnInconsistency) {
    expectMisuseRefused<XMLTextWriter>([](XMLTextWriter& writer) { return !writer.data().empty(); });
}

namespace {

// Every node of a tree with its kind, name, namespace, value, declarations and attributes, one a line.
std::string shape(const XMLNode& node, int depth = 0) {
    std::string text = std::string(static_cast<size_t>(depth) * 2, ' ') + std::to_string(int(node.kind())) + " " +
                       node.name() + " {" + node.URI() + "}";
    if (node.kind() != XMLNode::Kind::Element && node.kind() != XMLNode::Kind::Document)
        text += " \"" + node.stringValue() + "\"";
    if (auto element = node.asElement()) {
        for (const auto& [prefix, URI] : element.namespaces())
            text += " xmlns:" + prefix + "=" + URI;
        for (const auto& attribute : element.attributes())
            text += " " + attribute.name() + "{" + attribute.URI() + "}=\"" + attribute.stringValue() + "\"";
    }
    text += "\n";
    for (const auto& child : node.children())
        text += shape(child, depth + 1);
    return text;
}

} // namespace

// The built document writes as the text writer writes the same calls.
TEST(XMLDocumentBuilder, WritesAsTheTextWriterWrites) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        XMLDocumentBuilder builder;
        c.write(builder);
        EXPECT_EQ(builder.document().XMLData().string(), written(c.write));
    }
}

// A document whose prefix is declared on its root, as a converter writes one, is built as its text parses:
// names in their namespace, values as given, adjacent texts joined into one node.
TEST(XMLDocumentBuilder, BuildsTheTreeThatItsTextParsesTo) {
    const auto write = [](XMLWriter& w) {
        w.startElement("p:doc");
        w.addNamespace("p", "urn:p");
        w.addAttribute("Time", "a\tb\r\n\"c\" & <d>");
        w.startElement("p:item");
        w.addAttribute("Id", "1");
        w.addAttribute("Id", "2");
        w.addAttribute("empty", "");
        w.addText("one");
        w.addText("");
        w.addText(" & two\r\n");
        w.startElement("plain");
        w.endElement();
        w.addText("three");
        w.addText("]]>");
        w.endElement();
        w.startElement("p:item");
        w.addText("");
        w.endElement();
        w.endElement();
    };
    XMLDocumentBuilder builder;
    write(builder);
    const XMLDocument built = builder.document();
    const XMLDocument parsed = XMLDocument::withXMLString(written(write));
    ASSERT_TRUE(parsed);
    EXPECT_EQ(shape(built), shape(parsed));
    const auto item = built.rootElement().childAtIndex(0);
    ASSERT_EQ(item.childCount(), 3u);
    EXPECT_EQ(item.childAtIndex(0).stringValue(), "one & two\r\n");
    EXPECT_EQ(item.childAtIndex(2).stringValue(), "three]]>");
}

TEST(XMLDocumentBuilder, MisuseIsAnInconsistency) {
    expectMisuseRefused<XMLDocumentBuilder>(
        [](XMLDocumentBuilder& builder) { return bool(builder.document().rootElement()); });
}
