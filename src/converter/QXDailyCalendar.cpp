/*
 * Describes a day count with its time of day through the shared _describe.
 */
#include "converter/QXDailyCalendar.h"

#include "converter/CVTUtilities.h"
#include "core/CLDateComponents.h"
#include "core/CLException.h"
#include "core/CLString.h"

QX_CALENDAR_CLASS(QXDailyCalendar, "daily")

CLString* QXDailyCalendar::descriptionFromDateComponents(CLDateComponents* c, CLDictionary* locale) {
    CL_PARAMETER_ASSERT(c, "comps");
    // The order has to match the letters in "DHMS", and the 4 their count.
    const int chain[] = {c->day, c->hour, c->minute, c->second};
    return _describe("QXDailyCalendarFormat_", "DHMS", chain, 4, c, locale, "%d");
}
