#pragma once

#include "core/cl_string.h"

class CLCalendarDate;
class CLDate;
class CLDictionary;
class CLString;
class CLTimeZone;

// Formats a date (not retained) with a strftime pattern, always in UTC.
class CLCalendarDateExtras {
public:
    explicit CLCalendarDateExtras(CLDate* instance) : _instance(instance) {}

    static CLCalendarDate* dateWithString(CLString* description);
    static CLCalendarDate* dateWithCalendarFormatTimeZone(CLString* format, CLTimeZone* timeZone);

    CLDate* obj();
    CLString* descriptionWithCalendarFormatTimeZoneLocale(cl_string format, CLTimeZone* timeZone, CLDictionary* locale);
    CLString* descriptionWithLocale(CLDictionary* locale);

private:
    CLDate* _instance;
};
