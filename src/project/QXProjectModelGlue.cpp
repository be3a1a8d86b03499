/*
 * Connects branches and the document node to the project classes, which they reach through the
 * QXProjectGlue interface and the reader and writer functions filled in by install(). Nodes arrive
 * as plain QXNode references; asTask narrows them, and a node that is no task gives a neutral
 * answer (no date, 0, an empty list) or leaves a setter without effect. New tasks and projects get
 * their parent before they are handed out. Two functions lead into planning: makeEngine asks for a
 * run on the run loop, updateTaskDependencies starts one at once.
 */
#include "project/QXProjectModelGlue.h"

#include "model/QXBranchNode.h"
#include "model/QXDocumentNode.h"
#include "model/QXReferenceNode.h"
#include "platform/foundation/Log.h"
#include "project/QXPMEngine.h"
#include "project/QXProjectNode.h"
#include "project/QXTaskNode.h"
#include "project/QXTaskRelationNode.h"
#include "project/QXTaskResourceNode.h"

namespace {

// The static cast is valid because isTask() is asked first; for other nodes callers get null and
// must check for it.
QXTaskNode* asTask(QXNode& node) {
    return node.isTask() ? static_cast<QXTaskNode*>(&node) : nullptr;
}

const QXTaskNode* asTask(const QXNode& node) {
    return node.isTask() ? static_cast<const QXTaskNode*>(&node) : nullptr;
}

} // namespace

void QXProjectModelGlue::install() {
    QXProjectGlue::install(std::make_shared<QXProjectModelGlue>());
    QXPMEngine::install();
    // Bound by reference, so the assignments below change the table itself and not a copy.
    auto& classes = QXDocumentNode::contentClasses();
    classes.readProject = [](QXDocumentNode* document, const platform::XMLElement& element, platform::Error* error) {
        return QXProjectNode::withParentXMLElement(document, element, error);
    };
    classes.writeProject = [](const QXProjectNode& project, platform::XMLWriter& writer) {
        project.writeXMLElement(writer, "projectmanagement");
    };
    classes.readTaskResource = [](QXDocumentNode* document, const platform::XMLElement& element,
                                  platform::Error* error) {
        return QXTaskResourceNode::withParentXMLElement(document, element, error);
    };
    classes.writeTaskResource = [](const QXTaskResourceNode& resource, platform::XMLWriter& writer) {
        resource.writeXMLElement(writer, "taskresource");
    };
}

std::shared_ptr<QXNode> QXProjectModelGlue::readTask(QXBranchNode* branch, const platform::XMLElement& element,
                                                     platform::Error* error) {
    return QXTaskNode::withParentXMLElement(branch, element, error);
}

std::shared_ptr<QXNode> QXProjectModelGlue::makeTask(QXBranchNode& branch) {
    auto task = std::make_shared<QXTaskNode>();
    task->uniqueId();
    // Set up for the project first: a task planned from the finish is then made as late as possible.
    task->setParentNode(&branch);
    QXDocumentNode* document = branch.documentNode();
    auto project = document ? std::static_pointer_cast<QXProjectNode>(document->project()) : nullptr;
    // A task without a document or project, or in a project planned from the start, keeps the
    // constraint it was created with.
    if (project && !project->scheduleFromStart()) {
        task->setConstraintType(1);
        task->setConstraintDate(std::nullopt);
    }
    return task;
}

std::optional<HSDateTime> QXProjectModelGlue::taskBeginDate(const QXNode& node) const {
    const QXTaskNode* task = asTask(node);
    return task ? task->beginDate() : std::nullopt;
}

std::optional<HSDateTime> QXProjectModelGlue::taskEndDate(const QXNode& node) const {
    const QXTaskNode* task = asTask(node);
    return task ? task->endDate() : std::nullopt;
}

// A start before the nearest working time is moved forward, never back: with a date at 1000 base
// seconds and a nearest time of 4600 the task gets 4600, with 400 it keeps 1000. An empty date, or
// one for a task outside a project, is passed on unchanged.
void QXProjectModelGlue::setTaskBeginDate(QXNode& node, const std::optional<HSDateTime>& date) {
    QXTaskNode* task = asTask(node);
    if (!task)
        return;
    std::optional<HSDateTime> start = date;
    if (auto project = task->project(); project && date) {
        const HSDateTime nearest = project->findNearestWorkingDay(*date, true, 2);
        if (date->baseSeconds() < nearest.baseSeconds())
            start = nearest;
    }
    task->setBeginDate(start);
}

// Unlike the start, the end is passed on as given, with no shift to working time here.
void QXProjectModelGlue::setTaskEndDate(QXNode& node, const std::optional<HSDateTime>& date) {
    if (QXTaskNode* task = asTask(node))
        task->setEndDate(date);
}

// 0 selects the start and any other number the end, here and in the setter.
int32_t QXProjectModelGlue::taskResolution(const QXNode& node, int which) const {
    const QXTaskNode* task = asTask(node);
    return task ? (which == 0 ? task->startFormatResolution() : task->endFormatResolution()) : 0;
}

void QXProjectModelGlue::setTaskResolution(QXNode& node, int which, int32_t resolution) {
    if (QXTaskNode* task = asTask(node))
        which == 0 ? task->setStartFormatResolution(resolution) : task->setEndFormatResolution(resolution);
}

double QXProjectModelGlue::taskDuration(const QXNode& node) const {
    const QXTaskNode* task = asTask(node);
    return task ? task->durationSeconds() : 0;
}

void QXProjectModelGlue::setTaskDuration(QXNode& node, double seconds) {
    if (QXTaskNode* task = asTask(node))
        task->setDuration(HSTimeSpanTask(seconds));
}

int32_t QXProjectModelGlue::taskDurationFormat(const QXNode& node) const {
    const QXTaskNode* task = asTask(node);
    return task ? task->durationFormat() : 0;
}

void QXProjectModelGlue::setTaskDurationFormat(QXNode& node, int32_t format) {
    if (QXTaskNode* task = asTask(node))
        task->setDurationFormat(format);
}

std::shared_ptr<QXProjectNode> QXProjectModelGlue::makeProject(QXDocumentNode& document) {
    auto project = QXProjectNode::projectNode();
    project->uniqueId();
    project->setParentNode(&document);
    return project;
}

// The pointer does not own the project: it is good as long as some shared pointer holds the
// project, and null for an empty one.
QXNode* QXProjectModelGlue::projectAsNode(const std::shared_ptr<QXProjectNode>& project) const {
    return project.get();
}

QXNode* QXProjectModelGlue::taskResourceAsNode(const std::shared_ptr<QXTaskResourceNode>& resource) const {
    return resource.get();
}

void QXProjectModelGlue::evaluateCalendars(QXDocumentNode& document) {
    if (document.timeScaleType() != QXDocumentNode::ProjectManagementTimeScale)
        return;
    if (auto project = document.project())
        project->evaluateCalendars();
}

void QXProjectModelGlue::detachTaskResources(QXDocumentNode& document) {
    for (const auto& resource : document.taskResources())
        resource->setParentNode(nullptr);
}

// A link without a predecessor is taken from its successor task; one that has no successor either
// is just logged. Undo is off around the removal, so the repair does not become a step of the
// user's.
void QXProjectModelGlue::analizeAndFix(QXDocumentNode& document) {
    for (const auto& node : document.allTasksRelations()) {
        auto relation = std::static_pointer_cast<QXTaskRelationNode>(node);
        if (relation->predecessorTask())
            continue;
        platform::log("Dead relation " + relation->storedId());
        if (QXTaskNode* task = relation->successorTask()) {
            document.disableUndo();
            task->removeTaskRelation(relation);
            document.enableUndo();
        }
    }
}

std::shared_ptr<QXNode> QXProjectModelGlue::projectNodeForTarget(QXDocumentNode& document, int32_t location,
                                                                 const std::string& identifier) const {
    switch (location) {
    case QXTargetTask:
        return document.taskForId(identifier);
    case QXTargetRelation:
        // The id is looked up task by task, and the first task that knows it gives the answer.
        for (const auto& task : document.allTasks())
            if (auto relation = static_cast<QXTaskNode&>(*task).taskRelationForId(identifier))
                return relation;
        return nullptr;
    case QXTargetResource:
        return document.taskResourceForId(identifier);
    case QXTargetCalendar:
        if (auto project = std::static_pointer_cast<QXProjectNode>(document.project()))
            return project->taskCalendarForId(identifier);
        return nullptr;
    default:
        return nullptr;
    }
}

std::vector<std::shared_ptr<QXNode>> QXProjectModelGlue::taskRelations(const QXNode& node) const {
    std::vector<std::shared_ptr<QXNode>> relations;
    // Copies the shared pointers in the task's own order: a caller may change the list without
    // touching the task, but the nodes are the same.
    if (const QXTaskNode* task = asTask(node))
        relations.assign(task->relations().begin(), task->relations().end());
    return relations;
}

std::shared_ptr<QXPMEngine> QXProjectModelGlue::makeEngine(QXDocumentNode& document) {
    // The shared pointer has to exist before the request: posting relies on weak_from_this(),
    // which is empty inside the constructor.
    auto engine = std::make_shared<QXPMEngine>(document);
    // A new engine plans the document on the next pass of the run loop.
    engine->dispatchAsyncUpdateTaskDependencies();
    return engine;
}

// Does not wait for the run loop, and takes over a request already waiting. Called from inside a
// run, it returns without effect.
void QXProjectModelGlue::updateTaskDependencies(QXDocumentNode& document) {
    // Planned values are no edit of the user's: the run registers no undo.
    if (auto engine = document.pmEngine())
        engine->dispatchAsyncUpdateTaskDependenciesWait();
}
