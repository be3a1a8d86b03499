/*
 * Imports sample maps and compares them with fixed numbers. Table rows go through checkSamples,
 * which imports a file, sums up its branches with countsOf and, where a row gives one, compares
 * the outline of the first two levels. Other tests look at single values in chosen files, or save
 * an imported map and open it again. The samples come from a shared folder that may be absent, in
 * which case the tests skip.
 */
#include "ImportHelpers.h"

#include "model/QXCommentNode.h"
#include "model/QXConnectionNode.h"
#include "model/QXReferenceNode.h"
#include "model/QXStyleNode.h"
#include "utilities/QXCustomXMLAttributes.h"

#include <gtest/gtest.h>

namespace {

// The tables fill these fields by position, so a field added in the middle would shift the numbers
// of every row. The defaulted comparison takes in each field, depth included.
struct Counts {
    size_t branches = 0, notes = 0, icons = 0, connections = 0, links = 0, collapsed = 0, boundaries = 0;
    int64_t depth = 0;
    bool operator==(const Counts&) const = default;
};

// The test framework finds this operator through the namespace of Counts and uses it for failure
// messages. It prints in field order, so the actual values can be read against a table row.
std::ostream& operator<<(std::ostream& out, const Counts& c) {
    return out << "{" << c.branches << ", " << c.notes << ", " << c.icons << ", " << c.connections << ", " << c.links
               << ", " << c.collapsed << ", " << c.boundaries << ", " << c.depth << "}";
}

// Sums over the branches of the tree. A connection counts at the branch that holds it, and links
// counts attachments of whatever kind. Depth is the highest level seen, so a lone root gives 1
// branch and depth 0.
Counts countsOf(QXDocumentNode& document) {
    Counts counts;
    importtest::walk(document, [&](QXBranchNode& branch) {
        ++counts.branches;
        counts.notes += branch.textnotes().size();
        counts.icons += branch.icons().size();
        counts.connections += branch.connections().size();
        counts.links += branch.attachments().size();
        counts.collapsed += branch.style()->branchCollapsed() ? 1 : 0;
        counts.boundaries += branch.style()->boundaryShow() ? 1 : 0;
        // std::max needs both arguments to have one type, which is why depth is an int64_t like
        // the branch level and not a size_t.
        counts.depth = std::max(counts.depth, branch.level());
    });
    return counts;
}

struct Sample {
    const char* file;
    const char* type;
    Counts counts;
    const char* outline; // the first two levels
};

// Skipping and asserting return from this function, not from the calling test, so callers do
// nothing after it. The first missing sample ends the run, and the rows behind it are not looked
// at.
void checkSamples(const std::vector<Sample>& samples) {
    for (const auto& sample : samples) {
        // Length 0 stands for samples that are not there, as sharedData returns empty data when it
        // finds no path.
        auto data = importtest::sharedData(sample.file);
        if (data.length() == 0)
            GTEST_SKIP() << "shared samples not present";
        auto result = importtest::importData(data, sample.type);
        ASSERT_TRUE(result.document) << sample.file << ": " << result.error.failureReason;
        EXPECT_EQ(countsOf(*result.document), sample.counts) << sample.file;
        // An empty outline in a row means that the counts alone are checked.
        if (*sample.outline) {
            EXPECT_EQ(importtest::outline(*result.document, 2), sample.outline) << sample.file;
        }
    }
}

} // namespace

// Counts: branches, notes, icons, connections, links, collapsed, boundaries, depth.
TEST(ImportTable, FreeMindAndFreeplaneMaps) {
    // In the first row the two notes are the one at "Notetest" and the attribute at "Attributes",
    // which is turned into a note. The outline lists four of the ten branches; the other six lie
    // at level 2 or deeper, down to 3.
    checkSamples({
        {"freemind/freemind-mmx/testmap.mm",
         "FreeMind Document",
         {10, 2, 0, 0, 0, 1, 0, 3},
         "Testmap for automated Tests\n  Notetest\n  This is a node\n  Attributes\n"},
        {"freemind/freemind-mmx/Node_Arranger.mm", "XML Document", {28, 1, 28, 0, 0, 0, 0, 2}, ""},
        {"freemind/freemind-mmx/sorting_test.mm", "FreeMind Document", {12, 1, 9, 0, 0, 0, 0, 2}, ""},
        {"freemind/freemind-mmx/presentationmap.mm", "FreeMind Document", {29, 1, 0, 0, 1, 6, 0, 4}, ""},
        {"freemind/freemind-mmx/freemind_de.mm", "FreeMind Document", {444, 15, 32, 12, 45, 89, 4, 5}, ""},
        {"freemind/freeplane/BuzanMap.mm", "FreeMind Document", {19, 1, 0, 0, 1, 0, 0, 2}, ""},
        {"freemind/freeplane/ListsTest.mm", "FreeMind Document", {38, 0, 0, 0, 0, 2, 0, 7}, ""},
        {"freemind/freeplane/RichtextTests.mm", "FreeMind Document", {7, 0, 0, 0, 0, 0, 0, 2}, ""},
        {"freemind/freeplane/StructuredMapTest.mm", "FreeMind Document", {59, 0, 0, 0, 0, 2, 0, 5}, ""},
        {"freemind/freeplane/conceptMap.mm", "FreeMind Document", {1, 0, 0, 0, 0, 0, 0, 0}, "New Concept Map\n"},
        // Three arrow links of one node to itself make one connection.
        {"freemind/freeplane/freeplaneFunctions.mm", "FreeMind Document", {69, 42, 6, 7, 2, 0, 4, 5}, ""},
        {"freemind/freeplane/latestFreeplaneFeatures.mm", "FreeMind Document", {196, 0, 0, 0, 7, 29, 1, 10}, ""},
    });
}

TEST(ImportTable, OPMLOutlines) {
    // Depth 0 with several branches means that they are all roots: directory.opml gives eight
    // roots with a link each, and subscriptionList.opml thirteen, each count matched by as many
    // notes and links.
    checkSamples({
        {"opml/holllo-opml/states.opml", "OPML Document", {63, 0, 0, 0, 0, 0, 0, 3}, ""},
        {"opml/holllo-opml/placesLived.opml", "OPML Document", {19, 0, 0, 0, 1, 0, 0, 2}, ""},
        {"opml/holllo-opml/directory.opml", "OPML Document", {8, 0, 0, 0, 8, 0, 0, 0}, ""},
        {"opml/holllo-opml/subscriptionList.opml", "OPML Document", {13, 13, 0, 0, 13, 0, 0, 0}, ""},
        {"opml/holllo-opml/valid_opml_1_0.opml", "OPML Document", {1, 0, 0, 0, 0, 0, 0, 0}, ""},
        {"opml/holllo-opml/minimum_valid_opml.opml", "XML Document", {1, 0, 0, 0, 0, 0, 0, 0}, ""},
        // Markup inside outline texts is dropped; "_note" becomes a note.
        {"opml/pandoc/writer.opml",
         "OPML Document",
         {31, 22, 0, 0, 0, 0, 0, 4},
         "Headers\n  Level 2 with an embedded link\nLevel 1\n  Level 2 with emphasis\n  Level 2\nParagraphs\nBlock "
         "Quotes\n"
         "Code Blocks\nLists\n  Unordered\n  Ordered\n  Nested\n  Tabs and spaces\n  Fancy list markers\nDefinition "
         "Lists\n"
         "HTML Blocks\nInline Markup\nSmart quotes, ellipses, dashes\nLaTeX\nSpecial Characters\nLinks\n  Explicit\n"
         "  Reference\n  With ampersands\n  Autolinks\nImages\nFootnotes\n"},
    });
}

namespace {

// Returns the first match in the order of allBranches, or null, so callers assert before use. A
// later branch with the same title stays unseen.
std::shared_ptr<QXBranchNode> branchTitled(QXDocumentNode& document, const std::string& title) {
    for (const auto& branch : document.allBranches())
        if (branch->title() == title)
            return branch;
    return nullptr;
}

} // namespace

TEST(ImportTable, FreeMindContents) {
    auto testmap =
        importtest::importData(importtest::sharedData("freemind/freemind-mmx/testmap.mm"), "FreeMind Document");
    // Missing samples give empty data, from which no document comes. The later samples in this
    // test are asserted instead, as they belong to the same shared set.
    if (!testmap.document)
        GTEST_SKIP() << "shared samples not present";
    auto& document = *testmap.document;
    // HTML node text, HTML note and an attribute.
    EXPECT_EQ(document.rootBranches().front()->title(), "Testmap for automated Tests");
    auto noted = branchTitled(document, "Notetest");
    ASSERT_TRUE(noted);
    ASSERT_EQ(noted->textnotes().size(), 1u);
    auto note = noted->textnotes().front()->text().string();
    // Pieces of the note are searched for, so the test does not depend on how the HTML conversion
    // sets line ends and spaces.
    EXPECT_NE(note.find("This linebreak:"), std::string::npos) << note;
    EXPECT_NE(note.find("bolditalic"), std::string::npos) << note;
    auto attributes = branchTitled(document, "Attributes");
    ASSERT_TRUE(attributes);
    ASSERT_EQ(attributes->textnotes().size(), 1u);
    EXPECT_EQ(attributes->textnotes().front()->text().string(), "attributeName: attributeValue");

    auto functions =
        importtest::importData(importtest::sharedData("freemind/freeplane/freeplaneFunctions.mm"), "FreeMind Document");
    ASSERT_TRUE(functions.document);
    // An arrow link with its colour and width.
    auto source = branchTitled(*functions.document, "node a");
    ASSERT_TRUE(source);
    ASSERT_EQ(source->connections().size(), 1u);
    auto connection = source->connections().front();
    // A connection's target has the general node type, and the title is read through a cast to a
    // branch. The cast is unchecked and relies on arrow links leading to branches.
    EXPECT_EQ(std::static_pointer_cast<QXBranchNode>(connection->targetNode())->title(), "node c");
    EXPECT_EQ(NSHexRGBFromColor(connection->style()->connectionColor()), "FF0000");
    EXPECT_EQ(connection->style()->connectionLineWidth(), 5);

    auto sorting =
        importtest::importData(importtest::sharedData("freemind/freemind-mmx/sorting_test.mm"), "FreeMind Document");
    ASSERT_TRUE(sorting.document);
    std::vector<std::string> icons;
    // The walk cannot be stopped early, so icons after the third are passed over. The table above
    // expects nine in this file; the first three show that their order is kept.
    importtest::walk(*sorting.document, [&](QXBranchNode& branch) {
        for (const auto& icon : branch.icons())
            if (icons.size() < 3)
                icons.push_back(icon);
    });
    EXPECT_EQ(icons, (std::vector<std::string>{"priority_1", "priority_2", "priority_3"}));

    auto presentation =
        importtest::importData(importtest::sharedData("freemind/freemind-mmx/presentationmap.mm"), "FreeMind Document");
    ASSERT_TRUE(presentation.document);
    auto linked = branchTitled(*presentation.document, "g");
    ASSERT_TRUE(linked);
    ASSERT_EQ(linked->attachments().size(), 1u);
    // The link keeps its relative path behind the "file:" prefix and is not resolved against a
    // folder.
    EXPECT_EQ(linked->attachments().front()->targetRef(), "file:tmp/pp.mm");
}

// An imported map is a whole document: saved as a package and opened again, it keeps what was imported.
TEST(ImportTable, ImportedMapsSaveAndReopen) {
    for (auto file : {"freemind/freemind-mmx/freemind_de.mm", "freemind/freeplane/freeplaneFunctions.mm",
                      "opml/pandoc/writer.opml"}) {
        auto data = importtest::sharedData(file);
        if (data.length() == 0)
            GTEST_SKIP() << "shared samples not present";
        SCOPED_TRACE(file);
        // Both FreeMind maps and the OPML file go in under the general type name, so the importer
        // is chosen by content.
        auto result = importtest::importData(data, "XML Document");
        ASSERT_TRUE(result.document);
        platform::Error error;
        auto package = result.document->zipData(&error);
        ASSERT_TRUE(package) << error.failureReason;
        auto reopened = QXDocumentNode::withZipData(*package, &error);
        ASSERT_TRUE(reopened) << error.failureReason;
        EXPECT_EQ(importtest::outline(*reopened), importtest::outline(*result.document));
        // The counts catch what the outline cannot show, such as a lost note, connection or
        // collapsed state. Both sides come from this run and not from the table, so a difference
        // points to saving or reopening.
        EXPECT_EQ(countsOf(*reopened), countsOf(*result.document));
    }
}
