// The document's side of project management: the time scale, the project node and engine made on demand,
// and the queries over all tasks. The project model itself is reached through QXProjectGlue.
#include "model/QXDocumentNode.h"

#include "model/QXBranchNode.h"
#include "model/QXProjectGlue.h"
#include "platform/foundation/Bundle.h"
#include "utilities/HSDateTimeFormatter.h"

#include <algorithm>

// Keeps one process-wide glue object, through which the document methods below make the project
// and the engine, repair tasks and evaluate calendars. The time scale type steers them: project()
// and pmEngine() give null outside project management, and setTimeScaleType() clears branch data
// before it switches. Tasks are read from the branches, while task resources are a list held by
// the document, and setTaskResources() keeps their parent links in step with it.
QXProjectGlue& QXProjectGlue::installed() {
    return *installedSlot();
}

void QXProjectGlue::install(std::shared_ptr<QXProjectGlue> glue) {
    // Null puts a default glue back, so the slot is never empty and installed() can dereference it
    // unchecked. References taken from installed() earlier must not be used after this call.
    installedSlot() = glue ? std::move(glue) : std::make_shared<QXProjectGlue>();
}

std::shared_ptr<QXProjectGlue>& QXProjectGlue::installedSlot() {
    // A function-local static is built on first use, so the slot also works when called during
    // static initialisation.
    static std::shared_ptr<QXProjectGlue> glue = std::make_shared<QXProjectGlue>();
    return glue;
}

void QXDocumentNode::setTimeScaleType(int32_t type) {
    if (type == m_timeScaleType)
        return;
    const auto& branches = allBranches();
    // Leaving project management takes the tasks away, with or without an engine made yet.
    if (type != ProjectManagementTimeScale && (m_pmEngine || m_timeScaleType == ProjectManagementTimeScale)) {
        // The loop walks a copy, so a setter that alters the branch list cannot invalidate it.
        for (const auto& branch : std::vector(branches)) {
            branch->setTask(nullptr);
            branch->setTaskResourceReferences({});
        }
        m_pmEngine.reset();
    } else {
        // Reached when entering project management and when switching between two other scales:
        // resource references and both dates are cleared, tasks are not.
        for (const auto& branch : std::vector(branches)) {
            branch->setTaskResourceReferences({});
            branch->setBeginDate(std::nullopt);
            branch->setEndDate(std::nullopt);
        }
    }
    // Must run while m_timeScaleType still holds the old value, which is captured by copy. Undoing
    // calls this setter again, and that call registers the opposite step.
    registerUndo("Time Scale Type", this,
                 [old = m_timeScaleType](QXDocumentNode& document) { document.setTimeScaleType(old); });
    m_timeScaleType = type;
    if (m_timeScaleFormatter)
        m_timeScaleFormatter->setFormatType(HSDateTimeFormatter::formatTypeForScale(type));
    // Called for its effect only, and after the type is assigned, because pmEngine() returns null
    // under any other type.
    if (type == ProjectManagementTimeScale)
        pmEngine();
    notifyPropertyChange("timeScaleType");
}

// Leaves tasks, dates and resource references on the branches alone and makes no engine; a later
// pmEngine() call can still make it. The undo step goes through the full setter.
void QXDocumentNode::setTimeScaleTypeWithoutCreatingPMEngine(int32_t type) {
    if (type == m_timeScaleType)
        return;
    registerUndo("Time Scale Type", this,
                 [old = m_timeScaleType](QXDocumentNode& document) { document.setTimeScaleType(old); });
    m_timeScaleType = type;
    if (m_timeScaleFormatter)
        m_timeScaleFormatter->setFormatType(HSDateTimeFormatter::formatTypeForScale(type));
    if (type != ProjectManagementTimeScale)
        m_pmEngine.reset();
    notifyPropertyChange("timeScaleType");
}

HSDateTimeFormatter& QXDocumentNode::timeScaleFormatter() {
    if (!m_timeScaleFormatter) {
        // Made on first request from the current type. Later type changes update this same object,
        // so a held reference follows them.
        m_timeScaleFormatter = std::make_shared<HSDateTimeFormatter>();
        m_timeScaleFormatter->setFormatType(HSDateTimeFormatter::formatTypeForScale(m_timeScaleType));
    }
    return *m_timeScaleFormatter;
}

std::shared_ptr<QXProjectNode> QXDocumentNode::project() {
    if (m_timeScaleType != ProjectManagementTimeScale)
        return nullptr;
    // These conditions only stop a new project from being made; one that already exists is still
    // returned.
    if (!m_project && !m_deallocating && m_undoDisabled == 0)
        m_project = QXProjectGlue::installed().makeProject(*this);
    return m_project;
}

std::shared_ptr<QXPMEngine> QXDocumentNode::pmEngine() {
    // Loading hides even an existing engine, whereas the conditions below, viewing among them,
    // only prevent making one.
    if (m_loading || m_timeScaleType != ProjectManagementTimeScale)
        return nullptr;
    if (!m_pmEngine && !m_deallocating && m_undoDisabled == 0 && !m_viewing) {
        // The order matters: the project must exist first, then tasks are repaired and calendars
        // evaluated, and the engine is made last from that state.
        if (!project())
            return nullptr;
        analizeAndFix();
        QXProjectGlue::installed().evaluateCalendars(*this);
        // The undo history is kept: the steps that led into project management stay undoable.
        m_pmEngine = QXProjectGlue::installed().makeEngine(*this);
    }
    return m_pmEngine;
}

void QXDocumentNode::analizeAndFix() {
    if (m_timeScaleType == ProjectManagementTimeScale)
        QXProjectGlue::installed().analizeAndFix(*this);
}

void QXDocumentNode::updateTaskDependencies() {
    // The repair does nothing outside project management, but the dependency update after it runs
    // under every time scale.
    analizeAndFix();
    QXProjectGlue::installed().updateTaskDependencies(*this);
}

std::vector<std::shared_ptr<QXNode>> QXDocumentNode::allTasks() {
    std::vector<std::shared_ptr<QXNode>> tasks;
    for (const auto& branch : allBranches())
        if (const auto& task = branch->storedTask())
            tasks.push_back(task);
    return tasks;
}

std::vector<std::shared_ptr<QXNode>> QXDocumentNode::allTasksRelations() {
    std::vector<std::shared_ptr<QXNode>> relations;
    for (const auto& task : allTasks())
        for (auto& relation : QXProjectGlue::installed().taskRelations(*task))
            relations.push_back(std::move(relation));
    return relations;
}

// Looks in a map of weak pointers first and rebuilds it from allTasks() on a miss. If task "A" is
// renamed "B", a lookup of "A" drops the stale entry, files the task under "B" and returns null.
std::shared_ptr<QXNode> QXDocumentNode::taskForId(const std::string& identifier) {
    if (identifier.empty())
        return nullptr;
    // A remembered task still counts only while it is in this document under the same identifier.
    auto remembered = [&]() -> std::shared_ptr<QXNode> {
        auto found = m_tasksById.find(identifier);
        if (found == m_tasksById.end())
            return nullptr;
        auto task = found->second.lock();
        if (task && task->documentNode() == this && task->storedId() == identifier)
            return task;
        m_tasksById.erase(found);
        return nullptr;
    };
    if (auto task = remembered())
        return task;
    m_tasksById.clear();
    for (const auto& task : allTasks())
        m_tasksById.try_emplace(task->storedId(), task);
    return remembered();
}

std::shared_ptr<QXNode> QXDocumentNode::taskRelationForId(const std::string& identifier) {
    if (identifier.empty())
        return nullptr;
    for (const auto& relation : allTasksRelations())
        if (relation->storedId() == identifier)
            return relation;
    return nullptr;
}

std::shared_ptr<QXNode> QXDocumentNode::taskCalendarForId(const std::string& identifier) {
    if (m_timeScaleType != ProjectManagementTimeScale)
        return nullptr;
    return QXProjectGlue::installed().projectNodeForTarget(*this, 8, identifier);
}

std::shared_ptr<QXTaskResourceNode> QXDocumentNode::taskResourceForId(const std::string& identifier) const {
    if (identifier.empty())
        return nullptr;
    auto& glue = QXProjectGlue::installed();
    // Resources for which the glue gives no node are skipped.
    for (const auto& resource : m_taskResources)
        if (QXNode* node = glue.taskResourceAsNode(resource); node && node->storedId() == identifier)
            return resource;
    return nullptr;
}

void QXDocumentNode::setTaskResources(const std::vector<std::shared_ptr<QXTaskResourceNode>>& resources) {
    // Compares pointers in order, so a mere reordering counts as a change.
    if (resources == m_taskResources)
        return;
    auto& glue = QXProjectGlue::installed();
    registerUndo("_setTaskResources", this,
                 [old = m_taskResources](QXDocumentNode& document) { document.setTaskResources(old); });
    // The new list is in place before any parent changes, and the old one keeps removed resources
    // alive until the end. From {A, B} to {B, C}, A loses its parent, C gets this document and B
    // is left as it is.
    auto old = std::exchange(m_taskResources, resources);
    auto contains = [](const auto& list, const auto& item) {
        return std::find(list.begin(), list.end(), item) != list.end();
    };
    for (const auto& resource : old)
        if (QXNode* node = glue.taskResourceAsNode(resource); node && !contains(m_taskResources, resource))
            node->setParentNode(nullptr);
    for (const auto& resource : m_taskResources)
        if (QXNode* node = glue.taskResourceAsNode(resource); node && node->parentNode() != this)
            node->setParentNode(this);
    notifyPropertyChange("taskResources");
    glue.evaluateCalendars(*this);
}

void QXDocumentNode::addTaskResource(const std::shared_ptr<QXTaskResourceNode>& resource) {
    if (!resource || std::find(m_taskResources.begin(), m_taskResources.end(), resource) != m_taskResources.end())
        return;
    // Works on a copy, because setTaskResources() compares with the current list and saves it for
    // undo.
    auto resources = m_taskResources;
    resources.push_back(resource);
    setTaskResources(resources);
}

void QXDocumentNode::removeTaskResource(const std::shared_ptr<QXTaskResourceNode>& resource) {
    QXNode* node = QXProjectGlue::installed().taskResourceAsNode(resource);
    if (!node || std::find(m_taskResources.begin(), m_taskResources.end(), resource) == m_taskResources.end())
        return;
    // Branches drop their references by the node's id before the resource leaves the document.
    for (const auto& branch : std::vector(allBranches()))
        branch->removeTaskResourceForUID(node->uniqueId());
    auto resources = m_taskResources;
    std::erase(resources, resource);
    setTaskResources(resources);
}

void QXDocumentNode::detachProjectNode() {
    auto& glue = QXProjectGlue::installed();
    glue.detachTaskResources(*this);
    // Reads m_project directly, since project() could make a new one here.
    if (QXNode* node = glue.projectAsNode(m_project))
        node->setParentNode(nullptr);
}
