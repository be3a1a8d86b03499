#include "project/engine/CTaskRelation.h"

#include "model/QXReferenceNode.h"
#include "project/QXTaskNode.h"
#include "project/QXTaskRelationNode.h"
#include "project/engine/CPOM.h"
#include "project/engine/CTaskTimeInfo.h"

CTaskRelation::CTaskRelation(std::shared_ptr<QXTaskRelationNode> relation, CTaskTimeInfo* owner)
    : CChildOwnerBase(std::move(relation), owner) {}

CTaskRelation::~CTaskRelation() {
    forgetPredecessor();
}

QXTaskRelationNode& CTaskRelation::relation() const {
    return static_cast<QXTaskRelationNode&>(*getNode());
}

int32_t CTaskRelation::GetLinkType() const {
    return relation().linkType();
}

double CTaskRelation::GetLagTime() const {
    return relation().lag().duration();
}

bool CTaskRelation::IsElapsed() const {
    return relation().isElapsed();
}

double CTaskRelation::GetValidStartTime(bool usePredecessor) const {
    return engineSeconds(relation().validStartTimeUsePredecessor(usePredecessor));
}

CTaskTimeInfo* CTaskRelation::GetPredecessorTask() {
    if (m_predecessor || !GetPOM())
        return m_predecessor;
    const auto& reference = relation().predecessorTaskRef();
    if (!reference)
        return nullptr;
    CTaskTimeInfo* task = GetPOM()->taskForId(reference->targetReferenceId());
    // A task entered under a fresh identifier is found through its node.
    if (!task)
        if (auto node = relation().predecessorTask())
            task = GetPOM()->taskForNode(node.get());
    if (task) {
        m_predecessor = task;
        task->addSuccessor(this);
    }
    return m_predecessor;
}

CTaskTimeInfo* CTaskRelation::GetSuccessorTask() const {
    return dynamic_cast<CTaskTimeInfo*>(GetOwner());
}

void CTaskRelation::forgetPredecessor() {
    if (m_predecessor)
        m_predecessor->removeSuccessor(this);
    m_predecessor = nullptr;
}

void CTaskRelation::Update(uint32_t type) {
    (void)type;
    MakeDirty(LinkUpdated);
    if (CTaskTimeInfo* predecessor = GetPredecessorTask(); predecessor && !predecessor->isRelationUpdating())
        predecessor->Update(ConstraintChanged);
}
