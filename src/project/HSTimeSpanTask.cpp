/*
 * Converts a span held as one number of seconds to and from days, hours, minutes and seconds. The
 * calendar units are not stored: each getter splits the seconds anew through decompose, and whole
 * turns the result into an integer. The free functions at the end connect spans with dates.
 */
#include "project/HSTimeSpanTask.h"

#include "platform/foundation/Format.h"

#include <cmath>

namespace {

struct Parts {
    double days = 0, hours = 0, minutes = 0, seconds = 0;
};

// Splits off whole days, hours and minutes (floored) as asked; an omitted unit is not split off.
Parts decompose(double span, bool withDays, bool withHours, bool withMinutes) {
    Parts parts;
    double rest = span;
    if (withDays) {
        // Flooring makes the largest unit carry the sign and leaves the rest at zero or above. A
        // span of -90 gives -1 day, 23 hours, 58 minutes and 30 seconds.
        parts.days = std::floor(rest / 86400);
        rest -= parts.days * 86400;
    }
    if (withHours) {
        parts.hours = std::floor(rest / 3600);
        rest -= parts.hours * 3600;
    }
    if (withMinutes) {
        parts.minutes = std::floor(rest / 60);
        rest -= parts.minutes * 60;
    }
    // Drops the fraction of a second. Without the minute split this would hold the entire rest,
    // not a value below 60.
    parts.seconds = std::trunc(rest);
    return parts;
}

// Converting a double that does not fit the integer is undefined in C++, so infinities, NaN and
// sizes from 9.2e18 up, just under 2 to the 63rd, become 0.
int64_t whole(double value) {
    return std::isfinite(value) && std::fabs(value) < 9.2e18 ? static_cast<int64_t>(value) : 0;
}

} // namespace

HSTimeSpanTask::HSTimeSpanTask(int64_t days, int64_t hours, int64_t minutes, int64_t seconds) {
    setDaysHoursMinutesSeconds(days, hours, minutes, seconds);
}

HSTimeSpanTask HSTimeSpanTask::timeSpanTaskWithXMLString(const std::string& text) {
    return HSTimeSpanTask(HSDateTime::timeIntervalFromISO8601Duration(text));
}

HSTimeSpanTask HSTimeSpanTask::timeSpanTaskWithDate1Date2(const HSDateTime& date1, const HSDateTime& date2) {
    const auto first = date1.date(), second = date2.date();
    if (!first || !second)
        return HSTimeSpanTask();
    return HSTimeSpanTask(static_cast<double>((*second - *first).count()));
}

// The other changing methods write through here, so this is the one place where an existing span
// gets its new value.
void HSTimeSpanTask::setDuration(double duration) {
    m_span = duration;
}

void HSTimeSpanTask::setDaysHoursMinutesSeconds(int64_t days, int64_t hours, int64_t minutes, int64_t seconds) {
    // Each count is converted before it is multiplied, so large counts cannot overflow an integer.
    // Counts need not stay within their unit: 25 hours simply give 90000 seconds.
    setDuration(static_cast<double>(days) * 86400 + static_cast<double>(hours) * 3600 +
                static_cast<double>(minutes) * 60 + static_cast<double>(seconds));
}

double HSTimeSpanTask::totalMinutes() const {
    // Rounds down, not toward zero: 90 seconds are 1 minute and -90 seconds are -2.
    return std::floor(m_span / 60);
}

double HSTimeSpanTask::totalHours() const {
    return std::floor(m_span / 3600);
}

int64_t HSTimeSpanTask::totalDays() const {
    return whole(std::floor(m_span / 86400));
}

int64_t HSTimeSpanTask::hours() const {
    // Days are split off first, so 90061 seconds, which is 25 hours, 1 minute and 1 second, give
    // hour 1.
    return whole(decompose(m_span, true, true, false).hours);
}

int64_t HSTimeSpanTask::minutes() const {
    return whole(decompose(m_span, true, true, true).minutes);
}

int64_t HSTimeSpanTask::seconds() const {
    return whole(decompose(m_span, true, true, true).seconds);
}

std::string HSTimeSpanTask::XMLString() const {
    // Days are not split off, so the hours can pass 23: 90061 seconds give PT25H01M01S.
    const Parts parts = decompose(m_span, false, true, true);
    return platform::format("PT%lldH%02lldM%02lldS", static_cast<long long>(whole(parts.hours)),
                            static_cast<long long>(whole(parts.minutes)), static_cast<long long>(whole(parts.seconds)));
}

std::string HSTimeSpanTask::description() const {
    // Total hours go with the minute and second of the day-based split, which fits because a day
    // is 24 whole hours: 90061 seconds give [25:1:1].
    return platform::format("<HSTimeSpanTask>[%lld:%lld:%lld]", static_cast<long long>(whole(totalHours())),
                            static_cast<long long>(minutes()), static_cast<long long>(seconds()));
}

std::optional<HSDateTime> timeByIncreasingOnTimeSpan(const HSDateTime& date, const HSTimeSpanTask& span) {
    return date.timeByIncreasingWithTimeinterval(span.duration());
}

std::optional<HSDateTime> timeByDecreasingOnTimeSpan(const HSDateTime& date, const HSTimeSpanTask& span) {
    return date.timeByDecreasingWithTimeinterval(span.duration());
}

HSTimeSpanTask asTimeSpanTask(const HSDateTime& date) {
    return HSTimeSpanTask(static_cast<double>(date.baseSeconds()));
}
