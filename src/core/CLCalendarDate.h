#pragma once

#include "core/CLDate.h"
#include "core/cl_string.h"

#include <ctime>

class CLDictionary;
class CLTimeZone;

// A date with its calendar fields, always broken down in UTC, and strftime formatting.
class CLCalendarDate : public CLDate {
public:
    static CLCalendarDate* alloc();
    static CLCalendarDate* calendarDate();
    static CLCalendarDate* dateWithYearMonthDayHourMinuteSecondTimeZone(int year, unsigned month, unsigned day,
                                                                        unsigned hour, unsigned minute, unsigned second,
                                                                        CLTimeZone* timeZone);
    static CLCalendarDate* dateWithStringCalendarFormat(CLString* description, CLString* format);
    static CLCalendarDate* dateWithStringCalendarFormatLocale(CLString* description, CLString* format,
                                                              CLDictionary* locale);
    static CLCalendarDate* dateWithNaturalLanguageString(CLString* string);
    static CLCalendarDate* dateWithNaturalLanguageStringLocale(CLString* string, CLDictionary* locale);

    CLCalendarDate* init() override;
    void dealloc() override;
    CLString* description() override;
    CLCalendarDate* retain() override;
    CLCalendarDate* autorelease() override;
    CLCalendarDate* initWithTimeIntervalSinceReferenceDate(double seconds) override;
    CLCalendarDate* initWithTimeIntervalSinceDate(double seconds, CLDate* other) override;
    CLCalendarDate* initWithTimeIntervalSinceNow(double seconds) override;

    virtual CLCalendarDate* initWithYearMonthDayHourMinuteSecondTimeZone(int year, unsigned month, unsigned day,
                                                                         unsigned hour, unsigned minute,
                                                                         unsigned second, CLTimeZone* timeZone);
    virtual CLCalendarDate* initWithString(CLString* description);
    virtual CLCalendarDate* initWithStringCalendarFormat(CLString* description, CLString* format);
    virtual CLCalendarDate* initWithStringCalendarFormatLocale(CLString* description, CLString* format,
                                                               CLDictionary* locale);
    virtual CLTimeZone* timeZone() { return _timeZone; }
    virtual void setTimeZone(CLTimeZone* timeZone);
    virtual CLString* calendarFormat() { return _calendarFormat; }
    virtual void setCalendarFormat(cl_string format);
    virtual int yearOfCommonEra() { return _tm.tm_year + 1900; }
    virtual int monthOfYear() { return _tm.tm_mon + 1; }
    virtual int dayOfMonth() { return _tm.tm_mday; }
    virtual int dayOfWeek() { return _tm.tm_wday; }
    virtual int dayOfYear() { return _tm.tm_yday; }
    virtual int dayOfCommonEra();
    virtual int hourOfDay() { return _tm.tm_hour; }
    virtual int minuteOfHour() { return _tm.tm_min; }
    virtual int secondOfMinute() { return _tm.tm_sec; }
    virtual CLCalendarDate* dateByAddingYearsMonthsDaysHoursMinutesSeconds(int years, int months, int days, int hours,
                                                                           int minutes, int seconds);
    virtual void yearsMonthsDaysHoursMinutesSecondsSinceDate(int* years, int* months, int* days, int* hours,
                                                             int* minutes, int* seconds, CLCalendarDate* date);
    virtual CLString* descriptionWithLocale(CLDictionary* locale);
    virtual CLString* descriptionWithCalendarFormat(cl_string format);
    virtual CLString* descriptionWithCalendarFormatLocale(cl_string format, CLDictionary* locale);

    void _calc_tm();

private:
    CLCalendarDate() = default;

    CLTimeZone* _timeZone = nullptr;
    CLString* _calendarFormat = nullptr;
    CLDictionary* _locale = nullptr;
    struct tm _tm {};
};
