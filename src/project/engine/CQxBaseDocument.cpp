/*
 * Connects the document's nodes to the planning engine. One observer receives the change signals,
 * finds the shadow object concerned, and first records how far the change reaches (structure,
 * single task or full plan), then marks the object dirty so that an update follows. The document
 * owns the root shadow nodes, the project wrapper and a time type made on first request. It also
 * clears the dirty flags and settles links that a summary cannot keep.
 */
#include "project/engine/CQxBaseDocument.h"

#include "model/QXBranchNode.h"
#include "model/QXDocumentNode.h"
#include "model/QXReferenceNode.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Format.h"
#include "project/QXProjectNode.h"
#include "project/QXTaskNode.h"
#include "project/QXTaskRelationNode.h"
#include "project/QXTaskResourceNode.h"
#include "project/engine/CBaseNode.h"
#include "project/engine/CProjectBase.h"
#include "project/engine/CTaskRelation.h"
#include "project/engine/CTaskTimeInfo.h"
#include "project/engine/CTimeTypeProjectManagement.h"
#include "utilities/HSBroadcaster.h"

#include <algorithm>

// Hands every change the engine cares about to the shadow object of the node that sent it. Shadow objects
// are found through the registry, so a change of a node whose object is gone reaches nothing.
class CQxBaseDocument::NotifyWrapper : public HSObserver {
public:
    // The broadcaster is handed a shared pointer, so the observer may outlast the document. After
    // detach the handlers find a null pointer and do nothing.
    explicit NotifyWrapper(CQxBaseDocument& document) : m_document(&document) {}
    void detach() { m_document = nullptr; }

    void notifiedOfDocumentNodeDidChangeProperty(QXDocumentNode*, const std::string& property) override {
        if (m_document && property == "rootBranches") {
            m_document->structureChanged();
            m_document->onRootBranchListChanged();
        }
    }
    void notifiedOfBranchNodeDidChangeProperty(QXBranchNode* node, const std::string& property) override {
        auto* wrapper = m_document ? dynamic_cast<CBaseNode*>(m_document->objectForNode(node)) : nullptr;
        if (!wrapper)
            return;
        // A replaced task's wrapper leaves the registry and a new one enters it: that counts already.
        if (property == "branches")
            m_document->structureChanged();
        if (property == "branches")
            wrapper->onBranchListChanged();
        else if (property == "task")
            wrapper->onTaskChanged();
        else if (property == "beginDate" || property == "endDate" || property == "complete" ||
                 property == "taskResourceReferences") {
            // A branch with a task is noted by itself, which leaves a limited replan possible.
            // Without a task there is nothing to note, so the next run has to place everything.
            if (CTaskTimeInfo* task = wrapper->GetTimeInfo())
                m_document->noteTaskChanged(task);
            else
                m_document->requireFullPlan();
            wrapper->SetDirty();
        }
    }
    void notifiedOfTaskNodeDidChangeProperty(QXTaskNode* node, const std::string& property) override {
        CTaskTimeInfo* task = m_document ? m_document->taskForNode(node) : nullptr;
        if (!task)
            return;
        // Links decide the execution order, so a change at either end of one makes the kept order
        // stale. Other task properties leave the order alone and only note the task.
        if (property == "taskRelations" || property == "taskSuccessors")
            m_document->structureChanged();
        if (property == "taskRelations")
            task->onRelationsChanged();
        m_document->noteTaskChanged(task);
        task->setDirty(property);
    }
    void notifiedOfTaskRelationNodeDidChangeProperty(QXTaskRelationNode* node, const std::string& property) override {
        auto* link = m_document ? dynamic_cast<CTaskRelation*>(m_document->objectForNode(node)) : nullptr;
        if (!link)
            return;
        // A new predecessor or link type counts as a structure change, while a new linkDuration
        // does not: changing a lag from one day to two keeps the order and only notes the
        // successor.
        if (property == "predecessorTask" || property == "linkType")
            m_document->structureChanged();
        // Only predecessorTask, linkDuration and linkType get past this chain; any other property
        // returns before a task is noted.
        if (property == "predecessorTask")
            link->forgetPredecessor();
        else if (property != "linkDuration" && property != "linkType")
            return;
        // A link is planned through its successor, so that task is the one noted and marked. A
        // link without a successor marks nothing.
        if (CTaskTimeInfo* task = link->GetSuccessorTask()) {
            m_document->noteTaskChanged(task);
            task->setDirty(property);
        }
    }
    void notifiedOfProjectNodeDidChangeProperty(QXProjectNode* node, const std::string& property) override {
        // The project properties that enter into planning. A change of any other one is ignored
        // here.
        static const char* const planned[] = {"defaultFinishTime", "projectStartDate",   "projectFinishDate",
                                              "workingTimePerDay", "workingTimePerWeek", "workingDaysPerMonth",
                                              "weekStartDay",      "scheduleFromStart",  "exceptionDays",
                                              "defaultDays",       "calendars"};
        if (m_document && m_document->GetProject() && &m_document->GetProject()->project() == node &&
            std::find(std::begin(planned), std::end(planned), property) != std::end(planned)) {
            m_document->requireFullPlan();
            m_document->GetProject()->SetPmDirty();
        }
    }
    void notifiedOfCalendarNodeDidChangeProperty(QXCalendarNode* node, const std::string& property) override {
        if (!m_document || !m_document->GetProject() || (property != "defaultDays" && property != "exceptionDays"))
            return;
        m_document->requireFullPlan();
        // The project's own calendar marks the project dirty. Any other calendar matters through
        // the resources that use it, so the branches assigned to those are looked up instead.
        if (&m_document->GetProject()->calendar() == node)
            m_document->GetProject()->SetPmDirty();
        else
            m_document->onResourceCalendarChanged(node, nullptr);
    }
    void notifiedOfTaskResourceNodeDidChangeProperty(QXTaskResourceNode* node, const std::string& property) override {
        // Here the resource has switched calendars, so it is passed itself and the calendar
        // argument stays null.
        if (m_document && property == "calendar") {
            m_document->requireFullPlan();
            m_document->onResourceCalendarChanged(nullptr, node);
        }
    }

    // Days and working times change the arithmetic of the calendar that holds them.
    void notifiedOfWeekDayNodeDidChangeProperty(QXWeekDayNode*, const std::string&) override { calendarChanged(); }
    void notifiedOfWorkingTimeNodeDidChangeProperty(QXWorkingTimeNode*, const std::string&) override {
        calendarChanged();
    }

private:
    // The signalling day or working time is not traced back to its calendar, so each such change
    // asks for a full plan and marks the project, whichever calendar holds it.
    void calendarChanged() {
        if (m_document)
            m_document->requireFullPlan();
        if (m_document && m_document->GetProject())
            m_document->GetProject()->SetPmDirty();
    }

    CQxBaseDocument* m_document;
};

// Returns a reference to one handler shared by all documents, so a caller can assign its own
// question. Until then the answer is Remove, without asking anyone.
CQxBaseDocument::SummaryLinkQuestion& CQxBaseDocument::summaryLinkQuestion() {
    static SummaryLinkQuestion question = [](const std::string&, const std::string&) {
        return SummaryLinkAnswer::Remove;
    };
    return question;
}

// The engine base only stores the reference it gets here, so passing the unfinished document is
// fine. The project wrapper is made before the shadow nodes, which receive this document, and the
// observer is added last, so it hears nothing while the tree is being built.
CQxBaseDocument::CQxBaseDocument(QXDocumentNode& document, QXEUpdater* updater)
    : CPOM(document), CPmEngine(*this), m_updater(updater) {
    if (auto project = document.project())
        m_project = std::make_unique<CProjectBase>(project, *this);
    CBaseNode::followChildren(m_rootNodes, document.rootBranches(), *this, nullptr);
    m_notifyWrapper = std::make_shared<NotifyWrapper>(*this);
    if (HSBroadcaster* broadcaster = document.observers())
        broadcaster->addObserver(m_notifyWrapper);
}

CQxBaseDocument::~CQxBaseDocument() {
    m_notifyWrapper->detach();
    if (HSBroadcaster* broadcaster = getDocument().observers())
        broadcaster->removeObserver(m_notifyWrapper.get());
    // Nothing is signalled while the tree goes.
    m_updater = nullptr;
    // The list is emptied before the first delete, so code running during the deletes sees no
    // half-destroyed roots. The project and the time type are released only after the nodes.
    for (CBaseNode* node : std::exchange(m_rootNodes, {}))
        delete node;
    m_project.reset();
    m_timeType.reset();
}

namespace {

// Task management: branches carry tasks that are not planned as a project.
constexpr int32_t TaskManagementTimeScale = 5;

} // namespace

// Made on first request and then returned without looking at the time scale again. A null answer
// is not kept, so a later call tries again once the scale or the project allows it.
CTimeType* CQxBaseDocument::GetTimeType() {
    if (m_timeType)
        return m_timeType.get();
    QXDocumentNode& document = getDocument();
    const auto type = document.timeScaleType();
    if (type != QXDocumentNode::ProjectManagementTimeScale && type != TaskManagementTimeScale)
        return nullptr;
    // A task-management document may have no project node: it then has no time type either.
    auto project = std::static_pointer_cast<QXProjectNode>(document.project());
    if (!project)
        return nullptr;
    if (type == QXDocumentNode::ProjectManagementTimeScale)
        m_timeType = std::make_unique<CTimeTypeProjectManagement>(project, *this);
    else
        m_timeType = std::make_unique<CTimeTypeTaskManagement>(project, *this);
    return m_timeType.get();
}

// The mask has all 32 bits set, so every flag is cleared. With a current order the tasks and their
// predecessor links are reached directly; otherwise the whole registry is walked and each object
// tested by a cast.
void CQxBaseDocument::ClearDirtyFlag() {
    // The order holds every task, and every link is one of its successor's.
    if (const auto* order = currentOrder()) {
        for (CTaskTimeInfo* task : *order) {
            task->ClearDirtyFlag(0xFFFFFFFF);
            for (CTaskRelation* link : task->GetPredecessors())
                link->ClearDirtyFlag(0xFFFFFFFF);
        }
        return;
    }
    for (const auto& [identifier, object] : objects())
        if (auto* dirty = dynamic_cast<IZvBase*>(object))
            dirty->ClearDirtyFlag(0xFFFFFFFF);
}

void CQxBaseDocument::onRootBranchListChanged() {
    CBaseNode::followChildren(m_rootNodes, getDocument().rootBranches(), *this, nullptr);
    SetDirty();
}

// Callers pass either a calendar or a resource and null for the other. Branches assigned to a
// matching resource are marked dirty.
void CQxBaseDocument::onResourceCalendarChanged(const QXCalendarNode* calendar, const QXTaskResourceNode* resource) {
    requireFullPlan();
    QXDocumentNode& document = getDocument();
    for (CBaseNode* node : GetObjectsByClassTypeT<CBaseNode>())
        for (const auto& reference : node->branch().taskResourceReferences()) {
            auto used = document.taskResourceForId(reference->targetReferenceId());
            // The calendar is tested for null first because a resource without a calendar would
            // otherwise match a null argument. A null resource cannot match, since used is known
            // to be set.
            if (used && (used.get() == resource || (calendar && used->calendar().get() == calendar))) {
                node->SetDirty();
                // One match is enough: a branch with three affected resources is marked once.
                break;
            }
        }
}

// Without an updater this does nothing, which the destructor relies on when it clears the pointer.
void CQxBaseDocument::SetDirty() {
    if (m_updater)
        m_updater->objectStateIsChanged(&getDocument());
}

// Returns true when the link stays with a converted type, and false when it should go. It does not
// delete the link itself, so the caller has to act on false.
bool CQxBaseDocument::ResolveInvalidPredecessorLinkToSummary(CTaskRelation* link) {
    CTaskTimeInfo* predecessor = link->GetPredecessorTask();
    CTaskTimeInfo* successor = link->GetSuccessorTask();
    // A link with a missing end still gets a title, with an empty name in that place.
    const std::string title =
        platform::format(platform::localizedString("Task %s is linked to %s with a %s relationship.").c_str(),
                         predecessor ? predecessor->title().c_str() : "", successor ? successor->title().c_str() : "",
                         QXTaskRelationNode::stringFromLinkType(link->GetLinkType()).c_str());
    const std::string message = platform::localizedString(
        "A summary task can only be linked to its predecessors with a 'Finish to Start' or 'Start to Start' "
        "relationship.");
    switch (summaryLinkQuestion()(title, message)) {
    case SummaryLinkAnswer::ConvertToFinishStart:
        link->relation().setLinkType(QXTaskRelationNode::FinishToStart);
        return true;
    case SummaryLinkAnswer::ConvertToStartStart:
        link->relation().setLinkType(QXTaskRelationNode::StartToStart);
        return true;
    case SummaryLinkAnswer::Remove:
        break;
    }
    return false;
}
