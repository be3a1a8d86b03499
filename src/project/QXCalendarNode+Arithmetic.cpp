// Moving through working time on a calendar: the next and nearest working moments, the working time
// between two moments, and the finish or start reached by a working span. Moments are base seconds; whole
// weeks are skipped with the cached work week instead of being walked day by day.
#include "project/QXCalendarNode.h"

#include "platform/foundation/Log.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int64_t Day = 86400;

// Working times are sums of doubles, so anything within a millionth of a second counts as zero.
bool isZero(double seconds) {
    return std::fabs(seconds) < 1e-6;
}

// Moments below 1 are raised to 1, and the smallest task date stands in when no date can be made.
HSDateTime dateOf(int64_t moment) {
    return HSDateTime::dateTimeWithBaseSeconds(std::max<int64_t>(moment, 1)).value_or(HSDateTime::minTaskDate());
}

// The day's end (1) or start (2) of work placed on the moment's day; the moment for other types.
int64_t placed(const QXWeekDayNode& day, int64_t moment, int initType) {
    if (initType == 1)
        return startOfDay(moment) + day.endWorkingSeconds();
    if (initType == 2)
        return startOfDay(moment) + day.startWorkingSeconds();
    return moment;
}

} // namespace

// A zero work week means either not computed yet or no working time, so it is computed again
// before the answer. The searches below ask this first, because their loops end only at a working
// day.
bool QXCalendarNode::hasWorkWeek() {
    if (isZero(m_workWeek))
        updateWorkWeek();
    return !isZero(m_workWeek);
}

int64_t QXCalendarNode::nextWorkingMoment(int64_t moment, bool backwards, int initType) {
    if (!hasWorkWeek())
        return moment;
    int64_t d = moment;
    // Moves at least one day even when the moment's own day is a working one. Whole-day steps keep
    // the time of day, which placed then replaces for types 1 and 2. With work from 08:00 Monday
    // to Friday, Friday 10:00 forward with type 2 gives Monday 08:00.
    do
        d += backwards ? -Day : Day;
    while (!dayForMoment(d).isWorkingDay());
    return placed(dayForMoment(d), d, initType);
}

int64_t QXCalendarNode::nearestWorkingMoment(int64_t moment, bool backwards, int initType) {
    if (!hasWorkWeek())
        return moment;
    int64_t d = moment;
    // Unlike nextWorkingMoment, this stays on the moment's own day when that is a working day.
    while (!dayForMoment(d).isWorkingDay())
        d += backwards ? -Day : Day;
    const QXWeekDayNode& day = dayForMoment(d);
    // The time of day matters only on the original day; on a day reached by moving, the work edge
    // is used directly.
    if (startOfDay(d) != startOfDay(moment))
        return placed(day, d, initType);
    const int64_t t = secondsOfDay(moment);
    if (!backwards) {
        // At or after the end of work no work is left on this day, so its start would lie behind;
        // the next working day's start is taken.
        if (initType == 2 && t >= day.endWorkingSeconds())
            return nextWorkingMoment(moment, false, 2);
        return placed(day, d, initType);
    }
    // The mirror case: at or before the start of work, going back leads to the end of the previous
    // working day.
    if (initType == 1)
        return t <= day.startWorkingSeconds() ? nextWorkingMoment(moment, true, 1) : placed(day, d, 1);
    // Type 2 moves forward here although the search runs backwards, because it asks for a start
    // and this day's work is over.
    if (initType == 2)
        return t >= day.endWorkingSeconds() ? nextWorkingMoment(moment, false, 2) : placed(day, d, 2);
    return d;
}

std::optional<double> QXCalendarNode::workingSeconds(int64_t moment, double span) {
    if (!hasWorkWeek()) {
        platform::log("error in calendar object state");
        return std::nullopt;
    }
    double rest = span, total = 0;
    const double end = static_cast<double>(moment) + span;
    int64_t p = moment;
    // The first day is measured from the moment, later ones from their start of work. Take 8 hours
    // on Monday to Friday and 21 days from a Monday's start: Monday adds 8 hours, two skipped
    // weeks add 80, and Tuesday to Friday add 32, which makes 120.
    for (bool first = true;; first = false) {
        const QXWeekDayNode& day = dayForMoment(p);
        total += first || rest < Day ? day.workingTime(p, rest) : day.duration();
        const int64_t previous = p;
        p = nextWorkingMoment(p, false, 2);
        // The span is clock time, so nights and days off between the two moments are used up as
        // well.
        rest -= static_cast<double>(std::llabs(p - previous));
        if (first) {
            // One whole day is held back so that the weeks do not swallow the end of the span,
            // which must be measured by workingTime. In the example 20 days are left after Monday,
            // so count is 19.
            const double count = std::floor(rest / Day) - 1;
            double left = count;
            total += skipWeeks(p, left, false);
            // skipWeeks has lowered left by the days it skipped, here from 19 to 5, so 14 days
            // come off the rest.
            rest -= (count - left) * Day;
        }
        if (static_cast<double>(p) > end || rest <= 0)
            break;
    }
    return total;
}

bool QXCalendarNode::hasWorkingTime(const HSDateTime& date, const HSTimeSpanTask& span) {
    if (!hasWorkWeek())
        return false;
    const int64_t end = date.baseSeconds() + static_cast<int64_t>(span.duration());
    int64_t p = date.baseSeconds();
    // The start day is checked before the end is compared, so it is looked at even when the span
    // is zero. The search stops at the first day with working time.
    do {
        const QXWeekDayNode& day = dayForMoment(p);
        if (day.isWorkingDay() && !isZero(day.workingTime(p, span.duration())))
            return true;
        p = nextWorkingMoment(p, false, 2);
    } while (p <= end);
    return false;
}

// Moves the moment over as many whole weeks as fit in numDays and returns the working time they
// hold. Both references change only when at least one week is skipped; otherwise the result is 0.
double QXCalendarNode::skipWeeks(int64_t& moment, double& numDays, bool backwards) {
    if (!hasWorkWeek() || numDays < 7)
        return 0;
    const int64_t weeks = static_cast<int64_t>(std::floor(numDays / 7));
    if (weeks == 0)
        return 0;
    const int64_t days = 7 * weeks, seconds = days * Day;
    // The window runs from the earlier to the later end in both directions, so the same correction
    // serves both.
    const int64_t windowStart = backwards ? moment - seconds : moment;
    const int64_t windowEnd = startOfDay(windowStart + seconds);
    double result = static_cast<double>(weeks) * m_workWeek;
    auto correct = [&](const ExceptionDays& exceptions) {
        for (const auto& [key, day] : exceptions) {
            // An exception without a date counts as moment 0 and so falls before any window that
            // starts later.
            const int64_t date = day->date() ? day->date()->baseSeconds() : 0;
            if (date < windowStart)
                continue;
            // Stopping here requires the exceptions to be visited in date order.
            if (date >= windowEnd)
                break;
            // The regular weeks already include this weekday's normal time, so that is taken out
            // before the exception's own time is added. Two weeks of 40 hours with one 8-hour day
            // cut to 4 give 80 - 8 + 4 = 76 hours.
            if (day->dayType() >= 0 && day->dayType() <= 6)
                if (auto normal = defaultDay(day->dayType()))
                    result -= normal->duration();
            result += day->duration();
        }
    };
    if (auto base = baseCalendar())
        correct(base->days());
    correct(m_exceptionDays);
    numDays -= static_cast<double>(days);
    // A shift by whole weeks keeps both the weekday and the time of day.
    moment += backwards ? -seconds : seconds;
    return result;
}

// The finish (forward) or start (backward) reached by placing a working span from the moment. The finish
// search keeps its result within the task-date range.
int64_t QXCalendarNode::walk(int64_t moment, double span, bool backwards, bool limitToTaskDates) {
    // Entering a day backwards means starting from its end of work, and entering it forwards from
    // its start.
    const int initType = backwards ? 1 : 2;
    int64_t r = moment;
    // Gives back the part of the span that did not fit into the day. It works on r by reference,
    // so it follows the moment as the walk goes on.
    auto place = [&](const QXWeekDayNode& day, double rest) {
        return backwards ? day.subtractDuration(r, rest) : day.addDuration(r, rest);
    };
    // The first, partial day.
    {
        const QXWeekDayNode& day = dayForMoment(r);
        const int64_t edge = backwards ? day.endWorkingSeconds() : day.startWorkingSeconds();
        // A moment exactly on the edge has the whole day ahead of it and is left to the whole-day
        // step.
        if (day.isWorkingDay() && secondsOfDay(r) != edge) {
            span = place(day, span);
            if (span > 0)
                r = nextWorkingMoment(r, backwards, initType);
        }
    }
    // Whole days, whole weeks at once.
    if (const int64_t perDay = workingMinutesPerDay(); perDay != 0) {
        // One day is held back for the last step, which finds the exact moment within a day. With
        // 480 minutes per day, ten days of work are 288000 seconds, and count is 10 - 1 = 9. In a
        // five-day week one skipped week takes 144000 seconds and leaves count at 2.
        double count = std::floor(std::floor(span / 60) / static_cast<double>(perDay)) - 1;
        if (count > 0) {
            const double saved = count;
            const int64_t savedMoment = r;
            const double skipped = skipWeeks(r, count, backwards);
            if (span > skipped) {
                span -= skipped;
            } else {
                // The weeks hold more than the span: nothing was placed, so the moment stays too.
                count = saved;
                r = savedMoment;
            }
            while (count > 0) {
                const QXWeekDayNode& day = dayForMoment(r);
                if (day.isWorkingDay())
                    count -= 1;
                // This day holds more than is left, so the finish or start lies within it and the
                // last step must place it.
                if (day.duration() > span)
                    break;
                span -= day.duration();
                r = nextWorkingMoment(r, backwards, initType);
            }
        }
    }
    // The last part, minute by minute.
    while (span >= 60) {
        // The finish search works in whole seconds. A remainder of less than a minute ends the
        // loop and is not placed.
        span = place(dayForMoment(r), limitToTaskDates ? std::floor(span) : span);
        if (limitToTaskDates) {
            // Leaving at the edge of the range also keeps a huge span from being walked day by day
            // beyond it.
            if (r <= HSDateTime::minTaskTime())
                return HSDateTime::minTaskTime();
            if (r >= HSDateTime::maxTaskTime())
                return HSDateTime::maxTaskTime();
        }
        // The finish search moves on for any remainder. The start search needs a full minute, so a
        // few leftover seconds do not push the start onto another day.
        if (limitToTaskDates ? span > 0 : span >= 60)
            r = nextWorkingMoment(r, backwards, initType);
    }
    // Whole days alone may have carried the finish past the range as well.
    return limitToTaskDates ? std::clamp(r, HSDateTime::minTaskTime(), HSDateTime::maxTaskTime()) : r;
}

int64_t QXCalendarNode::finishMoment(int64_t moment, double span, bool elapsed) {
    if (!hasWorkWeek() || isZero(span))
        return moment;
    // Elapsed time runs through nights and days off, so it is simply added, with the fraction
    // dropped.
    if (elapsed)
        return moment + static_cast<int64_t>(std::trunc(span));
    // Rounds down, so -10.5 becomes -11 before its size is walked backwards.
    span = std::floor(span);
    return span < 0 ? walk(moment, -span, true, true) : walk(moment, span, false, true);
}

int64_t QXCalendarNode::startMoment(int64_t moment, double span, bool elapsed) {
    if (!hasWorkWeek() || isZero(span))
        return moment;
    if (elapsed)
        return moment - static_cast<int64_t>(std::trunc(span));
    // The directions are the reverse of finishMoment: a positive span walks back and a negative
    // one forward. The result is not held to the task-date range.
    return span < 0 ? walk(moment, -span, false, false) : walk(moment, span, true, false);
}

HSDateTime QXCalendarNode::nextWorkingDay(const HSDateTime& date, bool backwards, int initType) {
    return dateOf(nextWorkingMoment(date.baseSeconds(), backwards, initType));
}

HSDateTime QXCalendarNode::findNearestWorkingDay(const HSDateTime& date, bool backwards, int initType) {
    return dateOf(nearestWorkingMoment(date.baseSeconds(), backwards, initType));
}

std::optional<HSTimeSpanTask> QXCalendarNode::workingTime(const HSDateTime& date, const HSTimeSpanTask& span) {
    // Asked here first so that a calendar without work gives no value without logging the error in
    // workingSeconds.
    if (!hasWorkWeek())
        return std::nullopt;
    auto seconds = workingSeconds(date.baseSeconds(), span.duration());
    return seconds ? std::optional(HSTimeSpanTask(*seconds)) : std::nullopt;
}

// Both arguments are changed: the date moves over the skipped weeks and numDays keeps the days not
// covered.
double QXCalendarNode::duration(HSDateTime& date, double& numDays, bool backwards) {
    int64_t moment = date.baseSeconds();
    const double skipped = skipWeeks(moment, numDays, backwards);
    date = dateOf(moment);
    return skipped;
}

HSDateTime QXCalendarNode::finishDate(const HSDateTime& date, const HSTimeSpanTask& span, bool elapsed) {
    return dateOf(finishMoment(date.baseSeconds(), span.duration(), elapsed));
}

HSDateTime QXCalendarNode::startDate(const HSDateTime& date, const HSTimeSpanTask& span, bool elapsed) {
    return dateOf(startMoment(date.baseSeconds(), span.duration(), elapsed));
}

HSTimeSpanTask QXCalendarNode::timeSpanStartDate(const HSDateTime& start, const HSDateTime& end, bool elapsed) {
    if (start.baseSeconds() >= end.baseSeconds())
        return HSTimeSpanTask(0);
    const double span = static_cast<double>(end.baseSeconds() - start.baseSeconds());
    // Without a work week, elapsed time can still be given, while working time is 0.
    if (elapsed || !hasWorkWeek())
        return HSTimeSpanTask(elapsed ? span : 0);
    return HSTimeSpanTask(workingSeconds(start.baseSeconds(), span).value_or(0));
}
