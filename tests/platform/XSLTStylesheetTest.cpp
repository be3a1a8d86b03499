#include "platform/xml/XSLTStylesheet.h"

#include "platform/xml/XMLDocument.h"
#include "platform/xml/XMLElement.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using platform::Data;
using platform::Error;
using platform::XMLDocument;
using platform::XSLTStylesheet;

namespace {

void xsltStylesheetWriteFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

std::string stylesheet(const std::string& body, const std::string& extra = {}) {
    return "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\"" + extra + ">" + body +
           "</xsl:stylesheet>";
}

const XMLDocument& input() {
    static XMLDocument doc = XMLDocument::withXMLString("<map><branch title=\"One\"/><branch title=\"Two\"/></map>");
    return doc;
}

} // namespace

TEST(XSLTStylesheet, AppliesWithStringParameters) {
    auto sheet = XSLTStylesheet::withData(
        Data(stylesheet("<xsl:param name=\"heading\" select=\"'none'\"/>"
                        "<xsl:template match=\"/map\"><outline name=\"{$heading}\">"
                        "<xsl:for-each select=\"branch\"><item><xsl:value-of select=\"@title\"/></item></xsl:for-each>"
                        "</outline></xsl:template>")));
    ASSERT_TRUE(sheet);

    // A parameter is a literal string, quotes and all, never an XPath expression.
    Error error;
    XMLDocument out = sheet.transform(input(), {{"heading", "it's \"quoted\" /map"}}, &error);
    ASSERT_TRUE(out) << error.localizedDescription();
    EXPECT_EQ(out.rootElement().XMLString(),
              "<outline name=\"it's &quot;quoted&quot; /map\"><item>One</item><item>Two</item></outline>");
    EXPECT_EQ(sheet.transform(input()).rootElement().attributeValue("name"), "none");

    // The result is an ordinary document: its nodes move to others.
    platform::XMLElement item = out.rootElement().firstElementForName("item");
    item.detach();
    out = XMLDocument();
    platform::XMLElement holder("holder");
    holder.addChild(item);
    EXPECT_EQ(holder.XMLString(), "<holder><item>One</item></holder>");
}

TEST(XSLTStylesheet, OutputTextFollowsTheOutputMethod) {
    auto text = XSLTStylesheet::withData(
        Data(stylesheet("<xsl:output method=\"text\"/>"
                        "<xsl:param name=\"sep\"/>"
                        "<xsl:template match=\"/\"><xsl:for-each select=\"//branch\"><xsl:value-of select=\"@title\"/>"
                        "<xsl:value-of select=\"$sep\"/></xsl:for-each></xsl:template>")));
    ASSERT_TRUE(text);
    EXPECT_EQ(text.transformToString(input(), {{"sep", ";"}}), "One;Two;");

    auto xml = XSLTStylesheet::withDocument(XMLDocument::withXMLString(
        stylesheet("<xsl:output method=\"xml\" indent=\"yes\"/>"
                   "<xsl:template match=\"/\"><r><xsl:copy-of select=\"//branch[1]\"/></r></xsl:template>")));
    ASSERT_TRUE(xml);
    EXPECT_EQ(xml.transformToString(input()), "<?xml version=\"1.0\"?>\n<r>\n  <branch title=\"One\"/>\n</r>\n");
}

TEST(XSLTStylesheet, ReportsBadStylesheetsAndFailedRuns) {
    const std::string bad[] = {"<xsl:stylesheet", "<notxslt/>", stylesheet("<xsl:template match=\"[\"/>")};
    for (const auto& text : bad) {
        Error error;
        EXPECT_FALSE(XSLTStylesheet::withData(Data(text), {}, &error)) << text;
        EXPECT_EQ(error.domain, "NSXMLParserErrorDomain");
        EXPECT_FALSE(error.description.empty());
    }
    auto terminating = XSLTStylesheet::withData(
        Data(stylesheet("<xsl:template match=\"/\"><xsl:message terminate=\"yes\">stop here</xsl:message>"
                        "</xsl:template>")));
    ASSERT_TRUE(terminating);
    Error error;
    EXPECT_FALSE(terminating.transform(input(), {}, &error));
    EXPECT_NE(error.failureReason.find("stop here"), std::string::npos) << error.failureReason;

    Error missing;
    EXPECT_FALSE(XSLTStylesheet::withContentsOfFile("/nonexistent/sheet.xsl", &missing));
    EXPECT_EQ(missing.domain, "NSPOSIXErrorDomain");
}

TEST(XSLTStylesheet, IncludesLocalFilesAndRegistersEXSLT) {
    testsupport::TemporaryFolder folder;
    xsltStylesheetWriteFile(folder.file("common.xsl"),
              stylesheet("<xsl:template name=\"upper\"><xsl:param name=\"s\"/>"
                         "<xsl:value-of select=\"translate($s, 'abcdefghijklmnopqrstuvwxyz', "
                         "'ABCDEFGHIJKLMNOPQRSTUVWXYZ')\"/></xsl:template>"));
    xsltStylesheetWriteFile(folder.file("main.xsl"),
              stylesheet("<xsl:include href=\"common.xsl\"/><xsl:output method=\"text\"/>"
                         "<xsl:template match=\"/\"><xsl:call-template name=\"upper\">"
                         "<xsl:with-param name=\"s\" select=\"str:padding(2, '-')\"/></xsl:call-template>"
                         "<xsl:for-each select=\"//branch\"><xsl:call-template name=\"upper\">"
                         "<xsl:with-param name=\"s\" select=\"@title\"/></xsl:call-template></xsl:for-each>"
                         "</xsl:template>",
                         " xmlns:str=\"http://exslt.org/strings\" extension-element-prefixes=\"str\""));
    Error error;
    auto sheet = XSLTStylesheet::withContentsOfFile(folder.file("main.xsl"), &error);
    ASSERT_TRUE(sheet) << error.localizedDescription();
    EXPECT_EQ(sheet.transformToString(input()), "--ONETWO");
}

TEST(XSLTStylesheet, NeverReadsTheNetworkNorWritesFiles) {
    testsupport::TemporaryFolder folder;
    auto network = XSLTStylesheet::withData(
        Data(stylesheet("<xsl:output method=\"text\"/><xsl:template match=\"/\">"
                        "[<xsl:value-of select=\"count(document('http://127.0.0.1:9/x.xml')/*)\"/>]</xsl:template>")));
    ASSERT_TRUE(network);
    auto networkOut = network.transformToString(input());
    EXPECT_TRUE(!networkOut || *networkOut == "[0]");

    Error includeError;
    EXPECT_FALSE(XSLTStylesheet::withData(Data(stylesheet("<xsl:include href=\"http://127.0.0.1:9/remote.xsl\"/>")), {},
                                          &includeError));

    std::string target = folder.file("written.txt");
    auto writer = XSLTStylesheet::withData(
        Data(stylesheet("<xsl:template match=\"/\"><exsl:document href=\"" + target +
                            "\" method=\"text\">leak</exsl:document><done/></xsl:template>",
                        " xmlns:exsl=\"http://exslt.org/common\" extension-element-prefixes=\"exsl\"")));
    ASSERT_TRUE(writer);
    Error writeError;
    EXPECT_FALSE(writer.transform(input(), {}, &writeError));
    EXPECT_FALSE(std::filesystem::exists(target));
}

TEST(XSLTStylesheet, DocumentsItReadsDoNotExpandEntities) {
    testsupport::TemporaryFolder folder;
    xsltStylesheetWriteFile(folder.file("secret.txt"), "TOP-SECRET");
    xsltStylesheetWriteFile(folder.file("data.xml"),
              "<!DOCTYPE d [<!ENTITY x SYSTEM \"file://" + folder.file("secret.txt") + "\">]><d>[&x;]</d>");
    auto sheet =
        XSLTStylesheet::withData(Data(stylesheet("<xsl:output method=\"text\"/><xsl:template match=\"/\">"
                                                 "<xsl:value-of select=\"document('data.xml')/d\"/></xsl:template>")),
                                 folder.file("main.xsl"));
    ASSERT_TRUE(sheet);
    auto out = sheet.transformToString(input());
    ASSERT_TRUE(out);
    EXPECT_EQ(out->find("TOP-SECRET"), std::string::npos) << *out;
    EXPECT_EQ(*out, "[]");
}

TEST(XSLTStylesheet, HandedOverDocumentsGiveTheSameResultAndLeaveOtherHandlesAlone) {
    // strip-space removes text nodes from the tree it runs over, and document order marks it.
    auto sheet = XSLTStylesheet::withData(
        Data(stylesheet("<xsl:strip-space elements=\"*\"/><xsl:template match=\"/\"><n>"
                        "<xsl:value-of select=\"count(//node())\"/></n></xsl:template>")));
    ASSERT_TRUE(sheet);
    const std::string source = "<map>\n  <branch title=\"One\"/>\n  <branch title=\"Two\"/>\n</map>";
    const std::string expected = XMLDocument::withXMLString(source).XMLString();
    enum class Holder { None, Document, Element };
    for (const Holder holder : {Holder::None, Holder::Document, Holder::Element}) {
        XMLDocument document = XMLDocument::withXMLString(source);
        const XMLDocument other = holder == Holder::Document ? document : XMLDocument();
        const platform::XMLElement element =
            holder == Holder::Element ? document.rootElement() : platform::XMLElement();
        Error error;
        XMLDocument result = sheet.transform(std::move(document), {}, &error);
        ASSERT_TRUE(result) << error.failureReason;
        EXPECT_EQ(result.rootElement().stringValue(), "3") << int(holder);
        EXPECT_FALSE(document) << int(holder);
        if (holder == Holder::Document) {
            EXPECT_EQ(other.XMLString(), expected);
        }
        if (holder == Holder::Element) {
            EXPECT_EQ(element.XMLString(), XMLDocument::withXMLString(source).rootElement().XMLString());
        }
    }
}
