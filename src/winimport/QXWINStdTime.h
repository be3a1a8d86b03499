#pragma once

#include <cstdint>

// The calendar components of a time value; the year is a double so that times far out keep their year.
struct MYSYSTEMTIME {
    double wYear = 1;
    int32_t wMonth = 1, wDay = 1, wHour = 0, wMinute = 0, wSecond = 0;
};

// A time value of the Windows edition: seconds since 0001-01-01 00:00:00 in its own calendar. Years 0 to 3000
// are leap years when divisible by 4 and either by 1000 or not by 100 (so 1000, 2000 and 3000 are, 1600, 1900
// and 2400 are not); there is no year 0, years before 1 and after 3000 have 365 days.
class QXWINStdTime {
public:
    QXWINStdTime() = default;
    explicit QXWINStdTime(double time) : m_time(time) {}
    // Year 0 is an assertion failure ("Year must not be 0"); day 0 and month 0 count as 1.
    QXWINStdTime(double year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second);

    void setYearMonthDayHourMinuteSecond(double year, int32_t month, int32_t day, int32_t hour, int32_t minute,
                                         int32_t second);
    void setTime(double time);
    double getTime() const { return m_time; }
    // The calendar components, computed on first request after a change. Any pointer may be null.
    void getYearMonthDayHourMinuteSecond(double* year, int32_t* month, int32_t* day, int32_t* hour, int32_t* minute,
                                         int32_t* second) const;
    // Whole days (truncated toward zero) and the clock time left over, without the calendar.
    void getDayHourMinuteSecond(int64_t* day, int32_t* hour, int32_t* minute, int32_t* second) const;
    // Likewise with whole weeks of 604,800 seconds first.
    void getWeekDayHourMinuteSecond(int64_t* week, int32_t* day, int32_t* hour, int32_t* minute, int32_t* second) const;

    static bool isLeapYear(double year);
    static int32_t daysInMonth(int32_t month, double year);
    // Seconds from 0001-01-01 to the first of January of a year 1 to 3000.
    static double secondsToYear(int32_t year);

private:
    void computeComponents() const;

    double m_time = 0;
    mutable MYSYSTEMTIME m_componentTime;
    mutable bool m_isLastValidTimeDirty = true;
};
