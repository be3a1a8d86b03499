/*
 * Checks selections as values: building them, adding and removing nodes, asking about their
 * content, and writing them to text and back. The operations answer a selection instead of
 * changing the one given, so the tests chain results and compare them. The document is a small
 * tree with one floating comment, created anew for each test.
 */
#include "canvas/QXSelection.h"
#include "canvas/CanvasTestSupport.h"
#include "model/QXCommentNode.h"
#include "model/QXPictureNode.h"

#include <gtest/gtest.h>

namespace {

// The members depend on their order: the document comes first, then root, its children, and last
// the grandchild under a.
struct SelectionTest : ::testing::Test {
    CanvasFixture fixture;
    std::shared_ptr<QXBranchNode> root = fixture.root("Root words here");
    std::shared_ptr<QXBranchNode> a = CanvasFixture::child(root, "Alpha one");
    std::shared_ptr<QXBranchNode> b = CanvasFixture::child(root, "Beta");
    std::shared_ptr<QXBranchNode> a1 = CanvasFixture::child(a, "Grand child");
    std::shared_ptr<QXCommentNode> comment = std::make_shared<QXCommentNode>();

    void SetUp() override {
        fixture.document->addComment(comment);
        comment->setTitle("three more words");
    }
};

TEST_F(SelectionTest, EmptyForms) {
    for (const auto& empty :
         {QXSelection::selection(), QXSelection::selectionWithNode(nullptr), QXSelection::selectionWithArray({})}) {
        EXPECT_TRUE(empty->isEmpty());
        EXPECT_EQ(empty->count(), 0u);
        EXPECT_EQ(empty->firstNode(), nullptr);
        EXPECT_EQ(empty->lastNode(), nullptr);
        EXPECT_EQ(empty->stringRepresentation(), "");
        EXPECT_TRUE(empty->isEqual(QXSelection::selection().get()));
    }
}

TEST_F(SelectionTest, AddingRemovingAndToggling) {
    auto one = QXSelection::selectionWithNode(a);
    auto twice = QXSelection::selectionByAddingNode(one, a);
    // Adding does not look for duplicates, so a is held twice. Removing it takes out both entries
    // at once.
    EXPECT_EQ(twice->count(), 2u);
    EXPECT_TRUE(QXSelection::selectionByRemovingNode(twice, a.get())->isEmpty());
    // Compares the pointers: when the node is not in the selection, the same object comes back
    // instead of a copy.
    EXPECT_EQ(QXSelection::selectionByRemovingNode(one, b.get()), one);
    auto toggled = QXSelection::selectionByTriggeringNode(one, b);
    EXPECT_EQ(toggled->count(), 2u);
    EXPECT_EQ(QXSelection::selectionByTriggeringNode(toggled, b)->count(), 1u);
}

TEST_F(SelectionTest, Queries) {
    auto mixed = QXSelection::selectionWithArray({a1, comment, a, b});
    // a is chosen although its child a1 stands earlier in the list, so depth in the tree decides
    // before order.
    EXPECT_EQ(mixed->topmostBranchNode(), a);
    EXPECT_TRUE(mixed->isBranches());
    auto top = QXSelection::selectionWithArray({root, a1})->allTopBranches();
    // a1 lies below root, which is also selected, so only root is left.
    ASSERT_EQ(top.size(), 1u);
    EXPECT_EQ(top.front(), root);
    // The document has to be the only node; together with a branch it no longer counts as a
    // document selection.
    EXPECT_FALSE(QXSelection::selectionWithArray({fixture.document, a})->isDocument());
    EXPECT_TRUE(QXSelection::selectionWithNode(fixture.document)->isDocument());
    EXPECT_EQ(mixed->allFloatingComments().size(), 1u);
}

TEST_F(SelectionTest, TextFormNamesTheDocumentWithoutAnyAddress) {
    auto selection = QXSelection::selectionWithArray({a, b});
    std::string text = selection->stringRepresentation();
    // The document's identifier comes first, then one for each node, each closed by a semicolon.
    EXPECT_EQ(text, fixture.document->uniqueId() + ";" + a->uniqueId() + ";" + b->uniqueId() + ";");
    char address[32];
    std::snprintf(address, sizeof address, "%lX", reinterpret_cast<unsigned long>(fixture.document.get()));
    EXPECT_EQ(text.find(address), std::string::npos);
    // The text holds identifiers alone, so the caller passes the open documents in which they are
    // looked up.
    auto back = QXSelection::selectionFromString(text, {fixture.document});
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->isEqual(selection.get()));
    // Unknown identifiers are skipped; another document, or none open, gives nothing.
    auto partial = QXSelection::selectionFromString(fixture.document->uniqueId() + ";{nope};" + b->uniqueId() + ";",
                                                    {fixture.document});
    ASSERT_NE(partial, nullptr);
    EXPECT_EQ(partial->count(), 1u);
    EXPECT_EQ(QXSelection::selectionFromString(text, {}), nullptr);
    EXPECT_EQ(QXSelection::selectionFromString("", {fixture.document}), nullptr);
}

TEST_F(SelectionTest, WordCountsCountAttachedCommentsWithTheirBranch) {
    auto alone = QXSelection::selectionWithArray({a, comment});
    EXPECT_EQ(alone->countOfBranches(), 1);
    // The title "Alpha one" gives the 2, and the comment adds its own words without counting as a
    // branch.
    EXPECT_EQ(alone->countOfWords(), 2 + comment->countOfWords());
    EXPECT_EQ(QXSelection::selectionWithNode(a)->countOfWords(), a->countOfWords());
}

} // namespace
