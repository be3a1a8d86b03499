/*
 * Builds trees of titles and link ids from branches, and stores their texts as flat XML
 * attributes. stringTreeForNode is the base of it; the level list calls it for an ancestor and
 * then swaps single children for deeper trees, finding them by link id. Children are shared
 * pointers, so copying a tree shares its subtrees. Adding and replacing refuse null, which is why
 * the other methods use children unchecked.
 */
#include "htmlexport/QXStringTree.h"

#include "model/QXBranchNode.h"
#include "utilities/QXCustomXMLAttributes.h"

#include <algorithm>

QXStringTree::~QXStringTree() {
    std::vector<std::shared_ptr<QXStringTree>> pending = std::move(m_children);
    while (!pending.empty()) {
        std::shared_ptr<QXStringTree> tree = std::move(pending.back());
        pending.pop_back();
        // A count of 1 means that only this loop holds the subtree, so its children can be taken
        // and it ends without any of its own. A subtree held elsewhere just loses this reference.
        // The null test is needed because the moved-out entries stay behind as nulls, which the
        // subtree's own destructor then meets here.
        if (tree && tree.use_count() == 1)
            for (auto& child : tree->m_children)
                pending.push_back(std::move(child));
    }
}

void QXStringTree::addChild(std::shared_ptr<QXStringTree> child) {
    if (child)
        m_children.push_back(std::move(child));
}

void QXStringTree::addChildStr(const std::string& string, const std::optional<std::string>& linkId) {
    m_children.push_back(std::make_shared<QXStringTree>(string, linkId));
}

void QXStringTree::replaceChildAtIndex(size_t index, std::shared_ptr<QXStringTree> tree) {
    if (index < m_children.size() && tree)
        m_children[index] = std::move(tree);
}

// With 0 levels or no branch the result is an empty tree without a link id, not null. One level is
// the branch alone, two add its direct sub-branches. The export flag is asked of sub-branches, not
// of the starting branch.
std::shared_ptr<QXStringTree> QXStringTree::stringTreeForNode(QXBranchNode* branch, int numberOfLevel) {
    auto root = std::make_shared<QXStringTree>(std::string(), std::nullopt);
    if (numberOfLevel == 0 || !branch)
        return root;
    // Without recursion: maps can be far deeper than the stack.
    struct Pending {
        QXBranchNode* branch;
        // A plain pointer is enough: each tree is added to its parent before it is queued, and
        // root holds them all.
        QXStringTree* tree;
        int levels;
    };
    std::vector<Pending> pending{{branch, root.get(), numberOfLevel}};
    while (!pending.empty()) {
        auto [node, tree, levels] = pending.back();
        pending.pop_back();
        tree->setString(node->title());
        tree->setLinkId(node->uniqueId());
        if (levels == 1)
            continue;
        const size_t first = pending.size();
        for (const auto& sub : node->branches()) {
            if (!sub->includeInExport())
                continue;
            auto child = std::make_shared<QXStringTree>(std::string(), std::nullopt);
            tree->addChild(child);
            pending.push_back({sub.get(), child.get(), levels == -1 ? -1 : levels - 1});
        }
        // The last entry is taken first, so reversing the new ones visits sub-branches in map
        // order. The order in the tree is already set by addChild.
        std::reverse(pending.begin() + static_cast<std::ptrdiff_t>(first), pending.end());
    }
    return root;
}

namespace {

// Replaces the first (or every) child of `tree` whose link id is the branch's by the branch's tree of 2 levels.
std::shared_ptr<QXStringTree> expandChild(QXStringTree& tree, QXBranchNode* branch, bool firstOnly) {
    std::shared_ptr<QXStringTree> replaced;
    for (size_t i = 0; i < tree.childCount(); ++i) {
        if (tree.childAtIndex(i)->linkId() != branch->uniqueId())
            continue;
        replaced = QXStringTree::stringTreeForNode(branch, 2);
        tree.replaceChildAtIndex(i, replaced);
        if (firstOnly)
            break;
    }
    return replaced;
}

} // namespace

// Shows the way down to the branch with the neighbours at each step. For a branch at level 3 that
// is its grandparent, the grandparent's children, the parent's children and the branch's own
// children.
std::shared_ptr<QXStringTree> QXStringTree::stringTreeForLevelListForNode(QXBranchNode* branch) {
    if (!branch)
        return nullptr;
    if (branch->level() == 0)
        return stringTreeForNode(branch, 2);
    QXBranchNode* parent = branch->parentBranch();
    if (!parent)
        return nullptr;
    if (branch->level() == 1) {
        auto tree = stringTreeForNode(parent, 2);
        // Nothing is replaced when the branch is left out of exports, as the parent's tree then
        // has no child with its id.
        expandChild(*tree, branch, true);
        return tree;
    }
    QXBranchNode* grandparent = parent->parentBranch();
    if (!grandparent)
        return nullptr;
    auto tree = stringTreeForNode(grandparent, 2);
    for (size_t i = 0; i < tree->childCount(); ++i) {
        if (tree->childAtIndex(i)->linkId() != parent->uniqueId())
            continue;
        auto expanded = stringTreeForNode(parent, 2);
        expandChild(*expanded, branch, true);
        tree->replaceChildAtIndex(i, expanded);
    }
    return tree;
}

// The first child of the second child of "t" is stored as "t_1_0".
void QXStringTree::saveStringTree(platform::XMLElement& element, const QXStringTree& tree, const std::string& name) {
    for (size_t i = 0; i < tree.childCount(); ++i)
        saveStringTree(element, *tree.childAtIndex(i), name + "_" + std::to_string(i));
    setStringValueForAttribute(element, tree.string(), name);
}

std::shared_ptr<QXStringTree> QXStringTree::loadStringTreeForAttributeName(const platform::XMLElement& element,
                                                                          const std::string& name) {
    auto text = element.attributeValue(name);
    if (!text)
        return nullptr;
    auto tree = std::make_shared<QXStringTree>(*text, std::nullopt);
    for (unsigned i = 0;; ++i) {
        auto child = element.attributeValue(name + "_" + std::to_string(i));
        // The first missing index ends the list, so children must be numbered without a hole.
        if (!child)
            break;
        tree->addChildStr(*child, std::nullopt);
    }
    return tree;
}
