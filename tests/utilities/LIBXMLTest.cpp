#include "utilities/LIBXML.h"

#include "platform/foundation/Exception.h"
#include "platform/xml/XMLElement.h"

#include "AssertionReason.h"

#include "support/TestSupport.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>

using platform::Data;

namespace {

const std::string stylesheet = R"(<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:param name="suffix" select="'none'"/>
  <xsl:template match="/map"><outline><xsl:apply-templates select="node"/><p><xsl:value-of select="$suffix"/></p></outline></xsl:template>
  <xsl:template match="node"><item text="{@title}"/></xsl:template>
</xsl:stylesheet>)";

const Data map(std::string_view(R"(<?xml version="1.0"?><map><node title="A"/><node title="B &amp; C"/></map>)"));

} // namespace

TEST(LIBXML, AppliesAStylesheet) {
    auto result = xmlLibDataByApplyingXSLTString(map, stylesheet, {{"suffix", "'given'"}});
    ASSERT_TRUE(result);
    // Arguments are read but not handed to the stylesheet.
    EXPECT_EQ(result->string(), "<?xml version=\"1.0\"?>\n"
                                "<outline><item text=\"A\"/><item text=\"B &amp; C\"/><p>none</p></outline>\n");
    Data bytes(stylesheet);
    EXPECT_EQ(xmlLibDataByApplyingXSLT(map, &bytes), result);
}

TEST(LIBXML, FailuresGiveNothing) {
    const std::string cases[] = {
        "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">", // not well-formed
        "<not-a-stylesheet/>",
        "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
        "<xsl:template match=\"/\"><xsl:value-of select=\"((\"/></xsl:template></xsl:stylesheet>",
        "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
        "<xsl:template match=\"/\"><xsl:message terminate=\"yes\">stop</xsl:message></xsl:template>"
        "</xsl:stylesheet>",
        "",
    };
    for (const std::string& xslt : cases)
        EXPECT_FALSE(xmlLibDataByApplyingXSLTString(map, xslt)) << xslt;
    EXPECT_FALSE(xmlLibDataByApplyingXSLTString(Data(std::string_view("<unclosed>")), stylesheet));
    try {
        xmlLibDataByApplyingXSLT(map, nullptr);
        FAIL() << "no exception";
    } catch (const platform::InternalInconsistencyException& e) {
        EXPECT_EQ(e.reason(), "Invalid parameter not satisfying: xsltData");
    }
}

TEST(LIBXML, StylesheetsCannotWriteFiles) {
    testsupport::TemporaryFolder folder;
    std::string target = folder.file("written.xml");
    std::string writer = "<xsl:stylesheet version=\"1.1\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
                         "<xsl:template match=\"/\"><xsl:document href=\"" +
                         target + "\"><x/></xsl:document><done/></xsl:template></xsl:stylesheet>";
    EXPECT_FALSE(xmlLibDataByApplyingXSLTString(map, writer));
    EXPECT_FALSE(std::filesystem::exists(target));
}

TEST(LIBXML, CallsFromSeveralThreadsTakeTurns) {
    std::vector<std::thread> threads;
    std::atomic<int> good{0};
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 25; ++i)
                if (xmlLibDataByApplyingXSLTString(map, stylesheet))
                    ++good;
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(good, 100);
}

TEST(LIBXML, TransformsADocument) {
    platform::Error error;
    auto document = platform::XMLDocument::withData(map);
    platform::XMLDocument result = objectFromXMLLibByApplyingXSLTStringArguments(document, stylesheet, {}, &error);
    ASSERT_TRUE(result);
    EXPECT_EQ(result.rootElement().XMLString(),
              "<outline><item text=\"A\"/><item text=\"B &amp; C\"/><p>none</p></outline>");
    EXPECT_TRUE(error.domain.empty());

    // A stylesheet that does not compile gives no document and no error.
    const std::string broken = "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">";
    EXPECT_FALSE(objectFromXMLLibByApplyingXSLTStringArguments(document, broken, {}, &error));
    EXPECT_TRUE(error.domain.empty());
    EXPECT_EQ(assertionReason([&] { objectFromXMLLibByApplyingXSLTArguments(document, nullptr); }),
              "Invalid parameter not satisfying: xsltData");
}

TEST(LIBXML, ResultsThatAreNotOneDocumentReportTheParseError) {
    auto document = platform::XMLDocument::withData(map);
    auto stylesheetMaking = [](const std::string& body) {
        return "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
               "<xsl:template match=\"/\">" +
               body + "</xsl:template></xsl:stylesheet>";
    };
    // Text output has no root element: nothing to repair.
    platform::Error error;
    EXPECT_FALSE(objectFromXMLLibByApplyingXSLTStringArguments(document, stylesheetMaking("just text"), {}, &error));
    EXPECT_FALSE(error.domain.empty());
    // Two top elements: repaired to the first, with the error still given.
    error = {};
    auto repaired = objectFromXMLLibByApplyingXSLTStringArguments(document, stylesheetMaking("<a/><b/>"), {}, &error);
    ASSERT_TRUE(repaired);
    EXPECT_EQ(repaired.rootElement().name(), "a");
    EXPECT_FALSE(error.domain.empty());
}
