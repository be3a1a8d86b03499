/*
 * Checks the XML wrapper classes on small documents held in strings: building and editing trees,
 * parsing, writing, XPath queries and XSLT. A test usually parses text into a document, walks or
 * changes its elements, and compares the text written back. Misuse is checked through the text of
 * the raised error. Where xmllint or xsltproc is installed, results are also compared with theirs.
 * Nodes come in two states the tests tell apart by _xmlPtr: bound to a tree, or unbound with a
 * null pointer.
 */
#include "CoreTestSupport.h"

#include "core/CLError.h"
#include "core/CLException.h"
#include "core/CLMutableArray.h"
#include "core/CLMutableData.h"
#include "core/CLMutableDictionary.h"
#include "core/CLNumber.h"
#include "core/XMLDocument.h"
#include "core/XMLElement.h"
#include "support/TestSupport.h"

#include <fstream>

namespace {

class XMLTest : public CoreTest {};

// The document comes back autoreleased, so callers do not release it and must retain a node they
// want to keep past its document. Text that cannot be parsed gives null, with the reason in error
// when the caller passed one.
XMLDocument* parse(const std::string& text, CLError** error = nullptr) {
    CLData* data = CLData::dataWithBytesLength(text.data(), text.size());
    XMLDocument* document = XMLDocument::alloc()->initWithDataOptionsError(data, 0, error);
    return document ? document->autorelease() : nullptr;
}

// The string from XMLStringWithOptions belongs to the caller, so it is copied and released here.
// With options 0 the text has no added line breaks; 1 indents it.
std::string xmlText(XMLNode* node, uint64_t options = 0) {
    CLString* text = node->XMLStringWithOptions(options);
    std::string result = text->UTF8String();
    text->release();
    return result;
}

std::string dataText(CLData* data) {
    // Built with the length, since the bytes need not end in a zero.
    return std::string(static_cast<const char*>(data->bytes()), data->length());
}

// The numbers in the XPath tests come from this text. It has three w:p, two directly in the body
// and one in the table cell, and three w:r, one in the first paragraph and two in the second. The
// prefix inner is declared on w:tbl, not on the root, and the line breaks between elements are
// text nodes that child lookups must skip.
const char* kWordPart = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                        "<w:document xmlns:a=\"urn:a\" xmlns:r=\"urn:r\" "
                        "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">\n"
                        "  <w:body>\n"
                        "    <w:p><w:r><w:t>one</w:t></w:r></w:p>\n"
                        "    <!-- a comment -->\n"
                        "    <w:p><w:r><w:t>two</w:t></w:r><w:r><w:t>three</w:t></w:r></w:p>\n"
                        "    <w:tbl xmlns:inner=\"urn:inner\"><w:tr><w:tc><w:p><inner:x/></w:p></w:tc></w:tr></w:tbl>\n"
                        "  </w:body>\n"
                        "</w:document>\n";

} // namespace

TEST_F(XMLTest, UnboundAttributesAndValues) {
    XMLNode* attribute = XMLNode::attributeWithNameStringValue("r:id", "rId5");
    // An attribute made on its own has no tree node behind it, yet answers with its name and
    // value.
    EXPECT_EQ(attribute->_xmlPtr(), nullptr);
    EXPECT_STREQ(attribute->name()->UTF8String(), "r:id");
    EXPECT_STREQ(attribute->stringValue()->UTF8String(), "rId5");

    XMLElement* element = XMLNode::elementWithName("w:p");
    // Takes plain text, not markup: the ampersand is escaped when written and read back as it was
    // set.
    element->setStringValue("a & b");
    EXPECT_EQ(xmlText(element), "<w:p>a &amp; b</w:p>");
    EXPECT_STREQ(element->stringValue()->UTF8String(), "a & b");
    element->addChild(XMLNode::elementWithNameStringValue("x", "more"));
    // The value is the element's own text. The "more" inside the child x does not become part of
    // it.
    EXPECT_STREQ(element->stringValue()->UTF8String(), "a & b");
    // Child 0 of the body is the first paragraph, although a line break and spaces stand before it
    // in the text.
    EXPECT_STREQ(parse(kWordPart)->rootElement()->firstElementForName("w:body")->childAtIndex(0)->name()->UTF8String(),
                 "w:p");

    // The plus sign turns each lambda into a plain function pointer; without it the three would
    // have different types and could not share one list.
    for (auto make : {+[] { XMLNode::textWithStringValue("t"); }, +[] { XMLNode::commentWithStringValue("c"); },
                      +[] { XMLNode::processingInstructionWithNameStringValue("p", "v"); }})
        EXPECT_TRUE(isAssertion(raisedText(make), "unsupported xml node kind"));
}

TEST_F(XMLTest, ChildrenSkipTextCommentsCDATAAndProcessingInstructions) {
    // Places each kind of skipped node between the elements a and b: text, a comment, CDATA, a
    // processing instruction and an entity reference. Children, indexes and siblings then see a
    // and b alone.
    XMLDocument* document = parse("<!DOCTYPE r [<!ENTITY e \"entity text\">]>"
                                  "<r>text<a/>more<!-- c --><![CDATA[raw]]><?pi data?>&e;<b/>tail</r>");
    ASSERT_NE(document, nullptr);
    XMLElement* root = document->rootElement();
    EXPECT_EQ(root->childCount(), 2u);
    EXPECT_STREQ(root->childAtIndex(1)->name()->UTF8String(), "b");
    // Compares addresses, so asking twice for the same node must give the same wrapper object.
    EXPECT_EQ(root->childAtIndex(0)->nextSibling(), root->childAtIndex(1));
    EXPECT_EQ(root->childAtIndex(1)->nextSibling(), nullptr);
    EXPECT_EQ(root->childAtIndex(1)->index(), 1u);
    // Index 1 counts elements only. The new n therefore lands directly before b, behind the
    // skipped nodes that follow a.
    root->insertChildAtIndex(XMLNode::elementWithName("n"), 1);
    EXPECT_EQ(xmlText(root), "<r>text<a/>more<!-- c --><![CDATA[raw]]><?pi data?>&e;<n/><b/>tail</r>");
    // The document type declaration does not count as a child of the document.
    EXPECT_EQ(document->children()->count(), 1u);
    EXPECT_EQ(document->rootElement(), root);
}

TEST_F(XMLTest, LookupsAndAttributes) {
    XMLElement* root = parse("<r xmlns:w=\"urn:w\" w:val=\"parsed\" empty=\"\"><a/><b/><a/></r>")->rootElement();
    EXPECT_EQ(root->elementsForName("a")->count(), 2u);
    EXPECT_EQ(root->elementsForName("z")->count(), 0u);
    EXPECT_EQ(root->firstElementForName("z"), nullptr);
    EXPECT_STREQ(root->stringValueForAttributeName("absent", "default")->UTF8String(), "default");
    EXPECT_EQ(root->stringValueForAttributeName("absent"), nullptr);
    // The default stands in for an absent attribute, not for an empty one.
    EXPECT_STREQ(root->stringValueForAttributeName("empty", "default")->UTF8String(), "");
    root->setStringValueForAttributeName("1", "k");
    // Setting the same name again replaces the value, so a lookup gives "2".
    root->setStringValueForAttributeName("2", "k");
    EXPECT_STREQ(root->stringValueForAttributeName("k")->UTF8String(), "2");
    root->addAttribute(XMLNode::attributeWithNameStringValue("w:val", "added"));
    EXPECT_EQ(root->attributes()->count(), 4u);
    XMLElement* other = XMLNode::elementWithName("o");
    // k still belongs to root. An attribute with a parent is refused instead of being moved over.
    EXPECT_EQ(raisedText([&] { other->addAttribute(root->attributeForName("k")); }),
              invalidArgument("attribute->parent() == NULL"));
    // An element in the list of attributes is refused, as the array itself does not check what it
    // holds.
    EXPECT_TRUE(isAssertion(raisedText([&] { root->setAttributes(CLArray::arrayWithObject(root)); }),
                            "setAttributes receive broken object as attribute"));

    XMLElement* child = static_cast<XMLElement*>(root->childAtIndex(0));
    // The root already declares w with this address, and the namespace object given to the child
    // stays unbound.
    XMLNode* ns = XMLNode::namespaceWithNameStringValue("w", "urn:w");
    child->addNamespace(ns);
    EXPECT_EQ(ns->_xmlPtr(), nullptr);
    XMLElement* fresh = XMLNode::elementWithName("f");
    fresh->addNamespace(XMLNode::namespaceWithNameStringValue("x", "urn:x"));
    // On an element without a parent, too, the added namespace shows up neither in the list nor by
    // its prefix.
    EXPECT_EQ(fresh->namespaces()->count(), 0u);
    EXPECT_EQ(fresh->namespaceForPrefix("x"), nullptr);
    // The second child already hangs under root; it would have to be detached before it can be
    // added elsewhere.
    EXPECT_EQ(raisedText([&] { child->addChild(root->childAtIndex(1)); }), invalidArgument("el->parent() == NULL"));
}

TEST_F(XMLTest, AttributeValuesStayLiteralWhenRewritten) {
    // Several values look like markup that is already escaped. They must be kept as they are:
    // "&amp;" is five characters of text, is written with its ampersand escaped again, and reads
    // back as the same five.
    const char* values[] = {"R&D", "a &lt; b", "&amp;", "x < y > z", "&#65;", "\"q\" 'a'", "&unknown;", ""};
    for (const char* value : values) {
        XMLElement* root = parse("<r k=\"old\"/>")->rootElement();
        // k exists and n does not, so both ways are covered, changing an attribute and creating
        // one.
        root->setStringValueForAttributeName(value, "k");
        root->setStringValueForAttributeName(value, "n");
        EXPECT_STREQ(root->stringValueForAttributeName("k")->UTF8String(), value);
        EXPECT_STREQ(root->stringValueForAttributeName("n")->UTF8String(), value);
        // Writes and parses again, which shows a missing or a doubled escape that the object in
        // memory would hide.
        XMLElement* reread = parse(xmlText(root))->rootElement();
        EXPECT_STREQ(reread->stringValueForAttributeName("k")->UTF8String(), value) << xmlText(root);
        EXPECT_STREQ(reread->stringValueForAttributeName("n")->UTF8String(), value) << xmlText(root);
    }
}

TEST_F(XMLTest, ElementIsNeverAddedUnderItself) {
    XMLElement* top = XMLNode::elementWithName("top");
    XMLElement* middle = XMLNode::elementWithName("middle");
    XMLElement* bottom = XMLNode::elementWithName("bottom");
    top->addChild(middle);
    middle->addChild(bottom);
    // top is the child in each case because it has no parent. That leaves the descendant check as
    // the one to refuse it: under bottom and middle it would become its own ancestor, and in the
    // last case its own parent.
    struct Case {
        XMLElement* parent;
        XMLElement* child;
    } cases[] = {{bottom, top}, {middle, top}, {top, top}};
    for (const Case& c : cases) {
        EXPECT_EQ(raisedText([&] { c.parent->addChild(c.child); }), invalidArgument("!isDescendant(self, el)"));
        EXPECT_EQ(raisedText([&] { c.parent->setChildren(CLArray::arrayWithObject(c.child)); }),
                  invalidArgument("!isDescendant(self, el)"));
    }
    // The refused calls must have changed nothing. For setChildren this means checking the new
    // list before the old children go.
    EXPECT_EQ(xmlText(top), "<top><middle><bottom/></middle></top>");
}

TEST_F(XMLTest, DetachCopyAndRemove) {
    XMLDocument* document = parse("<r xmlns:w=\"urn:w\"><w:a k=\"v\"><w:b/></w:a><c/></r>");
    XMLElement* root = document->rootElement();
    // Retained before the removal, because the parent's hold ends there and the element is used
    // further on.
    XMLElement* a = static_cast<XMLElement*>(root->childAtIndex(0)->retain());
    root->removeChildAtIndex(0);
    EXPECT_EQ(root->childCount(), 1u);
    EXPECT_EQ(a->parent(), nullptr);
    // The prefix w was declared on the root. The detached element gets its own declaration, as its
    // names would have no meaning without one.
    EXPECT_EQ(xmlText(a), "<w:a xmlns:w=\"urn:w\" k=\"v\"><w:b/></w:a>");
    // A shallow copy leaves out attributes and children but keeps the namespace declaration its
    // own name needs.
    XMLElement* shallow = a->copyNode(false);
    EXPECT_EQ(xmlText(shallow), "<w:a xmlns:w=\"urn:w\"/>");
    shallow->release();
    root->addChild(a);
    a->release();
    // Added again, the element goes to the end, behind c. The declaration it gained stays,
    // although the root declares the same one.
    EXPECT_EQ(xmlText(root), "<r xmlns:w=\"urn:w\"><c/><w:a xmlns:w=\"urn:w\" k=\"v\"><w:b/></w:a></r>");
    EXPECT_EQ(raisedText([&] {
                  // These two lookups must pass quietly, even for a name root does not have. The
                  // expected text belongs to the detach of an element without a parent.
                  root->attributes();
                  root->attributeForName("k");
                  XMLNode::elementWithName("x")->detach();
              }),
              invalidArgument("parentEl"));
    // Copying works for elements; an attribute is refused.
    EXPECT_EQ(raisedText([&] { a->attributeForName("k")->copyNode(true); }),
              invalidArgument("_kind == XMLElementKind"));
    // The root element cannot be taken out of its document this way.
    EXPECT_EQ(raisedText([&] { root->detach(); }), invalidArgument("x"));
    // A document made empty has no tree behind it, and asking for its root raises instead of
    // giving null.
    EXPECT_EQ(raisedText([] { XMLNode::document()->rootElement(); }), invalidArgument("_xmlPtr"));
}

TEST_F(XMLTest, NodesOutliveTheirDocument) {
    XMLElement* kept = nullptr;
    XMLNode* attribute = nullptr;
    {
        // Created without the parse helper, so that the test owns the document and the release
        // below ends it at a known moment.
        XMLDocument* document = XMLDocument::alloc()->initWithDataOptionsError(
            CLData::dataWithBytesLength("<r><a k=\"v\"/></r>", 18), 0, nullptr);
        kept = static_cast<XMLElement*>(document->rootElement()->childAtIndex(0)->retain());
        attribute = kept->attributeForName("k")->retain();
        document->release();
    }
    // The wrappers live on through their own holds, but are cut off from the tree that went with
    // the document, so their pointers are null.
    EXPECT_EQ(kept->_xmlPtr(), nullptr);
    EXPECT_EQ(attribute->_xmlPtr(), nullptr);
    kept->release();
    attribute->release();
}

TEST_F(XMLTest, ParsingOutput) {
    // Two literals, because the letter b is a hexadecimal digit and would become part of the
    // escape. The form feed is not allowed in XML 1.0; it is read as a space, so the text still
    // parses.
    XMLDocument* cleaned = parse("<r>a\x0C"
                                 "b caf\xC3\xA9</r>");
    ASSERT_NE(cleaned, nullptr);
    EXPECT_STREQ(cleaned->rootElement()->stringValue()->UTF8String(), "a b caf\xC3\xA9");
    CLError* error = nullptr;
    EXPECT_EQ(parse("not xml at all", &error), nullptr);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->code(), 1001);
    EXPECT_STREQ(error->domain()->UTF8String(), "XMLErrorDomain");

    // The encoding appears in the output when the source declared one. A document built in memory
    // is written with the version alone.
    EXPECT_EQ(dataText(parse("<?xml version=\"1.0\" encoding=\"UTF-8\"?><r/>")->XMLData()),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<r/>\n");
    XMLDocument* built = XMLNode::documentWithRootElement(XMLNode::elementWithName("root"));
    EXPECT_EQ(dataText(built->XMLData()), "<?xml version=\"1.0\"?>\n<root/>\n");
    XMLElement* nested = XMLNode::elementWithName("a");
    nested->addChild(XMLNode::elementWithName("b"));
    // A document written as a string has no XML declaration, unlike the bytes from XMLData.
    EXPECT_EQ(xmlText(XMLNode::documentWithRootElement(nested), 1), "<a>\n  <b/>\n</a>");
    EXPECT_EQ(raisedText([] { XMLNode::document()->XMLData(); }), invalidArgument("_xmlPtr"));
}

TEST_F(XMLTest, ParsingNeverLoadsExternalEntitiesOrDocumentTypes) {
    testsupport::TemporaryFolder folder;
    std::ofstream(folder.file("secret.txt")) << "SECRET";
    // Each stream is a temporary that closes at the end of its statement, so both files are
    // complete before the parse.
    std::ofstream(folder.file("types.dtd")) << "<!ENTITY from-dtd \"DTD-TEXT\">";
    // Points outside the text in two ways, through the external document type and through the
    // entity x used in the root. The parse must still succeed, with the content of neither file in
    // the result.
    std::string text = "<!DOCTYPE r SYSTEM \"file://" + folder.file("types.dtd") + "\" [<!ENTITY x SYSTEM \"file://" +
                       folder.file("secret.txt") + "\">]><r>&x;</r>";
    XMLDocument* document = parse(text);
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(std::string(document->rootElement()->stringValue()->UTF8String()).find("SECRET"), std::string::npos);
    EXPECT_EQ(dataText(document->XMLData()).find("DTD-TEXT"), std::string::npos);
}

TEST_F(XMLTest, XPathQueries) {
    XMLDocument* document = parse(kWordPart);
    XMLElement* body = document->rootElement()->firstElementForName("w:body");
    CLError* error = nullptr;
    // A path starting with // searches the whole document, even when asked of a single paragraph.
    // It finds the body's two paragraphs and the one in the table.
    CLArray* paragraphs = body->childAtIndex(0)->nodesForXPathError("//w:p", &error);
    ASSERT_NE(paragraphs, nullptr);
    EXPECT_EQ(paragraphs->count(), 3u);
    EXPECT_EQ(paragraphs->objectAtIndex(0), body->childAtIndex(0));
    // A relative path asked of the document starts at the root element, which is why w:document is
    // not in it. The table's paragraph is no direct child of the body, so the three runs are those
    // of the first two.
    EXPECT_EQ(document->nodesForXPathError("w:body/w:p/w:r", &error)->count(), 3u);
    // No match is an empty array; null is kept for queries that fail or give no nodes.
    EXPECT_EQ(document->nodesForXPathError("//nothing", &error)->count(), 0u);

    error = nullptr;
    // The prefix is declared further down, on the table, so a query asked of the document does not
    // know it.
    EXPECT_EQ(document->nodesForXPathError("//inner:x", &error), nullptr);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->code(), 1219);
    EXPECT_EQ(document->nodesForXPathError("//abcdefghij:x", &error), nullptr);
    EXPECT_EQ(error->code(), 1219);
    CLMutableDictionary* namespaces = CLMutableDictionary::dictionaryWithCapacity(1);
    // The dictionary maps a prefix to its address. What counts is the address: q finds the element
    // that the text writes as inner:x.
    namespaces->setObjectForKey(str("urn:inner"), str("q"));
    EXPECT_EQ(document->nodesForXPathNameSpacesError("//q:x", namespaces, &error)->count(), 1u);

    // A pointer that is certainly not null, to show that the call clears it. The query gives a
    // number, so there are no nodes to return, yet it is no error.
    error = reinterpret_cast<CLError*>(1);
    EXPECT_EQ(document->nodesForXPathError("count(//w:p)", &error), nullptr);
    EXPECT_EQ(error, nullptr);
    // Text, comments and processing instructions come back as unbound nodes with their kind and text.
    CLArray* texts = document->nodesForXPathError("//w:t/text()", nullptr);
    ASSERT_NE(texts, nullptr);
    ASSERT_EQ(texts->count(), 3u);
    auto* three = static_cast<XMLNode*>(texts->objectAtIndex(2));
    EXPECT_EQ(three->kind(), XMLTextKind);
    EXPECT_STREQ(three->stringValue()->UTF8String(), "three");
    EXPECT_EQ(three->parent(), nullptr);
    CLArray* mixed =
        parse("<?pi one?><r><!--c--><![CDATA[<x>]]><?target data?></r>")->nodesForXPathError("//node()", nullptr);
    ASSERT_NE(mixed, nullptr);
    struct Expected {
        XMLNodeKind kind;
        const char* name;
        // CDATA comes back as text, and the comment is not part of the value of r. The order is
        // that of the document, and the document node itself is not among the results.
        const char* value;
    } expected[] = {{XMLProcessingInstructionKind, "pi", "one"},
                    {XMLElementKind, "r", "<x>"},
                    {XMLCommentKind, nullptr, "c"},
                    {XMLTextKind, nullptr, "<x>"},
                    {XMLProcessingInstructionKind, "target", "data"}};
    ASSERT_EQ(mixed->count(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        auto* node = static_cast<XMLNode*>(mixed->objectAtIndex(i));
        EXPECT_EQ(node->kind(), expected[i].kind) << i;
        // Comments and text have no name. EXPECT_STREQ treats two null pointers as equal, so the
        // table can say nullptr.
        EXPECT_STREQ(node->name() ? node->name()->UTF8String() : nullptr, expected[i].name) << i;
        EXPECT_STREQ(node->stringValue()->UTF8String(), expected[i].value) << i;
    }
    CLArray* attributes = parse("<r><a k=\"1\"/><a k=\"2\"/></r>")->nodesForXPathError("//a/@k", nullptr);
    ASSERT_EQ(attributes->count(), 2u);
    EXPECT_STREQ(static_cast<XMLNode*>(attributes->objectAtIndex(1))->stringValue()->UTF8String(), "2");
}

TEST_F(XMLTest, XPathCountsMatchXmllint) {
    if (!hasTool("xmllint"))
        GTEST_SKIP() << "xmllint is not installed";
    testsupport::TemporaryFolder folder;
    // Has comments and processing instructions before and after the root element, so that queries
    // from the top meet nodes outside it, and CDATA next to plain text.
    const char* kMixed = "<?xml version=\"1.0\"?>\n<!-- before -->\n<?app setting?>\n"
                         "<r a=\"1\"><x>one<!--c1-->two<![CDATA[three]]></x>\n  <y b=\"2\"><?pi in?>four</y><z/></r>\n"
                         "<!-- after -->\n";
    // Both queries must select the same nodes. The plain one goes to xmllint, which is given no
    // prefixes here, so it matches on local names instead.
    struct Case {
        const char* document;
        const char* ours;
        const char* plain;
    } cases[] = {
        {kWordPart, "//w:p", "//*[local-name()='p']"},
        {kWordPart, "//w:r/w:t", "//*[local-name()='r']/*[local-name()='t']"},
        {kWordPart, "/w:document/w:body/*", "/*/*/*"},
        {kWordPart, "//w:tc//w:p", "//*[local-name()='tc']//*[local-name()='p']"},
        {kWordPart, "//*[@xmlns]", "//*[@xmlns]"},
        {kWordPart, "//w:t/text()", "//*[local-name()='t']/text()"},
        {kWordPart, "//text()", "//text()"},
        {kWordPart, "//comment()", "//comment()"},
        {kWordPart, "//node()", "//node()"},
        {kWordPart, "/w:document/w:body/node()", "/*/*/node()"},
        {kMixed, "/node()", "/node()"},
        {kMixed, "//node()", "//node()"},
        {kMixed, "//text()", "//text()"},
        {kMixed, "//comment()", "//comment()"},
        {kMixed, "//processing-instruction()", "//processing-instruction()"},
        {kMixed, "//x/node()", "//x/node()"},
        {kMixed, "//@*", "//@*"},
        {kMixed, "//y/node() | //z", "//y/node() | //z"},
        {kMixed, "//text()[normalize-space()]", "//text()[normalize-space()]"},
    };
    for (const Case& c : cases) {
        std::string path = folder.file("part.xml");
        // The same file is written anew for each case, and closed before xmllint reads it.
        std::ofstream(path) << c.document;
        std::string count = commandOutput("xmllint --xpath " + shellQuoted(std::string("count(") + c.plain + ")") +
                                          " " + shellQuoted(path));
        CLArray* nodes = parse(c.document)->nodesForXPathError(c.ours, nullptr);
        ASSERT_NE(nodes, nullptr) << c.ours;
        // Cuts the tool's answer at its first line end, leaving the bare number.
        EXPECT_EQ(std::to_string(nodes->count()), count.substr(0, count.find_first_of("\n"))) << c.ours;
    }
}

TEST_F(XMLTest, XSLTMatchesXsltproc) {
    const char* sheet = "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
                        "<xsl:output method=\"xml\" indent=\"no\"/>"
                        "<xsl:param name=\"paper\" select=\"'Letter'\"/>"
                        "<xsl:param name=\"count\" select=\"0\"/>"
                        "<xsl:template match=\"/\"><out paper=\"{$paper}\" n=\"{$count}\">"
                        "<xsl:for-each select=\"//item\"><xsl:sort select=\"@k\"/><v><xsl:value-of select=\".\"/></v>"
                        "</xsl:for-each></out></xsl:template></xsl:stylesheet>";
    const char* input = "<list><item k=\"b\">two &amp; more</item><item k=\"a\">one</item></list>";
    CLMutableDictionary* arguments = CLMutableDictionary::dictionaryWithCapacity(2);
    // The value is an XPath expression, so the text needs its own quotes inside the string; they
    // do not appear in the output.
    arguments->setObjectForKey(str("'A4'"), str("paper"));
    // A number does not reach the sheet, which falls back on its default: the output says n="0",
    // not 5.
    arguments->setObjectForKey(CLNumber::numberWithInt(5), str("count"));
    XMLDocument* result = parse(input)->objectByApplyingXSLTStringArgumentsError(sheet, arguments, nullptr);
    ASSERT_NE(result, nullptr);
    std::string ours = xmlText(result);
    // The items are sorted by k, so "one" with the key a comes first, although it is second in the
    // input.
    EXPECT_EQ(ours, "<out paper=\"A4\" n=\"0\"><v>one</v><v>two &amp; more</v></out>");
    if (!hasTool("xsltproc"))
        GTEST_SKIP() << "xsltproc is not installed";
    testsupport::TemporaryFolder folder;
    std::ofstream(folder.file("sheet.xsl")) << sheet;
    std::ofstream(folder.file("input.xml")) << input;
    // Gets only the paper parameter, which leaves count at 0 on this side too.
    std::string theirs = commandOutput("xsltproc --param paper \"'A4'\" " + shellQuoted(folder.file("sheet.xsl")) +
                                       " " + shellQuoted(folder.file("input.xml")));
    // The tool writes the XML declaration and a final line end. The first is added to our text,
    // the second cut from theirs.
    EXPECT_EQ("<?xml version=\"1.0\"?>\n" + ours, theirs.substr(0, theirs.find_last_not_of("\n") + 1));
    // Well-formed XML that is no stylesheet gives null.
    EXPECT_EQ(parse(input)->objectByApplyingXSLTStringArgumentsError("<not-a-sheet/>", nullptr, nullptr), nullptr);
}

TEST_F(XMLTest, XSLTMayNotWriteFiles) {
    testsupport::TemporaryFolder folder;
    std::string target = folder.file("written.xml");
    std::string sheet = "<xsl:stylesheet version=\"1.1\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
                        "<xsl:template match=\"/\"><xsl:document href=\"" +
                        target +
                        "\"><x/></xsl:document><r/>"
                        "</xsl:template></xsl:stylesheet>";
    // The xsl:document element asks for a second output file. The result is ignored, as the
    // transformation may fail or go on; what matters is that no file appears.
    parse("<in/>")->objectByApplyingXSLTStringArgumentsError(sheet.c_str(), nullptr, nullptr);
    EXPECT_FALSE(std::ifstream(target).good());
}
