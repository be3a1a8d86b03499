/*
 * Converts between a count of seconds and calendar parts. Zero is the start of year 1, and the
 * year before it is -1, as there is no year 0. Both setters store only the seconds and mark the
 * cached parts as outdated; the date getter recomputes them when needed. The day and week getters
 * instead split the seconds as a duration and leave the cache alone. Dates up to year 3000 rest on
 * a table of year starts, those before year 1 on years of 365 days.
 */
#include "winimport/QXWINStdTime.h"

#include "winimport/WinValueTypes.h"

#include "platform/foundation/Exception.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace {

constexpr double DaySeconds = 86400;
constexpr double CommonYearSeconds = 365 * DaySeconds;
// Counts 3000 years of 366 days, which lies past the table's start of 3001 because not all those
// years are leap. Years are taken off in bulk only from here on, where each has 365 days.
constexpr double LastTableYearStart = 3000 * 31622400.0;
constexpr int32_t MonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// Seconds from 0001-01-01 to the first of January of years 1 to 3001, built once.
const std::array<double, 3002>& yearTable() {
    static const std::array<double, 3002> table = [] {
        // Indexed by the year itself, so slot 0 is unused and the last index is 3001.
        std::array<double, 3002> seconds{};
        double total = 0;
        for (int32_t year = 1; year <= 3001; ++year) {
            // Stored before the year's own length is added: year 1 gets 0, year 2 gets 31536000.
            seconds[static_cast<size_t>(year)] = total;
            total += QXWINStdTime::isLeapYear(year) ? 366 * DaySeconds : CommonYearSeconds;
        }
        return seconds;
    }();
    return table;
}

} // namespace

QXWINStdTime::QXWINStdTime(double year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second) {
    setYearMonthDayHourMinuteSecond(year, month, day, hour, minute, second);
}

bool QXWINStdTime::isLeapYear(double year) {
    // Written as a negated range so that NaN is refused too.
    if (!(year >= 0 && year <= 3000))
        return false;
    const auto whole = static_cast<int64_t>(year);
    // A century year counts only when 1000 divides it: 2000 is leap, 1900 is not.
    return whole % 4 == 0 && (whole % 1000 == 0 || whole % 100 != 0);
}

int32_t QXWINStdTime::daysInMonth(int32_t month, double year) {
    if (month < 1 || month > 12)
        return 0;
    return month == 2 && isLeapYear(year) ? 29 : MonthDays[month - 1];
}

// 0 is the true start of year 1 and also the answer for years outside the table.
double QXWINStdTime::secondsToYear(int32_t year) {
    if (year < 1 || year > 3001)
        return 0;
    return yearTable()[static_cast<size_t>(year)];
}

void QXWINStdTime::setTime(double time) {
    m_time = time;
    m_isLastValidTimeDirty = true;
}

void QXWINStdTime::setYearMonthDayHourMinuteSecond(double year, int32_t month, int32_t day, int32_t hour,
                                                   int32_t minute, int32_t second) {
    if (year == 0)
        platform::assertionFailure("Year must not be 0");
    // A day or month of 0 means not given and counts as the first.
    if (day == 0)
        day = 1;
    if (month == 0)
        month = 1;
    // 13 is allowed because the loops below stop before this month: it adds all twelve months and
    // so reaches the end of the year.
    const int32_t monthIndex = std::clamp(month, 1, 13);
    // Summed as doubles, so large parts do not overflow and a day past the month's end runs on
    // into the next month.
    double s = (static_cast<double>(day) - 1) * DaySeconds + static_cast<double>(hour) * 3600 +
               static_cast<double>(minute) * 60 + second;
    if (year > 0) {
        double y = std::floor(year);
        if (y > 3000) {
            s += (y - 3000) * CommonYearSeconds;
            y = 3000;
        }
        // A year between 0 and 1 is floored to 0 and then taken as year 1. For 3 February of year
        // 1, s is 2 days and January adds 31, giving 33 days.
        double time = secondsToYear(static_cast<int32_t>(std::max(y, 1.0))) + s;
        for (int32_t m = 1; m < monthIndex; ++m)
            time += daysInMonth(m, y) * DaySeconds;
        m_time = time;
    } else {
        // Counts back from the end of the year: 31 December of year -1 is 30 days less 31, so one
        // day before zero. February has 28 days here, without a leap test.
        for (int32_t m = monthIndex; m <= 12; ++m)
            s -= MonthDays[m - 1] * DaySeconds;
        const double y = std::ceil(year);
        m_time = y == -1 ? s : s + (y + 1) * CommonYearSeconds;
    }
    m_isLastValidTimeDirty = true;
}

// Fills the cache although it is const, so threads sharing an object must not read it at the same
// time while it is outdated. An infinite or NaN time is treated as zero, the start of year 1.
void QXWINStdTime::computeComponents() const {
    const double time = std::isfinite(m_time) ? m_time : 0;
    MYSYSTEMTIME components;
    double days = 0;
    double carried = 0;
    int32_t year = 1;
    if (time >= 0) {
        // Far times move back by whole 365-day years, which is what every year after 3000 has.
        double reduced = time;
        if (reduced >= LastTableYearStart) {
            carried = std::floor((reduced - LastTableYearStart) / CommonYearSeconds);
            reduced -= carried * CommonYearSeconds;
        }
        days = std::floor(reduced / DaySeconds);
        components.wHour = 0;
        double clock = reduced - days * DaySeconds;
        // Rounding of very large times can push the rest outside the day; midnight then replaces
        // an hour out of range.
        if (!(clock >= 0 && clock < DaySeconds))
            clock = 0;
        // 3661 seconds give 1 hour, 1 minute and 1 second.
        const auto secondsOfDay = static_cast<int32_t>(clock);
        components.wHour = secondsOfDay / 3600;
        components.wMinute = secondsOfDay / 60 % 60;
        components.wSecond = secondsOfDay % 60;
    } else {
        // Years before 1 have 365 days: the year is the whole number of such years back, counted from -1.
        carried = std::floor(time / CommonYearSeconds);
        // Turns the negative time into a distance from the start of its year: -86400 gives carried
        // -1 and an offset of 364 days, which is 31 December.
        double offset = time - carried * CommonYearSeconds;
        if (!(offset >= 0 && offset < CommonYearSeconds))
            offset = 0;
        days = std::floor(offset / DaySeconds);
        const auto secondsOfDay = static_cast<int32_t>(offset - days * DaySeconds);
        components.wHour = secondsOfDay / 3600;
        components.wMinute = secondsOfDay / 60 % 60;
        components.wSecond = secondsOfDay % 60;
        year = 0; // a year before 1: 365 days, and carried is its number
    }

    auto remaining = static_cast<int64_t>(days);
    int32_t month = 1, day = 1;
    if (year == 1) {
        // Find the year through the table, then step through its months.
        const auto& table = yearTable();
        auto yearDays = [&](int32_t y) {
            return static_cast<int64_t>((table[static_cast<size_t>(y) + 1] - table[static_cast<size_t>(y)]) /
                                        DaySeconds);
        };
        // The limit is tested first because yearDays also reads the entry after its year, and 3001
        // is the last one.
        while (year < 3001 && remaining >= yearDays(year)) {
            remaining -= yearDays(year);
            ++year;
        }
    }
    while (remaining > 0) {
        // The marker 0 cannot be passed on, since isLeapYear(0) is true; -1 gives February 28
        // days.
        const int32_t length = daysInMonth(month, year == 0 ? -1 : year);
        // length - day is what is left of the month after the current day. With 33 days from 1
        // January, 31 are used up to reach 1 February, and the remaining 2 lead to the 3rd.
        if (remaining <= length - day) {
            day += static_cast<int32_t>(remaining);
            remaining = 0;
        } else {
            remaining -= length - day + 1;
            day = 1;
            if (++month > 12) {
                month = 1;
                ++year;
            }
        }
    }
    // Before year 1 carried already is the year; otherwise it holds the years taken off above,
    // which are added back.
    components.wYear = year == 0 ? carried : year + carried;
    components.wMonth = month;
    components.wDay = day;
    m_componentTime = components;
    m_isLastValidTimeDirty = false;
}

// A null pointer skips that part, so callers ask only for what they need.
void QXWINStdTime::getYearMonthDayHourMinuteSecond(double* year, int32_t* month, int32_t* day, int32_t* hour,
                                                   int32_t* minute, int32_t* second) const {
    if (m_isLastValidTimeDirty)
        computeComponents();
    if (year)
        *year = m_componentTime.wYear;
    if (month)
        *month = m_componentTime.wMonth;
    if (day)
        *day = m_componentTime.wDay;
    if (hour)
        *hour = m_componentTime.wHour;
    if (minute)
        *minute = m_componentTime.wMinute;
    if (second)
        *second = m_componentTime.wSecond;
}

// Splits the time as a duration: 90061 seconds are 1 day, 1 hour, 1 minute and 1 second.
void QXWINStdTime::getDayHourMinuteSecond(int64_t* day, int32_t* hour, int32_t* minute, int32_t* second) const {
    const double time = std::isfinite(m_time) ? m_time : 0;
    const int64_t days = saturatedInteger(time / DaySeconds);
    double rest = time - static_cast<double>(days) * DaySeconds;
    // A negative rest passes this test and gives parts that are zero or negative; one of a day or
    // more is dropped.
    if (!(std::fabs(rest) < DaySeconds))
        rest = 0;
    const auto restSeconds = static_cast<int32_t>(rest);
    if (day)
        *day = days;
    if (hour)
        *hour = restSeconds / 3600;
    if (minute)
        *minute = restSeconds % 3600 / 60;
    if (second)
        *second = restSeconds % 60;
}

// Same split with weeks in front: 694861 seconds are 1 week, 1 day, 1 hour, 1 minute and 1 second.
void QXWINStdTime::getWeekDayHourMinuteSecond(int64_t* week, int32_t* day, int32_t* hour, int32_t* minute,
                                              int32_t* second) const {
    const double time = std::isfinite(m_time) ? m_time : 0;
    const int64_t weeks = saturatedInteger(time / (7 * DaySeconds));
    double rest = time - static_cast<double>(weeks) * 7 * DaySeconds;
    if (!(std::fabs(rest) < 7 * DaySeconds))
        rest = 0;
    const auto restSeconds = static_cast<int32_t>(rest);
    if (week)
        *week = weeks;
    if (day)
        *day = restSeconds / 86400;
    if (hour)
        *hour = restSeconds % 86400 / 3600;
    // Days need not be taken off first, because a day is a whole number of hours.
    if (minute)
        *minute = restSeconds % 3600 / 60;
    if (second)
        *second = restSeconds % 60;
}
