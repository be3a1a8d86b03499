/*
 * Turns a small map of branches into string trees, and such a tree into the flat items of a level
 * list. A string tree holds a text, an optional link id and children; a level list keeps its link
 * items and their levels in two parallel sequences. Whole trees are compared as text, while the
 * last test feeds a tree to a list and then edits the list.
 */
#include "HTMLExportTestSupport.h"

#include "htmlexport/QXLevelListDef.h"
#include "htmlexport/QXLinkDef.h"
#include "htmlexport/QXStringTree.h"

#include "platform/foundation/Exception.h"

#include <gtest/gtest.h>

namespace {

// The tree as "text(child child ...)".
std::string shape(const QXStringTree& tree) {
    // Recurses depth first. A leaf returns without brackets, so an empty tree gives "" and R with
    // children A and B gives "R(A B)".
    std::string text = tree.string();
    if (tree.childCount() == 0)
        return text;
    text += "(";
    for (size_t i = 0; i < tree.childCount(); ++i)
        text += (i ? " " : "") + shape(*tree.childAtIndex(i));
    return text + ")";
}

struct StringTreeTest : ::testing::Test, MapFixture {
    std::shared_ptr<QXBranchNode> root = build("R\n"
                                               "  A\n"
                                               "    A1\n"
                                               "      A1a\n"
                                               "        A1a1\n"
                                               "    A2\n"
                                               "  B\n"
                                               "    B1\n"
                                               "  X\n"
                                               "    X1\n");
    // The pointer is borrowed from root and is null for an unknown title. The first match wins, so
    // titles in the map must stay unique.
    QXBranchNode* find(const std::string& title) {
        for (const auto& branch : root->allSubbranches())
            if (branch->title() == title)
                return branch.get();
        return nullptr;
    }
};

} // namespace

TEST_F(StringTreeTest, TreesOfBranchesByLevels) {
    find("X")->setIncludeInExport(false);
    // The level count includes the starting branch, and -1 sets no limit. X is missing from each
    // shape because it was excluded above.
    const struct {
        int levels;
        const char* shape;
    } cases[] = {{0, ""}, {1, "R"}, {2, "R(A B)"}, {3, "R(A(A1 A2) B(B1))"}, {-1, "R(A(A1(A1a(A1a1)) A2) B(B1))"}};
    for (const auto& c : cases)
        EXPECT_EQ(shape(*QXStringTree::stringTreeForNode(root.get(), c.levels)), c.shape) << c.levels;
    auto tree = QXStringTree::stringTreeForNode(root.get(), 1);
    EXPECT_EQ(tree->linkId(), root->uniqueId());
    EXPECT_EQ(QXStringTree::stringTreeForNode(root.get(), 0)->linkId(), std::nullopt);
}

TEST_F(StringTreeTest, LevelListTrees) {
    // The tree starts at most two levels above the branch and opens the path down to it. For A1 it
    // starts at R, opens A and A1, and leaves B and X closed.
    const struct {
        const char* branch;
        const char* shape;
    } cases[] = {
        {"R", "R(A B X)"},
        {"A", "R(A(A1 A2) B X)"},
        {"A1", "R(A(A1(A1a) A2) B X)"},
        {"A1a", "A(A1(A1a(A1a1)) A2)"}, // the grandparent is the root; other branches stay closed
    };
    for (const auto& c : cases) {
        auto tree = QXStringTree::stringTreeForLevelListForNode(c.branch == std::string("R") ? root.get() : find(c.branch));
        ASSERT_TRUE(tree) << c.branch;
        EXPECT_EQ(shape(*tree), c.shape) << c.branch;
    }
    auto lone = std::make_shared<QXBranchNode>();
    EXPECT_EQ(QXStringTree::stringTreeForLevelListForNode(nullptr), nullptr);
}

TEST_F(StringTreeTest, LevelListsTakeThreeLevelsAndTheStylesOfTheirTime) {
    auto pom = QXPageDefinitionGenerator::newTemplateManager();
    auto list = std::dynamic_pointer_cast<QXLevelListDef>(pom->createObjectWithStorageLabel("CLevelListDef", std::nullopt));
    list->setTextColor(platform::Color::rgb(1, 0, 0));
    auto four = QXStringTree::stringTreeForNode(find("A"), -1); // A(A1(A1a(A1a1)) A2)
    list->setTreeStrings(four);
    // The root string A makes no item. Its descendants follow in pre-order with levels counted
    // from 0, so A2 is back at 0 after A1a1 at 2.
    std::vector<int> levels(list->childItemLevels().begin(), list->childItemLevels().end());
    EXPECT_EQ(levels, (std::vector<int>{0, 1, 2, 0}));
    std::vector<std::string> texts;
    for (const auto& item : list->childItems())
        texts.push_back(std::dynamic_pointer_cast<QXLinkDef>(item)->text());
    EXPECT_EQ(texts, (std::vector<std::string>{"A1", "A1a", "A1a1", "A2"}));
    EXPECT_EQ(list->childItems()[0]->linkId(), find("A1")->uniqueId());

    // An item takes its style when it is created, so the new colour reaches the late item but not
    // the earlier one.
    list->setTextColor(platform::Color::rgb(0, 0, 1));
    EXPECT_EQ(std::dynamic_pointer_cast<QXLinkDef>(list->childItems()[0])->textColor(), platform::Color::rgb(1, 0, 0));
    list->createNewChildItemWithLevel(7, "id", "late"); // levels above 2 count as 2
    EXPECT_EQ(list->childItemLevels().back(), 2);
    EXPECT_EQ(std::dynamic_pointer_cast<QXLinkDef>(list->childItems().back())->textColor(), platform::Color::rgb(0, 0, 1));

    // The local shared pointer keeps the item alive after its removal. Its level has to go with
    // it, or items and levels would no longer match by index.
    auto removed = list->childItems()[1];
    EXPECT_TRUE(list->removeChild(removed.get()));
    EXPECT_EQ(removed->owner(), nullptr);
    EXPECT_EQ(list->childCount(), list->childItemLevels().size());
    EXPECT_FALSE(list->removeChild(removed.get()));
    // Creating an item limits a level that is too high, but a style setter throws for it.
    EXPECT_THROW(list->setFontUnderline(true, 3), platform::InternalInconsistencyException);
}
