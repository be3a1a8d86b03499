#pragma once

#include "model/QXNode.h"
#include "platform/graphics/Color.h"
#include "project/HSTimeSpanTask.h"
#include "utilities/HSDateTime.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QXProjectNode;
class QXReferenceNode;
class QXResourceAssignmentNode;
class QXTaskRelationNode;

// The task of one branch in a project document: dates, duration and its format, constraint, deadline,
// scheduling mode, flags, costs, work, the links to its predecessors and the references to the links of its
// successors. Read and written as the branch's "task" element.
//
// Constraint types: 0 as soon as possible, 1 as late as possible, 2 must start on, 3 must finish on, 4 start no
// earlier than, 5 start no later than, 6 finish no earlier than, 7 finish no later than. Scheduling modes: 0
// fixed units, 1 fixed duration, 2 fixed work. Duration format 21 (or 53) marks a task not yet set up.
class QXTaskNode : public QXNode {
public:
    static constexpr int32_t UnsetDurationFormat = 21;
    // The scheduling engine's answers for a proposed link (0 is valid).
    static constexpr uint64_t LinkMissingPart = 20002;
    static constexpr uint64_t LinkToItself = 20003;
    static constexpr uint64_t LinkExists = 20004;
    static constexpr uint64_t LinkCycle = 20005;
    static constexpr uint64_t LinkSummaryToSubtask = 20006;
    static constexpr uint64_t LinkBeforeProjectStart = 20007;

    QXTaskNode() = default;
    // Copies dates, spans, flags, costs and work; links stay behind in the copy's saved data.
    QXTaskNode(const QXTaskNode& other);
    std::shared_ptr<QXNode> copy() const override;

    static std::shared_ptr<QXTaskNode> withParentXMLElement(QXNode* parent, const platform::XMLElement& element,
                                                            platform::Error* error = nullptr) {
        return readNode<QXTaskNode>(parent, element, error);
    }
    bool readFromXMLElement(QXNode* parent, const platform::XMLElement& element, platform::Error* error) override;
    platform::XMLElement XMLElement() const override { return writtenElement(); }
    void writeXMLElement(platform::XMLWriter& writer, const std::string& name = {}) const override;
    bool isTask() const override { return true; }

    // Values.
    const std::optional<HSDateTime>& beginDate() const { return m_beginDate; }
    const std::optional<HSDateTime>& endDate() const { return m_endDate; }
    int32_t startFormatResolution() const { return m_beginResolution; }
    int32_t endFormatResolution() const { return m_endResolution; }
    const std::optional<HSTimeSpanTask>& duration() const { return m_span; }
    double durationSeconds() const { return m_span ? m_span->duration() : 0; }
    int32_t durationFormat() const { return m_durationFormat; }
    bool active() const { return m_active; }
    bool hidden() const { return m_hidden; }
    const std::optional<std::string>& contact() const { return rareOrNone().contact; }
    const std::optional<HSDateTime>& createDate() const { return rareOrNone().createDate; }
    const std::optional<HSTimeSpanTask>& totalSlack() const { return rareOrNone().totalSlack; }
    int32_t constraintType() const { return m_constraintType; }
    const std::optional<HSDateTime>& constraintDate() const { return rareOrNone().constraintDate; }
    const std::optional<HSDateTime>& deadline() const { return rareOrNone().deadline; }
    int32_t schedulingMode() const { return m_schedulingMode; }
    double cost() const { return m_cost; }
    double remainingCost() const { return m_remainingCost; }
    double actualCost() const { return m_actualCost; }
    const std::optional<HSTimeSpanTask>& work() const { return m_work; }
    const std::optional<HSTimeSpanTask>& remainingWork() const { return m_remainingWork; }
    const std::optional<HSTimeSpanTask>& actualWork() const { return m_actualWork; }
    bool manual() const { return m_manual; }
    bool effortDriven() const { return m_effortDriven; }
    // Calendar time (lowest bit of the format clear) and the estimated flag (0x20).
    bool elapsed() const { return (m_durationFormat & 1) == 0; }
    bool estimated() const { return (m_durationFormat & 0x20) != 0; }
    // The format is one of the elapsed units (4, 6, 8, 10, 12, 20, with or without 0x20).
    bool isStrictlyElapsed() const;
    // Finish minus start in seconds; none when either is missing or the finish lies before the start.
    std::optional<double> span() const;
    bool summary() const;
    bool isSummary() const { return summary(); }
    bool isMilestone() const { return durationSeconds() == 0 && m_span.has_value() && !summary(); }
    bool isCritical() const { return !totalSlack() || totalSlack()->duration() <= 0; }
    bool isStandard() const { return !summary() && !isMilestone(); }
    // Children of kinds this node does not know, kept as read and written back.
    const std::vector<platform::XMLElement>& otherElements() const { return rareOrNone().otherElements; }

    // Plain setters: unchanged values do nothing; changes record undo and notify.
    void setStartFormatResolution(int32_t resolution);
    void setEndFormatResolution(int32_t resolution);
    void setCreateDate(const std::optional<HSDateTime>& date);
    void setTotalSlack(const std::optional<HSTimeSpanTask>& slack);
    void setDeadline(const std::optional<HSDateTime>& date);
    void setContact(const std::optional<std::string>& contact);
    void setConstraintType(int32_t type);
    void setDurationFormat(int32_t format);
    // Mode 2 makes the task effort driven too. Other values than 0 to 2 are refused.
    void setSchedulingMode(int32_t mode);
    void setActive(bool active);
    void setHidden(bool hidden);
    void setManual(bool manual);
    void setEffortDriven(bool effortDriven);
    void setCost(double cost);
    void setRemainingCost(double cost);
    void setActualCost(double cost);
    void setRemainingWork(const std::optional<HSTimeSpanTask>& work);
    void setActualWork(const std::optional<HSTimeSpanTask>& work);
    // In place, without undo or notification.
    void setEstimated(bool estimated);

    // What planning writes into a summary in place of the task's own values.
    struct Schedule {
        std::optional<HSDateTime> beginDate;
        std::optional<HSDateTime> endDate;
        std::optional<HSTimeSpanTask> span;
        int32_t durationFormat = 0;
        int32_t constraintType = 0;
        std::optional<HSDateTime> constraintDate;
        std::optional<HSTimeSpanTask> totalSlack;
        bool manual = false;
        double cost = 0;
        double remainingCost = 0;
        double actualCost = 0;
        std::optional<HSTimeSpanTask> work;
        std::optional<HSTimeSpanTask> remainingWork;
        std::optional<HSTimeSpanTask> actualWork;
        bool operator==(const Schedule&) const = default;
    };
    Schedule schedule() const;
    // Stores the values as they are, recording the replaced ones for undo, and notifies each one that changed.
    void setSchedule(const Schedule& schedule);

    // Dates, duration and constraint (QXTaskNode+Dates.cpp). The evaluating forms keep start, finish and
    // duration consistent on the project calendar and pin the task with a constraint; the others only store.
    void setBeginDate(const std::optional<HSDateTime>& date, bool evaluate = true);
    void setBeginDateWithoutEvaluate(const std::optional<HSDateTime>& date) { setBeginDate(date, false); }
    // A finish before the start is clamped to the start.
    void setEndDate(const std::optional<HSDateTime>& date, bool evaluate = true);
    void setEndDateWithoutEvaluate(const std::optional<HSDateTime>& date) { setEndDate(date, false); }
    void setDuration(const std::optional<HSTimeSpanTask>& span, bool evaluate = true);
    void setDurationWithoutEvaluation(const std::optional<HSTimeSpanTask>& span) { setDuration(span, false); }
    // With initialize the date's day at the project's default start or finish time, by constraint type.
    void setConstraintDate(const std::optional<HSDateTime>& date, bool initialize = false);
    void setMilestone(bool milestone);
    void updateConstraint() { updateConstraintUseNewStart(true); }
    void updateConstraintUseNewStart(bool newStart);
    std::optional<HSDateTime> taskBeginDate(const HSDateTime& finish, const HSTimeSpanTask& span, bool elapsed);
    std::optional<HSDateTime> taskFinishDate(const HSDateTime& start, const HSTimeSpanTask& span, bool elapsed);
    void updateDuration(bool undoable);
    void updateTask(bool useResourceCalendars = false);
    void checkAndCorrectEndDate();
    void checkAndCorrectBeginDate();
    // Asked before a start is moved before the project start; false abandons the change. Answers yes until
    // the window subsystem installs its alert.
    static std::function<bool()>& confirmMoveBeforeProjectStart();

    // Links and successors (QXTaskNode+Links.cpp).
    const std::vector<std::shared_ptr<QXTaskRelationNode>>& relations() const { return m_relations; }
    std::shared_ptr<QXTaskRelationNode> taskRelationForId(const std::string& identifier) const;
    void setTaskRelations(const std::vector<std::shared_ptr<QXTaskRelationNode>>& relations);
    void addTaskRelation(const std::shared_ptr<QXTaskRelationNode>& relation);
    void removeTaskRelations(const std::vector<std::shared_ptr<QXTaskRelationNode>>& relations);
    void removeTaskRelation(const std::shared_ptr<QXTaskRelationNode>& relation);
    void removeAllTaskRelation();
    // A new finish-to-start (or given type) link from the predecessor; null with the refusal's reason when the
    // scheduling engine refuses it.
    std::shared_ptr<QXTaskRelationNode> addPredecessorTask(const std::shared_ptr<QXTaskNode>& predecessor,
                                                           int32_t linkType, platform::Error* error = nullptr);
    std::shared_ptr<QXTaskRelationNode> addPredecessorTask(const std::shared_ptr<QXTaskNode>& predecessor,
                                                           platform::Error* error = nullptr) {
        return addPredecessorTask(predecessor, 1, error);
    }
    // The failure reason of a validation answer.
    static std::string reasonForLinkValidation(uint64_t code);
    // The scheduling engine's validation of a link from the predecessor to the successor, installed by the
    // engine. Without it only a link of a task to itself (20003) or a second link between the same tasks (20004)
    // is refused.
    using LinkValidator = std::function<uint64_t(const QXTaskNode& predecessor, const QXTaskNode& successor)>;
    static LinkValidator& linkValidator();
    bool isLinksEnforced() const;

    const std::vector<std::shared_ptr<QXReferenceNode>>& successors() const { return m_successors; }
    std::shared_ptr<QXReferenceNode> successorForTaskRelation(const QXTaskRelationNode& relation) const;
    void setSuccessors(const std::vector<std::shared_ptr<QXReferenceNode>>& successors);
    bool addSuccessor(const std::shared_ptr<QXTaskRelationNode>& relation);
    void removeSuccessor(const std::shared_ptr<QXTaskRelationNode>& relation);
    void removeSuccessorByUID(const std::string& identifier);
    void removeAllSuccessors();

    // Resource assignments, work and costs (QXTaskNode+Resources.cpp).
    const std::vector<std::shared_ptr<QXResourceAssignmentNode>>& assignments() const { return m_assignments; }
    std::shared_ptr<QXResourceAssignmentNode> resourceAssignmentForResource(const std::string& identifier) const;
    std::shared_ptr<QXResourceAssignmentNode> resourceAssignmentForId(const std::string& identifier) const;
    std::vector<std::shared_ptr<QXResourceAssignmentNode>> resourceAssignmentsByType(int32_t type) const;
    void setResourceAssignments(const std::vector<std::shared_ptr<QXResourceAssignmentNode>>& assignments);
    // The assignment of the resource, made when there is none; a work resource's work spans the task.
    std::shared_ptr<QXResourceAssignmentNode> addResourceAssignmentForResource(const std::string& identifier);
    void removeResourceAssignmentForResource(const std::string& identifier);
    void removeResourceAssignment(const std::shared_ptr<QXResourceAssignmentNode>& assignment);
    void removeResourceAssignments(const std::vector<std::shared_ptr<QXResourceAssignmentNode>>& assignments);
    // The assignment for a resource reference of the branch, made without undo when there is none.
    std::shared_ptr<QXResourceAssignmentNode> getResourceAssignment(const std::shared_ptr<QXReferenceNode>& reference);
    // With evaluate the work is spread over the work assignments as the scheduling mode says. False when the
    // change is refused: in fixed duration a task without duration has no units to give its assignments.
    bool setWork(const std::optional<HSTimeSpanTask>& work, bool evaluate = true);
    bool setWorkDuration(double seconds, bool evaluate = true);
    double workDuration() const { return m_work ? m_work->duration() : 0; }
    double remainingWorkDuration() const { return m_remainingWork ? m_remainingWork->duration() : 0; }
    double actualWorkDuration() const { return m_actualWork ? m_actualWork->duration() : 0; }
    // Recomputes the assignments' work (all of them with recompute) and the task's totals; true when a task
    // value changed.
    bool updateResourceAssignments(bool recompute, bool durationChanged);
    // Costs of the assignments from the resources' rates, and the task's totals; true when a task cost changed.
    bool updateCost();
    // updateCost on the task of every branch, children before their parents.
    static void updateCostsOfDocument(QXDocumentNode& document);
    // The costs of the given tasks, each after the tasks below it.
    static void updateCostsOfTasks(const std::vector<QXTaskNode*>& childrenFirst);
    // The task's work from its work assignments and child tasks, in place; true when it changed.
    bool storeWorkTotals();
    void notifiedOfResourceAssignmentNodeDidChangeProperty(QXResourceAssignmentNode* assignment,
                                                           const std::string& key) override;
    // The assignments follow the branch's resources and its completion.
    void notifiedOfBranchNodeDidChangeProperty(QXBranchNode* branch, const std::string& key) override;

    // The document's project node; null outside a project document.
    std::shared_ptr<QXProjectNode> project() const;

    void attachToDocumentNode(QXDocumentNode* document) override;
    void detachFromDocumentNode() override;
    void detachChildNode(QXNode* child) override;
    QXSavedData dependedResources() const override;
    void notifyPropertyChange(const std::string& key);

    // Bar appearance in the task's own style (QXTaskNode+Style.cpp): the keys of the task's kind (summary, else
    // milestone, else standard). A milestone has no border corner width here (0, and setting does nothing);
    // the corner width forwards for every kind. Without a document the getters answer the fallbacks.
    std::optional<platform::Color> taskBorderColor();
    void setTaskBorderColor(const std::optional<platform::Color>& value);
    std::optional<platform::Color> taskCompletionColor();
    void setTaskCompletionColor(const std::optional<platform::Color>& value);
    std::optional<platform::Color> taskFillColor();
    void setTaskFillColor(const std::optional<platform::Color>& value);
    std::optional<platform::Color> taskFillColorAlt();
    void setTaskFillColorAlt(const std::optional<platform::Color>& value);
    std::optional<platform::Color> taskInnerborderColor();
    void setTaskInnerborderColor(const std::optional<platform::Color>& value);
    float taskBorderCornerHeight();
    void setTaskBorderCornerHeight(float value);
    float taskBorderCornerWidth();
    void setTaskBorderCornerWidth(float value);
    float taskCornerWidth();
    void setTaskCornerWidth(float value);
    float taskBorderWidth();
    void setTaskBorderWidth(float value);
    float taskInnerBorderWidth();
    void setTaskInnerBorderWidth(float value);
    float taskBarHeight();
    void setTaskBarHeight(float value);
    float taskCompletionHeight();
    void setTaskCompletionHeight(float value);
    float taskCompletionYPos();
    void setTaskCompletionYPos(float value);
    int64_t taskBorderDash();
    void setTaskBorderDash(int64_t value);
    int32_t taskFillMode();
    void setTaskFillMode(int32_t value);
    int32_t taskFillType();
    void setTaskFillType(int32_t value);
    int64_t taskBorderType();
    void setTaskBorderType(int64_t value);
    std::optional<platform::Color> taskResourceColor();
    void setTaskResourceColor(const std::optional<platform::Color>& value);
    std::optional<platform::Color> taskTextColor();
    void setTaskTextColor(const std::optional<platform::Color>& value);
    bool taskShowResources();
    void setTaskShowResources(bool value);
    bool taskShowTaskName();
    void setTaskShowTaskName(bool value);

private:
    void setDefaults();
    template <class Value, class Setter>
    void change(Value& field, const Value& value, const char* undoName, const char* key, Setter setter);
    void updateConstraintTo(int32_t type, const std::optional<HSDateTime>& date);
    void observeAssignments(bool observe);
    // Assignment upkeep when the duration changes, by scheduling mode; false when the change is refused.
    bool durationMayChange(double newSeconds) const;
    // storeWorkTotals on this task and its summary tasks.
    void rollUpWork();
    void updateAssignmentsForDuration(const std::optional<HSTimeSpanTask>& oldSpan);
    // The date that the work assignments' own calendars give (the last one decides); none without them.
    std::optional<HSDateTime> resourceCalendarDate(const HSDateTime& from, bool backwards, bool elapsed);

    // What few tasks hold, kept apart so that every other task stays small.
    struct Rare {
        std::optional<HSDateTime> createDate;
        std::optional<HSDateTime> constraintDate;
        std::optional<HSDateTime> deadline;
        std::optional<HSTimeSpanTask> totalSlack;
        std::optional<std::string> contact;
        std::vector<platform::XMLElement> otherElements;
    };
    Rare& rare();
    const Rare& rareOrNone() const;
    // Stores the value, making the rare part only for a value.
    template <class Value> void setRare(std::optional<Value> Rare::*field, const std::optional<Value>& value) {
        if (value || m_rare)
            rare().*field = value;
    }

    bool m_active = true;
    int32_t m_beginResolution = 2;
    int32_t m_endResolution = 2;
    std::optional<HSDateTime> m_beginDate;
    std::optional<HSDateTime> m_endDate;
    std::optional<HSTimeSpanTask> m_span;
    int32_t m_constraintType = 0;
    bool m_hidden = false;
    int32_t m_schedulingMode = 0;
    double m_cost = 0;
    double m_remainingCost = 0;
    double m_actualCost = 0;
    bool m_manual = false;
    bool m_effortDriven = false;
    int32_t m_durationFormat = 0;
    std::optional<HSTimeSpanTask> m_work;
    std::optional<HSTimeSpanTask> m_remainingWork;
    std::optional<HSTimeSpanTask> m_actualWork;
    std::vector<std::shared_ptr<QXTaskRelationNode>> m_relations;
    std::vector<std::shared_ptr<QXReferenceNode>> m_successors;
    std::vector<std::shared_ptr<QXResourceAssignmentNode>> m_assignments;
    std::unique_ptr<Rare> m_rare;
    bool m_inResourceAssignmentNodeChangeHandler = false;
};
