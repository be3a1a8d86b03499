/*
 * Describes a project date as a six-unit chain from year down to second, with a day, month and
 * year pattern.
 */
#include "converter/QXProjectCalendar.h"

#include "converter/CVTUtilities.h"
#include "core/CLDateComponents.h"
#include "core/CLException.h"
#include "core/CLString.h"

QX_CALENDAR_CLASS(QXProjectCalendar, "projectmanagement")

CLString* QXProjectCalendar::descriptionFromDateComponents(CLDateComponents* c, CLDictionary* locale) {
    CL_PARAMETER_ASSERT(c, "comps");
    // Order and length must match "YMDHMS" and the 6 below.
    const int chain[] = {c->year, c->month, c->day, c->hour, c->minute, c->second};
    return _describe("QXProjectCalendarFormat_", "YMDHMS", chain, 6, c, locale, "%d %b %Y");
}
