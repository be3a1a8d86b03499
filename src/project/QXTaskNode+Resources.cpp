// A task's resource assignments: keeping them in step with the branch's resources, spreading work over them by
// scheduling mode, and rolling work and costs up into the task and its summary tasks.
#include "project/QXTaskNode.h"

#include "model/QXBranchNode.h"
#include "model/QXDocumentNode.h"
#include "model/QXReferenceNode.h"
#include "platform/foundation/Exception.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/UndoManager.h"
#include "project/QXNodeLists.h"
#include "project/QXProjectNode.h"
#include "project/QXResourceAssignmentNode.h"
#include "project/QXTaskResourceNode.h"

#include <algorithm>
#include <cmath>

namespace {

// An absolute tolerance of one millionth, meant for values around 1 such as units. Units of
// 0.0000005 count as zero, which keeps resourceCalendarDate from dividing by them.
bool nearlyEqual(double a, double b) {
    return std::fabs(a - b) < 1e-6;
}

// Gives a borrowed pointer: the branch keeps ownership of the node. A branch with no stored task,
// or with a stored node that is not a task, gives null, so callers test the result before they use
// it.
QXTaskNode* taskOfBranch(const QXBranchNode& branch) {
    const auto& task = branch.storedTask();
    return task && task->isTask() ? static_cast<QXTaskNode*>(task.get()) : nullptr;
}

// An assignment whose resource cannot be resolved counts as not being work, and so it stays out of
// the work totals.
bool isWorkResource(const QXResourceAssignmentNode& assignment) {
    auto resource = assignment.taskResource();
    return resource && resource->type() == QXTaskResourceNode::WorkType;
}

// The costs of the branch's task and of every ancestor's task.
void updateCostWithParents(QXBranchNode* branch) {
    // The walk goes from child to parent because a summary's updateCost reads the stored costs of
    // its direct children. In the other order a parent would add up old figures. A branch without
    // a task is passed over, and the walk goes on above it.
    for (; branch; branch = branch->parentBranch())
        if (QXTaskNode* task = taskOfBranch(*branch))
            task->updateCost();
}

// Without a document or an undo manager nothing can be replayed, and the answer is false.
bool replaying(const QXDocumentNode* document) {
    auto* undo = document ? document->undoManager() : nullptr;
    return undo && (undo->isUndoing() || undo->isRedoing());
}

} // namespace

// Works on the list as it stands at the moment of the call. Code that replaces m_assignments
// therefore calls it with false before the change and with true after it; otherwise a dropped
// assignment would go on reporting to this task. Adding needs a task that is already held by a
// shared_ptr, because of shared_from_this.
void QXTaskNode::observeAssignments(bool observe) {
    for (const auto& assignment : m_assignments)
        if (observe)
            assignment->addObserver(std::static_pointer_cast<QXTaskNode>(shared_from_this()));
        else
            assignment->removeObserver(this);
}

std::shared_ptr<QXResourceAssignmentNode>
QXTaskNode::resourceAssignmentForResource(const std::string& identifier) const {
    // Every string ends with the empty string, so without this check an empty identifier would
    // match the first assignment that has a reference.
    if (identifier.empty())
        return nullptr;
    // The comparison is on the end of the target reference, so text in front of the identifier
    // does not matter. The first match in list order is the one returned.
    for (const auto& assignment : m_assignments)
        if (const auto& reference = assignment->taskResourceReference();
            reference && reference->targetRef().ends_with(identifier))
            return assignment;
    return nullptr;
}

std::shared_ptr<QXResourceAssignmentNode> QXTaskNode::resourceAssignmentForId(const std::string& identifier) const {
    // An empty identifier finds nothing, even if an assignment's stored id is empty too.
    for (const auto& assignment : m_assignments)
        if (!identifier.empty() && assignment->storedId() == identifier)
            return assignment;
    return nullptr;
}

// Assignments with an unresolved resource are left out, and list order is kept. The result holds
// its own shared pointers, so a caller can loop over it while m_assignments changes.
std::vector<std::shared_ptr<QXResourceAssignmentNode>> QXTaskNode::resourceAssignmentsByType(int32_t type) const {
    std::vector<std::shared_ptr<QXResourceAssignmentNode>> found;
    for (const auto& assignment : m_assignments)
        if (auto resource = assignment->taskResource(); resource && resource->type() == type)
            found.push_back(assignment);
    return found;
}

// Adding and removing both end here, so one undo step and one notification cover a change of any
// size. The undo step holds the old list, which keeps removed assignments alive until they are put
// back.
void QXTaskNode::setResourceAssignments(const std::vector<std::shared_ptr<QXResourceAssignmentNode>>& assignments) {
    // This compares pointers and their order, not contents: a list of equal copies counts as a
    // change.
    if (assignments == m_assignments)
        return;
    // Observation ends while m_assignments still names the old assignments; after replaceChildren
    // the dropped ones could no longer be reached through it.
    observeAssignments(false);
    registerUndo("_setResourceAssignments", this,
                 [old = m_assignments](QXTaskNode& task) { task.setResourceAssignments(old); });
    replaceChildren(*this, m_assignments, assignments);
    observeAssignments(true);
    notifyPropertyChange("resourceAssignments");
    // In an ordinary edit the branch handler recalculates once after its adds and removes. During
    // undo or redo the totals are brought in line with the restored list right here. The cost walk
    // starts at the task's own branch, so this task is summed before its ancestors.
    if (replaying(documentNode())) {
        rollUpWork();
        if (QXNode* parent = parentNode(); parent && parent->isBranch())
            updateCostWithParents(static_cast<QXBranchNode*>(parent));
    }
}

// Adding the same resource twice gives back the assignment that is already there, without a new
// undo step. A new assignment goes through setResourceAssignments and can be undone.
std::shared_ptr<QXResourceAssignmentNode> QXTaskNode::addResourceAssignmentForResource(const std::string& identifier) {
    PLATFORM_PARAMETER_ASSERT(!identifier.empty());
    if (auto existing = resourceAssignmentForResource(identifier))
        return existing;
    auto assignment = QXResourceAssignmentNode::withTaskResourceID(identifier);
    QXDocumentNode* document = documentNode();
    auto resource = document ? document->taskResourceForId(identifier) : nullptr;
    // A work resource starts with the whole project time between the task's dates as its work.
    // Material, an unknown resource or a missing date leaves the work unset. The work is set
    // before the task observes the assignment, so this first value does not reach the task's own
    // change handler.
    if (auto node = project();
        node && resource && resource->type() == QXTaskResourceNode::WorkType && m_beginDate && m_endDate)
        assignment->setWork(node->timeSpanStartDate(*m_beginDate, *m_endDate, false));
    // The change is made on a copy, because setResourceAssignments compares the new list with
    // m_assignments and saves the latter for undo.
    auto assignments = m_assignments;
    assignments.push_back(assignment);
    setResourceAssignments(assignments);
    return assignment;
}

// An identifier without an assignment is not an error and changes nothing; an empty one is refused
// by the assertion.
void QXTaskNode::removeResourceAssignmentForResource(const std::string& identifier) {
    PLATFORM_PARAMETER_ASSERT(!identifier.empty());
    if (auto assignment = resourceAssignmentForResource(identifier))
        removeResourceAssignment(assignment);
}

void QXTaskNode::removeResourceAssignment(const std::shared_ptr<QXResourceAssignmentNode>& assignment) {
    // Unlike removal by identifier, this demands an assignment that the task really holds. The
    // search compares pointers, so an equal copy does not pass.
    PLATFORM_PARAMETER_ASSERT(std::find(m_assignments.begin(), m_assignments.end(), assignment) != m_assignments.end());
    removeResourceAssignments({assignment});
}

void QXTaskNode::removeResourceAssignments(const std::vector<std::shared_ptr<QXResourceAssignmentNode>>& assignments) {
    auto remaining = m_assignments;
    // Entries the task does not hold are ignored. If nothing matches, the remaining list equals
    // the present one and setResourceAssignments returns without an undo step.
    std::erase_if(remaining, [&assignments](const auto& assignment) {
        return std::find(assignments.begin(), assignments.end(), assignment) != assignments.end();
    });
    setResourceAssignments(remaining);
}

std::shared_ptr<QXResourceAssignmentNode>
QXTaskNode::getResourceAssignment(const std::shared_ptr<QXReferenceNode>& reference) {
    auto node = project();
    if (!node || !reference)
        return nullptr;
    if (auto existing = resourceAssignmentForResource(reference->targetReferenceId()))
        return existing;
    // The branch keeps its reference; the assignment names the same resource with one of its own.
    auto assignment = QXResourceAssignmentNode::withTaskResourceID(reference->targetReferenceId());
    // This path goes around setResourceAssignments: parent, list and observer are set by hand, and
    // neither an undo step nor a "resourceAssignments" notification is made for the new entry. All
    // three are needed to leave the assignment in the same state as one that was added the usual
    // way.
    assignment->setParentNode(this);
    m_assignments.push_back(assignment);
    assignment->addObserver(std::static_pointer_cast<QXTaskNode>(shared_from_this()));
    // Here the span follows the task's duration format through isStrictlyElapsed, whereas
    // addResourceAssignmentForResource passes false.
    if (isWorkResource(*assignment) && m_beginDate && m_endDate)
        assignment->setWork(node->timeSpanStartDate(*m_beginDate, *m_endDate, isStrictlyElapsed()));
    return assignment;
}

bool QXTaskNode::setWorkDuration(double seconds, bool evaluate) {
    // The test of m_work lets an explicit 0 through when the task has no work yet, so absent work
    // can become a stored span of 0 seconds.
    if (seconds == workDuration() && m_work)
        return true;
    return setWork(HSTimeSpanTask(seconds), evaluate);
}

// Stores the work and, with evaluate set, scales the work assignments by new work over old. A
// false result means the request was refused, and the refusals come before the undo step and the
// first store, so a refused call leaves the task as it was.
bool QXTaskNode::setWork(const std::optional<HSTimeSpanTask>& work, bool evaluate) {
    const double seconds = work ? work->duration() : 0;
    if (seconds == workDuration() && work.has_value() == m_work.has_value())
        return true;
    if (m_schedulingMode < 0 || m_schedulingMode > 2) {
        platform::log("undefined scheduling mode");
        return false;
    }
    const double old = workDuration();
    // Work going from 28800 to 43200 seconds gives a ratio of 1.5. With no old work there is
    // nothing to scale from, and a ratio of 1 leaves the assignments as they are.
    const double ratio = old != 0 ? seconds / old : 1;
    const auto workAssignments = resourceAssignmentsByType(QXTaskResourceNode::WorkType);
    // In fixed duration the units are work per duration: without a duration there are none to give.
    if (evaluate && m_schedulingMode == 1 && !(old != 0 && ratio == 0) && durationSeconds() == 0 &&
        !workAssignments.empty())
        return false;
    // The undo step tells absent work from work of 0 seconds, so undoing brings back the exact
    // earlier state.
    registerUndo("_Task Work", this, [previous = m_work ? std::optional(old) : std::nullopt](QXTaskNode& task) {
        task.setWork(previous ? std::optional(HSTimeSpanTask(*previous)) : std::nullopt);
    });
    m_work = work;
    notifyPropertyChange("work");
    if (!evaluate)
        return true;
    if (m_schedulingMode == 1) {
        // Work brought down to 0 is not spread over the assignments. Multiplying them by 0 would
        // lose their proportions, and no later ratio could bring them back.
        if (old != 0 && ratio == 0)
            return true;
        for (const auto& assignment : workAssignments) {
            // The work is scaled first because the units are then read from it. With a ratio of
            // 1.5 an assignment of 14400 seconds becomes 21600, and over a duration of 28800
            // seconds its units become 0.75.
            assignment->setWorkDuration(assignment->workDuration() * ratio);
            assignment->setUnits(assignment->workDuration() / durationSeconds(), false);
        }
        return true;
    }
    // Modes 0 and 2 do not set units here. The scaled work has to be in the assignments before
    // updateTask and updateDuration run.
    if (!(old != 0 && ratio == 0))
        for (const auto& assignment : workAssignments)
            assignment->setWorkDuration(assignment->workDuration() * ratio);
    updateTask(true);
    updateDuration(false);
    return true;
}

// Creates missing assignments, optionally derives their work from units and dates, splits that
// work by completion, and stores the sums. The result tells whether a total changed; it is also
// false when there is no parent, or no project to recompute with.
bool QXTaskNode::updateResourceAssignments(bool recompute, bool durationChanged) {
    QXNode* parent = parentNode();
    if (!parent)
        return false;
    // Undo and redo restore the assignments themselves, so recomputing here would overwrite
    // restored values. Only the totals are summed again.
    if (replaying(documentNode()))
        return storeWorkTotals();
    auto* branch = parent->isBranch() ? static_cast<QXBranchNode*>(parent) : nullptr;
    // This runs before the loop below so that newly made assignments get their remaining and
    // actual work in the same pass.
    if (branch)
        for (const auto& reference : branch->taskResourceReferences())
            getResourceAssignment(reference);
    const double complete = branch ? static_cast<double>(branch->complete()) : 0;
    // The loop runs over a copy, so a change of m_assignments set off by one of the setters cannot
    // invalidate it.
    for (const auto& assignment : std::vector(m_assignments)) {
        // A summary task recomputes even when the caller did not ask for it.
        if (recompute || summary()) {
            auto node = project();
            if (!node)
                return false;
            // The project's calendar is the starting point. When the call does not come from a
            // changed duration, a resource with a calendar of its own replaces it.
            std::shared_ptr<QXCalendarNode> calendar = node;
            if (!durationChanged)
                if (auto resource = assignment->taskResource())
                    if (auto own = resource->calendar())
                        calendar = own;
            // Half a unit over a span of 28800 seconds gives 14400 seconds of work. If a date is
            // missing, the assignment keeps the work it has.
            if (m_beginDate && m_endDate)
                assignment->setWorkDuration(
                    assignment->units() *
                    calendar->timeSpanStartDate(*m_beginDate, *m_endDate, isStrictlyElapsed()).duration());
        }
        // Completion is a percentage: 28800 seconds at 25 percent give 7200 done and 21600
        // remaining. The remainder is found by subtraction, so that the two parts add up to the
        // work.
        const double done = assignment->workDuration() * complete / 100;
        assignment->setRemainingWorkDuration(assignment->workDuration() - done);
        assignment->setActualWorkDuration(done);
    }
    return storeWorkTotals();
}

// Adds this task's work assignments to the stored totals of the direct child tasks. Those already
// include their own children, so the tree has to be processed from the bottom up. The fields are
// written without an undo step.
bool QXTaskNode::storeWorkTotals() {
    double work = 0, remaining = 0, actual = 0;
    for (const auto& assignment : m_assignments)
        if (isWorkResource(*assignment)) {
            work += assignment->workDuration();
            remaining += assignment->remainingWorkDuration();
            actual += assignment->actualWorkDuration();
        }
    if (QXNode* parent = parentNode(); parent && parent->isBranch())
        for (const auto& child : static_cast<QXBranchNode*>(parent)->branches())
            if (QXTaskNode* task = taskOfBranch(*child)) {
                work += task->workDuration();
                remaining += task->remainingWorkDuration();
                actual += task->actualWorkDuration();
            }
    bool changed = false;
    // The notification goes out for real changes alone, so summing again with the same result
    // stays silent.
    auto store = [this, &changed](std::optional<HSTimeSpanTask>& field, double seconds, const char* key) {
        // Absent work counts as none: a task without resources keeps no work.
        if ((field ? field->duration() : 0) == seconds)
            return;
        field = seconds != 0 ? std::optional(HSTimeSpanTask(seconds)) : std::nullopt;
        changed = true;
        notifyPropertyChange(key);
    };
    // Work comes last, so an observer that reacts to "work" finds the remaining and actual totals
    // already stored.
    store(m_remainingWork, remaining, "remainingWork");
    store(m_actualWork, actual, "actualWork");
    store(m_work, work, "work");
    return changed;
}

// Prices the assignments of the branch's resources, adds the children's stored costs and writes
// the three totals. It neither registers undo nor notifies for the task; the result tells the
// caller whether anything changed.
bool QXTaskNode::updateCost() {
    double cost = 0, actual = 0, remaining = 0;
    QXNode* parent = parentNode();
    auto* branch = parent && parent->isBranch() ? static_cast<QXBranchNode*>(parent) : nullptr;
    QXDocumentNode* document = documentNode();
    // Undo and redo restore the assignments' costs themselves: the task only sums them up again.
    const bool fromRates = !replaying(document);
    if (branch && document) {
        const double complete = static_cast<double>(branch->complete());
        for (const auto& reference : branch->taskResourceReferences()) {
            auto resource = document->taskResourceForId(reference->targetReferenceId());
            auto assignment = resource ? resourceAssignmentForResource(resource->uniqueId()) : nullptr;
            // A reference whose resource or assignment cannot be found adds nothing to the cost.
            if (!assignment)
                continue;
            if (!fromRates) {
                cost += assignment->cost();
                actual += assignment->actualCost();
                remaining += assignment->remainingCost();
                continue;
            }
            double value = 0;
            // Material costs its rate per unit: a rate of 4 and 3 units give 12. Work is held in
            // seconds and its rate is per hour: a rate of 50 and 7200 seconds give 100. Any other
            // type is logged and costs 0.
            if (resource->type() == QXTaskResourceNode::MaterialType)
                value = resource->standardRate() * assignment->units();
            else if (resource->type() == QXTaskResourceNode::WorkType)
                value = resource->standardRate() * assignment->workDuration() / 3600;
            else
                platform::log("undefined resource");
            assignment->setCost(value);
            cost += value;
            assignment->setActualCost(value * complete / 100);
            // A value of 200 at 25 percent gives an actual cost of 50, which leaves 150 remaining.
            assignment->setRemainingCost(value - assignment->actualCost());
            actual += assignment->actualCost();
            remaining += assignment->remainingCost();
        }
    }
    // An active summary leaves its inactive subtasks out, while an inactive one adds them all up.
    // The work totals make no such distinction.
    if (branch && isSummary())
        for (const auto& child : branch->branches())
            if (QXTaskNode* task = taskOfBranch(*child); task && (!m_active || task->active())) {
                cost += task->cost();
                actual += task->actualCost();
                remaining += task->remainingCost();
            }
    const bool changed = actual != m_actualCost || remaining != m_remainingCost || cost != m_cost;
    m_actualCost = actual;
    m_remainingCost = remaining;
    m_cost = cost;
    return changed;
}

void QXTaskNode::updateCostsOfDocument(QXDocumentNode& document) {
    // This list must outlive childrenFirst, which holds plain pointers taken from it.
    auto tasks = document.allTasks();
    // Children come after their parents in the list: walking it backwards rolls costs up.
    std::vector<QXTaskNode*> childrenFirst;
    childrenFirst.reserve(tasks.size());
    for (auto task = tasks.rbegin(); task != tasks.rend(); ++task)
        childrenFirst.push_back(static_cast<QXTaskNode*>(task->get()));
    updateCostsOfTasks(childrenFirst);
}

// Expects children before their parents, since a summary reads the costs its children have stored.
// Ancestors missing from the list are not updated.
void QXTaskNode::updateCostsOfTasks(const std::vector<QXTaskNode*>& childrenFirst) {
    for (QXTaskNode* task : childrenFirst) {
        auto& node = *task;
        // Nothing to add up: a cost the user entered on a task without resources or subtasks stays.
        auto* branch = node.parentNode() && node.parentNode()->isBranch()
                           ? static_cast<QXBranchNode*>(node.parentNode())
                           : nullptr;
        if (node.m_assignments.empty() && (!branch || branch->branches().empty()))
            continue;
        node.updateCost();
    }
}

// Sums this task first and then climbs, so that each ancestor reads fresh totals from the level
// below. It starts one branch higher than updateCostWithParents does, as the own task is already
// done.
void QXTaskNode::rollUpWork() {
    storeWorkTotals();
    if (QXNode* parent = parentNode(); parent && parent->isBranch())
        for (QXBranchNode* branch = static_cast<QXBranchNode*>(parent)->parentBranch(); branch;
             branch = branch->parentBranch())
            if (QXTaskNode* task = taskOfBranch(*branch))
                task->storeWorkTotals();
}

// A change of "work" updates both the work and the cost totals, "remainingWork" and "actualWork"
// touch only the work, and "cost", "actualCost" and "units" only the cost.
void QXTaskNode::notifiedOfResourceAssignmentNodeDidChangeProperty(QXResourceAssignmentNode* /*assignment*/,
                                                                   const std::string& key) {
    if (m_inResourceAssignmentNodeChangeHandler)
        return;
    // The task's work is the sum of its assignments', whoever changes them; the cost follows the work.
    if (key == "work" || key == "remainingWork" || key == "actualWork")
        rollUpWork();
    // While undo or redo restores an assignment's remaining cost, the task's total follows it too.
    if (key != "cost" && key != "actualCost" && key != "units" && key != "work" &&
        !(key == "remainingCost" && replaying(documentNode())))
        return;
    // updateCost writes costs back into the assignments this task observes. The flag makes
    // notifications from those writes return at the top instead of starting the same sum again.
    m_inResourceAssignmentNodeChangeHandler = true;
    updateCost();
    // The own cost is already done, so the walk begins at the parent branch.
    if (QXNode* parent = parentNode(); parent && parent->isBranch())
        updateCostWithParents(static_cast<QXBranchNode*>(parent)->parentBranch());
    // Sent after the totals are stored, so that observers read the new figures.
    notifyPropertyChange("propertyOfTaskResourceAssignmentNode");
    m_inResourceAssignmentNodeChangeHandler = false;
}

void QXTaskNode::notifiedOfBranchNodeDidChangeProperty(QXBranchNode* branch, const std::string& key) {
    // Only the task's own branch counts, and of its properties just the two that assignments
    // depend on: the resource list and the completion.
    if (branch != parentNode() || !project() || (key != "taskResourceReferences" && key != "complete"))
        return;
    // Undo and redo bring the assignments back themselves; the derived totals follow them.
    if (replaying(documentNode())) {
        rollUpWork();
        updateCostWithParents(branch);
        return;
    }
    if (key == "taskResourceReferences") {
        // The assignments follow the branch's resources.
        std::vector<std::string> identifiers;
        for (const auto& reference : branch->taskResourceReferences())
            identifiers.push_back(reference->targetReferenceId());
        // Assignments without a matching reference go first. The loop needs a copy because every
        // removal replaces m_assignments.
        for (const auto& assignment : std::vector(m_assignments))
            if (std::find(identifiers.begin(), identifiers.end(), assignment->taskResourceId()) == identifiers.end())
                removeResourceAssignment(assignment);
        // Empty identifiers are skipped since addResourceAssignmentForResource asserts against
        // them. A resource that already has an assignment keeps it, with its work and units.
        for (const auto& identifier : identifiers)
            if (!identifier.empty())
                addResourceAssignmentForResource(identifier);
    }
    // A change of "complete" comes straight here: the work is kept and only split anew. The work
    // is settled before the costs because work resources are priced by it.
    updateResourceAssignments(false, false);
    updateCostWithParents(branch);
}

bool QXTaskNode::durationMayChange(double newSeconds) const {
    // In fixed work the units are old duration per new: a duration of 0 has no units to give.
    return !(m_schedulingMode == 2 && newSeconds == 0 && durationSeconds() != 0 &&
             !resourceAssignmentsByType(QXTaskResourceNode::WorkType).empty());
}

// Expects m_span to hold the new duration already, with the former one passed in. Modes 0 and 1
// keep the units and derive the work again, while mode 2 keeps the work and adjusts the units.
void QXTaskNode::updateAssignmentsForDuration(const std::optional<HSTimeSpanTask>& oldSpan) {
    switch (m_schedulingMode) {
    case 0:
    case 1:
        updateResourceAssignments(true, true);
        break;
    case 2:
        // Units of 1 over 28800 seconds become 0.5 when the duration grows to 57600, and the work
        // stays the same. The new duration is the divisor and so must not be 0.
        if (oldSpan && m_span && m_span->duration() != 0) {
            for (const auto& assignment : resourceAssignmentsByType(QXTaskResourceNode::WorkType))
                assignment->setUnits(assignment->units() * oldSpan->duration() / m_span->duration(), false);
        } else {
            // Without two usable durations there is no ratio to apply, so the work is derived from
            // units and dates instead, using a resource's own calendar where it has one.
            updateResourceAssignments(true, false);
        }
        break;
    default:
        platform::log("QXTaskNode: unknown sheduling mode");
    }
}

// An empty result means that no resource calendar has a say, and the caller has to find the date
// another way. Inside, this->elapsed() is spelled out because the parameter of the same name hides
// the method.
std::optional<HSDateTime> QXTaskNode::resourceCalendarDate(const HSDateTime& from, bool backwards, bool elapsed) {
    if (summary() || this->elapsed() || m_assignments.empty())
        return std::nullopt;
    std::optional<HSDateTime> result;
    for (const auto& assignment : m_assignments) {
        auto resource = assignment->taskResource();
        auto calendar = resource && resource->type() == QXTaskResourceNode::WorkType ? resource->calendar() : nullptr;
        if (!calendar)
            continue;
        // Zero units would mean a division by zero below; the date is then handed back unmoved.
        if (nearlyEqual(assignment->units(), 0)) {
            result = from;
            continue;
        }
        // Fewer units stretch the time needed: 28800 seconds of work at 0.5 units take 57600
        // seconds on the calendar.
        const HSTimeSpanTask span(assignment->workDuration() / assignment->units());
        result = backwards ? calendar->startDate(from, span, elapsed) : calendar->finishDate(from, span, elapsed);
    }
    return result;
}
