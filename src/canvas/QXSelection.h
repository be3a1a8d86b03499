#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QXNode;
class QXBranchNode;
class QXDocumentNode;
class QXReferenceNode;

// An immutable ordered list of document nodes, compared by identity; a node may occur more than once.
// Selections are shared as std::shared_ptr<const QXSelection>; derived selections are new objects.
class QXSelection {
public:
    using Ptr = std::shared_ptr<const QXSelection>;
    using Nodes = std::vector<std::shared_ptr<QXNode>>;

    QXSelection() = default;
    explicit QXSelection(Nodes nodes) : m_nodes(std::move(nodes)) {}

    static Ptr selection() { return std::make_shared<QXSelection>(); }
    static Ptr selectionWithNode(const std::shared_ptr<QXNode>& node);
    static Ptr selectionWithArray(const Nodes& nodes);
    // The selection a text form names among the open documents, or null when no document matches.
    static Ptr selectionFromString(const std::string& text, const std::vector<std::shared_ptr<QXDocumentNode>>& open);

    // `self` is the receiver as shared (returned unchanged where nothing changes).
    static Ptr selectionByAddingNode(const Ptr& self, const std::shared_ptr<QXNode>& node);
    static Ptr selectionByRemovingNode(const Ptr& self, const QXNode* node);
    static Ptr selectionByTriggeringNode(const Ptr& self, const std::shared_ptr<QXNode>& node);

    const Nodes& nodes() const { return m_nodes; }
    uint64_t count() const { return m_nodes.size(); }
    const std::shared_ptr<QXNode>& nodeAtIndex(size_t index) const { return m_nodes.at(index); }
    std::shared_ptr<QXNode> firstNode() const { return m_nodes.empty() ? nullptr : m_nodes.front(); }
    std::shared_ptr<QXNode> lastNode() const { return m_nodes.empty() ? nullptr : m_nodes.back(); }
    std::shared_ptr<QXBranchNode> topmostBranchNode() const;
    bool containsNode(const QXNode* node) const;
    QXNode* member(const QXNode* node) const { return containsNode(node) ? const_cast<QXNode*>(node) : nullptr; }
    bool isEmpty() const { return m_nodes.empty(); }
    bool isDocument() const;
    bool isBranches() const;
    std::vector<std::shared_ptr<QXBranchNode>> allBranches() const;
    std::vector<std::shared_ptr<QXBranchNode>> allTopBranches() const;
    Nodes allBranchConnections() const;
    Nodes allFloatingPictures() const;
    Nodes allFloatingComments() const;
    Nodes allPictures() const;
    std::vector<std::shared_ptr<QXReferenceNode>> allReferencesForType(int32_t type) const;
    // The document's identifier, ";", then each node's identifier and ";"; "" when empty or detached.
    std::string stringRepresentation() const;
    bool isEqual(const QXSelection* other) const;

    // Statistics.
    int64_t countOfBranches() const { return int64_t(allBranches().size()); }
    Nodes allSources() const;
    int64_t countOfWords() const;
    int64_t countOfChars() const;
    int64_t countOfCharsNoSpaces() const;

private:
    Nodes m_nodes;
};
