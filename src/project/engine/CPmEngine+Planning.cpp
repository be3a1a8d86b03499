// The planning passes: forward from the project start with late dates and slack, backward from the project
// finish with early dates and slack, and the summary roll-up.
#include "project/engine/CPmEngine.h"

#include "model/QXBranchNode.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Format.h"
#include "project/QXTaskNode.h"
#include "project/QXTaskRelationNode.h"
#include "project/engine/CBaseNode.h"
#include "project/engine/CProjectBase.h"
#include "project/engine/CQxBaseDocument.h"
#include "project/engine/CTaskRelation.h"
#include "project/engine/CTaskTimeInfo.h"

#include <cmath>
#include <deque>
#include <utility>

namespace {

// Plans the tasks of a project by walking them in execution order and writing start, finish,
// early, late and slack values onto each. UpdateTaskDependencies picks the pass: a full forward
// plan, a forward replan of what changed, or a backward plan. The forward plan places tasks, rolls
// summaries up, fixes the project finish and then counts late dates back from it; the backward
// plan mirrors this from the project finish. The passes share m_earliestStart and m_latestFinish,
// so the slack step has to come after placement. Moving tasks into their slack comes last, since
// it uses that slack up.
constexpr double PlanningSecondsPerDay = 86400;

void setDates(CTaskTimeInfo* task, double start, double finish) {
    task->SetStartTime(start);
    task->SetEndTime(finish);
}

// Types 2 to 7 compare against a constraint date; 0 and 1 work from slack alone, so a missing date
// does not matter to them.
bool needsDate(int32_t type) {
    return type >= 2 && type <= 7;
}

} // namespace

// Gives null when the task, its branch, its parent branch or that branch's task is missing, so
// callers can climb with it in a loop until it runs out.
CTaskTimeInfo* CPmEngine::parentTask(CTaskTimeInfo* task) const {
    CBaseNode* branch = task ? task->branchNode() : nullptr;
    CBaseNode* parent = branch ? branch->parentNode() : nullptr;
    return parent ? parent->GetTimeInfo() : nullptr;
}

// The constraint the passes plan by, which may differ from the stored one: a type outside 0 to 7,
// or a dated type whose date is 0, is planned as 0. The stored type stays as it is.
int32_t CPmEngine::effectiveConstraint(CTaskTimeInfo* task) {
    const int32_t type = task->GetConstraintType();
    if (type < 0 || type > 7)
        return 0;
    if (!needsDate(type) || task->GetConstraintDate() != 0)
        return type;
    // The set lets one warning through per task and run, though the passes ask for the same task
    // several times. UpdateTaskDependencies clears it.
    if (!m_warnedConstraints.insert(task).second)
        return 0;
    // Kept in warning order so that the next replan, which visits few tasks, can raise the same
    // warnings again.
    m_warnedInOrder.push_back(task);
    m_pQxBaseDocument.addWarning(
        platform::format(platform::localizedString("Task \"%s\" has a date constraint without a date; it was "
                                                   "planned as soon as possible")
                             .c_str(),
                         task->title().c_str()));
    return 0;
}

// Gives the dates that the constraint alone decides, for the late and early calculations. On
// false, start and finish are left untouched, so the defaults the caller put there stay in force.
// Types 2 and 3 take the dates the placement pass already wrote; 5 and 7 derive the other end from
// the constraint date.
bool CPmEngine::constrainedDates(CTaskTimeInfo* task, int32_t type, double& start, double& finish) {
    switch (type) {
    case 2:
    case 3:
        start = task->GetStartTime();
        finish = task->GetEndTime();
        return true;
    case 5:
        start = task->GetConstraintDate();
        finish = task->GetTaskFinishDate(start);
        return true;
    case 7:
        finish = task->GetConstraintDate();
        start = task->GetTaskStartDate(finish);
        return true;
    default:
        return false;
    }
}

// Slack is the working time between early and late finish, held at 0 or above, so a late finish
// that falls before the early one reads as critical. Types 2 and 3 are pinned to their date and
// have no slack.
void CPmEngine::setSlack(CTaskTimeInfo* task, int32_t type, double earlyFinish, double lateFinish) {
    if (type == 2 || type == 3) {
        task->SetTotalSlack(0);
        return;
    }
    task->SetTotalSlack(std::max(0.0, project()->GetWorkingTime(earlyFinish, lateFinish - earlyFinish)));
}

// Entry point of planning; it does nothing until m_needUpdate is set. Without a project the
// request is dropped, and the marks and epoch stay as they were.
void CPmEngine::UpdateTaskDependencies() {
    if (!m_needUpdate)
        return;
    if (!project()) {
        m_needUpdate = false;
        return;
    }
    m_recalculatedSummaries.clear();
    m_warnedConstraints.clear();
    // Takes last run's warned tasks and leaves the member empty in one step, as
    // effectiveConstraint fills it again during this run.
    const std::vector<CTaskTimeInfo*> warned = std::exchange(m_warnedInOrder, {});
    const bool wasPlanning = std::exchange(m_planning, true);
    // Puts m_planning back on every way out, exceptions included. It restores the earlier value
    // and not false, so a nested run does not end the outer one's planning state.
    struct Restore {
        bool& flag;
        bool value;
        ~Restore() { flag = value; }
    } restore{m_planning, wasPlanning};
    // Asked before any pass runs, because it reads the changed tasks and the replannable flag that
    // the previous run left behind.
    const bool replan = canReplan();
    m_lastRunReplanned = replan;
    m_replanned.clear();
    if (replan) {
        // The warnings of a full run: the tasks warned of last time come first, as the order is the same.
        for (CTaskTimeInfo* task : warned)
            effectiveConstraint(task);
        std::vector<CTaskTimeInfo*> order;
        CreateExecutionOrderList(order);
        ReplanFromStart(order);
    } else if (project()->ScheduleFromStart()) {
        PlanFromStart();
    } else {
        PlanFromEnd();
        // A replan works forward, so a backward run cannot serve as its starting point.
        m_lastRunReplannable = false;
    }
    m_changedTasks.clear();
    m_fullPlanNeeded = false;
    // Raising the epoch makes the old marks stale without clearing them. With epoch 4, changes and
    // replan marks carry 5; after this line the epoch is 5 and new changes carry 6.
    ++m_planEpoch;
    m_needUpdate = false;
}

// Collects the tasks that the next replan starts from.
void CPmEngine::noteTaskChanged(CTaskTimeInfo* task) {
    // Marks carry the epoch of the coming run; a task is listed once. What a run writes is no change.
    if (!task || m_planning || task->changedMark == m_planEpoch + 1)
        return;
    task->changedMark = m_planEpoch + 1;
    m_changedTasks.push_back(task);
}

// A replan is allowed when the last run was a forward one whose results can be built on and the
// structure has not changed since. An order revision of 0 means that no order has been built yet.
bool CPmEngine::canReplan() {
    if (!m_replanAllowed || m_fullPlanNeeded || !m_lastRunReplannable || !project()->ScheduleFromStart() ||
        m_orderRevision == 0 || m_orderRevision != m_pQxBaseDocument.structureRevision())
        return false;
    // The structure is as the last run left it: every listed task still exists.
    for (CTaskTimeInfo* task : m_changedTasks) {
        const int32_t type = task->GetConstraintType();
        // The same cases that make PlanFromStart call its own run not replannable. Type 1 needs
        // the slack moves at the end of a full run, which a replan does not make.
        if (type == 1 || (task->IsSummary() && type == 7) ||
            task->GetDurationFormat() == QXTaskNode::UnsetDurationFormat)
            return false;
    }
    return true;
}

// Recomputes the project finish from the dates on the tasks. Summaries count even when inactive,
// to match a full run, where each roll-up also widens m_latestFinish. With no tasks it is the
// project start.
double CPmEngine::latestFinish(const std::vector<CTaskTimeInfo*>& order) const {
    double finish = project()->GetProjectStartDate();
    for (CTaskTimeInfo* task : order)
        if (task->GetActive() || task->IsSummary())
            finish = std::max(finish, task->GetEndTime());
    return finish;
}

// Forward pass.

void CPmEngine::PlanFromStart() {
    std::vector<CTaskTimeInfo*> order;
    CreateExecutionOrderList(order);
    // Both bounds begin at the project start and are widened by min and max, so the project finish
    // cannot end up before its start.
    m_earliestStart = m_latestFinish = project()->GetProjectStartDate();
    std::vector<CTaskTimeInfo*> asLateAsPossible;
    std::deque<CTaskTimeInfo*> summaries;
    bool replannable = true;
    for (CTaskTimeInfo* task : order) {
        if (task->GetDurationFormat() == QXTaskNode::UnsetDurationFormat)
            replannable = false;
        UpdateTaskFromProjectStart(task);
        // forwardStart keeps the start this pass gave the task. A summary's own start is
        // overwritten by its roll-up, while its children still have to begin from the value the
        // pass chose.
        task->forwardStart = task->earlyStart = task->GetStartTime();
        task->earlyFinish = task->GetEndTime();
        const int32_t type = effectiveConstraint(task);
        if (type == 1)
            asLateAsPossible.push_back(task);
        if (task->IsSummary()) {
            // A parent precedes its children in the order, so pushing to the front leaves the
            // deepest summaries first and each roll-up reads finished subsummaries.
            summaries.push_front(task);
            if (type == 7)
                replannable = false;
        } else if (task->GetActive()) {
            m_earliestStart = std::min(m_earliestStart, task->GetStartTime());
            m_latestFinish = std::max(m_latestFinish, task->GetEndTime());
        }
    }
    for (CTaskTimeInfo* summary : summaries)
        ReCalculateSummeryTask(summary);
    // Set after the roll-ups, which can still raise m_latestFinish, and before the late dates,
    // which count back from it.
    project()->SetProjectFinishDate(m_latestFinish);
    // Remembered so that a replan can tell whether the project finish moved and every late date
    // with it.
    m_lastLatestFinish = m_latestFinish;
    CalculateCriticalPathFromStart(order);
    m_lastRunReplannable = replannable && asLateAsPossible.empty();
    if (asLateAsPossible.empty())
        return;
    // Type 1 tasks were placed as early as possible; now that slack is known, each is pushed right
    // by all of it.
    for (CTaskTimeInfo* task : asLateAsPossible)
        MoveTaskRight(task, task->GetTotalSlack(), true);
    // The moves changed dates below the summaries, so they are rolled up once more, deepest first.
    for (CTaskTimeInfo* summary : summaries)
        ReCalculateSummeryTask(summary);
}

namespace {

// A start moved off the end of its day's working time and off a non-working day; one that is not elapsed also
// waits for the start of its day's working time (a project start or a constraint date at midnight).
double normalizedStart(CProjectBase& project, CTaskTimeInfo* task, double start) {
    // Takes the time of day in seconds and compares it with the end of work. A start of 925200 is
    // 10 days and 61200 seconds; if work ends at 61200, that day has no time left and the start
    // goes to the next working day. A milestone needs no time and may stay there.
    if (!task->IsMilestone())
        if (CWeekDay* day = project.GetDay(start, false)) {
            auto end = day->GetEndWorkingTime();
            if (end &&
                static_cast<int64_t>(start - std::floor(start / PlanningSecondsPerDay) * PlanningSecondsPerDay) == *end)
                start = project.GetNextWorkingDay(start, false, 2);
        }
    // Elapsed tasks run through non-working time, so the calendar steps below do not apply to
    // them.
    if (task->IsElapsed())
        return start;
    CWeekDay* day = project.GetDay(start, false);
    if (!day || !day->IsWorkingDay())
        return project.GetNextWorkingDay(start, false, 2);
    const double midnight = std::floor(start / PlanningSecondsPerDay) * PlanningSecondsPerDay;
    // A start before working hours waits for them: at midnight on a day that opens at 28800, it
    // becomes midnight plus 28800. A later start is kept.
    if (auto begin = day->GetStartWorkingTime(); begin && start < midnight + static_cast<double>(*begin))
        start = midnight + static_cast<double>(*begin);
    return start;
}

} // namespace

// Places one task in the forward pass: first the start its links allow, then the parent or project
// start if no link sets one, then the constraint, then the calendar. Its parent must have been
// placed before it, as forwardStart is read here.
void CPmEngine::UpdateTaskFromProjectStart(CTaskTimeInfo* task) {
    if (!task)
        return;
    if (task->GetDurationFormat() == QXTaskNode::UnsetDurationFormat)
        task->task().updateTask(false);
    // Must come before the constraint is read below, as it may rewrite a summary's type.
    EvaluateSummaryConstraint(task);
    CProjectBase& project = *this->project();
    CBaseNode* node = task->branchNode();
    double start = project.GetProjectStartDate();
    if (node) {
        const int32_t type = effectiveConstraint(task);
        const double constraint = task->GetConstraintDate();
        start = GetAcceptableStart(node, 0);
        // A start of 0 means that no link set a bound. Type 4 is left out since its max with 0
        // gives the constraint date itself, even one before the parent's or the project's start.
        if (start == 0 && type != 4) {
            CTaskTimeInfo* parent = parentTask(task);
            start = parent ? parent->forwardStart : project.GetProjectStartDate();
        }
        bool isFinish = false;
        switch (type) {
        case 2:
            // The constraint date replaces whatever the predecessors asked for; case 3 does the
            // same for the finish.
            start = constraint;
            break;
        case 3:
            start = constraint;
            isFinish = true;
            break;
        case 4:
            // The later of the two wins, so the date holds a task back but does not pull it ahead
            // of its predecessors.
            start = std::max(start, constraint);
            break;
        case 5:
            start = std::min(start, constraint);
            break;
        case 6:
            // The date matters when the task would finish before it. If the links allow a finish
            // on day 8 and the date is day 10, the task is set to finish on day 10; with a natural
            // finish on day 12 it stays there.
            isFinish = constraint > task->GetTaskFinishDate(start);
            break;
        case 7:
            // The reverse of case 6: a natural finish on day 12 against a date on day 10 is pulled
            // back to day 10, even if the start then falls before what the links allow.
            isFinish = task->GetTaskFinishDate(start) > constraint;
            break;
        default:
            break;
        }
        // Here the finish is the fixed end, so the start is counted back from it and not
        // normalized; moving it would move the finish off the constraint date.
        if (isFinish) {
            setDates(task, task->GetTaskStartDate(constraint), constraint);
            UpdateSummaryEndTime(task);
            return;
        }
    }
    start = normalizedStart(project, task, start);
    const double finish = task->GetTaskFinishDate(start);
    task->SetStartTime(start);
    // A summary's finish belongs to its children: UpdateSummaryEndTime raises it and the roll-up
    // sets it for good.
    if (!task->IsSummary())
        task->SetEndTime(finish);
    if (node)
        UpdateSummaryEndTime(task);
}

// Finds the latest start demanded by the predecessors of the node and of all branches above it,
// because a link into a summary holds back its whole subtree. The floor is returned when nothing
// asks for more.
double CPmEngine::GetAcceptableStart(CBaseNode* node, double floor) {
    if (!node)
        return floor;
    double start = GetAcceptableStart(node->parentNode(), floor);
    CTaskTimeInfo* task = node->GetTimeInfo();
    if (!task)
        return start;
    for (CTaskRelation* link : task->GetPredecessors()) {
        CTaskTimeInfo* predecessor = link->GetPredecessorTask();
        if (!predecessor)
            continue;
        // Summaries are otherwise rolled up after the whole placement loop, so a predecessor's
        // dates have to be brought up to date before the link reads them.
        if (predecessor->IsSummary())
            rollUpForSuccessor(predecessor);
        // An inactive predecessor does not hold back an active task, but an inactive task still
        // follows it.
        if (predecessor->GetActive() || !task->GetActive())
            start = std::max(start, link->GetValidStartTime(true));
    }
    return start;
}

// Carries a later finish up through the summaries. It can raise a finish but not lower one;
// ReCalculateSummeryTask does that. An inactive parent takes the date and the climb ends there.
void CPmEngine::UpdateSummaryEndTime(CTaskTimeInfo* task) {
    if (!task || !task->GetActive())
        return;
    while (CTaskTimeInfo* parent = parentTask(task)) {
        if (task->GetEndTime() > parent->GetEndTime())
            parent->SetEndTime(task->GetEndTime());
        if (!parent->GetActive())
            return;
        task = parent;
    }
}

void CPmEngine::CalculateCriticalPathFromStart(const std::vector<CTaskTimeInfo*>& order) {
    // Backwards through the order, successors come before their predecessors and children before
    // their summary, so the late dates and slack read below are already final.
    for (auto it = order.rbegin(); it != order.rend(); ++it)
        CalculateLateTimes(*it);
}

// Works out the latest dates that do not delay the project or a successor, then the slack. The
// starting limit is m_latestFinish, which must be settled before this is called.
void CPmEngine::CalculateLateTimes(CTaskTimeInfo* task) {
    if (!task || !project())
        return;
    double lateStart = 0;
    double lateFinish = m_latestFinish;
    const int32_t type = effectiveConstraint(task);
    if (!constrainedDates(task, type, lateStart, lateFinish)) {
        bool criticalChild = false;
        if (task->IsSummary() && task->branchNode())
            for (CBaseNode* child : task->branchNode()->GetSubNodes()) {
                CTaskTimeInfo* childTask = child->GetTimeInfo();
                if (!childTask || !childTask->GetActive())
                    continue;
                if (childTask->GetTotalSlack() == 0)
                    criticalChild = true;
                // A child that leads on to a sibling is bounded through that sibling, so the last
                // ones in a chain are what limit the summary. Late finishes that are not past the
                // summary's own end are passed over.
                if (!IsSuccessor(childTask) && childTask->lateFinish > task->GetEndTime())
                    lateFinish = std::min(lateFinish, childTask->lateFinish);
            }
        lateFinish = GetLateFinishDate(task, lateFinish);
        // With a critical child the summary cannot start later than planned, so its start is kept
        // and not counted back from the late finish.
        lateStart = criticalChild ? task->GetStartTime() : task->GetTaskStartDate(lateFinish);
    }
    task->lateStart = lateStart;
    task->lateFinish = lateFinish;
    // Uses earlyFinish and not the current finish, so that slack is measured from the forward
    // pass's date.
    setSlack(task, type, task->earlyFinish, lateFinish);
}

// The late counterpart of GetAcceptableStart: the lowest finish allowed by the successors of the
// task and of the summaries above it. An inactive task is bounded by the ceiling alone.
double CPmEngine::GetLateFinishDate(CTaskTimeInfo* task, double ceiling) {
    if (!task || !task->GetActive())
        return ceiling;
    CTaskTimeInfo* parent = parentTask(task);
    double finish = parent ? GetLateFinishDate(parent, ceiling) : ceiling;
    CProjectBase& project = *this->project();
    for (CTaskRelation* link : task->GetSuccessors()) {
        CTaskTimeInfo* successor = link->GetSuccessorTask();
        if (!successor || !successor->GetActive())
            continue;
        const double lag = link->GetLagTime();
        const bool elapsed = link->IsElapsed();
        double candidate = 0;
        switch (link->GetLinkType()) {
        case QXTaskRelationNode::FinishToFinish:
            candidate = project.GetStartDate(successor->lateFinish, lag, elapsed);
            break;
        case QXTaskRelationNode::FinishToStart:
            candidate = project.GetStartDate(successor->lateStart, lag, elapsed);
            break;
        case QXTaskRelationNode::StartToFinish:
            // A link from the start limits when this task may start, so that date is turned into a
            // finish before it is compared. The two finish links above need no such step.
            candidate = task->GetTaskFinishDate(project.GetStartDate(successor->lateFinish, lag, elapsed));
            break;
        case QXTaskRelationNode::StartToStart:
            candidate = task->GetTaskFinishDate(project.GetStartDate(successor->lateStart, lag, elapsed));
            break;
        default:
            // Inside the switch this continues the loop, so a link of an unknown type sets no
            // limit.
            continue;
        }
        if (candidate == 0)
            return finish;
        finish = std::min(finish, candidate);
    }
    return finish;
}

// True when the task has a successor under the same parent branch. A task at the top level has no
// parent branch and gives false.
bool CPmEngine::IsSuccessor(CTaskTimeInfo* task) {
    CBaseNode* node = task->branchNode();
    CBaseNode* parent = node ? node->parentNode() : nullptr;
    if (!parent)
        return false;
    for (CTaskRelation* link : task->GetSuccessors()) {
        CTaskTimeInfo* successor = link->GetSuccessorTask();
        if (successor && successor != task && successor->branchNode() &&
            successor->branchNode()->parentNode() == parent)
            return true;
    }
    return false;
}

// Moves a task later within its slack, pushes successors that would now start too early, and
// updates the summaries around it. The recursion ends where a task has no slack left.
void CPmEngine::MoveTaskRight(CTaskTimeInfo* task, double span, bool moveChildren) {
    if (!task || span == 0 || task->GetTotalSlack() == 0)
        return;
    const double slack = task->GetTotalSlack();
    // Slack caps the move: with slack 10, a span of 14 moves the task by 10 and leaves 0, while a
    // span of 4 leaves 6.
    const double amount = span <= slack ? span : slack;
    CProjectBase& project = *this->project();
    const double finish = project.GetFinishDate(task->GetEndTime(), amount, false);
    const double start = task->GetTaskStartDate(finish);
    task->lateFinish = finish;
    task->lateStart = start;
    setDates(task, start, finish);
    task->SetTotalSlack(slack - amount);
    // Walks a copy of the list, so that a change made during the nested moves cannot invalidate
    // the iteration.
    for (CTaskRelation* link : std::vector(task->GetSuccessors())) {
        CTaskTimeInfo* successor = link->GetSuccessorTask();
        if (!successor)
            continue;
        // The successor's own start is the floor, so it moves when a link now demands a later
        // start and stays put when there was a gap to absorb the move.
        const double acceptable = GetAcceptableStart(successor->branchNode(), successor->GetStartTime());
        if (successor->GetStartTime() < acceptable)
            MoveTaskRight(successor, acceptable - successor->GetStartTime(), true);
    }
    CBaseNode* node = task->branchNode();
    if (!node || !task->GetActive())
        return;
    // Children follow a summary that was moved as a whole. When the move came up from a child,
    // moveChildren is false and the siblings stay where they are.
    if (task->IsSummary() && moveChildren) {
        for (CBaseNode* child : node->GetSubNodes())
            MoveTaskRight(child->GetTimeInfo(), amount, true);
        ReCalculateSummeryTask(task);
    }
    if (CTaskTimeInfo* parent = parentTask(task)) {
        if (parent->GetTotalSlack() != 0)
            MoveTaskRight(parent, amount, false);
        ReCalculateSummeryTask(parent);
    }
}

// Backward pass.

void CPmEngine::PlanFromEnd() {
    std::vector<CTaskTimeInfo*> order;
    CreateExecutionOrderList(order);
    m_earliestStart = m_latestFinish = project()->GetProjectFinishDate();
    std::vector<CTaskTimeInfo*> asSoonAsPossible;
    // Going backwards, each summary is met after its children, so it can be rolled up on the spot
    // and needs no separate list as in the forward pass.
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        CTaskTimeInfo* task = *it;
        UpdateTaskFromProjectFinish(task);
        task->lateStart = task->GetStartTime();
        task->lateFinish = task->GetEndTime();
        if (effectiveConstraint(task) == 0)
            asSoonAsPossible.push_back(task);
        if (task->IsSummary()) {
            ReCalculateSummeryTask(task);
        } else if (task->GetActive()) {
            // Inactive tasks neither widen the project, as in the forward pass.
            m_earliestStart = std::min(m_earliestStart, task->GetStartTime());
            m_latestFinish = std::max(m_latestFinish, task->GetEndTime());
        }
    }
    // Follows from the earliest task. It has to be known before the early dates, which begin at
    // m_earliestStart.
    project()->SetProjectStartDate(m_earliestStart);
    CalculateCriticalPathFromFinish(order);
    for (CTaskTimeInfo* task : asSoonAsPossible)
        MoveTaskLeft(task, task->GetTotalSlack(), true);
}

// Places one task in the backward pass. The finish comes from the successors, and startPath marks
// the cases where the constraint fixes the start and the finish has to follow from it.
void CPmEngine::UpdateTaskFromProjectFinish(CTaskTimeInfo* task) {
    if (!task)
        return;
    if (task->GetDurationFormat() == QXTaskNode::UnsetDurationFormat)
        task->task().updateTask(false);
    CProjectBase& project = *this->project();
    double finish = GetAcceptableFinish(task->branchNode(), project.GetProjectFinishDate());
    if (finish == 0)
        finish = project.GetProjectFinishDate();
    const int32_t type = effectiveConstraint(task);
    const double constraint = task->GetConstraintDate();
    bool startPath = false;
    switch (type) {
    case 2:
        startPath = true;
        break;
    case 3:
        finish = constraint;
        break;
    case 4:
        // The date counts when counting back would start the task too soon: a start on day 3 with
        // a date on day 5 is moved to day 5. Case 5 is the opposite, pulling a start on day 7 back
        // to day 5.
        startPath = constraint > task->GetTaskStartDate(finish);
        break;
    case 5:
        startPath = task->GetTaskStartDate(finish) > constraint;
        break;
    case 6:
        // Takes the later date, so this constraint can carry a task past what its successors or
        // the project finish allow.
        finish = std::max(finish, constraint);
        break;
    case 7:
        finish = std::min(finish, constraint);
        break;
    default:
        break;
    }
    if (startPath) {
        // The constraint date may be a midnight or a day off, so it is normalized first and the
        // finish is counted from the result.
        const double start = normalizedStart(project, task, constraint);
        setDates(task, start, task->GetTaskFinishDate(start));
        return;
    }
    setDates(task, task->GetTaskStartDate(finish), finish);
}

// Looks at the successors of the node and of the branches above it, and returns the lowest finish
// they allow. An inactive task adds no limit of its own but keeps those from above.
double CPmEngine::GetAcceptableFinish(CBaseNode* node, double ceiling) {
    if (!node)
        return ceiling;
    double finish = GetAcceptableFinish(node->parentNode(), ceiling);
    CTaskTimeInfo* task = node->GetTimeInfo();
    if (!task || !task->GetActive())
        return finish;
    for (CTaskRelation* link : task->GetSuccessors()) {
        // An inactive successor bounds nothing, as in the forward pass.
        CTaskTimeInfo* successor = link->GetSuccessorTask();
        if (!successor || !successor->GetActive())
            continue;
        const double start = link->GetValidStartTime(false);
        // The link answers with a start for this task, which is turned into a finish to compare
        // with the ceiling. 0 stands for no limit.
        const double candidate = start == 0 ? 0 : task->GetTaskFinishDate(start);
        if (candidate != 0)
            finish = std::min(finish, candidate);
    }
    return finish;
}

void CPmEngine::CalculateCriticalPathFromFinish(const std::vector<CTaskTimeInfo*>& order) {
    // Execution order puts predecessors first, so their early dates are ready when a successor
    // reads them.
    for (CTaskTimeInfo* task : order)
        CalculateEarlyTimes(task);
}

// The mirror of CalculateLateTimes: early dates start from m_earliestStart, and slack runs from
// the new early finish to the late finish that placement left on the task.
void CPmEngine::CalculateEarlyTimes(CTaskTimeInfo* task) {
    if (!task || !project())
        return;
    double earlyStart = m_earliestStart;
    double earlyFinish = 0;
    const int32_t type = effectiveConstraint(task);
    if (!constrainedDates(task, type, earlyStart, earlyFinish)) {
        if (task->IsSummary() && task->branchNode()) {
            for (CBaseNode* child : task->branchNode()->GetSubNodes())
                if (CTaskTimeInfo* childTask = child->GetTimeInfo(); childTask && childTask->GetActive())
                    earlyStart = std::max(earlyStart, childTask->earlyStart);
            // Keeps the floor taken from the children from passing the summary's planned start.
            // Predecessors can still raise it in the next step.
            earlyStart = std::min(earlyStart, task->GetStartTime());
        }
        earlyStart = GetEarlyStartDate(task, earlyStart);
        earlyFinish = task->GetTaskFinishDate(earlyStart);
    }
    task->earlyStart = earlyStart;
    task->earlyFinish = earlyFinish;
    setSlack(task, type, earlyFinish, task->lateFinish);
}

// Pushes the floor up by the predecessors of the task and of its summaries, with the lag added.
// Links that drive the finish give a finish date, which GetTaskStartDate turns into a start.
double CPmEngine::GetEarlyStartDate(CTaskTimeInfo* task, double floor) {
    if (!task || !task->GetActive())
        return floor;
    CTaskTimeInfo* parent = parentTask(task);
    double start = parent ? GetEarlyStartDate(parent, floor) : floor;
    CProjectBase& project = *this->project();
    for (CTaskRelation* link : task->GetPredecessors()) {
        CTaskTimeInfo* predecessor = link->GetPredecessorTask();
        if (!predecessor || !predecessor->GetActive())
            continue;
        const double lag = link->GetLagTime();
        const bool elapsed = link->IsElapsed();
        double candidate = 0;
        switch (link->GetLinkType()) {
        case QXTaskRelationNode::FinishToFinish:
            candidate = task->GetTaskStartDate(project.GetFinishDate(predecessor->earlyFinish, lag, elapsed));
            break;
        case QXTaskRelationNode::FinishToStart:
            candidate = project.GetFinishDate(predecessor->earlyFinish, lag, elapsed);
            break;
        case QXTaskRelationNode::StartToFinish:
            candidate = task->GetTaskStartDate(project.GetFinishDate(predecessor->earlyStart, lag, elapsed));
            break;
        case QXTaskRelationNode::StartToStart:
            candidate = project.GetFinishDate(predecessor->earlyStart, lag, elapsed);
            break;
        default:
            continue;
        }
        if (candidate == 0)
            return start;
        start = std::max(start, candidate);
    }
    return start;
}

// Pulls a task earlier within its slack and takes its predecessors along. A move is capped as in
// MoveTaskRight, and a task without slack ends the recursion.
void CPmEngine::MoveTaskLeft(CTaskTimeInfo* task, double span, bool moveChildren) {
    if (!task || span == 0 || task->GetTotalSlack() <= 0)
        return;
    const double slack = task->GetTotalSlack();
    const double amount = span <= slack ? span : slack;
    const double start = project()->GetStartDate(task->GetStartTime(), amount, false);
    task->earlyStart = start;
    task->SetStartTime(start);
    const double finish = task->GetTaskFinishDate(task->GetStartTime());
    task->earlyFinish = finish;
    task->SetEndTime(finish);
    task->SetTotalSlack(slack - amount);
    // Predecessors are offered the full span, not the capped amount; each then caps it by its own
    // slack.
    for (CTaskRelation* link : std::vector(task->GetPredecessors()))
        MoveTaskLeft(link->GetPredecessorTask(), span, true);
    CBaseNode* node = task->branchNode();
    if (!node)
        return;
    if (task->IsSummary()) {
        if (moveChildren)
            for (CBaseNode* child : node->GetSubNodes())
                MoveTaskLeft(child->GetTimeInfo(), amount, true);
        ReCalculateSummeryTask(task);
    }
    if (CTaskTimeInfo* parent = parentTask(task)) {
        // A parent with slack is moved by itself and rolls itself up in that call; one without is
        // rolled up here.
        if (parent->GetTotalSlack() != 0)
            MoveTaskLeft(parent, amount, false);
        else
            ReCalculateSummeryTask(parent);
    }
}

// Replanning.

void CPmEngine::ReplanFromStart(const std::vector<CTaskTimeInfo*>& order) {
    const uint64_t run = m_planEpoch + 1;
    // Stamps a task and everything below it. The member pointer picks the mark, so the same walk
    // serves the forward and the late sweep.
    auto markSubtree = [run](CTaskTimeInfo* task, uint64_t CTaskTimeInfo::* mark) {
        std::vector<CTaskTimeInfo*> stack{task};
        while (!stack.empty()) {
            CTaskTimeInfo* next = stack.back();
            stack.pop_back();
            if (!next)
                continue;
            next->*mark = run;
            if (CBaseNode* branch = next->branchNode())
                for (CBaseNode* child : branch->GetSubNodes())
                    stack.push_back(child->GetTimeInfo());
        }
    };
    // A task's successors start from it, and so does everything below them.
    auto markSuccessors = [&](CTaskTimeInfo* task) {
        for (CTaskRelation* link : task->GetSuccessors())
            if (CTaskTimeInfo* successor = link->GetSuccessorTask())
                markSubtree(successor, &CTaskTimeInfo::forwardMark);
    };
    // A summary rolled up again may move, and so may its successors and the summaries above it.
    auto markRollUp = [&](CTaskTimeInfo* summary) {
        for (; summary && summary->rollUpMark != run; summary = parentTask(summary)) {
            summary->rollUpMark = run;
            markSuccessors(summary);
        }
    };
    for (CTaskTimeInfo* task : m_changedTasks)
        task->forwardMark = run;

    m_latestFinish = project()->GetProjectStartDate();
    // One sweep is enough, because successors and children stand later in the order than the task
    // that marks them.
    for (CTaskTimeInfo* task : order) {
        if (task->forwardMark != run)
            continue;
        // A changed task counts as moved even if its dates come out the same, since successors
        // also read things such as its active state.
        const bool changed = task->changedMark == run;
        const double start = task->GetStartTime(), finish = task->GetEndTime(), forward = task->forwardStart;
        UpdateTaskFromProjectStart(task);
        task->forwardStart = task->earlyStart = task->GetStartTime();
        task->earlyFinish = task->GetEndTime();
        // The early finish was written again, so the slack has to be worked out again as well.
        task->lateMark = run;
        // The pass wrote the summary's start before its roll-up.
        if (task->IsSummary())
            markRollUp(task);
        // A summary's own dates are set later by the roll-up, so at this point its forwardStart is
        // what shows a move.
        const bool moved = task->IsSummary() ? task->forwardStart != forward
                                             : task->GetStartTime() != start || task->GetEndTime() != finish;
        if (!changed && !moved)
            continue;
        markSuccessors(task);
        // Children without a link of their own start from the parent's forwardStart, so they are
        // placed again when it changes.
        if (CBaseNode* branch = task->branchNode(); branch && (changed || task->forwardStart != forward))
            for (CBaseNode* child : branch->GetSubNodes())
                if (CTaskTimeInfo* childTask = child->GetTimeInfo())
                    childTask->forwardMark = run;
        markRollUp(parentTask(task));
    }
    // Deeper summaries first, as in a full run.
    for (auto it = order.rbegin(); it != order.rend(); ++it)
        if (CTaskTimeInfo* task = *it; task->rollUpMark == run && task->IsSummary()) {
            ReCalculateSummeryTask(task);
            task->lateMark = run;
        }
    for (auto it = order.rbegin(); it != order.rend(); ++it)
        if (CTaskTimeInfo* task = *it; task->forwardMark == run || task->rollUpMark == run)
            m_replanned.push_back(task);
    // Taken from all tasks, as the sweep visited some of them and the finish may also have moved
    // earlier.
    m_latestFinish = latestFinish(order);
    project()->SetProjectFinishDate(m_latestFinish);
    if (m_latestFinish != m_lastLatestFinish) {
        // Every late date counts back from the project finish.
        m_lastLatestFinish = m_latestFinish;
        CalculateCriticalPathFromStart(order);
        return;
    }
    for (CTaskTimeInfo* task : m_changedTasks)
        task->lateMark = run;
    // Marks set in this loop go to predecessors, their subtrees and parents, which stand earlier
    // in the order and are therefore still to come in a backward walk.
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        CTaskTimeInfo* task = *it;
        if (task->lateMark != run)
            continue;
        const double lateStart = task->lateStart, lateFinish = task->lateFinish, slack = task->GetTotalSlack();
        CalculateLateTimes(task);
        // If late dates and slack came out as before, nothing that reads them can differ, and the
        // spread stops here.
        if (task->changedMark != run && task->lateStart == lateStart && task->lateFinish == lateFinish &&
            task->GetTotalSlack() == slack)
            continue;
        // A predecessor, and everything below it, finishes before this task; a summary reads its children.
        for (CTaskRelation* link : task->GetPredecessors())
            if (CTaskTimeInfo* predecessor = link->GetPredecessorTask())
                markSubtree(predecessor, &CTaskTimeInfo::lateMark);
        if (CTaskTimeInfo* parent = parentTask(task))
            parent->lateMark = run;
    }
}

// Summary roll-up.

void CPmEngine::rollUpForSuccessor(CTaskTimeInfo* summary) {
    if (!m_recalculatedSummaries.insert(summary).second || !summary->branchNode())
        return;
    for (CBaseNode* child : summary->branchNode()->GetSubNodes())
        if (CTaskTimeInfo* childTask = child->GetTimeInfo(); childTask && childTask->IsSummary())
            rollUpForSuccessor(childTask);
    ReCalculateSummeryTask(summary);
}

// Derives a summary's dates, completion, duration format and estimated state from its direct
// children, which must be up to date. It writes to the model and may widen the project bounds.
void CPmEngine::ReCalculateSummeryTask(CTaskTimeInfo* task) {
    if (!task || !task->IsSummary() || !task->branchNode())
        return;
    CBaseNode* node = task->branchNode();
    CProjectBase& project = *this->project();
    if (task->task().manual())
        task->task().setManual(false);
    double start = 0;
    double finish = 0;
    double total = 0;
    double done = 0;
    bool estimated = false;
    const bool active = task->GetActive();
    for (CBaseNode* child : node->GetSubNodes()) {
        CTaskTimeInfo* childTask = child->GetTimeInfo();
        // An active summary leaves inactive children out; an inactive one counts them all, so that
        // it still has dates.
        if (!childTask || (active && !childTask->GetActive()))
            continue;
        GetTaskCompletion(child, total, done);
        estimated = estimated || childTask->task().estimated();
        const double childStart = childTask->GetStartTime();
        if (start == 0 || start > childStart)
            start = childStart;
        finish = std::max(finish, childTask->GetEndTime());
    }
    // With no child to count, the summary shrinks to the project start and has no length.
    if (start == 0 || finish == 0)
        start = finish = project.GetProjectStartDate();
    // Rounded to the nearest whole percent. Children of duration 100 at 50% and 300 at 0% give 50
    // of 400, or 12.5, which becomes 13. The test for a total of 0 avoids a division by zero.
    const int64_t percent = total != 0 && done != 0 ? static_cast<int64_t>(std::floor(done / total * 100 + 0.5)) : 0;
    EvaluateSummaryConstraint(task);
    // Writes the pair that the current direction fixes first; the slack step works out the other
    // pair.
    if (project.ScheduleFromStart()) {
        task->earlyStart = start;
        task->earlyFinish = finish;
    } else {
        task->lateStart = start;
        task->lateFinish = finish;
    }
    node->SetPercentComplete(percent);
    setDates(task, start, finish);
    int32_t format = project.GetDefaultSummaryDurationFormat();
    // 0x20 is the bit that marks a format as estimated. When the project default is unset, the
    // summary keeps its own format with that bit removed, and the next step adds it again if a
    // counted child is estimated.
    if (format == (QXTaskNode::UnsetDurationFormat | 0x20))
        format = task->GetDurationFormat() & ~0x20;
    format = estimated ? (format | 0x20) : format;
    if (format != task->GetDurationFormat())
        task->task().setDurationFormat(format);
    // Always: a calendar change moves a summary's working span without marking any task.
    task->task().updateDuration(false);
    task->task().setEstimated(estimated);
    m_earliestStart = std::min(m_earliestStart, start);
    m_latestFinish = std::max(m_latestFinish, finish);
}

// A summary may keep type 4, type 7 or the default of the planning direction, 0 forward and 1
// backward. Other types are replaced by that default in the model itself, not just for this run.
void CPmEngine::EvaluateSummaryConstraint(CTaskTimeInfo* task) {
    if (!task->IsSummary())
        return;
    const int32_t type = task->GetConstraintType();
    const bool fromStart = project()->ScheduleFromStart();
    if (type == 4 || type == 7 || type == (fromStart ? 0 : 1))
        return;
    task->task().setConstraintType(fromStart ? 0 : 1);
}

// Adds up duration and finished duration over the active leaf tasks; a summary's own percentage is
// not used. A leaf of duration 200 at 25% adds 200 to total and 50 to done.
void CPmEngine::GetTaskCompletion(CBaseNode* node, double& total, double& done) {
    CTaskTimeInfo* task = node ? node->GetTimeInfo() : nullptr;
    if (!task || !task->GetActive())
        return;
    if (task->IsSummary()) {
        for (CBaseNode* child : node->GetSubNodes())
            GetTaskCompletion(child, total, done);
        return;
    }
    const double duration = task->GetDuration();
    total += duration;
    if (const int64_t percent = node->GetPercentComplete())
        done += duration * static_cast<double>(percent) / 100;
}
