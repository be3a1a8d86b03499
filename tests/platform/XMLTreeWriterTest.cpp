#include "platform/xml/XMLTreeWriter.h"

#include "platform/foundation/Exception.h"
#include "platform/xml/XMLDocument.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(XMLTreeWriter, BuildsTheTreeItReceives) {
    XMLElement kept = XMLElement::withXMLString("<p:extra xmlns:p=\"urn:p\" p:a=\"1\"><!--c-->x</p:extra>");
    XMLTreeWriter writer;
    writer.startElement("root");
    writer.addAttribute("id", "1");
    writer.addAttribute("id", "2"); // the first value is kept
    writer.addNamespace("xsi", "http://www.w3.org/2001/XMLSchema-instance");
    writer.addAttribute("xsi:type", "t", "http://www.w3.org/2001/XMLSchema-instance");
    writer.startElement("title");
    writer.addAttribute("xml:space", "preserve");
    writer.addText("a < b");
    writer.addText("");
    writer.endElement();
    EXPECT_FALSE(writer.element()) << "no root before it closes";
    writer.startElement("empty");
    writer.endElement();
    writer.addElement(kept);
    writer.endElement();

    XMLElement root = writer.element();
    ASSERT_TRUE(root);
    EXPECT_EQ(root.XMLString(), "<root xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" id=\"1\" xsi:type=\"t\">"
                                "<title xml:space=\"preserve\">a &lt; b</title><empty/>"
                                "<p:extra xmlns:p=\"urn:p\" p:a=\"1\"><!--c-->x</p:extra></root>");
    EXPECT_EQ(root.attributeForLocalNameURI("type", "http://www.w3.org/2001/XMLSchema-instance").stringValue(), "t");
    EXPECT_FALSE(kept.parent()) << "the given element is copied, not moved";
}

TEST(XMLTreeWriter, MisuseIsAnInternalInconsistency) {
    XMLTreeWriter nothingOpen;
    EXPECT_THROW(nothingOpen.endElement(), InternalInconsistencyException);
    EXPECT_THROW(nothingOpen.addAttribute("a", "1"), InternalInconsistencyException);
    EXPECT_THROW(nothingOpen.addText("text"), InternalInconsistencyException);

    XMLTreeWriter secondRoot;
    secondRoot.startElement("a");
    secondRoot.endElement();
    EXPECT_THROW(secondRoot.startElement("b"), InternalInconsistencyException);
}
