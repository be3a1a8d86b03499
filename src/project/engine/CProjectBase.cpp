/*
 * Presents the project node to the engine with dates as base seconds in doubles, reading through
 * to the node on every call. Setters convert with engineDate and leave the node alone when that
 * gives no date.
 */
#include "project/engine/CProjectBase.h"

#include "project/QXProjectNode.h"
#include "project/engine/CTaskTimeInfo.h"

CProjectBase::CProjectBase(std::shared_ptr<QXProjectNode> project, CQxBaseDocument& document)
    : CCalendar(std::move(project), document) {}

// The cast holds because the constructor accepts nothing but a project node as the calendar.
QXProjectNode& CProjectBase::project() const {
    return static_cast<QXProjectNode&>(calendar());
}

bool CProjectBase::ScheduleFromStart() const {
    return project().scheduleFromStart();
}

double CProjectBase::GetProjectStartDate() const {
    return static_cast<double>(project().projectStartDate().baseSeconds());
}

double CProjectBase::GetProjectFinishDate() const {
    return static_cast<double>(project().projectFinishDate().baseSeconds());
}

void CProjectBase::SetProjectStartDate(double date) {
    if (auto when = engineDate(date))
        project().setProjectStartDate(*when);
}

void CProjectBase::SetProjectFinishDate(double date) {
    auto when = engineDate(date);
    if (!when)
        return;
    // Compared with the value read back after the setter, so what the node really stored decides
    // whether planning is asked for.
    const int64_t before = project().projectFinishDate().baseSeconds();
    project().setProjectFinishDate(*when);
    if (project().projectFinishDate().baseSeconds() != before)
        SetPmDirty();
}

// With a summary format of 21 and a default format of 7 the answer is 7; a summary format of 5 is
// returned as it is.
int32_t CProjectBase::GetDefaultSummaryDurationFormat() const {
    const int32_t format = project().defaultSummaryDurationFormat();
    return format == 21 ? project().defaultDurationFormat() : format;
}
