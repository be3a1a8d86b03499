/*
 * Saves nodes on the shared clipboard and checks that restoring them gives fresh copies linked
 * among themselves. The tests build or open a document, hand branches to saveNodes together with
 * that document, and inspect what restoreNodes returns, in one case also after inserting it. A
 * reference to something left behind is handled in two ways: a connection keeps its old target,
 * while a task link disappears. The clipboard object is shared by the tests, so a test has to save
 * its own nodes before it restores.
 */
#include "window/WindowTestSupport.h"

#include "model/QXBranchNode.h"
#include "model/QXConnectionNode.h"
#include "model/QXDocumentNode.h"
#include "project/QXTaskNode.h"
#include "project/QXTaskRelationNode.h"
#include "window/QXClipboard.h"

#include <set>

using windowtest::OpenWindow;

namespace {

// Both casts are checked, so a node that is no branch, or a branch whose stored task is missing or
// of another type, gives nullptr.
std::shared_ptr<QXTaskNode> taskOf(const std::shared_ptr<QXNode>& node) {
    auto branch = std::dynamic_pointer_cast<QXBranchNode>(node);
    return branch ? std::dynamic_pointer_cast<QXTaskNode>(branch->storedTask()) : nullptr;
}

// Reads the stored ids instead of resolving the predecessor, so it also serves for copies that are
// not in a document yet. Comparing the whole vector makes an extra link fail as well as a missing
// one.
std::vector<std::string> predecessorIds(const std::shared_ptr<QXTaskNode>& task) {
    std::vector<std::string> ids;
    for (const auto& relation : task->relations())
        ids.push_back(relation->predecessorTaskRef()->targetReferenceId());
    return ids;
}

// A project with three sibling tasks A, B, C under the root, linked A → B → C.
struct TaskChain {
    // Declared before the leaves, so the window with its document is destroyed after them.
    OpenWindow open{"examples/project.zvd"};
    std::vector<std::shared_ptr<QXBranchNode>> leaves;

    TaskChain() {
        auto& document = *open.controller->documentNode();
        for (const char* title : {"A", "B", "C"}) {
            auto branch = std::make_shared<QXBranchNode>();
            branch->setTitle(title);
            document.rootBranches().front()->insertBranchAtIndex(branch, -1);
            EXPECT_TRUE(branch->task());
            leaves.push_back(branch);
        }
        // EXPECT is used because gtest's fatal ASSERT macros cannot be used in a constructor; a
        // failure here is recorded and the test goes on.
        EXPECT_TRUE(taskOf(leaves[1])->addPredecessorTask(taskOf(leaves[0])));
        EXPECT_TRUE(taskOf(leaves[2])->addPredecessorTask(taskOf(leaves[1])));
    }
};

} // namespace

TEST(QXClipboardTest, ConnectionsJoinTheCopiesOnlyWhenBothEndsAreCopied) {
    OpenWindow open("");
    auto& document = *open.controller->documentNode();
    auto root = std::make_shared<QXBranchNode>();
    document.addRootBranch(root);
    std::vector<std::shared_ptr<QXBranchNode>> children;
    for (const char* title : {"Left", "Right", "Outside"}) {
        auto branch = std::make_shared<QXBranchNode>();
        branch->setTitle(title);
        root->insertBranchAtIndex(branch, -1);
        children.push_back(branch);
    }
    children[0]->addConnection()->setTargetRef("branch:" + children[1]->uniqueId());
    children[1]->addConnection()->setTargetRef("branch:" + children[2]->uniqueId());

    auto& clipboard = QXClipboard::shared();
    clipboard.saveNodes({children[0], children[1]}, &document);
    // The second round must give the same result as the first, which shows that restoring neither
    // uses up nor alters what was saved.
    for (int paste = 0; paste < 2; ++paste) {
        auto pasted = clipboard.restoreNodes();
        ASSERT_EQ(pasted.size(), 2u);
        auto left = std::static_pointer_cast<QXBranchNode>(pasted[0]);
        auto right = std::static_pointer_cast<QXBranchNode>(pasted[1]);
        // A restored branch belongs to no document until it is inserted somewhere.
        EXPECT_EQ(left->documentNode(), nullptr);
        // Sibling connection: the pasted left branch points at the pasted right one, not at the source.
        ASSERT_EQ(left->connections().size(), 1u);
        EXPECT_EQ(left->connections()[0]->targetRef(), "branch:" + right->uniqueId());
        // Outside target: kept as it was.
        ASSERT_EQ(right->connections().size(), 1u);
        EXPECT_EQ(right->connections()[0]->targetRef(), "branch:" + children[2]->uniqueId());
    }
    // Two pastes are two independent sets.
    auto first = clipboard.restoreNodes(), second = clipboard.restoreNodes();
    std::set<std::string> ids;
    for (const auto& node : first)
        ids.insert(node->uniqueId());
    for (const auto& node : second)
        EXPECT_FALSE(ids.count(node->uniqueId()));
    // Compares pointers, so handing out the same object twice would fail.
    EXPECT_NE(first[0], clipboard.restoreNodes()[0]);
    // The kept copies never point at the sources.
    EXPECT_NE(first[0]->uniqueId(), children[0]->uniqueId());
}

TEST(QXClipboardTest, TaskChainsAreRelinkedAmongTheCopiesAndOutsidePredecessorsAreDropped) {
    TaskChain chain;
    auto& clipboard = QXClipboard::shared();
    // B and C: C's link from B is made again between the copies; B's link from A (left behind) is dropped.
    clipboard.saveNodes({chain.leaves[1], chain.leaves[2]}, chain.open.controller->documentNode());
    auto pasted = clipboard.restoreNodes();
    ASSERT_EQ(pasted.size(), 2u);
    auto b = taskOf(pasted[0]), c = taskOf(pasted[1]);
    ASSERT_TRUE(b && c);
    EXPECT_TRUE(b->relations().empty());
    EXPECT_EQ(predecessorIds(c), std::vector<std::string>{b->uniqueId()});
    ASSERT_EQ(b->successors().size(), 1u);
    // A link is recorded at both ends: the successor entry on b holds the id of the relation
    // stored in c, not the id of c itself.
    EXPECT_EQ(b->successors()[0]->targetReferenceId(), c->relations()[0]->storedId());
    EXPECT_EQ(c->relations()[0]->linkType(), QXTaskRelationNode::FinishToStart);
    // The sources keep their own links.
    EXPECT_EQ(predecessorIds(taskOf(chain.leaves[2])), std::vector<std::string>{taskOf(chain.leaves[1])->uniqueId()});
    EXPECT_EQ(predecessorIds(taskOf(chain.leaves[1])), std::vector<std::string>{taskOf(chain.leaves[0])->uniqueId()});

    // The whole chain, copied with its parent: every link joins the copies.
    clipboard.saveNodes({chain.leaves[0], chain.leaves[1], chain.leaves[2]}, chain.open.controller->documentNode());
    pasted = clipboard.restoreNodes();
    auto a2 = taskOf(pasted[0]), b2 = taskOf(pasted[1]), c2 = taskOf(pasted[2]);
    EXPECT_TRUE(a2->relations().empty());
    EXPECT_EQ(predecessorIds(b2), std::vector<std::string>{a2->uniqueId()});
    EXPECT_EQ(predecessorIds(c2), std::vector<std::string>{b2->uniqueId()});
    // Pasted into the document, the copies form a chain of their own next to the source chain.
    auto& document = *chain.open.controller->documentNode();
    for (const auto& node : pasted)
        document.rootBranches().front()->insertBranchAtIndex(std::static_pointer_cast<QXBranchNode>(node), -1);
    // The checks above compared ids; now that the copies are inserted, predecessorTask() must
    // resolve to the very task objects that were pasted.
    EXPECT_EQ(c2->relations()[0]->predecessorTask(), b2);
    EXPECT_EQ(b2->relations()[0]->predecessorTask(), a2);
    EXPECT_EQ(taskOf(chain.leaves[1])->relations()[0]->predecessorTask(), taskOf(chain.leaves[0]));
}

TEST(QXClipboardTest, TheSourceLayoutNameStaysUntilItIsSetAgain) {
    OpenWindow open;
    auto& clipboard = QXClipboard::shared();
    // Set ahead of saveNodes, so the check below fails if saving nodes resets the name.
    clipboard.saveSourceLayoutName("Gantt");
    clipboard.saveNodes({open.controller->documentNode()->rootBranches().front()}, open.controller->documentNode());
    EXPECT_EQ(clipboard.savedSourceLayoutName(), "Gantt");
    EXPECT_FALSE(clipboard.savedResourceForReference("no such entry"));
}
