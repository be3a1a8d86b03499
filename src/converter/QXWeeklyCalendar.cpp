/*
 * Describes a count of weeks with weekday and time as a chain of five units.
 */
#include "converter/QXWeeklyCalendar.h"

#include "converter/CVTUtilities.h"
#include "core/CLDateComponents.h"
#include "core/CLException.h"
#include "core/CLString.h"

QX_CALENDAR_CLASS(QXWeeklyCalendar, "weekly")

CLString* QXWeeklyCalendar::descriptionFromDateComponents(CLDateComponents* c, CLDictionary* locale) {
    CL_PARAMETER_ASSERT(c, "comps");
    // One value per letter of "WDHMS", in that order; the 5 below is this length.
    const int chain[] = {c->week, c->weekday, c->hour, c->minute, c->second};
    return _describe("QXWeeklyCalendarFormat_", "WDHMS", chain, 5, c, locale, "%w");
}
