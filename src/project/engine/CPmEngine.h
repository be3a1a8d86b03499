#pragma once

#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

class CBaseNode;
class CProjectBase;
class CQxBaseDocument;
class CTaskRelation;
class CTaskTimeInfo;

// The critical-path scheduler of one engine document. A planning run builds the execution order over the
// project graph (branches and links; a link from a summary binds every task below it), places every task
// from the project start (or finish) on the project calendar, rolls the summaries up, and computes the
// other pair of dates and the total slack. Dates are base seconds, 0 meaning none.
class CPmEngine {
public:
    explicit CPmEngine(CQxBaseDocument& document) : m_pQxBaseDocument(document) {}
    virtual ~CPmEngine() = default;
    CPmEngine(const CPmEngine&) = delete;
    CPmEngine& operator=(const CPmEngine&) = delete;

    // One planning run when one is due.
    void UpdateTaskDependencies();
    void SetNeedUpdate() { m_needUpdate = true; }
    bool needsUpdate() const { return m_needUpdate; }

    // Every task, parents before children, predecessors (with everything below them) before successors.
    // Links with a missing end, links from a branch into its own subtree and links that close a cycle are
    // removed first, undoably, each with a warning naming the tasks.
    // The order is kept while the structure stays as it was (a change of dates, durations, lags or
    // constraints does not change it).
    void CreateExecutionOrderList(std::vector<CTaskTimeInfo*>& order);
    // The next run builds the order, checks the links afresh and places every task.
    void ForgetExecutionOrder() { m_orderRevision = 0; }

    // Replanning. The deferred run that change signals ask for may replan only what the changes reach: the
    // tasks whose nodes changed, what follows them by links and by the outline, and their summaries. Any
    // other change (structure, project, calendars, resources) makes the next run place every task.
    void noteTaskChanged(CTaskTimeInfo* task);
    void requireFullPlan() {
        if (!m_planning)
            m_fullPlanNeeded = true;
    }
    // While set (a run and what its bridge does after it), the nodes' change signals are the run's own.
    void setPlanning(bool planning) { m_planning = planning; }
    bool isPlanning() const { return m_planning; }
    // Set by the bridge for its deferred run: that run may replan.
    void setReplanAllowed(bool allowed) { m_replanAllowed = allowed; }
    // Whether the last run replanned rather than placed every task, and the tasks that replanning placed or
    // rolled up again, each after the tasks below it.
    bool lastRunReplanned() const { return m_lastRunReplanned; }
    const std::vector<CTaskTimeInfo*>& replannedTasks() const { return m_replanned; }
    // The execution order when it belongs to the current structure, else null.
    const std::vector<CTaskTimeInfo*>* currentOrder() const;
    // 0, or one of the task node's link answers (QXTaskNode::LinkMissingPart to LinkSummaryToSubtask).
    uint64_t ValidateTaskRelation(CTaskTimeInfo* predecessor, CTaskTimeInfo* successor);
    bool IsValidLink(CTaskTimeInfo* predecessor, CTaskTimeInfo* successor) {
        return ValidateTaskRelation(predecessor, successor) == 0;
    }

    // Set by the bridge while its run has switched undo registration off: the engine's repairs of links
    // still register their undo.
    bool undoSuspendedByRun = false;

protected:
    void PlanFromStart();
    void PlanFromEnd();
    void UpdateTaskFromProjectStart(CTaskTimeInfo* task);
    void UpdateTaskFromProjectFinish(CTaskTimeInfo* task);
    double GetAcceptableStart(CBaseNode* node, double floor);
    double GetAcceptableFinish(CBaseNode* node, double ceiling);
    void UpdateSummaryEndTime(CTaskTimeInfo* task);
    void CalculateCriticalPathFromStart(const std::vector<CTaskTimeInfo*>& order);
    void CalculateCriticalPathFromFinish(const std::vector<CTaskTimeInfo*>& order);
    void CalculateLateTimes(CTaskTimeInfo* task);
    void CalculateEarlyTimes(CTaskTimeInfo* task);
    double GetLateFinishDate(CTaskTimeInfo* task, double ceiling);
    double GetEarlyStartDate(CTaskTimeInfo* task, double floor);
    bool IsSuccessor(CTaskTimeInfo* task);
    void MoveTaskRight(CTaskTimeInfo* task, double span, bool moveChildren);
    void MoveTaskLeft(CTaskTimeInfo* task, double span, bool moveChildren);
    void ReCalculateSummeryTask(CTaskTimeInfo* task);
    void EvaluateSummaryConstraint(CTaskTimeInfo* task);
    void GetTaskCompletion(CBaseNode* node, double& total, double& done);
    // Rolls a summary up, with the summaries below it first, once per run: a successor reads its final dates.
    void rollUpForSuccessor(CTaskTimeInfo* summary);

    // The constraint the passes apply: one that needs a date but has none counts as as soon as possible,
    // with a warning once per run.
    int32_t effectiveConstraint(CTaskTimeInfo* task);
    CProjectBase* project() const;
    // The start and finish a date constraint fixes: must start or finish on keeps the planned dates, start no
    // later than runs from its date, finish no later than up to it. False for the other types.
    bool constrainedDates(CTaskTimeInfo* task, int32_t type, double& start, double& finish);
    // The working time from the early to the late finish, never negative; none for fixed dates.
    void setSlack(CTaskTimeInfo* task, int32_t type, double earlyFinish, double lateFinish);
    CTaskTimeInfo* parentTask(CTaskTimeInfo* task) const;

private:
    // Removes the link through its successor's node, undoably, with the warning.
    void deleteLink(CTaskRelation* link, const std::string& warning);
    // Removes the links the order cannot use; answers whether one was removed.
    bool removeInvalidLinks();
    void buildExecutionOrder(std::vector<CTaskTimeInfo*>& order);
    // Whether this run may replan: the kept order still holds, the last run placed nothing that a replan
    // cannot redo, and no change since asks for more.
    bool canReplan();
    // The forward pass over the changed tasks and what they reach, then the late dates of what moved.
    void ReplanFromStart(const std::vector<CTaskTimeInfo*>& order);
    // The project finish: the latest end of the active tasks and of the summaries.
    double latestFinish(const std::vector<CTaskTimeInfo*>& order) const;
    // Removes the first link, in registry order, whose addition closes a cycle.
    void ResolveGraph();
    size_t GetNodeIndex(CBaseNode* node);
    size_t vertexOf(CBaseNode* node) { return node ? GetNodeIndex(node) : 0; }

    CQxBaseDocument& m_pQxBaseDocument;
    double m_earliestStart = 0;
    double m_latestFinish = 0;
    std::unordered_set<const CTaskTimeInfo*> m_recalculatedSummaries;
    std::unordered_set<const CTaskTimeInfo*> m_warnedConstraints;
    // The tasks warned of in this run, in the order warned; the tasks exist while the structure stays the same.
    std::vector<CTaskTimeInfo*> m_warnedInOrder;
    size_t m_nextVertex = 1;
    bool m_needUpdate = true;
    std::vector<CTaskTimeInfo*> m_order;
    // The structure revision the kept order belongs to; 0 for none.
    uint64_t m_orderRevision = 0;
    // Replanning state: tasks changed since the last run, and what the last run left.
    std::vector<CTaskTimeInfo*> m_changedTasks;
    std::vector<CTaskTimeInfo*> m_replanned;
    uint64_t m_planEpoch = 0;
    bool m_fullPlanNeeded = true;
    bool m_replanAllowed = false;
    bool m_planning = false;
    bool m_lastRunReplanned = false;
    // The last run moved no task as late as possible, met no summary whose own duration bounds it (finish no
    // later than) and no task without a duration format.
    bool m_lastRunReplannable = false;
    double m_lastLatestFinish = 0;
};
