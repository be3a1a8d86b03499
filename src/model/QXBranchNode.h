#pragma once

#include "model/QXNode.h"
#include "model/QXStyledBranch.h"
#include "utilities/HSDateTime.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QXCommentNode;
class QXConnectionNode;
class QXPictureNode;
class QXReferenceNode;
class QXWarning;

// A topic of a map: a title, subbranches, its own picture and comment, text notes, connections, attachments,
// icon names, dates, completion, priority, the project task and its task-resource references. Root branches
// belong to the document node, every other branch to its parent branch. The style sheets reach its level and
// its place among its siblings through QXStyledBranch.
class QXBranchNode : public QXNode, public QXStyledBranch {
public:
    // Level of a branch whose parent was taken away.
    static constexpr int64_t DetachedLevel = 2147483647;

    QXBranchNode();
    // A deep copy of the subtree, with the source's floating nodes, custom icon items and style attributes.
    QXBranchNode(const QXBranchNode& other);
    std::shared_ptr<QXNode> copy() const override;

    static std::shared_ptr<QXBranchNode> withParentXMLElement(QXNode* parent, const platform::XMLElement& element,
                                                              platform::Error* error = nullptr) {
        return readNode<QXBranchNode>(parent, element, error);
    }
    bool readFromXMLElement(QXNode* parent, const platform::XMLElement& element, platform::Error* error) override;
    platform::XMLElement XMLElement() const override { return writtenElement(); }
    void writeXMLElement(platform::XMLWriter& writer, const std::string& name = {}) const override;

    bool isBranch() const override { return true; }
    int64_t level() const override { return m_level; }
    const std::string& storedTitle() const { return m_title; }
    std::string narrationString() const { return m_title; }
    bool containSubTask() const { return !m_branches.empty(); }

    // Subbranches. Inserting refuses (answers false) a branch that is this branch, one of its ancestors or
    // already one of its subbranches; a negative index or one past the end appends.
    const std::vector<std::shared_ptr<QXBranchNode>>& branches() const { return m_branches; }
    bool insertBranchAtIndex(const std::shared_ptr<QXBranchNode>& branch, int64_t index);
    void removeBranch(const std::shared_ptr<QXBranchNode>& branch);
    // The branch lands just before the one that stood at the new index; a negative new index or one at or past
    // the end means the end.
    void moveBranchAtIndexToIndex(int64_t oldIndex, int64_t newIndex);
    void setBranches(const std::vector<std::shared_ptr<QXBranchNode>>& branches);

    // Navigation.
    QXBranchNode* parentBranch() const override;
    // Among the parent branch's subbranches, or the document's root branches; -1 when in neither.
    int64_t siblingIndex() const override;
    QXBranchNode* rootBranch();
    bool isSubbranchOf(const QXBranchNode* branch) const;
    std::shared_ptr<QXBranchNode> firstSubbranch() const;
    std::shared_ptr<QXBranchNode> lastSubbranch() const;
    std::shared_ptr<QXBranchNode> nextSubling() const;
    std::shared_ptr<QXBranchNode> previousSubling() const;
    // Pre-order successor and predecessor.
    std::shared_ptr<QXBranchNode> nextBranch() const;
    std::shared_ptr<QXBranchNode> previousBranch() const;
    // Every descendant in pre-order.
    std::vector<std::shared_ptr<QXBranchNode>> allSubbranches() const;

    // Lookups by identifier (made for nodes that have none).
    std::shared_ptr<QXBranchNode> branchForId(const std::string& identifier);
    std::shared_ptr<QXNode> nodeForId(const std::string& identifier);
    std::shared_ptr<QXReferenceNode> referenceForId(const std::string& identifier);
    // Text notes, then connections, then attachments.
    std::vector<std::shared_ptr<QXReferenceNode>> allReferences() const;
    size_t referencesCount() const { return m_textnotes.size() + m_connections.size() + m_attachments.size(); }
    const std::vector<std::shared_ptr<QXCommentNode>>& textnotes() const { return m_textnotes; }
    const std::vector<std::shared_ptr<QXConnectionNode>>& connections() const { return m_connections; }
    const std::vector<std::shared_ptr<QXReferenceNode>>& attachments() const { return m_attachments; }
    const std::vector<std::shared_ptr<QXReferenceNode>>& taskResourceReferences() const { return m_resources; }

    // Title: the localized "Subject" for a root branch, "Idea" below. title() stores the default when no title
    // is stored; setTitle of an empty text sets the default.
    std::string defaultTitle() const;
    std::string title();
    void setTitle(const std::string& title);
    bool includeInExport() const { return m_includeInExport; }
    void setIncludeInExport(bool flag);

    // Picture and comment. A branch comment is always plain text.
    const std::shared_ptr<QXPictureNode>& picture() const { return m_picture; }
    const std::shared_ptr<QXCommentNode>& comment() const { return m_comment; }
    void setPicture(const std::shared_ptr<QXPictureNode>& picture);
    std::shared_ptr<QXPictureNode> addPicture();
    void removePicture() { setPicture(nullptr); }
    void setComment(const std::shared_ptr<QXCommentNode>& comment);
    std::shared_ptr<QXCommentNode> addComment();
    void removeComment() { setComment(nullptr); }
    std::optional<std::string> commentText() const;
    void setCommentText(const std::string& text);

    // References, in the list their type chooses (1 text notes, 3 connections, other attachments). Undoing a
    // removal puts the reference back where it was.
    void addReference(const std::shared_ptr<QXReferenceNode>& reference);
    void removeReference(const std::shared_ptr<QXReferenceNode>& reference);
    std::shared_ptr<QXCommentNode> addTextnote();
    std::shared_ptr<QXConnectionNode> addConnection();
    std::shared_ptr<QXReferenceNode> addAttachment();
    std::shared_ptr<QXReferenceNode> addAttachmentWithType(int32_t subtype);

    // Icon names. Every change records an undo step, even one that changes nothing.
    const std::vector<std::string>& icons() const { return m_icons; }
    bool hasIcon(const std::string& name) const;
    void setIcons(const std::vector<std::string>& icons);
    void appendIcon(const std::string& name);
    void removeIcon(const std::string& name);

    // Stored dates, completion and priority.
    const std::optional<HSDateTime>& beginDate() const { return m_beginDate; }
    const std::optional<HSDateTime>& endDate() const { return m_endDate; }
    const std::optional<HSDateTime>& endDate2() const { return m_endDate2; }
    int64_t complete() const { return m_complete; }
    int64_t priority() const { return m_priority; }
    // The project task as read ("task" element), kept until the project model takes it over.
    const platform::XMLElement& taskElement() const { return m_taskElement; }
    // Floating nodes remembered while the branch is outside a document.
    const std::vector<std::shared_ptr<QXNode>>& linkedNodes() const { return m_linkedNodes; }

    // Membership. Another parent takes the branch out of its old parent first.
    void setParentNode(QXNode* parent) override;
    void attachToDocumentNode(QXDocumentNode* document) override;
    void detachFromDocumentNode() override;
    void detachChildNode(QXNode* child) override;
    QXSavedData dependedResources() const override;
    void validateContent() override;
    void clearSavedStyles() override;

    void notifiedOfPictureNodeDidChangeProperty(QXPictureNode* node, const std::string& property) override;
    void notifiedOfCommentNodeDidChangeProperty(QXCommentNode* node, const std::string& property) override;

    // Style helpers (QXBranchNode+StyleHelpers.cpp), through the branch's style; nothing while detached.
    // Expands the branch and every ancestor branch.
    void expand();
    void setCollapsedRecursive(bool collapsed, bool recursive);
    // 1 shown, 0 hidden, -1 not decided by the branch.
    int64_t showInfoForProperty(const std::string& property);
    void setShowInfoForProperty(int64_t value, const std::string& property);
    void setAllShowInfo(bool show);
    void removeAllShowInfoProperties();
    // Whether some info property is shown by the branch or, left undecided, by the document.
    bool shouldShowInfo();

    // Statistics over the title and every comment of allSources.
    std::vector<std::shared_ptr<QXCommentNode>> allSources() const;
    int64_t countOfWords() const override;
    int64_t countOfChars() const override;
    int64_t countOfCharsNoSpaces() const override;

    // A missing-attachment warning about one of this branch's references can be fixed by locating the file.
    std::optional<std::string> warningSolveTitle(const QXWarning& warning) const;
    bool warningSolve(const QXWarning& warning);

    void notifyPropertyChange(const std::string& key);

private:
    friend class QXDocumentNode;

    void adoptCopiedChildren();
    void updateLevel();
    void invalidateLeftRightAssignments();
    bool ownsReference(const QXNode* node) const;
    std::vector<std::shared_ptr<QXReferenceNode>>& listForType(int32_t type);
    void insertReferenceAtIndex(const std::shared_ptr<QXReferenceNode>& reference, size_t index);
    void observeParts(bool observe);
    std::optional<HSDateTime> readDate(const platform::XMLElement& element, const std::string& name);
    template <class Count> int64_t countOver(Count count) const;

    std::string m_title;
    int64_t m_level = 0;
    bool m_includeInExport = true;
    std::shared_ptr<QXPictureNode> m_picture;
    std::shared_ptr<QXCommentNode> m_comment;
    std::vector<std::shared_ptr<QXCommentNode>> m_textnotes;
    std::vector<std::shared_ptr<QXConnectionNode>> m_connections;
    std::vector<std::shared_ptr<QXReferenceNode>> m_attachments;
    std::vector<std::string> m_icons;
    std::vector<std::shared_ptr<QXBranchNode>> m_branches;
    std::optional<HSDateTime> m_beginDate;
    std::optional<HSDateTime> m_endDate;
    std::optional<HSDateTime> m_endDate2;
    int64_t m_complete = 0;
    int64_t m_priority = 500;
    platform::XMLElement m_taskElement;
    std::vector<std::shared_ptr<QXReferenceNode>> m_resources;
    std::vector<std::shared_ptr<QXNode>> m_linkedNodes;
};
