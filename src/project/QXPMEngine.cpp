/*
 * Keeps the planned dates and costs of a document in step with its edits. Change signals post one
 * request on the main run loop; when it fires, the run plans the document, updates costs and ties
 * the summaries' former values to the undo step behind it. Two flags steer this: m_posted marks a
 * waiting request, m_requestToDispatch a run in progress, and while either is set further signals
 * are dropped. Undo registration is off while the run writes and must be on again before the
 * restorations are recorded. The engine has to be held by a shared pointer, otherwise no request
 * is posted.
 */
#include "project/QXPMEngine.h"

#include "model/QXBranchNode.h"
#include "model/QXDocumentNode.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UndoManager.h"
#include "project/QXProjectNode.h"
#include "project/QXTaskNode.h"
#include "project/QXTaskRelationNode.h"
#include "project/engine/CTaskTimeInfo.h"

#include <algorithm>

QXPMEngine::QXPMEngine(QXDocumentNode& document) : m_baseDocument(std::make_unique<CQxBaseDocument>(document, this)) {}

// The waiting request is registered under this object's address, so it is withdrawn before the
// address becomes invalid.
QXPMEngine::~QXPMEngine() {
    platform::RunLoop::main().cancelPreviousPerformRequests(this);
    m_baseDocument.reset();
}

void QXPMEngine::install() {
    // The check is one function for all task nodes, so it looks up the engine through the
    // successor's document at each call.
    QXTaskNode::linkValidator() = [](const QXTaskNode& predecessor, const QXTaskNode& successor) -> uint64_t {
        QXDocumentNode* document = successor.documentNode();
        if (auto engine = document ? document->pmEngine() : nullptr)
            return engine->validateTaskRelation(predecessor, successor);
        // Without an engine (a document being read or viewed) only the plain refusals apply.
        if (&predecessor == &successor)
            return QXTaskNode::LinkToItself;
        const auto& relations = successor.relations();
        return std::any_of(relations.begin(), relations.end(),
                           [&](const auto& relation) { return relation->predecessorTask().get() == &predecessor; })
                   ? QXTaskNode::LinkExists
                   : 0;
    };
}

void QXPMEngine::updateTaskDependencies() {
    if (m_baseDocument->needsUpdate())
        ++m_runs;
    m_baseDocument->UpdateTaskDependencies();
    m_baseDocument->ClearDirtyFlag();
    for (auto& warning : m_baseDocument->takeWarnings())
        m_warnings.push_back(std::move(warning));
    if (auto project = m_baseDocument->getDocument().project())
        project->clearPendingChanges();
}

void QXPMEngine::dispatchAsyncUpdateTaskDependencies() {
    if (m_requestToDispatch || m_posted)
        return;
    // Empty while no shared pointer owns the engine, as inside its constructor; m_posted then
    // stays false, so a later request can still be posted. Being weak, it also keeps the waiting
    // request from prolonging the engine's life.
    std::weak_ptr<QXPMEngine> self = weak_from_this();
    if (self.expired())
        return;
    m_posted = true;
    platform::RunLoop::main().performAfterDelay(
        this,
        [self] {
            if (auto engine = self.lock())
                engine->replanWait();
        },
        0);
}

// Replanning is allowed just for the length of this call; a direct call of the run does not pass
// here and grants nothing.
void QXPMEngine::replanWait() {
    m_baseDocument->setReplanAllowed(true);
    dispatchAsyncUpdateTaskDependenciesWait();
    if (m_baseDocument)
        m_baseDocument->setReplanAllowed(false);
}

void QXPMEngine::dispatchAsyncUpdateTaskDependenciesWait() {
    if (m_requestToDispatch || !m_baseDocument)
        return;
    m_requestToDispatch = true;
    // A direct call takes over a waiting request: that one is cancelled, and m_posted must fall
    // with it, or later signals would be turned away.
    m_posted = false;
    platform::RunLoop::main().cancelPreviousPerformRequests(this);
    m_baseDocument->SetNeedUpdate();
    QXDocumentNode& document = m_baseDocument->getDocument();
    platform::UndoManager* undo = document.undoManager();
    const bool suspend = undo && undo->isUndoRegistrationEnabled();
    // Flags come back whatever the run does.
    struct Restore {
        QXPMEngine& engine;
        platform::UndoManager* undo;
        bool suspended;
        // Runs on the early returns too, so m_requestToDispatch cannot stay set and block the next
        // request.
        ~Restore() {
            engine.m_baseDocument->undoSuspendedByRun = false;
            engine.m_baseDocument->setPlanning(false);
            if (suspended)
                undo->enableUndoRegistration();
            engine.m_requestToDispatch = false;
        }
    } restore{*this, undo, false};
    if (document.timeScaleType() != QXDocumentNode::ProjectManagementTimeScale)
        return;
    // The run writes the summaries' dates, duration and costs in place of their own values: those go back with
    // the step that made the run, or with the group still open.
    const bool groupOpen = suspend && undo->groupingLevel() > 0;
    const uint64_t step = suspend ? undo->lastStep() : 0;
    std::vector<SummaryValues> summaries;
    // With neither an open group nor a finished step there is nothing to attach the old values to,
    // so none are taken and the function ends after the costs.
    if (groupOpen || step)
        summaries = summaryValuesOf(document);
    if (suspend)
        undo->disableUndoRegistration();
    restore.suspended = suspend;
    m_baseDocument->undoSuspendedByRun = suspend;
    // What the run and the cost update write is no change for the next run.
    m_baseDocument->setPlanning(true);
    updateTaskDependencies();
    // Planned durations change work and active flags change what summaries add up: after a replan, only what
    // it placed again.
    if (m_baseDocument->lastRunReplanned()) {
        std::vector<QXTaskNode*> tasks;
        tasks.reserve(m_baseDocument->replannedTasks().size());
        for (CTaskTimeInfo* task : m_baseDocument->replannedTasks())
            tasks.push_back(&task->task());
        QXTaskNode::updateCostsOfTasks(tasks);
    } else {
        QXTaskNode::updateCostsOfDocument(document);
    }
    // Repairs of the run recorded as steps of their own (a link removed) go back and forth with that step too.
    if (step && !groupOpen && undo->lastStep() != step)
        undo->mergeStepsFrom(step);
    if (summaries.empty())
        return;
    // Registration has to be on for what follows; the flag falls first so that the destructor does
    // not enable it a second time.
    restore.suspended = false;
    undo->enableUndoRegistration();
    for (auto& before : summaries)
        registerRestoration(*undo, groupOpen ? 0 : step, before);
}

std::vector<QXPMEngine::SummaryValues> QXPMEngine::summaryValuesOf(QXDocumentNode& document) {
    std::vector<SummaryValues> summaries;
    for (const auto& branch : document.allBranches())
        if (branch->containSubTask())
            if (auto task = std::dynamic_pointer_cast<QXTaskNode>(branch->storedTask()))
                summaries.push_back({task, branch, task->schedule(), branch->complete()});
    return summaries;
}

void QXPMEngine::registerRestoration(platform::UndoManager& undo, uint64_t step, const SummaryValues& before) {
    auto task = before.task.lock();
    auto branch = before.branch.lock();
    // If the task has left this branch meanwhile, the old values no longer describe the pair and
    // are not recorded.
    if (!task || !branch || task->parentNode() != branch.get())
        return;
    if (task->schedule() == before.schedule && branch->complete() == before.complete)
        return;
    // The action holds a copy with weak pointers, so the undo history does not keep removed nodes
    // alive; a node that is gone is passed over.
    platform::UndoManager::Action restore = [before] {
        if (auto task = before.task.lock())
            task->setSchedule(before.schedule);
        if (auto branch = before.branch.lock())
            branch->setComplete(before.complete);
    };
    const auto* target = static_cast<const QXNode*>(task.get());
    if (step)
        undo.registerUndoWithStep(step, target, std::move(restore));
    else
        undo.registerUndo(target, std::move(restore));
}

void QXPMEngine::objectStateIsChanged(QXNode* /*node*/) {
    dispatchAsyncUpdateTaskDependencies();
}

void QXPMEngine::notifiedOfTaskNodeDidChangeProperty(QXTaskNode* /*node*/, const std::string& property) {
    // Names are matched as exact text; a change of another property asks for no run.
    if (property == "beginDate" || property == "endDate" || property == "duration" || property == "durationFormat")
        dispatchAsyncUpdateTaskDependencies();
}

bool QXPMEngine::isValidLink(const QXTaskNode& predecessor, const QXTaskNode& successor) {
    return validateTaskRelation(predecessor, successor) == 0;
}

uint64_t QXPMEngine::validateTaskRelation(const QXTaskNode& predecessor, const QXTaskNode& successor) {
    return m_baseDocument->ValidateTaskRelation(m_baseDocument->taskForNode(&predecessor),
                                                m_baseDocument->taskForNode(&successor));
}
