#pragma once

#include "project/engine/CChildOwnerBase.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class CBaseNode;
class CTaskRelation;
class HSDateTime;
class QXTaskNode;

// The shadow of a task: the engine-private early and late dates, the wrappers of its predecessor links
// (owned, in the order of the node's links) and the links that name it as predecessor (not owned). Every
// other value is read from the task node when asked and written back at once. Dates are base seconds,
// 0 meaning none.
class CTaskTimeInfo : public CChildOwnerBase, public IZvBase {
public:
    CTaskTimeInfo(std::shared_ptr<QXTaskNode> task, CChildOwnerBase* owner);
    ~CTaskTimeInfo() override;

    QXTaskNode& task() const;
    // The branch wrapper that owns the task.
    CBaseNode* branchNode() const;
    void Initialize(CPOM& pom) override;

    const std::vector<CTaskRelation*>& GetPredecessors() const { return m_predecessors; }
    const std::vector<CTaskRelation*>& GetSuccessors() const { return m_successors; }
    void addSuccessor(CTaskRelation* link);
    void removeSuccessor(CTaskRelation* link);
    bool RemoveChild(CPersistentObject* child) override;

    // The node's links changed: wrappers of removed links go, new links get wrappers, the rest keep their place.
    void onRelationsChanged();
    // The node changed the property: sets the dirty kinds it means, tells the updater and the ancestors.
    void setDirty(const std::string& property);
    // A constraint change travels backwards along links, each task once per chain.
    void Update(uint32_t type);
    bool isRelationUpdating() const { return m_relationUpdating; }

    // Node values.
    double GetStartTime() const;
    double GetEndTime() const;
    void SetStartTime(double seconds);
    void SetEndTime(double seconds);
    double GetDuration() const;
    bool IsElapsed() const;
    bool IsSummary() const;
    bool IsMilestone() const;
    bool GetActive() const;
    int32_t GetConstraintType() const;
    double GetConstraintDate() const;
    int32_t GetDurationFormat() const;
    double GetTotalSlack() const;
    void SetTotalSlack(double seconds);
    // The finish for a start, and the start for a finish, on the project calendar with the task's duration.
    double GetTaskFinishDate(double start) const;
    double GetTaskStartDate(double finish) const;
    // The task's title, for warnings.
    std::string title() const;

    double earlyStart = 0;
    double earlyFinish = 0;
    double lateStart = 0;
    double lateFinish = 0;
    // The start the forward pass gave the task before any roll-up: a summary's children start from it.
    double forwardStart = 0;
    // Replanning marks: the planning epoch in which the task changed, is placed again, has its late dates
    // computed again, or is rolled up again.
    uint64_t changedMark = 0;
    uint64_t forwardMark = 0;
    uint64_t lateMark = 0;
    uint64_t rollUpMark = 0;

private:
    std::vector<CTaskRelation*> m_predecessors;
    std::vector<CTaskRelation*> m_successors;
    bool m_relationUpdating = false;
};

// Seconds to a node date and back; 0 is no date.
std::optional<HSDateTime> engineDate(double seconds);
double engineSeconds(const std::optional<HSDateTime>& date);
