#include "model/QXDocumentSearchEnumerator.h"

#include "model/BranchTestSupport.h"
#include "model/QXCommentNode.h"
#include "model/QXConnectionNode.h"
#include "model/QXPictureNode.h"

#include <gtest/gtest.h>

namespace {

struct QXDocumentSearchEnumeratorTest : ::testing::Test, DocumentFixture {
    QXDocumentSearchEnumerator walk{document};
    ~QXDocumentSearchEnumeratorTest() override { endPass(); }

    std::shared_ptr<QXBranchNode> branch(const std::string& title, QXBranchNode* parent = nullptr) {
        auto node = std::make_shared<QXBranchNode>();
        node->setTitle(title);
        if (parent)
            parent->insertBranchAtIndex(node, -1);
        else
            document->addRootBranch(node);
        return node;
    }

    // Every text of the walk, each with its kind.
    std::vector<std::string> forward() {
        std::vector<std::string> texts;
        while (auto text = walk.nextObject())
            texts.push_back(std::to_string(walk.currentObjectType()) + ":" + *text);
        return texts;
    }
    std::vector<std::string> backward() {
        std::vector<std::string> texts;
        while (auto text = walk.previousObject())
            texts.push_back(std::to_string(walk.currentObjectType()) + ":" + *text);
        return texts;
    }
};

} // namespace

TEST_F(QXDocumentSearchEnumeratorTest, WalksForwardsAndBackwardsInOneOrder) {
    auto a = branch("A");
    auto a1 = branch("A1", a.get());
    branch("A11", a1.get());
    auto note1 = a->addTextnote();
    note1->setTextString("first text");
    note1->setTitle("N1");
    auto note2 = a->addTextnote();
    note2->setTextString("second text");
    note2->setTitle("N2");
    a->addAttachment()->setTitle("att");
    a->addConnection()->setTitle("con");
    a->setCommentText("comment");
    a->addPicture()->setTitle("pic");
    branch("B");
    auto floating = std::make_shared<QXCommentNode>();
    document->addComment(floating);
    floating->setTitle("free");
    auto picture = std::make_shared<QXPictureNode>();
    document->addPicture(picture);
    picture->setTitle("floating picture");

    const std::vector<std::string> expected{
        "1:A",   "1:A1",  "1:A11",     "6:N1",  "7:first text", "6:N2",   "7:second text",
        "2:att", "5:con", "3:comment", "4:pic", "1:B",          "3:free", "4:floating picture"};
    EXPECT_EQ(forward(), expected);
    EXPECT_EQ(walk.currentObjectType(), 0);
    EXPECT_EQ(walk.currentNode(), document);
    EXPECT_EQ(forward(), expected) << "the walk starts again";

    walk.resetToBegin();
    while (walk.nextObject() && walk.currentObject() != "floating picture") {
    }
    auto reversed = backward();
    std::vector<std::string> expectedBack(expected.rbegin() + 1, expected.rend());
    EXPECT_EQ(reversed, expectedBack);
    EXPECT_FALSE(walk.previousObject());
}

TEST_F(QXDocumentSearchEnumeratorTest, FloatingCommentsFirstWithoutBranches) {
    auto floating = std::make_shared<QXCommentNode>();
    document->addComment(floating);
    floating->setTitle("only");
    EXPECT_EQ(walk.nextObject(), "only");
    EXPECT_EQ(walk.currentObjectType(), 3);
    EXPECT_FALSE(walk.nextObject());
    EXPECT_EQ(walk.location(), 0u);
}

TEST_F(QXDocumentSearchEnumeratorTest, StaysWhileALocationIsSet) {
    branch("A");
    branch("B");
    EXPECT_EQ(walk.nextObject(), "A");
    walk.setLocation(5);
    EXPECT_EQ(walk.nextObject(), "A");
    EXPECT_EQ(walk.previousObject(), "A");
    walk.setLocation(0);
    EXPECT_EQ(walk.nextObject(), "B");
}

TEST_F(QXDocumentSearchEnumeratorTest, RepairsThePathAfterDeletions) {
    auto root = branch("R");
    auto a = branch("a", root.get());
    auto b = branch("b", root.get());
    auto c = branch("c", root.get());
    walk.nextObject();
    walk.nextObject();
    walk.nextObject();
    EXPECT_EQ(walk.currentObject(), "b");
    root->removeBranch(b);
    root->removeBranch(c);
    EXPECT_EQ(walk.currentNode(), a);
    root->removeBranch(a);
    EXPECT_EQ(walk.currentNode(), root);
    EXPECT_EQ(walk.currentObjectType(), 1);
}

TEST_F(QXDocumentSearchEnumeratorTest, ReplacingTitlesAndNoteTexts) {
    auto a = branch("Alpha beta");
    auto note = a->addTextnote();
    note->setTextString("one two three");
    endPass();
    undo->removeAllActions();
    walk.nextObject();
    EXPECT_EQ(walk.replaceRangeString({6, 4}, "gamma"), "Alpha gamma");
    EXPECT_EQ(a->storedTitle(), "Alpha gamma");
    walk.nextObject();
    walk.nextObject();
    EXPECT_EQ(walk.currentObjectType(), 7);
    EXPECT_EQ(walk.replaceRangeString({4, 3}, "2"), "one 2 three");
    EXPECT_EQ(note->textString(), "one 2 three");
    undoStep();
    EXPECT_EQ(a->storedTitle(), "Alpha beta");
    EXPECT_EQ(note->textString(), "one two three");
    walk.resetToBegin();
    EXPECT_FALSE(walk.replaceRangeString({0, 1}, "x"));
}
