#include "../../apps/makewelcome/WelcomeDocument.h"

#include "model/PackageTestSupport.h"
#include "model/QXBranchNode.h"
#include "model/QXCommentNode.h"
#include "model/QXStyleSheetNode.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/RunLoop.h"
#include "support/TestSupport.h"
#include "utilities/HSZipArchive.h"

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <regex>
#include <string>
#include <vector>

using namespace packagetest;

namespace {

// A branch's own element: its attributes and every child element except its subbranches.
std::string ownXML(const QXNode& node) {
    platform::XMLElement element = node.XMLElement();
    std::string text = element.name();
    for (const auto& attribute : element.attributes())
        text += " " + attribute.XMLString();
    for (const auto& child : element.childElements())
        if (child.name() != "branch")
            text += "\n  " + child.XMLString();
    return text;
}

template <class Node> std::vector<std::string> elementsOf(const std::vector<std::shared_ptr<Node>>& nodes) {
    std::vector<std::string> texts;
    for (const auto& node : nodes)
        texts.push_back(node ? node->XMLElement().XMLString() : "<null>");
    return texts;
}

std::string xmlOf(const platform::XMLDocument& document) {
    return document.isNull() ? "<none>" : document.XMLString();
}

// What each write makes anew: the document's modification date (the time of writing) and the legend's own
// identifier.
std::string withoutSaveTime(const std::string& xml) {
    return std::regex_replace(xml, std::regex(" (modified|OId)=\"[^\"]*\""), "");
}

bool hasXmllint() {
    return std::system("command -v xmllint >/dev/null 2>&1") == 0;
}

struct DocumentRoundTripTest : ::testing::Test {
    ~DocumentRoundTripTest() override { platform::RunLoop::main().runUntilIdle(); }
};

} // namespace

TEST_F(DocumentRoundTripTest, EveryNodeAndAttributeSurvivesAWriteAndRead) {
    auto written = welcome::makeDocument();
    auto read = open(save(*written));
    ASSERT_TRUE(read);

    const auto& before = written->allBranches();
    const auto& after = read->allBranches();
    ASSERT_EQ(before.size(), after.size());
    for (size_t i = 0; i < before.size(); ++i) {
        SCOPED_TRACE(before[i]->storedTitle());
        EXPECT_EQ(ownXML(*after[i]), ownXML(*before[i]));
        EXPECT_EQ(after[i]->level(), before[i]->level());
        EXPECT_EQ(elementsOf(after[i]->allReferences()), elementsOf(before[i]->allReferences()));
        EXPECT_EQ(elementsOf(std::vector{after[i]->picture()}), elementsOf(std::vector{before[i]->picture()}));
        EXPECT_EQ(elementsOf(std::vector{after[i]->comment()}), elementsOf(std::vector{before[i]->comment()}));
        ASSERT_EQ(after[i]->textnotes().size(), before[i]->textnotes().size());
        for (size_t n = 0; n < before[i]->textnotes().size(); ++n) {
            EXPECT_EQ(after[i]->textnotes()[n]->isPlainText(), before[i]->textnotes()[n]->isPlainText());
            EXPECT_EQ(after[i]->textnotes()[n]->text().string(), before[i]->textnotes()[n]->text().string());
        }
        if (before[i]->picture()) {
            EXPECT_EQ(after[i]->picture()->targetData(), before[i]->picture()->targetData());
        }
    }
    EXPECT_TRUE(after[5]->beginDate() && after[5]->endDate());
    EXPECT_EQ(elementsOf(read->pictures()), elementsOf(written->pictures()));
    EXPECT_EQ(elementsOf(read->comments()), elementsOf(written->comments()));
    EXPECT_EQ(elementsOf(read->iconItems()), elementsOf(written->iconItems()));
    ASSERT_EQ(read->iconItems().size(), 1u);
    EXPECT_EQ(read->iconItems()[0]->targetData(), written->iconItems()[0]->targetData());

    EXPECT_EQ(elementsOf(read->legend()), elementsOf(written->legend()));
    EXPECT_EQ(withoutSaveTime(xmlOf(read->legendXML())), withoutSaveTime(xmlOf(written->legendXML())));
    EXPECT_EQ(xmlOf(read->filterSet()->XMLDocument()), xmlOf(written->filterSet()->XMLDocument()));
    EXPECT_EQ(xmlOf(read->styleSheet()->XMLDocument()), xmlOf(written->styleSheet()->XMLDocument()));
    EXPECT_TRUE(read->branchForId(before[1]->uniqueId())->style()->branchFrameFillColor());
    EXPECT_EQ(withoutSaveTime(xmlOf(read->XMLDocument())), withoutSaveTime(xmlOf(written->XMLDocument())));
    // Saved again, both give the same parts.
    auto again = entries(save(*read)), first = entries(save(*written));
    for (auto* list : {&again, &first})
        for (auto& [name, text] : *list)
            text = withoutSaveTime(text);
    EXPECT_EQ(again, first);
}

TEST_F(DocumentRoundTripTest, WrittenPartsValidateAgainstTheBundledSchemas) {
    if (!hasXmllint())
        GTEST_SKIP() << "xmllint is not installed";
    testsupport::TemporaryFolder folder;
    auto archive = HSZipArchive::withData(save(*welcome::makeDocument()));
    ASSERT_TRUE(archive);
    archive->copyFilesToFolder(folder.path().string());

    std::vector<std::pair<std::string, std::string>> parts = {{"contents.xml", "contents"},
                                                              {"document.filters.xml", "filters"}};
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.path()))
        if (entry.path().string().ends_with(".styles.xml"))
            parts.emplace_back(std::filesystem::relative(entry.path(), folder.path()).string(), "styles");
    ASSERT_GE(parts.size(), 3u) << "no style sheet was written";
    for (const auto& [part, schema] : parts) {
        const std::string path = folder.file(part);
        ASSERT_TRUE(std::filesystem::exists(path)) << part;
        const std::string command = "xmllint --noout --schema '" +
                                    platform::Bundle::main().pathForResource(schema, "xsd", "XMLSchema") + "' '" +
                                    path + "' 2>/dev/null";
        EXPECT_EQ(std::system(command.c_str()), 0) << part << " against " << schema << ".xsd";
    }
}

// "contents.xml" is written straight to text; it must be the text of the document's tree, whatever the
// content: every node kind, characters that need escaping, and a kept task element with a namespace.
TEST_F(DocumentRoundTripTest, SavedContentsAreTheTextOfTheDocumentTree) {
    const std::string awkward = "a < b & c > d \"quoted\" 'single' ]]> \r\n\ttab \xC3\xBC \xE2\x82\xAC \xE2\x80\xA8";
    auto withTask = open(package(
        {{"contents.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<document uid=\"{D0C}\"><branch level=\"0\">"
                          "<title>Task</title><task xmlns:p=\"urn:plan\" startresolution=\"2\">"
                          "<!-- kept --><p:note p:kind=\"fixed\">x &amp; y</p:note></task></branch></document>\n"}}));
    ASSERT_TRUE(withTask);
    auto welcomeDocument = welcome::makeDocument();
    welcomeDocument->rootBranches()[0]->setTitle(awkward);
    welcomeDocument->allBranches()[1]->setTitle(awkward);
    welcomeDocument->allBranches()[1]->addTextnote()->setTextString(awkward);

    for (auto* document : {welcomeDocument.get(), withTask.get()}) {
        const std::string saved = entry(save(*document), "contents.xml");
        EXPECT_EQ(withoutSaveTime(saved), withoutSaveTime(document->XMLDocument().XMLString()));
        // And it reads back to the same tree.
        auto reread = open(save(*document));
        ASSERT_TRUE(reread);
        EXPECT_EQ(withoutSaveTime(reread->XMLDocument().XMLString()),
                  withoutSaveTime(document->XMLDocument().XMLString()));
    }
}

// A save looks up a note's HTML entry only until it finds it; whatever takes the entry away or gives the note
// another one before a later save makes that save write it again.
TEST_F(DocumentRoundTripTest, ANoteWhoseHTMLEntryWentHasItWrittenAgain) {
    struct Case {
        const char* change;
        std::function<void(QXDocumentNode&, QXCommentNode&)> apply;
    };
    const std::vector<Case> cases = {
        {"entry removed", [](QXDocumentNode& d, QXCommentNode& n) { d.removeDataNamed(n.HTMLRepresentationName()); }},
        {"entry emptied",
         [](QXDocumentNode& d, QXCommentNode& n) { d.setDataNamed(platform::Data(), n.HTMLRepresentationName()); }},
        {"another body entry",
         [](QXDocumentNode& d, QXCommentNode& n) {
             d.setDataNamed(*d.dataNamed(n.RTFRepresentationName()), "moved.rtf");
             n.setTargetRef("local:moved.rtf");
         }},
    };
    for (const Case& c : cases) {
        auto document = open(package({{"contents.xml", EmptyContents}}));
        ASSERT_TRUE(document);
        auto branch = std::make_shared<QXBranchNode>();
        branch->setTitle("Root");
        document->addRootBranch(branch);
        auto note = branch->addTextnote();
        note->setTextString("Bring the maps");
        save(*document);
        // The entry is there: found by this save, and not looked up by the next ones.
        save(*document);
        ASSERT_NE(entry(save(*document), note->HTMLRepresentationName()), "<none>") << c.change;
        c.apply(*document, *note);
        const platform::Data saved = save(*document);
        EXPECT_NE(entry(saved, note->HTMLRepresentationName()).find("Bring the maps"), std::string::npos)
            << c.change;
        EXPECT_NE(entry(saved, note->RTFRepresentationName()).find("Bring the maps"), std::string::npos) << c.change;
    }
}
