#include "core/CLCalendarDate.h"

#include "core/CLAssertionHandler.h"
#include "core/CLCalendarDateExtras.h"
#include "core/CLDictionary.h"
#include "core/CLException.h"
#include "core/CLString.h"

CLCalendarDate* CLCalendarDate::alloc() {
    return new CLCalendarDate();
}

CLCalendarDate* CLCalendarDate::calendarDate() {
    return CLCalendarDate::alloc()->init()->autorelease();
}

CLCalendarDate* CLCalendarDate::dateWithYearMonthDayHourMinuteSecondTimeZone(int year, unsigned month, unsigned day,
                                                                             unsigned hour, unsigned minute,
                                                                             unsigned second, CLTimeZone* timeZone) {
    return CLCalendarDate::alloc()
        ->initWithYearMonthDayHourMinuteSecondTimeZone(year, month, day, hour, minute, second, timeZone)
        ->autorelease();
}

CLCalendarDate* CLCalendarDate::dateWithStringCalendarFormat(CLString* description, CLString* format) {
    CLCalendarDate* date = CLCalendarDate::alloc()->initWithStringCalendarFormat(description, format);
    return date ? date->autorelease() : nullptr;
}

CLCalendarDate* CLCalendarDate::dateWithStringCalendarFormatLocale(CLString* description, CLString* format,
                                                                   CLDictionary* locale) {
    CLCalendarDate* date = CLCalendarDate::alloc()->initWithStringCalendarFormatLocale(description, format, locale);
    return date ? date->autorelease() : nullptr;
}

CLCalendarDate* CLCalendarDate::dateWithNaturalLanguageString(CLString*) {
    CL_NOT_IMPLEMENTED();
    return nullptr;
}

CLCalendarDate* CLCalendarDate::dateWithNaturalLanguageStringLocale(CLString*, CLDictionary*) {
    CL_NOT_IMPLEMENTED();
    return nullptr;
}

CLCalendarDate* CLCalendarDate::init() {
    return static_cast<CLCalendarDate*>(CLDate::init());
}

void CLCalendarDate::dealloc() {
    CLRelease(_calendarFormat);
    CLRelease(_locale);
    CLDate::dealloc();
}

CLString* CLCalendarDate::description() {
    return descriptionWithLocale(_locale);
}

CLCalendarDate* CLCalendarDate::retain() {
    return static_cast<CLCalendarDate*>(CLObject::retain());
}

CLCalendarDate* CLCalendarDate::autorelease() {
    return static_cast<CLCalendarDate*>(CLObject::autorelease());
}

CLCalendarDate* CLCalendarDate::initWithTimeIntervalSinceReferenceDate(double seconds) {
    CLDate::initWithTimeIntervalSinceReferenceDate(seconds);
    _calc_tm();
    return this;
}

CLCalendarDate* CLCalendarDate::initWithTimeIntervalSinceDate(double seconds, CLDate* other) {
    return static_cast<CLCalendarDate*>(CLDate::initWithTimeIntervalSinceDate(seconds, other));
}

CLCalendarDate* CLCalendarDate::initWithTimeIntervalSinceNow(double seconds) {
    return static_cast<CLCalendarDate*>(CLDate::initWithTimeIntervalSinceNow(seconds));
}

CLCalendarDate* CLCalendarDate::initWithYearMonthDayHourMinuteSecondTimeZone(int year, unsigned month, unsigned day,
                                                                             unsigned hour, unsigned minute,
                                                                             unsigned second, CLTimeZone*) {
    struct tm fields {};
    fields.tm_year = year - 1900;
    fields.tm_mon = static_cast<int>(month) - 1;
    fields.tm_mday = static_cast<int>(day);
    fields.tm_hour = static_cast<int>(hour);
    fields.tm_min = static_cast<int>(minute);
    fields.tm_sec = static_cast<int>(second);
    return initWithTimeIntervalSinceReferenceDate(static_cast<double>(timegm(&fields)) - CLTimeIntervalSince1970);
}

CLCalendarDate* CLCalendarDate::initWithString(CLString*) {
    CL_NOT_IMPLEMENTED();
    return nullptr;
}

CLCalendarDate* CLCalendarDate::initWithStringCalendarFormat(CLString*, CLString*) {
    CL_NOT_IMPLEMENTED();
    return nullptr;
}

CLCalendarDate* CLCalendarDate::initWithStringCalendarFormatLocale(CLString*, CLString*, CLDictionary*) {
    CL_NOT_IMPLEMENTED();
    return nullptr;
}

void CLCalendarDate::setTimeZone(CLTimeZone*) {
    CL_NOT_IMPLEMENTED();
}

void CLCalendarDate::setCalendarFormat(cl_string format) {
    CLString* object = format.clString();
    if (object && object == _calendarFormat)
        return;
    CLRelease(_calendarFormat);
    if (object && object->length() > 0)
        _calendarFormat = object->copy();
}

int CLCalendarDate::dayOfCommonEra() {
    CL_NOT_IMPLEMENTED();
    return 0;
}

CLCalendarDate* CLCalendarDate::dateByAddingYearsMonthsDaysHoursMinutesSeconds(int, int, int, int, int, int) {
    CL_NOT_IMPLEMENTED();
    return nullptr;
}

void CLCalendarDate::yearsMonthsDaysHoursMinutesSecondsSinceDate(int*, int*, int*, int*, int*, int*, CLCalendarDate*) {
    CL_NOT_IMPLEMENTED();
}

CLString* CLCalendarDate::descriptionWithLocale(CLDictionary* locale) {
    return descriptionWithCalendarFormatLocale(_calendarFormat, locale);
}

CLString* CLCalendarDate::descriptionWithCalendarFormat(cl_string format) {
    return descriptionWithCalendarFormatLocale(format, _locale);
}

CLString* CLCalendarDate::descriptionWithCalendarFormatLocale(cl_string format, CLDictionary* locale) {
    return CLCalendarDateExtras(this).descriptionWithCalendarFormatTimeZoneLocale(format, _timeZone, locale);
}

void CLCalendarDate::_calc_tm() {
    auto seconds = static_cast<time_t>(_interval + CLTimeIntervalSince1970);
    struct tm fields {};
    CL_PARAMETER_ASSERT(gmtime_r(&seconds, &fields), "tt");
    _tm = fields;
}
