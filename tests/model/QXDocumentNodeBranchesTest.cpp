#include "model/BranchTestSupport.h"
#include "model/QXCommentNode.h"
#include "model/QXIconNode.h"
#include "model/QXLayoutNode.h"
#include "model/QXPictureNode.h"
#include "platform/graphics/Image.h"

#include <gtest/gtest.h>

namespace {

struct QXDocumentNodeBranchesTest : ::testing::Test, DocumentFixture {
    std::shared_ptr<MessageRecorder> recorder = std::make_shared<MessageRecorder>();
    QXDocumentNodeBranchesTest() { document->addToObservers(recorder); }
    ~QXDocumentNodeBranchesTest() override { endPass(); }

    std::shared_ptr<QXBranchNode> named(const std::string& title) {
        auto branch = std::make_shared<QXBranchNode>();
        branch->setTitle(title);
        return branch;
    }
    std::string rootTitles() const {
        std::string result;
        for (const auto& branch : document->rootBranches())
            result += branch->storedTitle();
        return result;
    }
};

} // namespace

TEST_F(QXDocumentNodeBranchesTest, InsertingRootBranches) {
    struct Case {
        int64_t index;
        const char* order;
    };
    for (const Case& c : std::vector<Case>{{2, "abz"}, {-1, "abz"}, {7, "abz"}, {0, "zab"}, {-2, "ab"}}) {
        document->setBranches({named("a"), named("b")});
        document->insertRootBranchAtIndex(named("z"), c.index);
        EXPECT_EQ(rootTitles(), c.order) << c.index;
    }
    auto a = document->rootBranches()[0];
    document->insertRootBranchAtIndex(a, 1);
    EXPECT_EQ(rootTitles(), "ab");
    document->setBranches({});
    auto twice = named("t");
    document->addRootBranch(twice);
    document->addRootBranch(twice);
    EXPECT_EQ(rootTitles(), "tt");
}

TEST_F(QXDocumentNodeBranchesTest, ListOperationsUndoAndRedoToTheOriginal) {
    document->setBranches({named("a"), named("b")});
    document->addPicture(std::make_shared<QXPictureNode>());
    document->addComment(std::make_shared<QXCommentNode>());
    document->addIconItem(std::make_shared<QXIconNode>());
    endPass();
    undo->removeAllActions();
    auto snapshot = [&] {
        return rootTitles() + "|" + std::to_string(document->pictures().size()) + "|" +
               std::to_string(document->comments().size()) + "|" + std::to_string(document->iconItems().size());
    };
    const std::string original = snapshot();
    struct Case {
        const char* name;
        std::function<void()> change;
    };
    const std::vector<Case> cases{
        {"add root", [&] { document->addRootBranch(named("c")); }},
        {"insert root", [&] { document->insertRootBranchAtIndex(named("c"), 0); }},
        {"remove root", [&] { document->removeRootBranch(document->rootBranches()[0]); }},
        {"reorder roots",
         [&] {
             document->setBranches({document->rootBranches()[1], document->rootBranches()[0]});
         }},
        {"root into a branch",
         [&] { document->rootBranches()[0]->insertBranchAtIndex(document->rootBranches()[1], 0); }},
        {"add picture", [&] { document->addPicture(std::make_shared<QXPictureNode>()); }},
        {"remove picture", [&] { document->removePicture(document->pictures()[0]); }},
        {"set pictures", [&] { document->setPictures({}); }},
        {"add comment", [&] { document->addComment(std::make_shared<QXCommentNode>()); }},
        {"remove comment", [&] { document->removeComment(document->comments()[0]); }},
        {"add icon item", [&] { document->addIconItem(std::make_shared<QXIconNode>()); }},
        {"remove icon item", [&] { document->removeIconItem(document->iconItems()[0]); }},
    };
    for (const auto& c : cases) {
        c.change();
        const std::string changed = snapshot();
        EXPECT_NE(changed, original) << c.name;
        undoStep();
        EXPECT_EQ(snapshot(), original) << c.name;
        redoStep();
        EXPECT_EQ(snapshot(), changed) << c.name;
        undoStep();
        EXPECT_EQ(snapshot(), original) << c.name;
        for (const auto& branch : document->rootBranches())
            EXPECT_EQ(branch->documentNode(), document.get()) << c.name;
        undo->removeAllActions();
    }
}

TEST_F(QXDocumentNodeBranchesTest, UndoingAnAddedPictureDetachesIt) {
    auto picture = std::make_shared<QXPictureNode>();
    document->addPicture(picture);
    EXPECT_EQ(picture->documentNode(), document.get());
    EXPECT_TRUE(picture->isFloating());
    undoStep();
    EXPECT_EQ(picture->documentNode(), nullptr);
    redoStep();
    EXPECT_EQ(picture->documentNode(), document.get());

    endPass();
    recorder->take();
    undo->removeAllActions();
    document->setPictures(std::vector(document->pictures()));
    endPass();
    EXPECT_FALSE(undo->canUndo());
    EXPECT_TRUE(recorder->take().empty());
}

TEST_F(QXDocumentNodeBranchesTest, AddedCommentsArePlainText) {
    auto comment = std::make_shared<QXCommentNode>();
    document->addComment(comment);
    EXPECT_TRUE(comment->isPlainText());
    EXPECT_TRUE(comment->isFloating());
}

TEST_F(QXDocumentNodeBranchesTest, LookupsAndEntries) {
    auto a = named("A");
    auto a1 = named("A1");
    auto a2 = named("A2");
    auto b = named("B");
    a->insertBranchAtIndex(a1, -1);
    a->insertBranchAtIndex(a2, -1);
    document->setBranches({a, b});
    EXPECT_EQ(document->entryForBranch(a.get()), 1);
    EXPECT_EQ(document->entryForBranch(a1.get()), 2);
    EXPECT_EQ(document->entryForBranch(a2.get()), 3);
    EXPECT_EQ(document->entryForBranch(b.get()), 4);
    EXPECT_EQ(document->branchAtEntry(4), b);
    EXPECT_EQ(document->branchAtEntry(0), nullptr);
    EXPECT_EQ(document->branchAtEntry(5), nullptr);
    a->removeBranch(a1);
    EXPECT_EQ(document->entryForBranch(b.get()), 3);
    EXPECT_EQ(document->countOfBranches(), 3);

    EXPECT_EQ(document->nodeForId(""), nullptr);
    EXPECT_EQ(document->nodeForId(document->uniqueId()), document);
    auto picture = std::make_shared<QXPictureNode>();
    document->addPicture(picture);
    EXPECT_EQ(document->nodeForId(picture->uniqueId()), picture);
    EXPECT_EQ(document->nodeForId(a2->uniqueId()), a2);
    auto outline = document->layoutForName("outline");
    EXPECT_EQ(document->nodeForId(outline->uniqueId()), outline) << "layout nodes are found too";
    EXPECT_EQ(document->nodeForId("{not there}"), nullptr);
    picture->setFloatingTargetNode(b.get());
    EXPECT_EQ(document->picturesLinkedTo(b.get()).size(), 1u);
    EXPECT_EQ(document->nodesLinkedTo(a.get()).size(), 0u);
}

TEST_F(QXDocumentNodeBranchesTest, IconsShownAndAddedIconItems) {
    auto a = named("a");
    auto b = named("b");
    a->setIcons({"x", "y"});
    b->setIcons({"x"});
    document->setBranches({a, b});
    EXPECT_EQ(document->allIcons(), (std::vector<std::string>{"x", "y"}));

    EXPECT_EQ(document->addIconNameImageDataTypeInfo("", platform::Data(std::string_view("x")), "ico"), nullptr);
    auto raw = platform::Data(std::string_view("icon bytes"));
    auto ico = document->addIconNameImageDataTypeInfo("mine", raw, "ico");
    ASSERT_TRUE(ico);
    EXPECT_EQ(ico->storedId(), "mine");
    EXPECT_TRUE(ico->targetRef().starts_with("local:Resources/"));
    EXPECT_TRUE(ico->targetRef().ends_with(".ico"));
    EXPECT_EQ(*ico->targetData(), raw);
    EXPECT_EQ(document->iconItemForId("mine"), ico);

    auto png = platform::Image::withSize({16, 16}, false, [](const platform::Rect&) {}).pngRepresentation();
    auto converted = document->addIconNameImageDataTypeInfo("png", png, "PNG");
    ASSERT_TRUE(converted);
    EXPECT_TRUE(converted->targetRef().ends_with(".ico"));
    EXPECT_NE(*converted->targetData(), png);
    document->removeIconItemForId("mine");
    EXPECT_EQ(document->iconItemForId("mine"), nullptr);
}

TEST_F(QXDocumentNodeBranchesTest, CustomIconItemsTravelWithBranches) {
    auto a = named("a");
    document->addRootBranch(a);
    auto item = document->addIconNameImageDataTypeInfo("mine", platform::Data(std::string_view("bytes")), "ico");
    a->appendIcon("mine");
    auto copy = std::static_pointer_cast<QXBranchNode>(a->copy());
    auto other = std::make_shared<QXDocumentNode>();
    auto otherServices = std::make_shared<FakeServices>();
    other->setServices(otherServices);
    other->addRootBranch(copy);
    ASSERT_TRUE(other->iconItemForId("mine"));
    EXPECT_EQ(other->iconItemForId("mine")->targetData()->string(), "bytes");
    other->removeRootBranch(copy);
}

TEST_F(QXDocumentNodeBranchesTest, StatisticsCountBranchesAndFreeComments) {
    auto a = named("one two");
    document->addRootBranch(a);
    a->setCommentText("three");
    auto free = std::make_shared<QXCommentNode>();
    document->addComment(free);
    free->setTitle("four five");
    free->setFloatingTargetNode(document.get());
    EXPECT_EQ(document->countOfWords(), 5);
    EXPECT_EQ(document->countOfChars(), 3 + 3 + 5 + 4 + 4);
}

// A branch moved within its map (taken out and put back elsewhere, as indenting, outdenting, moving, dragging and
// adding a parent do) keeps the floating picture and comment connected to it; one deleted takes them along, and
// undo brings each back once, in its place.
TEST_F(QXDocumentNodeBranchesTest, AMovedBranchKeepsTheFloatingObjectsConnectedToIt) {
    auto listing = [&] {
        std::string text;
        for (const auto& comment : document->comments())
            text += "c:" + std::string(comment->floatingTargetNode() ? "linked " : "loose ");
        for (const auto& picture : document->pictures())
            text += "p:" + std::string(picture->floatingTargetNode() ? "linked " : "loose ");
        return text;
    };
    struct Case {
        const char* name;
        std::function<void(QXBranchNode& root, const std::shared_ptr<QXBranchNode>& moved)> change;
        const char* after;
    } cases[] = {
        {"move down",
         [](auto& root, const auto& moved) {
             root.removeBranch(moved);
             root.insertBranchAtIndex(moved, -1);
         },
         "c:linked c:linked p:linked "},
        {"into the sibling",
         [](auto& root, const auto& moved) {
             auto sibling = root.branches()[1];
             root.removeBranch(moved);
             sibling->insertBranchAtIndex(moved, -1);
         },
         "c:linked c:linked p:linked "},
        {"under a new parent",
         [](auto& root, const auto& moved) {
             auto parent = std::make_shared<QXBranchNode>();
             root.removeBranch(moved);
             root.insertBranchAtIndex(parent, 0);
             parent->insertBranchAtIndex(moved, -1);
         },
         "c:linked c:linked p:linked "},
        {"into a root branch of its own",
         [this](auto& root, const auto& moved) {
             root.removeBranch(moved);
             document->addRootBranch(moved);
         },
         "c:linked c:linked p:linked "},
        {"deleted", [](auto& root, const auto& moved) { root.removeBranch(moved); }, "c:linked "},
    };
    for (const auto& c : cases) {
        auto root = named("root");
        auto moved = named("moved"), other = named("other");
        root->insertBranchAtIndex(moved, -1);
        root->insertBranchAtIndex(other, -1);
        document->setBranches({root});
        document->setComments({});
        document->setPictures({});
        auto comment = std::make_shared<QXCommentNode>();
        auto picture = std::make_shared<QXPictureNode>();
        document->addComment(comment);
        document->addComment(std::make_shared<QXCommentNode>());
        document->addPicture(picture);
        comment->setFloatingTargetNode(moved.get());
        picture->setFloatingTargetNode(moved.get());
        document->comments()[1]->setFloatingTargetNode(other.get());
        endPass();
        undo->removeAllActions();
        const std::string before = listing();
        const auto order = document->comments();
        c.change(*root, moved);
        EXPECT_EQ(listing(), c.after) << c.name;
        if (std::string(c.after) != "c:linked ") {
            EXPECT_EQ(comment->floatingTargetNode(), moved.get()) << c.name;
            EXPECT_EQ(picture->floatingTargetNode(), moved.get()) << c.name;
            EXPECT_EQ(document->commentsLinkedTo(moved.get()).size(), 1u) << c.name;
        }
        undoStep();
        EXPECT_EQ(listing(), before) << c.name;
        EXPECT_EQ(document->comments(), order) << c.name;
        redoStep();
        EXPECT_EQ(listing(), c.after) << c.name;
        undoStep();
        EXPECT_EQ(document->comments(), order) << c.name;
        EXPECT_EQ(document->pictures(), std::vector<std::shared_ptr<QXPictureNode>>{picture}) << c.name;
    }
}
