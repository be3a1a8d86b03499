#pragma once

#include "project/engine/CChildOwnerBase.h"

#include <memory>

class CBaseNode;
class CTaskTimeInfo;
class QXTaskRelationNode;

// The shadow of a link, owned by its successor's task wrapper. Type and lag are read from the link node; the
// predecessor's wrapper is looked up through the registry and remembered until it goes. In the project graph
// a link is the edge from the predecessor's branch to the successor's branch.
class CTaskRelation : public CChildOwnerBase, public IZvBase {
public:
    CTaskRelation(std::shared_ptr<QXTaskRelationNode> relation, CTaskTimeInfo* owner);
    ~CTaskRelation() override;

    QXTaskRelationNode& relation() const;
    int32_t GetLinkType() const;
    // The lag in seconds.
    double GetLagTime() const;
    bool IsElapsed() const;
    // The link's valid date of the other task (Part of the link node): the successor's start from the
    // predecessor, or the predecessor's start from the successor; 0 when there is none.
    double GetValidStartTime(bool usePredecessor) const;

    // The predecessor's wrapper, null while the predecessor does not resolve. Resolving enters the link in
    // the predecessor's successor list.
    CTaskTimeInfo* GetPredecessorTask();
    CTaskTimeInfo* GetSuccessorTask() const;
    // Called by the predecessor's wrapper when it goes, and when the link names another predecessor.
    void forgetPredecessor();
    void Update(uint32_t type);

private:
    CTaskTimeInfo* m_predecessor = nullptr;
};
