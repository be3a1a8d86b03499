// A branch's dates, progress and task. In a project document the dates are the task's; the task itself
// belongs to the project model, reached through QXProjectGlue.
#include "model/QXBranchNode.h"

#include "model/QXDocumentNode.h"
#include "model/QXProjectGlue.h"
#include "model/QXReferenceNode.h"
#include "utilities/HSBroadcaster.h"

#include <algorithm>
#include <set>

namespace {

bool sameDate(const std::optional<HSDateTime>& a, const std::optional<HSDateTime>& b) {
    return a.has_value() == b.has_value() && (!a || a->isEqual(*b));
}

// Whether `a` lies before `b` (both set).
bool earlier(const std::optional<HSDateTime>& a, const std::optional<HSDateTime>& b) {
    return a && b && a->compare(b) < 0;
}

} // namespace

bool QXBranchNode::isProjectDocument() const {
    return documentNode() && documentNode()->timeScaleType() == QXDocumentNode::ProjectManagementTimeScale;
}

std::optional<HSDateTime> QXBranchNode::beginDate() const {
    if (isProjectDocument())
        return m_task ? QXProjectGlue::installed().taskBeginDate(*m_task) : std::nullopt;
    return m_beginDate;
}

std::optional<HSDateTime> QXBranchNode::endDate() const {
    if (isProjectDocument())
        return m_task ? QXProjectGlue::installed().taskEndDate(*m_task) : std::nullopt;
    return m_endDate;
}

std::optional<HSDateTime> QXBranchNode::endDate2() const {
    if (isProjectDocument())
        return endDate();
    return m_endDate2 ? m_endDate2 : m_endDate;
}

void QXBranchNode::setBeginDate(const std::optional<HSDateTime>& date) {
    if (isProjectDocument()) {
        if (auto node = task())
            QXProjectGlue::installed().setTaskBeginDate(*node, date);
        return;
    }
    if (sameDate(date, m_beginDate))
        return;
    if (!date)
        setEndDate(std::nullopt);
    registerUndo("Branch Date", this, [old = m_beginDate](QXBranchNode& node) { node.setBeginDate(old); });
    m_beginDate = date;
    notifyPropertyChange("beginDate");
    if (earlier(m_endDate, m_beginDate))
        setEndDate(m_beginDate);
}

void QXBranchNode::setEndDate(const std::optional<HSDateTime>& date) {
    if (isProjectDocument()) {
        if (auto node = task())
            QXProjectGlue::installed().setTaskEndDate(*node, date);
        return;
    }
    if (sameDate(date, m_endDate))
        return;
    setEndDate2(std::nullopt);
    registerUndo("Branch Date", this, [old = m_endDate](QXBranchNode& node) { node.setEndDate(old); });
    m_endDate = date;
    notifyPropertyChange("endDate");
    if (m_endDate && (!m_beginDate || earlier(m_endDate, m_beginDate)))
        setBeginDate(m_endDate);
}

void QXBranchNode::setEndDate2(const std::optional<HSDateTime>& date) {
    if (isProjectDocument()) {
        if (auto node = task())
            QXProjectGlue::installed().setTaskEndDate(*node, date);
        return;
    }
    if (sameDate(date, m_endDate2))
        return;
    registerUndo("Branch Date", this, [old = m_endDate2](QXBranchNode& node) { node.setEndDate2(old); });
    m_endDate2 = date;
    notifyPropertyChange("endDate");
}

void QXBranchNode::resetDates() {
    // Without recursion: branches may nest deeply.
    std::vector<QXBranchNode*> pending{this};
    while (!pending.empty()) {
        QXBranchNode* branch = pending.back();
        pending.pop_back();
        if (branch->m_beginDate)
            branch->setBeginDate(std::nullopt);
        for (auto at = branch->m_branches.rbegin(); at != branch->m_branches.rend(); ++at)
            pending.push_back(at->get());
    }
}

int32_t QXBranchNode::startFormatResolution() const {
    return m_task ? QXProjectGlue::installed().taskResolution(*m_task, 0) : 0;
}

int32_t QXBranchNode::endFormatResolution() const {
    return m_task ? QXProjectGlue::installed().taskResolution(*m_task, 1) : 0;
}

void QXBranchNode::setStartFormatResolution(int32_t resolution) {
    if (isProjectDocument())
        if (auto node = task())
            QXProjectGlue::installed().setTaskResolution(*node, 0, resolution);
}

void QXBranchNode::setEndFormatResolution(int32_t resolution) {
    if (isProjectDocument())
        if (auto node = task())
            QXProjectGlue::installed().setTaskResolution(*node, 1, resolution);
}

void QXBranchNode::setComplete(int64_t complete) {
    if (complete == m_complete)
        return;
    registerUndo("Branch Complete", this, [old = m_complete](QXBranchNode& node) { node.setComplete(old); });
    m_complete = complete;
    notifyPropertyChange("complete");
}

void QXBranchNode::setPriority(int64_t priority) {
    priority = std::clamp<int64_t>(priority, 0, 1000);
    if (priority == m_priority)
        return;
    registerUndo("Branch Priority", this, [old = m_priority](QXBranchNode& node) { node.setPriority(old); });
    m_priority = priority;
    notifyPropertyChange("priority");
}

// A task is made on first demand in a project document. Making it announces the task's attach before it is
// stored here, so a reader woken by that announcement gets no task rather than making another one.
std::shared_ptr<QXNode> QXBranchNode::task() {
    static thread_local std::set<const QXBranchNode*> making;
    if (m_task || making.contains(this) || !isProjectDocument())
        return m_task;
    struct Making {
        std::set<const QXBranchNode*>& set;
        const QXBranchNode* branch;
        ~Making() { set.erase(branch); }
    };
    std::shared_ptr<QXNode> made;
    {
        making.insert(this);
        Making guard{making, this};
        made = QXProjectGlue::installed().makeTask(*this);
    }
    if (made && !m_task) {
        m_task = made;
        m_task->setParentNode(this);
        observeTask(true);
    }
    return m_task;
}

void QXBranchNode::observeTask(bool observe) {
    if (!m_task)
        return;
    if (observe)
        m_task->addObserver(shared_from_this());
    else
        m_task->removeObserver(this);
}

void QXBranchNode::setTask(const std::shared_ptr<QXNode>& task) {
    if (task == m_task)
        return;
    registerUndo("Task", this, [old = m_task](QXBranchNode& node) { node.setTask(old); });
    observeTask(false);
    if (auto old = std::exchange(m_task, task))
        old->setParentNode(nullptr);
    if (m_task) {
        m_task->setParentNode(this);
        observeTask(true);
    }
    notifyPropertyChange("task");
}

double QXBranchNode::duration() const {
    return m_task ? QXProjectGlue::installed().taskDuration(*m_task) : 0;
}

void QXBranchNode::setDuration(double seconds) {
    if (m_task)
        QXProjectGlue::installed().setTaskDuration(*m_task, seconds);
}

int32_t QXBranchNode::durationFormat() {
    auto node = task();
    return node ? QXProjectGlue::installed().taskDurationFormat(*node) : 0;
}

void QXBranchNode::setDurationFormat(int32_t format) {
    if (auto node = task())
        QXProjectGlue::installed().setTaskDurationFormat(*node, format);
}

void QXBranchNode::setTaskResourceReferences(const std::vector<std::shared_ptr<QXReferenceNode>>& references) {
    if (isEqualNodeList(references, m_resources))
        return;
    registerUndo("_setTaskResourceReferences", this,
                 [old = m_resources](QXBranchNode& node) { node.setTaskResourceReferences(old); });
    for (const auto& reference : std::vector(m_resources))
        if (std::find(references.begin(), references.end(), reference) == references.end())
            reference->setParentNode(nullptr);
    m_resources = references;
    for (const auto& reference : m_resources)
        if (reference->parentNode() != this)
            reference->setParentNode(this);
    notifyPropertyChange("taskResourceReferences");
}

std::shared_ptr<QXReferenceNode> QXBranchNode::taskResourceForUID(const std::string& identifier) const {
    for (const auto& reference : m_resources)
        if (!identifier.empty() && reference->targetRef().ends_with(identifier))
            return reference;
    return nullptr;
}

namespace {

std::shared_ptr<QXReferenceNode> referenceForResource(const QXBranchNode& branch, const QXNode& resource) {
    if (auto existing = branch.taskResourceForUID(resource.uniqueId()))
        return existing;
    auto reference = std::make_shared<QXReferenceNode>();
    reference->setTargetRef(
        QXReferenceNode::targetRefWithLocationReference(QXTargetResource, resource.uniqueId()).value_or(""));
    return reference;
}

} // namespace

std::shared_ptr<QXReferenceNode> QXBranchNode::addReferenceForTaskResource(const std::shared_ptr<QXNode>& resource) {
    if (!resource)
        return nullptr;
    auto reference = referenceForResource(*this, *resource);
    if (std::find(m_resources.begin(), m_resources.end(), reference) == m_resources.end()) {
        auto references = m_resources;
        references.push_back(reference);
        setTaskResourceReferences(references);
    }
    return reference;
}

void QXBranchNode::setTaskReferencesForResources(const std::vector<std::shared_ptr<QXNode>>& resources) {
    std::vector<std::shared_ptr<QXReferenceNode>> references;
    for (const auto& resource : resources)
        if (resource)
            references.push_back(referenceForResource(*this, *resource));
    setTaskResourceReferences(references);
}

void QXBranchNode::removeTaskResourceForUID(const std::string& identifier) {
    if (!identifier.empty())
        removeTaskReferencesForUIDs({identifier});
}

void QXBranchNode::removeTaskReferencesForUIDs(const std::vector<std::string>& identifiers) {
    if (m_resources.empty() || identifiers.empty())
        return;
    auto references = m_resources;
    std::erase_if(references, [&](const auto& reference) {
        return std::any_of(identifiers.begin(), identifiers.end(), [&](const std::string& identifier) {
            return !identifier.empty() && reference->targetRef().ends_with(identifier);
        });
    });
    setTaskResourceReferences(references);
}

void QXBranchNode::removeTaskResources(const std::vector<std::shared_ptr<QXNode>>& resources) {
    std::vector<std::string> identifiers;
    for (const auto& resource : resources)
        if (resource)
            identifiers.push_back(resource->uniqueId());
    removeTaskReferencesForUIDs(identifiers);
}

void QXBranchNode::notifiedOfTaskNodeDidChangeProperty(QXTaskNode* /*node*/, const std::string& property) {
    // Assignment upkeep belongs to the resources; every other task change shows as a change of the branch.
    if (property != "propertyOfTaskResourceAssignmentNode")
        notifyPropertyChange("task");
}
