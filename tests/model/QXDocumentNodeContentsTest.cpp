#include "model/QXDocumentNode.h"

#include "model/QXBranchNode.h"

#include "model/ModelTestSupport.h"
#include "model/PackageTestSupport.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/RunLoop.h"
#include "utilities/HSDateTime.h"
#include "utilities/QuennixErrors.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace packagetest;
using platform::XMLElement;

namespace {

std::string contents(const std::string& attributes, const std::string& children = {}) {
    return "<document " + attributes + ">" + children + "</document>";
}

std::shared_ptr<QXDocumentNode> openContents(const std::string& text) {
    return open(package({{"contents.xml", text}}));
}

std::string timeScaleOf(const QXDocumentNode& document) {
    return *document.XMLElement().firstElementForName("timescale").attributeValue("type");
}

std::vector<std::string> attributeNames(const XMLElement& element) {
    std::vector<std::string> names;
    for (const auto& attribute : element.attributes())
        names.push_back(attribute.name());
    return names;
}

// Keeps the process-wide seam as it was.
struct ContentsTest : ::testing::Test {
    QXDocumentNode::ContentClasses saved = QXDocumentNode::contentClasses();
    ~ContentsTest() override {
        QXDocumentNode::contentClasses() = saved;
        platform::RunLoop::main().runUntilIdle();
    }
};

} // namespace

TEST_F(ContentsTest, ReadsTheDocumentAttributes) {
    auto document = open(package({{"contents.xml", fixture("model/contents.xml")}}));
    ASSERT_TRUE(document);
    EXPECT_EQ(document->storedId(), "{0B6F2A4E-3C1D-4E5F-8A9B-1C2D3E4F5A6B}");
    EXPECT_EQ(document->userName(), "Ada Example");
    EXPECT_EQ(document->documentTitle(), "Welcome");
    EXPECT_EQ(document->documentSubject(), "Tour of a map");
    EXPECT_EQ(document->documentKeywords(), "welcome, sample");
    EXPECT_FALSE(document->isDocumentPacked());
    EXPECT_EQ(document->modificationDate().timeIntervalSince1970(), 1773480413);
    EXPECT_EQ(document->undoManager(), nullptr); // no manager given yet, and undo is enabled again
    document->setUndoManager(std::make_shared<platform::UndoManager>());
    EXPECT_NE(document->undoManager(), nullptr);

    auto base = openContents(contents("packed=\"yes\" template=\"base\""));
    EXPECT_TRUE(base->isDocumentPacked());
    EXPECT_TRUE(base->isBaseTemplate());
    EXPECT_FALSE(base->isStyleTemplate());
    EXPECT_TRUE(openContents(contents("template=\"style\""))->isStyleTemplate());
}

TEST_F(ContentsTest, AnUnreadableDateGivesAWarningNotAnUnreadableDocument) {
    for (const char* modified : {"14/03/2026 09:26", "2026-13-45T99:99:99", "garbage"}) {
        auto document = openContents(contents(std::string("title=\"Kept\" modified=\"") + modified + "\""));
        ASSERT_TRUE(document) << modified;
        EXPECT_EQ(document->documentTitle(), "Kept");
        ASSERT_EQ(document->warnings().size(), 1u) << modified;
        EXPECT_NE(document->warnings()[0]->message().find(modified), std::string::npos);
        const double now = platform::Date::now().timeIntervalSince1970();
        EXPECT_NEAR(document->modificationDate().timeIntervalSince1970(), now, 5) << modified;
    }
    EXPECT_TRUE(open(package({{"contents.xml", fixture("model/invalid/contents-modified-date.xml")}})));
}

TEST_F(ContentsTest, TimeScaleTakesTheLastKnownText) {
    const std::pair<std::string, std::string> cases[] = {
        {"", "standard"},
        {"<timescale type=\"daily\"/><timescale type=\"weekly\"/>", "weekly"},
        {"<timescale type=\"Daily\"/>", "standard"},
        {"<timescale/>", "standard"},
        {"<timescale type=\"geological\"/>", "geological"},
        {"<timescale type=\"projectmanagement\"/>", "projectmanagement"},
    };
    for (const auto& [children, expected] : cases)
        EXPECT_EQ(timeScaleOf(*openContents(contents("", children))), expected) << children;
}

TEST_F(ContentsTest, WritesTheRootInItsOrderAndItValidates) {
    auto document = openContents(contents("uid=\"{D}\" modified=\"2001-01-01T00:00:00\" title=\"Old\" unknown=\"x\""));
    document->setDocumentSubject("Plans");
    platform::XMLDocument xml = document->XMLDocument();
    XMLElement root = xml.rootElement();
    EXPECT_EQ(attributeNames(root),
              (std::vector<std::string>{"uid", "version", "revision", "packed", "modified", "author", "title",
                                        "subject", "company", "manager", "category", "keywords", "comments",
                                        "generator", "build", "xsi:noNamespaceSchemaLocation"}));
    EXPECT_EQ(*root.attributeValue("title"), "Old");
    EXPECT_EQ(*root.attributeValue("subject"), "Plans");
    EXPECT_EQ(*root.attributeValue("company"), "");
    EXPECT_EQ(*root.attributeValue("packed"), "0");
    EXPECT_EQ(root.attributeValue("modified")->substr(0, 4),
              HSDateTime::currentDate().XMLDateTimeString().substr(0, 4));
    EXPECT_EQ(root.childElements().size(), 1u);
    EXPECT_EQ(root.childElements()[0].XMLString(), "<timescale type=\"standard\"/>");
    platform::Error error;
    EXPECT_TRUE(xml.validate(platform::Bundle::main().pathForResource("contents", "xsd", "XMLSchema"), &error))
        << error.localizedDescription();

    // The effective title is saved, so it outlives the file name it came from.
    auto untitled = openContents(contents(""));
    untitled->setWorkingPath("/maps/Launch plan.zvd");
    auto reopened = open(save(*untitled));
    reopened->setWorkingPath("/maps/Renamed.zvd");
    EXPECT_EQ(reopened->documentTitle(), "Launch plan");
}

TEST_F(ContentsTest, ReadsContentKindsThroughTheirClassesUntilTheFirstError) {
    std::vector<std::string> calls;
    auto& classes = QXDocumentNode::contentClasses();
    auto record = [&calls](const char* kind, bool fail) {
        return [&calls, kind, fail](QXDocumentNode* document, const XMLElement& element, platform::Error* error) {
            EXPECT_TRUE(document && document->isDocument());
            calls.push_back(std::string(kind) + " " + element.attributeValue("uid").value_or("-"));
            if (fail && element.attributeValue("uid") == "bad")
                platform::setError(error, errorWithFailureReason("refused " + std::string(kind)));
        };
    };
    classes.readBranch = [r = record("branch", true)](auto* d, const auto& e, auto* err) {
        r(d, e, err);
        return std::shared_ptr<QXBranchNode>();
    };
    classes.readPicture = [r = record("picture", false)](auto* d, const auto& e, auto* err) {
        r(d, e, err);
        return std::shared_ptr<QXPictureNode>();
    };
    classes.readComment = [r = record("comment", false)](auto* d, const auto& e, auto* err) {
        r(d, e, err);
        return std::shared_ptr<QXCommentNode>();
    };
    classes.readProject = [r = record("project", false)](auto* d, const auto& e, auto* err) {
        r(d, e, err);
        return std::shared_ptr<QXProjectNode>();
    };
    const std::string children = "<comment uid=\"c1\"/><branch uid=\"b1\"/><picture uid=\"p1\"/><branch uid=\"b2\"/>"
                                 "<projectmanagement uid=\"m1\"/><projectmanagement uid=\"m2\"/>";
    auto document = openContents(contents("", "<timescale type=\"projectmanagement\"/>" + children));
    ASSERT_TRUE(document);
    EXPECT_EQ(calls, (std::vector<std::string>{"branch b1", "branch b2", "picture p1", "comment c1", "project m1"}));
    EXPECT_TRUE(document->rootBranches().empty());

    calls.clear();
    EXPECT_TRUE(openContents(contents("", "<timescale type=\"weekly\"/>" + children)));
    EXPECT_EQ(calls.back(), "comment c1");

    calls.clear();
    platform::Error error;
    EXPECT_FALSE(QXDocumentNode::withZipData(
        package({{"contents.xml", contents("", "<branch uid=\"bad\"/><branch uid=\"b3\"/><picture/>")}}), &error));
    EXPECT_EQ(error.failureReason, "refused branch");
    EXPECT_EQ(calls, std::vector<std::string>{"branch bad"});
}

TEST_F(ContentsTest, ValidateContentDropsListedFoldersWithoutEntries) {
    auto document = std::make_shared<QXDocumentNode>();
    document->validateContent();
    EXPECT_EQ(entry(save(*document), "additional_folders.plist"), "<none>");

    document->addAdditionalFolder("/data/Images");
    document->additionalFolders()[QXDocumentNode::QXAdditionalFoldersListKey].mutableArray().push_back("Lost");
    bool validated = false;
    QXDocumentNode::contentClasses().validateNodes = [&validated](QXDocumentNode&) { validated = true; };
    document->validateContent();
    EXPECT_TRUE(validated);
    EXPECT_EQ(document->additionalFolders()[QXDocumentNode::QXAdditionalFoldersListKey],
              platform::PropertyValue(platform::PropertyValue::Array{"Images"}));
}

TEST_F(ContentsTest, RootBranchesAreReadAsTheTextIsParsedNeverFromAWholeTree) {
    // Each root branch is read before its later siblings are parsed and after the earlier ones left the tree.
    std::vector<size_t> rootChildren;
    auto& classes = QXDocumentNode::contentClasses();
    classes.readBranch = [&rootChildren, read = classes.readBranch](QXDocumentNode* document, const XMLElement& element,
                                                                    platform::Error* error) {
        rootChildren.push_back(element.parent().asElement().childElements().size());
        return read(document, element, error);
    };
    std::string children = "<timescale type=\"weekly\"/>";
    for (int i = 0; i < 40; ++i)
        children += "<branch><title>B" + std::to_string(i) + "</title><branch><title>Below</title></branch></branch>";
    auto document = openContents(contents("title=\"T\"", children + "<comment/>"));
    ASSERT_TRUE(document);
    ASSERT_EQ(document->rootBranches().size(), 40u);
    EXPECT_EQ(document->rootBranches()[39]->title(), "B39");
    EXPECT_EQ(document->rootBranches()[39]->branches().size(), 1u);
    EXPECT_EQ(document->comments().size(), 1u);
    EXPECT_EQ(timeScaleOf(*document), "weekly");
    EXPECT_EQ(document->documentTitle(), "T");
    ASSERT_EQ(rootChildren.size(), 40u);
    EXPECT_LE(*std::max_element(rootChildren.begin(), rootChildren.end()), 3u);
}

TEST_F(ContentsTest, ATextInAnyOrderReadsAsTheWholeTreeDoes) {
    struct Case {
        const char* name;
        std::string text;
        std::string timeScale;
        std::vector<std::string> titles;
        std::vector<std::string> warnings; // the start of each warning's message, in order
    };
    const Case cases[] = {
        {"a time scale after the root branches",
         contents("", "<branch><title>A</title></branch><timescale type=\"weekly\"/><branch><title>B</title></branch>"),
         "weekly",
         {"A", "B"},
         {}},
        {"a repaired text, its last root branch unclosed",
         "<document modified=\"soon\"><branch start=\"never\"><title>A\xff</title></branch><branch><title>B</title>",
         "standard",
         {"A\xEF\xBF\xBD", "B"},
         {"contents.xml holds 1 bytes", "contents.xml is damaged and was repaired", "The modification date",
          "The date \"never\""}},
        {"not a document", "<map><branch/></map>", "", {}, {}},
    };
    for (const auto& c : cases) {
        platform::Error error;
        auto document = QXDocumentNode::withZipData(package({{"contents.xml", c.text}}), &error);
        if (c.timeScale.empty()) {
            EXPECT_FALSE(document) << c.name;
            EXPECT_EQ(error.failureReason, "not a document") << c.name;
            continue;
        }
        ASSERT_TRUE(document) << c.name << ": " << error.localizedDescription();
        EXPECT_EQ(timeScaleOf(*document), c.timeScale) << c.name;
        std::vector<std::string> titles;
        for (const auto& branch : document->rootBranches())
            titles.push_back(branch->title());
        EXPECT_EQ(titles, c.titles) << c.name;
        std::vector<std::string> warnings;
        for (const auto& warning : document->warnings())
            warnings.push_back(warning->message());
        ASSERT_EQ(warnings.size(), c.warnings.size()) << c.name << ": " << (warnings.empty() ? "" : warnings[0]);
        for (size_t i = 0; i < warnings.size(); ++i)
            EXPECT_TRUE(warnings[i].starts_with(c.warnings[i])) << c.name << ": " << warnings[i];
    }
}
