#pragma once

#include "project/engine/CChildOwnerBase.h"

#include <cstdint>
#include <memory>
#include <vector>

class CTaskTimeInfo;
class QXBranchNode;

// The shadow of a branch: its task's wrapper and one wrapper per child branch, in child order. Its owner is
// the parent branch's wrapper, or the engine document for a root branch. In the project graph a branch is
// the edge from its parent branch (the null vertex for a root branch) to itself.
class CBaseNode : public CChildOwnerBase {
public:
    CBaseNode(std::shared_ptr<QXBranchNode> branch, CChildOwnerBase* owner);
    ~CBaseNode() override;

    QXBranchNode& branch() const;
    // Wraps the branch's task and builds the wrappers of the whole subtree.
    void Initialize(CPOM& pom) override;

    CTaskTimeInfo* GetTimeInfo() const { return m_timeInfo; }
    // Takes a task wrapper that no branch holds: the current one goes, the new one's task becomes the branch's
    // task. False when it is the current one already.
    bool SetTimeInfo(CTaskTimeInfo* info);
    const std::vector<CBaseNode*>& GetSubNodes() const { return m_subNodes; }
    // The parent branch's wrapper, null for a root branch.
    CBaseNode* parentNode() const;
    int64_t GetPercentComplete() const;
    void SetPercentComplete(int64_t percent);
    // Whether the other wrapper is a proper ancestor of this one.
    bool IsParent(const CBaseNode* other) const;
    bool RemoveChild(CPersistentObject* child) override;

    // The branch's children changed: wrappers follow the branch's child order; wrappers of children that
    // stayed are kept.
    void onBranchListChanged();
    // The branch's task was set, replaced or removed.
    void onTaskChanged();
    // Passes this branch's task dirty mask up to the tasks of all its ancestors.
    void onTaskBecomeDirty();

    // Makes the wrappers follow the nodes: wrappers of the nodes that stayed are kept and reordered, the
    // others deleted, new nodes wrapped at their position. Answers whether anything changed.
    static bool followChildren(std::vector<CBaseNode*>& wrappers,
                               const std::vector<std::shared_ptr<QXBranchNode>>& nodes, CPOM& pom,
                               CChildOwnerBase* owner);

private:
    void createTimeInfo();
    // The branch's task work becomes the sum of its assignments' and its subtasks' work.
    void updateTaskWork();
    void subNodeTaskBecomeDirty(uint32_t mask);

    CTaskTimeInfo* m_timeInfo = nullptr;
    std::vector<CBaseNode*> m_subNodes;
};

// The branch wrapper the registry creates.
class CNode final : public CBaseNode {
public:
    using CBaseNode::CBaseNode;
};
