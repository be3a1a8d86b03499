/*
 * Translates between the engine's dates in seconds and the calendar node, which does the actual
 * calculation. A date that does not convert gives 0, or null for a day, without asking the node.
 * Changes are reported to the document's updater.
 */
#include "project/engine/CCalendar.h"

#include "project/QXCalendarNode.h"
#include "project/engine/CQxBaseDocument.h"
#include "project/engine/CTaskTimeInfo.h"

CWeekDay* CCalendar::GetDay(double date, bool exceptionsOnly) {
    auto when = engineDate(date);
    auto day = when ? m_calendar->day(*when, exceptionsOnly) : nullptr;
    if (!day)
        return nullptr;
    // The reference into the map lets a first request fill the slot; later requests for the same
    // day node get the same wrapper, which the calendar owns.
    auto& slot = m_days[day.get()];
    if (!slot)
        slot = std::make_unique<CWeekDay>(day);
    return slot.get();
}

double CCalendar::GetWorkingTime(double date, double span) {
    auto when = engineDate(date);
    if (!when)
        return 0;
    auto time = m_calendar->workingTime(*when, HSTimeSpanTask(span));
    return time ? time->duration() : 0;
}

double CCalendar::GetNextWorkingDay(double date, bool backwards, int initType) {
    auto when = engineDate(date);
    return when ? engineSeconds(m_calendar->nextWorkingDay(*when, backwards, initType)) : 0;
}

double CCalendar::GetFinishDate(double start, double span, bool elapsed) {
    auto when = engineDate(start);
    return when ? engineSeconds(m_calendar->finishDate(*when, HSTimeSpanTask(span), elapsed)) : 0;
}

double CCalendar::GetStartDate(double finish, double span, bool elapsed) {
    auto when = engineDate(finish);
    return when ? engineSeconds(m_calendar->startDate(*when, HSTimeSpanTask(span), elapsed)) : 0;
}

void CCalendar::SetDirty() {
    if (QXEUpdater* updater = m_document.getUpdater())
        updater->objectStateIsChanged(m_calendar.get());
}

// The cached work week is dropped before the updater hears of the change, so it is not told while
// the old one is still held.
void CCalendar::SetPmDirty() {
    m_document.SetNeedUpdate();
    m_calendar->invalidateWorkWeek();
    SetDirty();
}
