/*
 * Keeps a fixed list of nodes and answers queries by walking it afresh each time, with nothing
 * cached. Adding, removing and toggling build a new selection from a copy of the list, so holders
 * of the old one see no change. The text form written by stringRepresentation() is read back by
 * selectionFromString() against the open documents. The word and character counts share one rule,
 * in allSources(), for which nodes contribute. Entries are used without a null check, so the list
 * must hold real nodes.
 */
#include "canvas/QXSelection.h"

#include "model/QXBranchNode.h"
#include "model/QXCommentNode.h"
#include "model/QXConnectionNode.h"
#include "model/QXDocumentNode.h"
#include "model/QXPictureNode.h"
#include "model/QXReferenceNode.h"
#include "platform/foundation/Exception.h"

#include <algorithm>

QXSelection::Ptr QXSelection::selectionWithNode(const std::shared_ptr<QXNode>& node) {
    return node ? std::make_shared<QXSelection>(Nodes{node}) : selection();
}

QXSelection::Ptr QXSelection::selectionWithArray(const Nodes& nodes) {
    return std::make_shared<QXSelection>(nodes);
}

QXSelection::Ptr QXSelection::selectionFromString(const std::string& text,
                                                  const std::vector<std::shared_ptr<QXDocumentNode>>& open) {
    if (text.empty())
        return nullptr;
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        // Splits at each semicolon and keeps empty pieces: "d;a;b;" gives "d", "a", "b" and "".
        // The first piece names the document, and the empty last one is skipped below.
        size_t end = text.find(';', start);
        parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    for (const auto& document : open) {
        if (!document || document->uniqueId() != parts.front())
            continue;
        Nodes nodes;
        for (size_t i = 1; i < parts.size(); ++i) {
            if (parts[i].empty())
                continue;
            // Identifiers the document no longer knows are dropped, so a matching document can
            // yield an empty selection, which is distinct from the null returned when no document
            // matches.
            if (auto node = document->nodeForId(parts[i]))
                nodes.push_back(node);
        }
        return selectionWithArray(nodes);
    }
    return nullptr;
}

QXSelection::Ptr QXSelection::selectionByAddingNode(const Ptr& self, const std::shared_ptr<QXNode>& node) {
    // Starting from nothing, a null node gives an empty selection. Otherwise the node is appended
    // without looking for it first, so adding it again makes it occur twice.
    if (!self || self->isEmpty())
        return selectionWithNode(node);
    Nodes nodes = self->m_nodes;
    nodes.push_back(node);
    return selectionWithArray(nodes);
}

QXSelection::Ptr QXSelection::selectionByRemovingNode(const Ptr& self, const QXNode* node) {
    if (!self || !self->containsNode(node))
        return self;
    Nodes nodes = self->m_nodes;
    // Removes each occurrence of the node, not just the first, so that containsNode() is false for
    // the result.
    std::erase_if(nodes, [&](const auto& n) { return n.get() == node; });
    return selectionWithArray(nodes);
}

QXSelection::Ptr QXSelection::selectionByTriggeringNode(const Ptr& self, const std::shared_ptr<QXNode>& node) {
    if (self && self->containsNode(node.get()))
        return selectionByRemovingNode(self, node.get());
    return selectionByAddingNode(self, node);
}

std::shared_ptr<QXBranchNode> QXSelection::topmostBranchNode() const {
    std::shared_ptr<QXBranchNode> best;
    // The comparison is strict, so among branches of equal level the one selected first is kept.
    for (const auto& branch : allBranches())
        if (!best || branch->level() < best->level())
            best = branch;
    return best;
}

bool QXSelection::containsNode(const QXNode* node) const {
    return node && std::any_of(m_nodes.begin(), m_nodes.end(), [&](const auto& n) { return n.get() == node; });
}

bool QXSelection::isDocument() const {
    return m_nodes.size() == 1 && m_nodes.front()->isDocument();
}

bool QXSelection::isBranches() const {
    // One branch among other nodes is enough for true; the list need not consist of branches.
    return std::any_of(m_nodes.begin(), m_nodes.end(), [](const auto& n) { return n->isBranch(); });
}

std::vector<std::shared_ptr<QXBranchNode>> QXSelection::allBranches() const {
    std::vector<std::shared_ptr<QXBranchNode>> list;
    for (const auto& node : m_nodes)
        if (node->isBranch())
            list.push_back(std::static_pointer_cast<QXBranchNode>(node));
    return list;
}

std::vector<std::shared_ptr<QXBranchNode>> QXSelection::allTopBranches() const {
    auto branches = allBranches();
    std::vector<std::shared_ptr<QXBranchNode>> list;
    // A branch is left out when another selected branch lies above it at any depth isSubbranchOf()
    // recognises. With A, its subbranch B and an unrelated C selected, A and C remain, in
    // selection order. Each branch is compared with the others, so the cost grows with the square
    // of their number.
    for (const auto& branch : branches)
        if (std::none_of(branches.begin(), branches.end(),
                         [&](const auto& other) { return other != branch && branch->isSubbranchOf(other.get()); }))
            list.push_back(branch);
    return list;
}

QXSelection::Nodes QXSelection::allBranchConnections() const {
    Nodes list;
    for (const auto& node : m_nodes)
        if (node->isConnection())
            list.push_back(node);
    return list;
}

QXSelection::Nodes QXSelection::allFloatingPictures() const {
    Nodes list;
    for (const auto& node : m_nodes)
        if (node->isPicture() && node->isFloating())
            list.push_back(node);
    return list;
}

QXSelection::Nodes QXSelection::allFloatingComments() const {
    Nodes list;
    for (const auto& node : m_nodes)
        if (node->isComment() && node->isFloating())
            list.push_back(node);
    return list;
}

QXSelection::Nodes QXSelection::allPictures() const {
    Nodes list;
    // A single selected branch leads here, where the pictures are those the branches own rather
    // than entries of the list itself.
    if (isBranches()) {
        for (const auto& branch : allBranches())
            if (branch->picture())
                list.push_back(branch->picture());
    } else {
        for (const auto& node : m_nodes)
            if (node->isPicture())
                list.push_back(node);
    }
    auto floating = allFloatingPictures();
    list.insert(list.end(), floating.begin(), floating.end());
    return list;
}

std::vector<std::shared_ptr<QXReferenceNode>> QXSelection::allReferencesForType(int32_t type) const {
    std::vector<std::shared_ptr<QXReferenceNode>> list;
    for (const auto& branch : allBranches())
        for (const auto& reference : branch->allReferences())
            if (reference->type() == type)
                list.push_back(reference);
    return list;
}

// The document is named by its identifier, never by an address, so the text carries nothing of the
// process's memory and still reads back only into an open document.
std::string QXSelection::stringRepresentation() const {
    // The last node speaks for the whole selection: its document is the one written, so the nodes
    // are expected to share it. If it has none, the text is empty, which reads back as null.
    if (m_nodes.empty() || !m_nodes.back()->documentNode())
        return {};
    std::string text = m_nodes.back()->documentNode()->uniqueId() + ";";
    for (const auto& node : m_nodes)
        text += node->uniqueId() + ";";
    return text;
}

bool QXSelection::isEqual(const QXSelection* other) const {
    if (!other)
        return false;
    if (other->m_nodes.size() != m_nodes.size())
        return false;
    // Order and repetition count: the same two nodes picked in the opposite order make a different
    // selection.
    for (size_t i = 0; i < m_nodes.size(); ++i)
        if (m_nodes[i] != other->m_nodes[i])
            return false;
    return true;
}

QXSelection::Nodes QXSelection::allSources() const {
    auto branches = allBranches();
    Nodes list(branches.begin(), branches.end());
    for (const auto& comment : allFloatingComments()) {
        auto* target = static_cast<QXCommentNode*>(comment.get())->floatingTargetNode();
        // A floating comment is added when it has no target or when its target is not selected.
        // One whose target is in the selection is not listed separately beside it.
        if (!target || !containsNode(target))
            list.push_back(comment);
    }
    return list;
}

int64_t QXSelection::countOfWords() const {
    int64_t count = 0;
    // A branch that occurs twice in the selection is counted twice, since allSources() does not
    // merge repeats of branches.
    for (const auto& node : allSources())
        count += node->countOfWords();
    return count;
}

int64_t QXSelection::countOfChars() const {
    int64_t count = 0;
    for (const auto& node : allSources())
        count += node->countOfChars();
    return count;
}

int64_t QXSelection::countOfCharsNoSpaces() const {
    int64_t count = 0;
    for (const auto& node : allSources())
        count += node->countOfCharsNoSpaces();
    return count;
}
