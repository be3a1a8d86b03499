// A task's links to its predecessors and the references to the links of its successors, kept in step on
// both ends.
#include "project/QXNodeLists.h"
#include "project/QXTaskNode.h"

#include "model/QXDocumentNode.h"
#include "model/QXReferenceNode.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Exception.h"
#include "project/QXTaskRelationNode.h"
#include "utilities/QuennixErrors.h"

#include <algorithm>

namespace {

constexpr int32_t RelationReferenceType = 7;

template <class List, class Node> bool containsLink(const List& list, const Node& node) {
    return std::find(list.begin(), list.end(), node) != list.end();
}

} // namespace

std::shared_ptr<QXTaskRelationNode> QXTaskNode::taskRelationForId(const std::string& identifier) const {
    for (const auto& relation : m_relations)
        if (!identifier.empty() && relation->storedId() == identifier)
            return relation;
    return nullptr;
}

void QXTaskNode::setTaskRelations(const std::vector<std::shared_ptr<QXTaskRelationNode>>& relations) {
    if (relations == m_relations)
        return;
    registerUndo("_setTaskRelations", this, [old = m_relations](QXTaskNode& task) { task.setTaskRelations(old); });
    auto old = std::exchange(m_relations, relations);
    for (const auto& relation : old)
        if (!containsLink(m_relations, relation)) {
            if (auto predecessor = relation->predecessorTask())
                predecessor->removeSuccessor(relation);
            relation->setParentNode(nullptr);
        }
    for (const auto& relation : m_relations)
        if (!containsLink(old, relation)) {
            relation->setParentNode(this);
            if (auto predecessor = relation->predecessorTask())
                predecessor->addSuccessor(relation);
        }
    notifyPropertyChange("taskRelations");
}

void QXTaskNode::addTaskRelation(const std::shared_ptr<QXTaskRelationNode>& relation) {
    PLATFORM_PARAMETER_ASSERT(relation);
    registerUndo("_addTaskRelation", this, [old = m_relations](QXTaskNode& task) { task.setTaskRelations(old); });
    m_relations.push_back(relation);
    relation->setParentNode(this);
    if (auto predecessor = relation->predecessorTask())
        predecessor->addSuccessor(relation);
    notifyPropertyChange("taskRelations");
}

void QXTaskNode::removeTaskRelations(const std::vector<std::shared_ptr<QXTaskRelationNode>>& relations) {
    if (relations.empty())
        return;
    for (const auto& relation : relations)
        if (auto predecessor = relation->predecessorTask())
            predecessor->removeSuccessor(relation);
    registerUndo("_removeTaskRelation", this, [old = m_relations](QXTaskNode& task) { task.setTaskRelations(old); });
    for (const auto& relation : relations)
        if (containsLink(m_relations, relation)) {
            std::erase(m_relations, relation);
            relation->setParentNode(nullptr);
        }
    notifyPropertyChange("taskRelations");
}

void QXTaskNode::removeTaskRelation(const std::shared_ptr<QXTaskRelationNode>& relation) {
    if (!containsLink(m_relations, relation))
        platform::assertionFailure("Invalid parameter not satisfying: [_relations containsObject:relation]");
    removeTaskRelations({relation});
}

void QXTaskNode::removeAllTaskRelation() {
    if (!m_relations.empty())
        removeTaskRelations(std::vector(m_relations));
    else
        savedData().erase("QXRelations");
}

QXTaskNode::LinkValidator& QXTaskNode::linkValidator() {
    static LinkValidator validator;
    return validator;
}

std::string QXTaskNode::reasonForLinkValidation(uint64_t code) {
    switch (code) {
    case LinkMissingPart:
        return platform::localizedString("The link cannot be checked: the project or one of its tasks is missing");
    case LinkToItself:
        return platform::localizedString("A task cannot link to it self");
    case LinkExists:
        return platform::localizedString("The link already exist");
    case LinkCycle:
        return platform::localizedString("Cycle has been detected in the project management graph");
    case LinkSummaryToSubtask:
        return platform::localizedString("Summary task cannot be linked to one of its subtasks");
    case LinkBeforeProjectStart:
        return platform::localizedString("The task start date that is prior to the project start date");
    default:
        return platform::localizedString("The link is not valid");
    }
}

std::shared_ptr<QXTaskRelationNode> QXTaskNode::addPredecessorTask(const std::shared_ptr<QXTaskNode>& predecessor,
                                                                   int32_t linkType, platform::Error* error) {
    uint64_t answer = 0;
    if (!predecessor)
        answer = LinkMissingPart;
    else if (!project())
        answer = 0;
    else if (auto& validator = linkValidator())
        answer = validator(*predecessor, *this);
    else if (predecessor.get() == this)
        answer = LinkToItself;
    else if (std::any_of(m_relations.begin(), m_relations.end(),
                         [&](const auto& relation) { return relation->predecessorTask() == predecessor; }))
        answer = LinkExists;
    if (answer != 0) {
        platform::setError(error, errorWithFailureReason(reasonForLinkValidation(answer)));
        return nullptr;
    }
    auto relation = std::make_shared<QXTaskRelationNode>();
    relation->uniqueId();
    relation->setLinkType(linkType);
    relation->setDurationFormat(UnsetDurationFormat);
    relation->setPredecessorTask(predecessor);
    addTaskRelation(relation);
    return relation;
}

bool QXTaskNode::isLinksEnforced() const {
    if (m_relations.empty())
        return true;
    std::optional<HSDateTime> latest;
    for (const auto& relation : m_relations)
        if (auto valid = relation->validStartTime(); valid && (!latest || valid->baseSeconds() > latest->baseSeconds()))
            latest = valid;
    return !latest || (m_beginDate && m_beginDate->baseSeconds() >= latest->baseSeconds());
}

std::shared_ptr<QXReferenceNode> QXTaskNode::successorForTaskRelation(const QXTaskRelationNode& relation) const {
    for (const auto& successor : m_successors)
        if (successor->targetReferenceId() == relation.storedId())
            return successor;
    return nullptr;
}

void QXTaskNode::setSuccessors(const std::vector<std::shared_ptr<QXReferenceNode>>& successors) {
    if (successors == m_successors)
        return;
    registerUndo("_setSuccessors", this, [old = m_successors](QXTaskNode& task) { task.setSuccessors(old); });
    replaceChildren(*this, m_successors, successors);
    notifyPropertyChange("taskSuccessors");
}

bool QXTaskNode::addSuccessor(const std::shared_ptr<QXTaskRelationNode>& relation) {
    if (!relation)
        return false;
    if (successorForTaskRelation(*relation))
        return true;
    registerUndo("_addSuccessor", this, [old = m_successors](QXTaskNode& task) { task.setSuccessors(old); });
    auto reference = std::make_shared<QXReferenceNode>();
    reference->setType(RelationReferenceType);
    reference->setTargetRef("relation:" + relation->uniqueId());
    m_successors.push_back(reference);
    reference->setParentNode(this);
    notifyPropertyChange("taskSuccessors");
    return true;
}

void QXTaskNode::removeSuccessor(const std::shared_ptr<QXTaskRelationNode>& relation) {
    if (relation)
        removeSuccessorByUID(relation->storedId());
}

void QXTaskNode::removeSuccessorByUID(const std::string& identifier) {
    auto it = std::find_if(m_successors.rbegin(), m_successors.rend(),
                           [&](const auto& successor) { return successor->targetReferenceId() == identifier; });
    if (identifier.empty() || it == m_successors.rend())
        return;
    registerUndo("_removeSuccessor", this, [old = m_successors](QXTaskNode& task) { task.setSuccessors(old); });
    auto reference = *it;
    m_successors.erase(std::next(it).base());
    reference->setParentNode(nullptr);
    notifyPropertyChange("taskSuccessors");
}

void QXTaskNode::removeAllSuccessors() {
    setSuccessors({});
}
