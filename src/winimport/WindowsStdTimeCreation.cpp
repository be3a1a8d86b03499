/*
 * Turns a Windows time value into a date of the document model. The time scale type selects how
 * the number is split: calendar components, days, weeks or a bare count of years. The resolution
 * then decides how many of the finer components are set, and its numbering differs between the
 * scales. An unknown scale or a value out of bounds gives no date.
 */
#include "winimport/WindowsStdTimeCreation.h"

#include "platform/foundation/Exception.h"

#include <cmath>

namespace {

// Whole numbers that the date type can hold as years, weeks or days.
constexpr double Limit = 1e15;

} // namespace

std::optional<HSDateTime> dateTimeWithWindowsStdTime(const QXWINStdTime& time, int32_t resolution,
                                                     int32_t timeScaleType) {
    // 6 reaches the finest component in each scale that uses the resolution.
    if (resolution == -1)
        resolution = 6;
    std::optional<HSDateTime> date;
    try {
        switch (timeScaleType) {
        case 0:
        case 3: {
            // Other negative resolutions give no date here, whereas the day and week scales would
            // still set their coarsest unit.
            if (resolution < 0)
                return std::nullopt;
            double year = 0;
            int32_t month = 0, day = 0, hour = 0, minute = 0, second = 0;
            time.getYearMonthDayHourMinuteSecond(&year, &month, &day, &hour, &minute, &second);
            // Written as a negated "less than" so that NaN is turned away too, before the cast to
            // an integer.
            if (!(std::fabs(year) < Limit))
                return std::nullopt;
            date = HSDateTime::withYears(static_cast<int64_t>(year));
            if (resolution >= 1)
                date->setMonth(month);
            if (resolution >= 2)
                date->setDay(day);
            // There is no step for 3, so resolution 3 gives the same date as 2: year, month and
            // day.
            if (resolution >= 4)
                date->setHour(hour);
            if (resolution >= 5)
                date->setMinute(static_cast<int8_t>(minute));
            if (resolution >= 6)
                date->setSecond(static_cast<int8_t>(second));
            break;
        }
        // Here 1 already means hours: 90,061 seconds at resolution 1 give day 1 and hour 1,
        // dropping the remaining 61 seconds.
        case 1: {
            int64_t days = 0;
            int32_t hour = 0, minute = 0, second = 0;
            time.getDayHourMinuteSecond(&days, &hour, &minute, &second);
            if (!(std::fabs(static_cast<double>(days)) < Limit))
                return std::nullopt;
            date = HSDateTime::withDays(days);
            if (resolution >= 1)
                date->setHour(hour);
            if (resolution >= 2)
                date->setMinute(static_cast<int8_t>(minute));
            if (resolution >= 3)
                date->setSecond(static_cast<int8_t>(second));
            break;
        }
        case 2: {
            int64_t weeks = 0;
            int32_t day = 0, hour = 0, minute = 0, second = 0;
            time.getWeekDayHourMinuteSecond(&weeks, &day, &hour, &minute, &second);
            if (!(std::fabs(static_cast<double>(weeks)) < Limit))
                return std::nullopt;
            // Starts at day 0 of the week; the real day follows only from resolution 1 on. 694,800
            // seconds at resolution 2 give week 1, day 1, hour 1.
            date = HSDateTime::withWeeksDay(weeks, 0);
            if (resolution >= 1)
                date->setDay(day);
            if (resolution >= 2)
                date->setHour(hour);
            if (resolution >= 3)
                date->setMinute(static_cast<int8_t>(minute));
            if (resolution >= 4)
                date->setSecond(static_cast<int8_t>(second));
            break;
        }
        // The value is itself the number of years, not seconds, and the resolution plays no part:
        // 12.9 gives 12 and -12.9 gives -12.
        case 4: {
            const double years = std::trunc(time.getTime());
            if (!(std::fabs(years) < Limit))
                return std::nullopt;
            date = HSDateTime::withYears(static_cast<int64_t>(years));
            break;
        }
        default:
            return std::nullopt;
        }
    } catch (const platform::Exception&) {
        // A component the date type refuses (such as the 29th of February 1000): keep what was set.
    }
    // After a refusal the finer components are missing as well, because the exception skips the
    // remaining setters. If creating the date itself threw, this is empty.
    return date;
}
