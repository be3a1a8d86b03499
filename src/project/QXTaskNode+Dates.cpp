// A task's start, finish and duration kept consistent on the project calendar, the constraint that pins a
// moved task, and the set-up of a new task from the project defaults.
#include "project/QXTaskNode.h"

#include "model/QXBranchNode.h"
#include "model/QXDocumentNode.h"
#include "model/QXStyleNode.h"
#include "platform/foundation/Log.h"
#include "project/QXProjectNode.h"
#include "project/QXTaskHelper.h"

#include <cmath>

namespace {

bool sameDate(const std::optional<HSDateTime>& a, const std::optional<HSDateTime>& b) {
    return a.has_value() == b.has_value() && (!a || a->isEqual(*b));
}

bool before(const std::optional<HSDateTime>& a, const std::optional<HSDateTime>& b) {
    return a && b && a->baseSeconds() < b->baseSeconds();
}

bool isStartConstraint(int32_t type) {
    return type == 0 || type == 1 || type == 2 || type == 4 || type == 5;
}

} // namespace

std::function<bool()>& QXTaskNode::confirmMoveBeforeProjectStart() {
    static std::function<bool()> confirm = [] { return true; };
    return confirm;
}

void QXTaskNode::setBeginDate(const std::optional<HSDateTime>& date, bool evaluate) {
    if ((evaluate && summary()) || !date || sameDate(date, m_beginDate))
        return;
    QXDocumentNode* document = documentNode();
    if (!document)
        return;
    auto node = evaluate ? project() : nullptr;
    if (node && node->scheduleFromStart() && m_constraintType == 0 && !document->loading() &&
        before(node->findNearestWorkingDay(*date, true, 2), node->projectStartDate()) &&
        !before(m_beginDate, node->projectStartDate()) && !confirmMoveBeforeProjectStart()())
        return;
    registerUndo("_Task Date", this, [old = m_beginDate](QXTaskNode& task) { task.setBeginDateWithoutEvaluate(old); });
    m_beginDate = date;
    notifyPropertyChange("beginDate");
    if (!node)
        return;
    if (auto finish = taskFinishDate(*m_beginDate, m_span.value_or(HSTimeSpanTask(0)), isStrictlyElapsed()))
        setEndDate(finish, false);
    updateConstraint();
}

void QXTaskNode::setEndDate(const std::optional<HSDateTime>& date, bool evaluate) {
    if ((evaluate && summary()) || sameDate(date, m_endDate))
        return;
    if (!documentNode())
        return;
    registerUndo("_Task Date", this, [old = m_endDate](QXTaskNode& task) { task.setEndDateWithoutEvaluate(old); });
    m_endDate = date;
    notifyPropertyChange("endDate");
    auto node = evaluate ? project() : nullptr;
    if (!node || !m_endDate)
        return;
    if (auto start = taskBeginDate(*m_endDate, m_span.value_or(HSTimeSpanTask(0)), isStrictlyElapsed()))
        setBeginDate(start, false);
    updateConstraintUseNewStart(false);
}

void QXTaskNode::setDuration(const std::optional<HSTimeSpanTask>& span, bool evaluate) {
    const double seconds = span ? span->duration() : 0;
    if (seconds == durationSeconds() && span.has_value() == m_span.has_value())
        return;
    if (evaluate && !durationMayChange(seconds))
        return;
    const std::optional<HSTimeSpanTask> oldSpan = m_span;
    registerUndo("_Task Duration", this,
                 [old = m_span ? std::optional(m_span->duration()) : std::nullopt](QXTaskNode& task) {
                     task.setDurationWithoutEvaluation(old ? std::optional(HSTimeSpanTask(*old)) : std::nullopt);
                 });
    m_span = span;
    if (evaluate) {
        // A duration entered is no estimate any more; undo brings the estimate back.
        if (estimated())
            setDurationFormat(m_durationFormat & ~0x20);
        updateTask(false);
        bool clamped = false;
        if (m_endDate && m_endDate->baseSeconds() == HSDateTime::maxTaskTime()) {
            updateDuration(false);
            clamped = true;
        }
        if (clamped || std::fabs(durationSeconds() - (oldSpan ? oldSpan->duration() : 0)) >= 1e-6)
            updateAssignmentsForDuration(oldSpan);
    }
    // Every stored and undoable change is announced, however small.
    notifyPropertyChange("duration");
}

void QXTaskNode::setConstraintDate(const std::optional<HSDateTime>& date, bool initialize) {
    if (sameDate(date, constraintDate()))
        return;
    std::optional<HSDateTime> value = date;
    if (initialize && date) {
        int64_t seconds = date->totalDays() * 86400;
        if (auto node = project(); node && m_constraintType >= 0 && m_constraintType <= 7)
            seconds += secondsOfDay(isStartConstraint(m_constraintType) ? node->defaultStartTime()
                                                                        : node->defaultFinishTime());
        value = HSDateTime::dateTimeWithBaseSeconds(seconds);
        if (sameDate(value, constraintDate()))
            return;
    }
    registerUndo("_Task Constraint Date", this,
                 [old = constraintDate()](QXTaskNode& task) { task.setConstraintDate(old); });
    setRare(&Rare::constraintDate, value);
    notifyPropertyChange("constraintDate");
}

void QXTaskNode::setMilestone(bool milestone) {
    auto node = project();
    if (milestone == isMilestone() || !node)
        return;
    setDuration(HSTimeSpanTask(0));
    if (milestone)
        return;
    const QXProjectWorkingTime working = node->workingTime();
    setDuration(QXTaskHelper::helper().timeSpanFormatProject(1.0, m_durationFormat, &working));
}

void QXTaskNode::updateConstraintTo(int32_t type, const std::optional<HSDateTime>& date) {
    setConstraintType(type);
    setConstraintDate(date);
}

void QXTaskNode::updateConstraintUseNewStart(bool newStart) {
    auto node = project();
    if (!node || m_constraintType > 7)
        return;
    const bool fromStart = node->scheduleFromStart();
    if (newStart) {
        const int32_t type = fromStart ? 4 : 5;
        updateConstraintTo(type, m_beginDate);
    } else {
        const int32_t type = fromStart ? 6 : 7;
        updateConstraintTo(type, m_endDate);
    }
}

std::optional<HSDateTime> QXTaskNode::taskBeginDate(const HSDateTime& finish, const HSTimeSpanTask& span,
                                                    bool elapsed) {
    auto node = project();
    if (!node) {
        platform::log(documentNode() ? "QXProjectNode must be present" : "QXDocumentNode must be present");
        return std::nullopt;
    }
    if (auto date = resourceCalendarDate(finish, true, elapsed))
        return date;
    return node->startDate(finish, span, elapsed);
}

std::optional<HSDateTime> QXTaskNode::taskFinishDate(const HSDateTime& start, const HSTimeSpanTask& span,
                                                     bool elapsed) {
    auto node = project();
    if (!node) {
        platform::log(documentNode() ? "QXProjectNode must be present" : "QXDocumentNode must be present");
        return std::nullopt;
    }
    if (auto date = resourceCalendarDate(start, false, elapsed))
        return date;
    return node->finishDate(start, span, elapsed);
}

void QXTaskNode::updateDuration(bool undoable) {
    if (!documentNode() || !m_beginDate || !m_endDate)
        return;
    double seconds = static_cast<double>(m_endDate->baseSeconds() - m_beginDate->baseSeconds());
    if (auto node = project(); node && !elapsed())
        seconds = node->timeSpanStartDate(*m_beginDate, *m_endDate, isStrictlyElapsed()).duration();
    if (std::fabs(seconds - durationSeconds()) < 1e-6 && m_span)
        return;
    if (undoable) {
        setDuration(HSTimeSpanTask(seconds));
    } else {
        m_span = HSTimeSpanTask(seconds);
        notifyPropertyChange("duration");
    }
}

void QXTaskNode::updateTask(bool useResourceCalendars) {
    if (!m_beginDate || m_beginDate->baseSeconds() == 0)
        m_durationFormat = UnsetDurationFormat;
    QXNode* parent = parentNode();
    auto node = project();
    if (!parent || !parent->isBranch() || !node)
        return;
    if (m_manual) {
        platform::log("QXTaskNode: Manual task mode not possible in ZV yet");
        m_manual = false;
    }
    if (m_durationFormat == UnsetDurationFormat || m_durationFormat == (UnsetDurationFormat | 0x20)) {
        auto* branch = static_cast<QXBranchNode*>(parent);
        if (QXBranchNode* grandparent = branch->parentBranch())
            if (auto* task = dynamic_cast<QXTaskNode*>(grandparent->storedTask().get()))
                m_active = task->m_active;
        if (auto style = documentNode()->style()) {
            m_effortDriven = style->documentDefaultTaskEffortDriven();
            m_schedulingMode = style->documentDefaultTaskSchedulingMode();
            if (m_schedulingMode < 0 || m_schedulingMode > 2)
                m_schedulingMode = 0;
        }
        m_durationFormat = node->defaultDurationFormat() | 0x20;
        m_span = HSTimeSpanTask(node->defaultDuration());
        // Set up in place like the rest: correcting through the evaluating setters would move the anchored
        // end and pin the new task with a constraint.
        if (node->scheduleFromStart()) {
            m_beginDate = node->projectStartDate();
            if (before(m_endDate, m_beginDate))
                m_endDate = m_beginDate;
        } else {
            m_endDate = node->projectFinishDate();
            if (!m_beginDate || before(m_endDate, m_beginDate))
                m_beginDate = m_endDate;
        }
    }
    const HSTimeSpanTask span = m_span.value_or(HSTimeSpanTask(0));
    if (node->scheduleFromStart()) {
        if (m_beginDate)
            setEndDate(useResourceCalendars ? taskFinishDate(*m_beginDate, span, isStrictlyElapsed())
                                            : node->finishDate(*m_beginDate, span, isStrictlyElapsed()),
                       false);
    } else if (m_endDate) {
        setBeginDate(useResourceCalendars ? taskBeginDate(*m_endDate, span, isStrictlyElapsed())
                                          : node->startDate(*m_endDate, span, isStrictlyElapsed()),
                     false);
    }
}

void QXTaskNode::checkAndCorrectEndDate() {
    if (m_endDate && m_beginDate && before(m_endDate, m_beginDate))
        setEndDate(m_beginDate);
}

void QXTaskNode::checkAndCorrectBeginDate() {
    if (m_endDate && (!m_beginDate || before(m_endDate, m_beginDate)))
        setBeginDate(m_endDate);
}
