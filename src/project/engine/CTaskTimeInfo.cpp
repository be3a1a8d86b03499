#include "project/engine/CTaskTimeInfo.h"

#include "model/QXBranchNode.h"
#include "project/QXTaskNode.h"
#include "project/QXTaskRelationNode.h"
#include "project/engine/CBaseNode.h"
#include "project/engine/CQxBaseDocument.h"
#include "project/engine/CTaskRelation.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

std::optional<HSDateTime> engineDate(double seconds) {
    if (seconds < 1)
        return std::nullopt;
    return HSDateTime::dateTimeWithBaseSeconds(static_cast<int64_t>(seconds));
}

double engineSeconds(const std::optional<HSDateTime>& date) {
    return date ? static_cast<double>(date->baseSeconds()) : 0;
}

CTaskTimeInfo::CTaskTimeInfo(std::shared_ptr<QXTaskNode> task, CChildOwnerBase* owner)
    : CChildOwnerBase(std::move(task), owner) {}

CTaskTimeInfo::~CTaskTimeInfo() {
    if (CQxBaseDocument* document = GetQxBaseDocument())
        document->SetNeedUpdate();
    for (CTaskRelation* link : std::vector(m_successors))
        link->forgetPredecessor();
    for (CTaskRelation* link : std::exchange(m_predecessors, {}))
        delete link;
}

QXTaskNode& CTaskTimeInfo::task() const {
    return static_cast<QXTaskNode&>(*getNode());
}

CBaseNode* CTaskTimeInfo::branchNode() const {
    return dynamic_cast<CBaseNode*>(GetOwner());
}

void CTaskTimeInfo::Initialize(CPOM& pom) {
    CPersistentObject::Initialize(pom);
    GetQxBaseDocument()->SetNeedUpdate();
    // A task new to the engine counts as changed: its summary values are recomputed at the next run.
    MakeDirty(TaskChanged);
    for (const auto& relation : task().relations())
        if (auto* link = dynamic_cast<CTaskRelation*>(pom.createWrapper(relation, this)))
            m_predecessors.push_back(link);
}

void CTaskTimeInfo::addSuccessor(CTaskRelation* link) {
    if (std::find(m_successors.begin(), m_successors.end(), link) == m_successors.end())
        m_successors.push_back(link);
}

void CTaskTimeInfo::removeSuccessor(CTaskRelation* link) {
    std::erase(m_successors, link);
}

bool CTaskTimeInfo::RemoveChild(CPersistentObject* child) {
    auto found = std::find(m_predecessors.begin(), m_predecessors.end(), child);
    if (found == m_predecessors.end())
        return false;
    m_predecessors.erase(found);
    GetQxBaseDocument()->SetNeedUpdate();
    return true;
}

void CTaskTimeInfo::onRelationsChanged() {
    if (!GetPOM())
        return;
    std::unordered_map<const QXNode*, CTaskRelation*> existing;
    for (CTaskRelation* link : m_predecessors)
        existing[link->getNode()] = link;
    std::vector<CTaskRelation*> result;
    for (const auto& relation : task().relations()) {
        if (auto found = existing.find(relation.get()); found != existing.end()) {
            result.push_back(found->second);
            existing.erase(found);
        } else if (auto* link = dynamic_cast<CTaskRelation*>(GetPOM()->createWrapper(relation, this))) {
            result.push_back(link);
        }
    }
    for (CTaskRelation* link : m_predecessors)
        if (existing.contains(link->getNode()))
            delete link;
    m_predecessors = std::move(result);
    GetQxBaseDocument()->SetNeedUpdate();
}

void CTaskTimeInfo::setDirty(const std::string& property) {
    static const char* const scheduling[] = {"duration", "constraintType", "constraintDate", "deadline",      "manual",
                                             "active",   "durationFormat", "taskRelations",  "taskSuccessors"};
    if (std::find(std::begin(scheduling), std::end(scheduling), property) != std::end(scheduling))
        MakeDirty(TaskChanged);
    if (property == "duration")
        MakeDirty(DurationChanged);
    else if (property == "work")
        MakeDirty(WorkChanged);
    else if (property == "cost")
        MakeDirty(CostChanged);
    else if (property == "constraintType")
        Update(ConstraintChanged);
    SetDirty();
    if (CBaseNode* branch = branchNode())
        branch->onTaskBecomeDirty();
}

void CTaskTimeInfo::Update(uint32_t type) {
    // A task that carries the bits already has passed them on.
    if (!MakeDirty(type) || m_relationUpdating)
        return;
    m_relationUpdating = true;
    for (CTaskRelation* link : m_predecessors)
        link->Update(ConstraintChanged);
    for (CTaskRelation* link : std::vector(m_successors))
        link->Update(ConstraintChanged);
    if (CBaseNode* branch = branchNode())
        branch->onTaskBecomeDirty();
    m_relationUpdating = false;
}

double CTaskTimeInfo::GetStartTime() const {
    return engineSeconds(task().beginDate());
}

double CTaskTimeInfo::GetEndTime() const {
    return engineSeconds(task().endDate());
}

void CTaskTimeInfo::SetStartTime(double seconds) {
    task().setBeginDate(engineDate(seconds), false);
}

void CTaskTimeInfo::SetEndTime(double seconds) {
    task().setEndDate(engineDate(seconds), false);
}

double CTaskTimeInfo::GetDuration() const {
    return task().durationSeconds();
}

bool CTaskTimeInfo::IsElapsed() const {
    return task().isStrictlyElapsed();
}

bool CTaskTimeInfo::IsSummary() const {
    return task().summary();
}

bool CTaskTimeInfo::IsMilestone() const {
    return !IsSummary() && GetDuration() == 0;
}

bool CTaskTimeInfo::GetActive() const {
    return task().active();
}

int32_t CTaskTimeInfo::GetConstraintType() const {
    return task().constraintType();
}

double CTaskTimeInfo::GetConstraintDate() const {
    return engineSeconds(task().constraintDate());
}

int32_t CTaskTimeInfo::GetDurationFormat() const {
    return task().durationFormat();
}

double CTaskTimeInfo::GetTotalSlack() const {
    const auto& slack = task().totalSlack();
    return slack ? slack->duration() : 0;
}

void CTaskTimeInfo::SetTotalSlack(double seconds) {
    const auto& slack = task().totalSlack();
    if (!slack || slack->duration() != seconds)
        task().setTotalSlack(HSTimeSpanTask(seconds));
}

double CTaskTimeInfo::GetTaskFinishDate(double start) const {
    auto date = engineDate(start);
    return date ? engineSeconds(task().taskFinishDate(*date, HSTimeSpanTask(GetDuration()), IsElapsed())) : 0;
}

double CTaskTimeInfo::GetTaskStartDate(double finish) const {
    auto date = engineDate(finish);
    return date ? engineSeconds(task().taskBeginDate(*date, HSTimeSpanTask(GetDuration()), IsElapsed())) : 0;
}

std::string CTaskTimeInfo::title() const {
    if (CBaseNode* branch = branchNode())
        return branch->branch().title();
    return task().uniqueId();
}
