#include "platform/xml/XMLDocument.h"

#include "platform/xml/XMLElement.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using platform::Error;
using platform::XMLDocument;
using platform::XMLElement;

namespace {

// What the callback saw of each child handed over: its text, and the names of the root's children at that time.
struct Handed {
    std::vector<std::string> children;
    std::vector<std::string> treeAtEach;
};

std::string childNames(const XMLElement& root) {
    std::string names;
    for (const auto& child : root.childElements())
        names += (names.empty() ? "" : " ") + child.name();
    return names;
}

// Parses the text, dropping the children named "drop".
XMLDocument parseDropping(const std::string& text, unsigned options, Error* error, Handed& handed) {
    return XMLDocument::withData(platform::Data(text), options, error, [&handed](const XMLElement& child) {
        handed.children.push_back(child.XMLString());
        handed.treeAtEach.push_back(childNames(child.parent().asElement()));
        return child.name() == "drop";
    });
}

// A child handed over, then elements nested past the bound.
std::string tooDeep() {
    std::string text = "<r><drop/>";
    for (size_t i = 0; i < platform::XMLDocumentMaximumDepth; ++i)
        text += "<d>";
    return text;
}

} // namespace

TEST(XMLDocumentChildRead, HandsEachChildOverWhenClosedAndFreesThoseDropped) {
    Handed handed;
    Error error;
    XMLDocument document = parseDropping(
        "<root a='1'><drop n='1'><x>t</x></drop> text <keep/><drop n='2'/><!-- c --><drop n='3'>tail</drop></root>",
        platform::XMLNodeOptionsNone, &error, handed);
    ASSERT_TRUE(document) << error.localizedDescription();
    EXPECT_TRUE(error.domain.empty());
    EXPECT_EQ(handed.children, (std::vector<std::string>{"<drop n=\"1\"><x>t</x></drop>", "<keep/>",
                                                         "<drop n=\"2\"/>", "<drop n=\"3\">tail</drop>"}));
    // A dropped child is gone by the time the next one is handed over; text around it stays.
    EXPECT_EQ(handed.treeAtEach, (std::vector<std::string>{"drop", "keep", "keep drop", "keep drop"}));
    EXPECT_EQ(document.rootElement().XMLString(), "<root a=\"1\"> text <keep/><!-- c --></root>");
}

TEST(XMLDocumentChildRead, AnswersWhatAWholeParseAnswers) {
    struct Case {
        const char* name;
        std::string text;
        unsigned options;
    };
    const Case cases[] = {
        {"well-formed", "<r><drop/><drop>a</drop><k/></r>", platform::XMLNodeOptionsNone},
        {"malformed", "<r><drop/><k></r>", platform::XMLNodeOptionsNone},
        {"repaired, the last child unclosed", "<r><drop/><drop>open", platform::XMLDocumentTidyXML},
        {"repaired mismatch", "<r><drop><b></drop><k/></r>", platform::XMLDocumentTidyXML},
        {"too deep", tooDeep(), platform::XMLDocumentTidyXML},
        {"empty", "", platform::XMLDocumentTidyXML},
    };
    for (const auto& c : cases) {
        const std::string& text = c.text;
        Error wholeError;
        XMLDocument whole = XMLDocument::withData(platform::Data(text), c.options, &wholeError);
        Handed handed;
        Error error;
        XMLDocument streamed = parseDropping(text, c.options, &error, handed);
        EXPECT_EQ(bool(streamed), bool(whole)) << c.name;
        EXPECT_EQ(error.description, wholeError.description) << c.name;
        EXPECT_EQ(error.failureReason, wholeError.failureReason) << c.name;
        EXPECT_EQ(error.code, wholeError.code) << c.name;
        if (!whole)
            continue;
        // The whole tree, less the children dropped, plus the ones never handed over.
        XMLElement root = whole.rootElement();
        for (const auto& child : root.elementsForName("drop"))
            if (std::find(handed.children.begin(), handed.children.end(), child.XMLString()) != handed.children.end())
                root.removeChild(child);
        EXPECT_EQ(streamed.rootElement().XMLString(), root.XMLString()) << c.name;
    }
}

TEST(XMLDocumentChildRead, HandsNothingOverFromATextWithADocumentType) {
    Handed handed;
    XMLDocument document =
        parseDropping("<!DOCTYPE r [<!ENTITY e \"x\">]><r><drop>&e;</drop></r>", platform::XMLNodeOptionsNone, nullptr,
                      handed);
    ASSERT_TRUE(document);
    EXPECT_TRUE(handed.children.empty());
    EXPECT_TRUE(document.usesEntities());
    EXPECT_EQ(document.rootElement().childElements().size(), 1u);
}

TEST(XMLDocumentChildRead, AHandleKeptIntoADroppedChildStaysWhole) {
    XMLElement kept;
    XMLDocument document = XMLDocument::withData(
        platform::Data(std::string("<r><drop><x>t</x></drop><next/></r>")), platform::XMLNodeOptionsNone, nullptr,
        [&kept](const XMLElement& child) {
            if (!kept)
                kept = child.firstElementForName("x");
            return true;
        });
    ASSERT_TRUE(document);
    EXPECT_TRUE(document.rootElement().childElements().empty());
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept.XMLString(), "<x>t</x>");
}

TEST(XMLDocumentChildRead, ValidatesATextAsItsDocument) {
    testsupport::TemporaryFolder folder;
    const std::filesystem::path schema = folder.path() / "doc.xsd";
    std::ofstream(schema) << "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\">"
                             "<xs:element name=\"doc\"><xs:complexType><xs:sequence>"
                             "<xs:element name=\"item\" minOccurs=\"0\" maxOccurs=\"unbounded\"/>"
                             "</xs:sequence></xs:complexType></xs:element></xs:schema>";
    std::string many = "<doc>";
    for (int i = 0; i < 20000; ++i)
        many += "<item/>";
    const std::string texts[] = {"<doc><item/><item/></doc>", "<doc><item/><other/></doc>", "<doc>text</doc>",
                                 many + "</doc>", many + "<other/></doc>"};
    for (const auto& text : texts) {
        Error treeError;
        const bool tree = XMLDocument::withData(platform::Data(text)).validate(schema.string(), &treeError);
        Error textError;
        EXPECT_EQ(XMLDocument::validateData(platform::Data(text), schema.string(), &textError), tree)
            << text.substr(0, 40);
        EXPECT_EQ(textError.description, treeError.description) << text.substr(0, 40);
        EXPECT_EQ(textError.failureReason.empty(), treeError.failureReason.empty()) << text.substr(0, 40);
    }
}

TEST(XMLDocumentChildRead, ATextInPartsIsDroppedAsItIsParsedWhenConsumed) {
    std::string text = "<r>";
    for (int i = 0; i < 3000; ++i)
        text += "<drop n='" + std::to_string(i) + "'>some text to fill the parts</drop>";
    text += "<keep/></r>";
    for (bool consume : {false, true}) {
        std::vector<platform::Data> parts;
        for (size_t at = 0; at < text.size(); at += 10000)
            parts.emplace_back(text.substr(at, 10000));
        const size_t count = parts.size();
        size_t handed = 0;
        bool firstDroppedBeforeTheEnd = false;
        Error error;
        XMLDocument document =
            XMLDocument::withParts(parts, consume, platform::XMLNodeOptionsNone, &error, [&](const XMLElement& child) {
                ++handed;
                if (child.name() == "keep")
                    firstDroppedBeforeTheEnd = !parts.empty() && parts.front().empty();
                return child.name() == "drop";
            });
        ASSERT_TRUE(document) << error.localizedDescription();
        EXPECT_EQ(handed, 3001u);
        EXPECT_EQ(document.rootElement().XMLString(), "<r><keep/></r>");
        EXPECT_EQ(firstDroppedBeforeTheEnd, consume);
        EXPECT_EQ(parts.size(), consume ? 0u : count);
    }
}

// Two levels down: each grandchild is handed over before its parent, which comes without those dropped; the last
// one dropped leaves before its parent is handed over, and text around the dropped ones stays.
TEST(XMLDocumentChildRead, HandsGrandchildrenOverBeforeTheirParents) {
    std::vector<std::string> handed;
    Error error;
    XMLDocument document = XMLDocument::withData(
        platform::Data(std::string("<r><list><drop>1</drop> a <keep/><drop>2</drop></list><drop><x>3</x></drop>"
                                   "<other>b<drop/></other></r>")),
        platform::XMLNodeOptionsNone, &error,
        [&handed](const XMLElement& element) {
            handed.push_back(element.XMLString());
            return element.name() == "drop";
        },
        2);
    ASSERT_TRUE(document) << error.localizedDescription();
    EXPECT_EQ(handed, (std::vector<std::string>{"<drop>1</drop>", "<keep/>", "<drop>2</drop>", "<list> a <keep/></list>",
                                                "<x>3</x>", "<drop><x>3</x></drop>", "<drop/>", "<other>b</other>"}));
    EXPECT_EQ(document.rootElement().XMLString(), "<r><list> a <keep/></list><other>b</other></r>");
}
