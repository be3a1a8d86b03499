#pragma once

#include "platform/foundation/PropertyValue.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// A scaled date and time: a calendar date (scale 0: a year, optionally narrowed to a month, a day and a
// time of day) or a count of abstract units (1 months, 2 weeks, 3 days, 4 hours) with an optional
// position inside the unit. Every value carries derived base seconds on which ordering, hashing and
// differences rest: for calendar years 1 to 2999 the seconds since 0001-01-01 00:00:00 in the proleptic
// Gregorian calendar at GMT, outside those years 365-day years, on the unit scales 31-day months,
// 7-day weeks and 86,400-second days.
//
// Setters validate and throw platform::Exception named "HSDateTimeInvalid", leaving the field unchanged.
class HSDateTime {
public:
    static constexpr const char* InvalidException = "HSDateTimeInvalid";

    // The calendar year 0 with 0 base seconds.
    HSDateTime() = default;

    static HSDateTime withYears(int64_t years);
    // Throw "HSDateTimeInvalid" for a month or day that the setters refuse (a month of 0 always).
    static HSDateTime withYearsMonthDay(int64_t years, int64_t month, int64_t day);
    static HSDateTime withYearsMonthDayHoursMinutesSeconds(int64_t years, int64_t month, int64_t day, int64_t hours,
                                                           int8_t minutes, int8_t seconds);
    static HSDateTime withMonthsDay(int64_t months, int64_t day);
    static HSDateTime withWeeksDay(int64_t weeks, int64_t day);
    static HSDateTime withDays(int64_t days);
    static HSDateTime withHours(int64_t hours);

    // The stored text form ("Y2012/5/3 14:5:0", "W12/1", "H5:30:0"); none for an empty text, an unknown
    // first letter, non-ASCII text or a text of 2,000 bytes or more. Fields are read unchecked.
    static std::optional<HSDateTime> dateWithString(const std::string& text);
    // XML forms; none for an empty text. A malformed text throws InternalInconsistencyException
    // ("The string has unsupported time format" / "... date format"); the date forms may throw
    // "HSDateTimeInvalid" from the setters.
    static std::optional<HSDateTime> dateWithXMLTimeString(const std::string& text);
    static std::optional<HSDateTime> dateWithXMLDateString(const std::string& text);
    static std::optional<HSDateTime> dateWithXMLDateTimeString(const std::string& text);

    // Now, in GMT and in the system time zone.
    static HSDateTime currentDate();
    static HSDateTime systemDate();
    // Year, month and day of an instant in the system time zone.
    static HSDateTime dateWithSystemDate(std::chrono::sys_seconds instant);
    // The calendar value that lies that many seconds after 0001-01-01 00:00:00; none below 1 second.
    static std::optional<HSDateTime> dateTimeWithBaseSeconds(int64_t seconds);

    // Whether the current locale writes times with AM/PM (worked out once per locale).
    static bool useAMPM();
    static std::string AMSymbol();
    static std::string PMSymbol();
    static int32_t daysInMonthForYear(int32_t month, int32_t year);
    static bool isFirstWeekdayMonday() { return true; }
    static double timeIntervalFromISO8601Duration(const std::string& text);

    bool isYears() const { return m_scale == 0; }
    bool isMonths() const { return m_scale == 1; }
    bool isWeeks() const { return m_scale == 2; }
    bool isDays() const { return m_scale == 3; }
    bool isHours() const { return m_scale == 4; }
    int8_t scale() const { return m_scale; }

    int64_t year() const;
    int64_t month() const;
    int64_t week() const;
    int64_t day() const;
    int64_t hour() const;
    int8_t minute() const { return m_minute; }
    int8_t second() const { return m_second; }
    int64_t baseSeconds() const { return m_timeInterval; }
    // The base seconds as a 64-bit number value.
    platform::PropertyValue intervalValue() const { return platform::PropertyValue(m_timeInterval); }
    int32_t daysInMonth() const;
    int64_t quarter() const;
    int64_t halfYear() const;
    int64_t yearday() const;
    // Monday 1 to Sunday 7, and the ISO 8601 week of the year, of `date`; 0 when there is no date.
    int64_t weekday() const;
    int64_t weekNumber() const;
    // The instant of a calendar value of year 1 or later (month and day 1 when absent; the time only
    // with a day), at GMT; none otherwise.
    std::optional<std::chrono::sys_seconds> date() const;
    // The same fields as a wall-clock time in the system time zone.
    std::optional<std::chrono::sys_seconds> calendarDate() const;

    std::string stringRepresentation() const;
    std::string XMLTimeString() const;
    std::string XMLDateString() const;
    std::string XMLDateTimeString() const;
    std::string description() const;
    std::string shortDescription() const { return description(); }
    std::string longDescription() const { return description(); }

    void setYear(int64_t year);
    void setMonth(int64_t month);
    void setWeek(int64_t week);
    void setDay(int64_t day);
    void setHour(int64_t hour);
    void setMinute(int8_t minute);
    void setSecond(int8_t second);

    // -1 when `other` is none or has more base seconds, 0 when equal, 1 otherwise.
    int compare(const std::optional<HSDateTime>& other) const;
    // Equal base seconds and equal fields of the scale this value uses.
    bool isEqual(const HSDateTime& other) const;
    bool operator==(const HSDateTime& other) const { return isEqual(other); }
    uint64_t hash() const { return static_cast<uint64_t>(m_timeInterval); }
    double timeIntervalSinceDate(const HSDateTime& other) const;

    // Moves a unit-scale value by whole seconds, carrying upward only; a calendar value throws
    // InternalInconsistencyException.
    void addSeconds(int64_t seconds);
    // A calendar value truncated to resolution 0 (year), 2 (day), 4 (hour), 5 (minute) or 6 (second).
    std::optional<HSDateTime> dateWithResolution(int32_t resolution) const;

    // Task helpers (HSDateTime+QXTaskHelper.cpp).
    // Full month names, January first; full and short weekday names, Sunday first; current locale.
    static std::vector<std::string> monthNames();
    static std::vector<std::string> weekdayNames();
    static std::vector<std::string> weekdayShortNames();
    static std::string longMonthName(int64_t month);
    static std::string monthName(int64_t month);
    // Lower-cased names of weekday 1 (Monday) to 7 (Sunday).
    static std::string weekdayName(int64_t weekday);
    static std::string weekdayShortName(int64_t weekday);
    // The task date limits, 1984-01-01 00:00:00 and 2049-12-31 23:59:59.
    static int64_t minTaskTime() { return 62577360000; }
    static int64_t maxTaskTime() { return 64660204799; }
    static const HSDateTime& minTaskDate();
    static const HSDateTime& maxTaskDate();
    static bool isValidTaskDate(const HSDateTime& date);
    // Dates moved by seconds (truncated toward zero); none when the result lies below 1 second.
    std::optional<HSDateTime> timeByIncreasingWithTimeinterval(double seconds) const;
    std::optional<HSDateTime> timeByDecreasingWithTimeinterval(double seconds) const;
    std::optional<HSDateTime> timeByIncreasingOnSeconds(int64_t seconds) const;
    std::optional<HSDateTime> timeByDecreasingOnSeconds(int64_t seconds) const;
    // 0 for Monday to 6 for Sunday.
    int64_t weekdayType() const { return weekday() - 1; }
    int64_t totalDays() const;

private:
    void calcTimeInterval();
    // Seconds from 0001-01-01 to the instant of `date`; valid for scale 0 and years of 1 or more.
    int64_t calendarSeconds() const;

    int64_t m_timeInterval = 0;
    int64_t m_year = 0;
    int8_t m_scale = 0;
    int8_t m_month = 0;
    int8_t m_day = 0;
    int8_t m_hour = 0;
    int8_t m_minute = 0;
    int8_t m_second = 0;
};
