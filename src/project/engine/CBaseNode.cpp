/*
 * Mirrors a branch tree with wrappers and keeps them in step as branches and tasks change.
 * Initialization registers the wrapper, wraps the task and then the child branches, whose own
 * initialization repeats this down the tree. Later changes of the child list or the task are
 * matched against the wrappers in place, so those still valid survive. Dirty masks and work totals
 * travel the other way, from a task up through its ancestors.
 */
#include "project/engine/CBaseNode.h"

#include "model/QXBranchNode.h"
#include "project/QXTaskNode.h"
#include "project/engine/CPOM.h"
#include "project/engine/CQxBaseDocument.h"
#include "project/engine/CTaskTimeInfo.h"

#include <algorithm>
#include <unordered_map>

CBaseNode::CBaseNode(std::shared_ptr<QXBranchNode> branch, CChildOwnerBase* owner)
    : CChildOwnerBase(std::move(branch), owner) {}

// Each member is emptied before its objects are deleted, so code that runs during the deletion
// finds no half-destroyed wrapper here.
CBaseNode::~CBaseNode() {
    delete std::exchange(m_timeInfo, nullptr);
    for (CBaseNode* node : std::exchange(m_subNodes, {}))
        delete node;
}

QXBranchNode& CBaseNode::branch() const {
    return static_cast<QXBranchNode&>(*getNode());
}

void CBaseNode::Initialize(CPOM& pom) {
    // Registration comes first: createTimeInfo does nothing while there is no registry.
    CPersistentObject::Initialize(pom);
    createTimeInfo();
    followChildren(m_subNodes, branch().branches(), pom, this);
}

void CBaseNode::createTimeInfo() {
    std::shared_ptr<QXNode> task = branch().task();
    if (!task || !GetPOM())
        return;
    m_timeInfo = dynamic_cast<CTaskTimeInfo*>(GetPOM()->createWrapper(task, this));
}

// Takes over the new wrapper and deletes the old one. A null argument removes only the wrapper and
// leaves the branch's task as it is.
bool CBaseNode::SetTimeInfo(CTaskTimeInfo* info) {
    if (info == m_timeInfo)
        return false;
    SetDirty();
    delete std::exchange(m_timeInfo, info);
    // The branch's "task" message finds this wrapper in place and only marks the branch dirty.
    if (info)
        branch().setTask(info->task().shared_from_this());
    return true;
}

CBaseNode* CBaseNode::parentNode() const {
    return dynamic_cast<CBaseNode*>(GetOwner());
}

int64_t CBaseNode::GetPercentComplete() const {
    return branch().complete();
}

void CBaseNode::SetPercentComplete(int64_t percent) {
    branch().setComplete(percent);
}

bool CBaseNode::IsParent(const CBaseNode* other) const {
    if (!other || other == this)
        return false;
    for (const CBaseNode* node = parentNode(); node; node = node->parentNode())
        if (node == other)
            return true;
    return false;
}

// Forgets the task wrapper without freeing it, because Delete frees the object itself after
// Destroy has come through here.
bool CBaseNode::RemoveChild(CPersistentObject* child) {
    if (!child || child != m_timeInfo)
        return false;
    m_timeInfo = nullptr;
    return true;
}

// With wrappers for A, B, C and nodes C, A, D, the result is C, A, D: two wrappers are reused, D
// is created and B is deleted.
bool CBaseNode::followChildren(std::vector<CBaseNode*>& wrappers,
                               const std::vector<std::shared_ptr<QXBranchNode>>& nodes, CPOM& pom,
                               CChildOwnerBase* owner) {
    std::unordered_map<const QXNode*, CBaseNode*> existing;
    for (CBaseNode* wrapper : wrappers)
        existing[wrapper->getNode()] = wrapper;
    std::vector<CBaseNode*> result;
    result.reserve(nodes.size());
    bool changed = false;
    for (const auto& node : nodes) {
        if (auto found = existing.find(node.get()); found != existing.end()) {
            result.push_back(found->second);
            // What is left in the map after the loop are the wrappers whose nodes have gone.
            existing.erase(found);
        } else if (auto* wrapper = dynamic_cast<CBaseNode*>(pom.createWrapper(node, owner))) {
            result.push_back(wrapper);
            changed = true;
        }
    }
    for (CBaseNode* wrapper : wrappers)
        if (existing.contains(wrapper->getNode())) {
            delete wrapper;
            changed = true;
        }
    // The comparison catches a pure reordering, where nothing was created or deleted.
    changed = changed || result != wrappers;
    wrappers = std::move(result);
    return changed;
}

void CBaseNode::onBranchListChanged() {
    if (!GetPOM())
        return;
    // The wrappers are brought up to date before the task is marked and its work summed again.
    followChildren(m_subNodes, branch().branches(), *GetPOM(), this);
    if (m_timeInfo)
        m_timeInfo->MakeDirty(IZvBase::TaskChanged);
    SetDirty();
    updateTaskWork();
}

void CBaseNode::updateTaskWork() {
    // In place and without undo: the sum follows its parts. A change notifies "work", which climbs further.
    if (m_timeInfo)
        m_timeInfo->task().storeWorkTotals();
}

// A wrapper that already belongs to the stored task stays, as after SetTimeInfo. Otherwise it is
// replaced, and the engine is marked for update if there was one to lose.
void CBaseNode::onTaskChanged() {
    if (m_timeInfo && m_timeInfo->getNode() == branch().storedTask().get()) {
        SetDirty();
        return;
    }
    if (m_timeInfo && GetQxBaseDocument())
        GetQxBaseDocument()->SetNeedUpdate();
    delete std::exchange(m_timeInfo, nullptr);
    if (branch().storedTask())
        createTimeInfo();
    SetDirty();
}

void CBaseNode::onTaskBecomeDirty() {
    if (CBaseNode* parent = parentNode(); parent && m_timeInfo)
        parent->subNodeTaskBecomeDirty(m_timeInfo->dirtyMask());
}

// The climb ends at the root, at an ancestor without a task wrapper, or where the bits were all
// set before. DurationChanged (0x60000) contains the work bit (0x20000), so a duration change also
// sums the work again.
void CBaseNode::subNodeTaskBecomeDirty(uint32_t mask) {
    if (!m_timeInfo)
        return;
    // The work bit rolls up even when this task carries it already: every change of a part changes the sum.
    if (mask & IZvBase::WorkChanged)
        updateTaskWork();
    // A mask that changes nothing here changes nothing further up either.
    if (!m_timeInfo->MakeDirty(mask))
        return;
    onTaskBecomeDirty();
}
