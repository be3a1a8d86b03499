#pragma once

#include "platform/xml/XMLElement.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class QXBranchNode;

// A small tree of link texts and link ids built from branches, for tree lists and level lists.
class QXStringTree {
public:
    QXStringTree() = default;
    QXStringTree(std::string string, std::optional<std::string> linkId)
        : m_string(std::move(string)), m_linkId(std::move(linkId)) {}
    QXStringTree(const QXStringTree&) = default;
    QXStringTree(QXStringTree&&) = default;
    QXStringTree& operator=(const QXStringTree&) = default;
    QXStringTree& operator=(QXStringTree&&) = default;
    // Takes apart the subtrees only this tree holds one level at a time: a deep tree ends without a recursion
    // as deep as itself.
    ~QXStringTree();

    const std::string& string() const { return m_string; }
    void setString(const std::string& string) { m_string = string; }
    const std::optional<std::string>& linkId() const { return m_linkId; }
    void setLinkId(const std::optional<std::string>& linkId) { m_linkId = linkId; }

    void addChild(std::shared_ptr<QXStringTree> child);
    void addChildStr(const std::string& string, const std::optional<std::string>& linkId);
    size_t childCount() const { return m_children.size(); }
    const std::shared_ptr<QXStringTree>& childAtIndex(size_t index) const { return m_children.at(index); }
    void replaceChildAtIndex(size_t index, std::shared_ptr<QXStringTree> tree);
    const std::vector<std::shared_ptr<QXStringTree>>& children() const { return m_children; }

    // The tree of a branch over n levels (-1: all); sub-branches left out of exports are left out with
    // everything below them.
    static std::shared_ptr<QXStringTree> stringTreeForNode(QXBranchNode* branch, int numberOfLevel);
    // What a level list shows on the page of a branch; none when a needed parent is missing.
    static std::shared_ptr<QXStringTree> stringTreeForLevelListForNode(QXBranchNode* branch);

    // Stored form: every child under the name followed by "_" and its index (recursively), then the text
    // under the name. Reading takes the text and one level of children, without link ids.
    static void saveStringTree(platform::XMLElement& element, const QXStringTree& tree, const std::string& name);
    static std::shared_ptr<QXStringTree> loadStringTreeForAttributeName(const platform::XMLElement& element,
                                                                        const std::string& name);

private:
    std::string m_string;
    std::optional<std::string> m_linkId;
    std::vector<std::shared_ptr<QXStringTree>> m_children;
};
