/*
 * Builds a format key from the era and the date parts present, looks it up in the locale and
 * formats a copy of the components with it.
 */
#include "converter/QXHistoricCalendar.h"

#include "converter/CVTUtilities.h"
#include "core/CLDateComponents.h"
#include "core/CLException.h"
#include "core/CLString.h"

#include <string>

QX_CALENDAR_CLASS(QXHistoricCalendar, "historic")

// Years below 1 are shown by their magnitude under the "BC_" formats; the caller's components keep
// their sign.
CLString* QXHistoricCalendar::descriptionFromDateComponents(CLDateComponents* c, CLDictionary* locale) {
    CL_PARAMETER_ASSERT(c, "comps");
    // A copy is needed because the year's sign may be changed below.
    CLDateComponents* shown = CLDateComponents::alloc()->init()->autorelease();
    shown->year = c->year, shown->month = c->month, shown->day = c->day;
    shown->hour = c->hour, shown->minute = c->minute, shown->second = c->second;
    shown->week = c->week, shown->weekday = c->weekday;
    std::string key = "QXHistoricCalendarFormat_";
    if (c->year != CLUndefinedDateComponent) {
        // Year -44 with month 3 and day 15 gives "BC_YMD" and shows 44. Year 0 takes this branch
        // too.
        if (c->year < 1) {
            key += "BC_";
            shown->year = -c->year;
        } else {
            key += "AD_";
        }
        key += "Y";
        if (c->month != CLUndefinedDateComponent) {
            key += "M";
            // A day without a month is left out of the key.
            if (c->day != CLUndefinedDateComponent)
                key += "D";
        }
    }
    CLString* f = _localeFormat(locale, key.c_str());
    return _formatDateTime(f ? cl_string(f) : cl_string("%Y"), shown, locale);
}
