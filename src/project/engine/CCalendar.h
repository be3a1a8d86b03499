#pragma once

#include "project/engine/CWeekDay.h"

#include <map>
#include <memory>

class CQxBaseDocument;
class QXCalendarNode;
class QXWeekDayNode;

// The engine's calendar arithmetic over a calendar node, in base seconds (0 is no date). Day wrappers are
// made once per day node and kept.
class CCalendar {
public:
    CCalendar(std::shared_ptr<QXCalendarNode> calendar, CQxBaseDocument& document)
        : m_calendar(std::move(calendar)), m_document(document) {}
    virtual ~CCalendar() = default;
    CCalendar(const CCalendar&) = delete;
    CCalendar& operator=(const CCalendar&) = delete;

    QXCalendarNode& calendar() const { return *m_calendar; }
    // The day that applies to the date; null when the calendar has none.
    CWeekDay* GetDay(double date, bool exceptionsOnly);
    // The working time the calendar counts from the date over the span.
    double GetWorkingTime(double date, double span);
    // initType 2: the start of the found day's working time, 1 its end, otherwise the time of day kept.
    double GetNextWorkingDay(double date, bool backwards, int initType);
    double GetFinishDate(double start, double span, bool elapsed);
    double GetStartDate(double finish, double span, bool elapsed);
    // Queues a planning run through the document's updater.
    void SetDirty();
    // Also marks the engine for update and drops the node's cached work week.
    void SetPmDirty();

protected:
    CQxBaseDocument& document() const { return m_document; }

private:
    std::shared_ptr<QXCalendarNode> m_calendar;
    CQxBaseDocument& m_document;
    std::map<const QXWeekDayNode*, std::unique_ptr<CWeekDay>> m_days;
};
