#pragma once

#include "model/QXNode.h"
#include "model/QXStyledBranch.h"
#include "utilities/HSDateTime.h"
#include "utilities/HSRareOptional.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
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
    // Releases the subtree without recursion.
    ~QXBranchNode() override;
    std::shared_ptr<QXNode> copy() const override;

    static std::shared_ptr<QXBranchNode> withParentXMLElement(QXNode* parent, const platform::XMLElement& element,
                                                              platform::Error* error = nullptr) {
        return readNode<QXBranchNode>(parent, element, error);
    }
    // Reads the subtree; deep ones too, without recursion.
    bool readFromXMLElement(QXNode* parent, const platform::XMLElement& element, platform::Error* error) override;
    // While one lives on the thread, a subtree read removes from each subbranch element what was read of it (all but
    // its subbranch elements) once it is read, so that the branches read next reuse that memory. Only for a tree
    // that is read once and dropped, as an opened file's contents are.
    class ConsumingReads {
    public:
        ConsumingReads();
        ~ConsumingReads();
        ConsumingReads(const ConsumingReads&) = delete;
        ConsumingReads& operator=(const ConsumingReads&) = delete;

    private:
        bool m_previous;
    };
    // Subbranches made and listed under their owner but not read yet, each with its owner and element.
    using PendingBranchReads =
        std::vector<std::tuple<std::shared_ptr<QXBranchNode>, QXBranchNode*, platform::XMLElement>>;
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
    // For readers that build the tree in order while the document loads: the new branch goes last, without undo
    // and without a look at those already here.
    void appendReadBranch(const std::shared_ptr<QXBranchNode>& branch);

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
    // Each reference in allReferences' order, without gathering them in a list.
    template <class Visit>
    void forEachReference(Visit&& visit) const {
        for (const auto& reference : m_textnotes)
            visit(reference);
        for (const auto& reference : m_connections)
            visit(reference);
        for (const auto& reference : m_attachments)
            visit(reference);
    }
    size_t referencesCount() const { return m_textnotes.size() + m_connections.size() + m_attachments.size(); }
    const std::vector<std::shared_ptr<QXCommentNode>>& textnotes() const { return m_textnotes; }
    const std::vector<std::shared_ptr<QXConnectionNode>>& connections() const { return m_connections; }
    const std::vector<std::shared_ptr<QXReferenceNode>>& attachments() const { return m_attachments; }
    const std::vector<std::shared_ptr<QXReferenceNode>>& taskResourceReferences() const { return m_resources; }

    // Title: the localized "Subject" for a root branch, "Idea" below. title() stores the default when no title
    // is stored; setTitle of an empty text sets the default.
    std::string defaultTitle() const;
    std::string title() { return titleRef(); }
    // title() read in place, for a caller that only reads it.
    const std::string& titleRef();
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

    // Dates: in a project document the task's, otherwise the stored ones (endDate2 falls back to endDate).
    std::optional<HSDateTime> beginDate() const;
    std::optional<HSDateTime> endDate() const;
    std::optional<HSDateTime> endDate2() const;
    int64_t complete() const { return m_complete; }
    int64_t priority() const { return m_priority; }
    // A "task" element kept as read while no project model handles tasks.
    const platform::XMLElement& taskElement() const { return m_taskElement; }

    // Dates, progress and task (QXBranchNode+Project.cpp).
    // Outside project documents a branch never keeps an end without a begin, nor an end before its begin;
    // in a project document the dates go to the task.
    void setBeginDate(const std::optional<HSDateTime>& date);
    void setEndDate(const std::optional<HSDateTime>& date);
    void setEndDate2(const std::optional<HSDateTime>& date);
    // Clears the dates of this branch and every subbranch.
    void resetDates();
    int32_t startFormatResolution() const;
    int32_t endFormatResolution() const;
    void setStartFormatResolution(int32_t resolution);
    void setEndFormatResolution(int32_t resolution);
    void setComplete(int64_t complete);
    // Clamped to 0 ... 1000.
    void setPriority(int64_t priority);
    bool isProjectDocument() const;
    // The task; in a project document one is made when missing.
    std::shared_ptr<QXNode> task();
    const std::shared_ptr<QXNode>& storedTask() const { return m_task; }
    void setTask(const std::shared_ptr<QXNode>& task);
    // Seconds of the task's duration; 0 without a task.
    double duration() const;
    void setDuration(double seconds);
    bool canChangeDuration() const { return m_branches.empty(); }
    int32_t durationFormat();
    void setDurationFormat(int32_t format);
    void setTaskResourceReferences(const std::vector<std::shared_ptr<QXReferenceNode>>& references);
    // Task-resource references ("resource:" targets); a reference belongs to a resource when its target ends
    // with the resource's identifier.
    std::shared_ptr<QXReferenceNode> taskResourceForUID(const std::string& identifier) const;
    // The resource's reference, made and appended when there is none.
    std::shared_ptr<QXReferenceNode> addReferenceForTaskResource(const std::shared_ptr<QXNode>& resource);
    // One reference per resource in the given order, existing ones kept.
    void setTaskReferencesForResources(const std::vector<std::shared_ptr<QXNode>>& resources);
    void removeTaskResourceForUID(const std::string& identifier);
    void removeTaskReferencesForUIDs(const std::vector<std::string>& identifiers);
    void removeTaskResources(const std::vector<std::shared_ptr<QXNode>>& resources);
    void notifiedOfTaskNodeDidChangeProperty(QXTaskNode* node, const std::string& property) override;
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
    // The branch's own part of reading and writing; subbranches are left to the callers' work lists.
    bool readOwnFromXMLElement(QXNode* parent, const platform::XMLElement& element, platform::Error* error,
                               PendingBranchReads& below);
    void writeOwnXMLElementStart(platform::XMLWriter& writer, const std::string& name) const;
    // Hints to the processor to load what writeOwnXMLElementStart reads.
    void prefetchFields() const;
    void prefetchStrings() const;
    void attachOwnPartsToDocumentNode(QXDocumentNode* document);
    // False when the branch belongs to no document.
    bool detachOwnPartsFromDocumentNode();
    static std::vector<std::shared_ptr<QXBranchNode>> copiedSubbranches(const QXBranchNode& other);
    friend class QXDocumentNode;

    void adoptCopiedChildren();
    void updateLevel();
    void invalidateLeftRightAssignments();
    bool ownsReference(const QXNode* node) const;
    std::vector<std::shared_ptr<QXReferenceNode>>& listForType(int32_t type);
    void insertReferenceAtIndex(const std::shared_ptr<QXReferenceNode>& reference, size_t index);
    void observeParts(bool observe);
    void observeTask(bool observe);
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
    // Few branches have dates: each is a pointer until set.
    HSRareOptional<HSDateTime> m_beginDate;
    HSRareOptional<HSDateTime> m_endDate;
    HSRareOptional<HSDateTime> m_endDate2;
    int64_t m_complete = 0;
    int64_t m_priority = 500;
    platform::XMLElement m_taskElement;
    std::shared_ptr<QXNode> m_task;
    std::vector<std::shared_ptr<QXReferenceNode>> m_resources;
    std::vector<std::shared_ptr<QXNode>> m_linkedNodes;
    // The map whose floating objects connected to this branch left it with the branch: they return with it.
    HSRareOptional<std::weak_ptr<QXNode>> m_linkedFrom;
};
