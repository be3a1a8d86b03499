#include "core/CLCalendarDateExtras.h"

#include "core/CLAssertionHandler.h"
#include "core/CLCalendarDate.h"
#include "core/CLException.h"
#include "core/CLString.h"

#include <ctime>

namespace {

// Used where no calendar format was set.
const char* const _defaultCalendarFormat = "%Y-%m-%d %H:%M:%S +0000";

} // namespace

CLCalendarDate* CLCalendarDateExtras::dateWithString(CLString* description) {
    CLCalendarDate* date = CLCalendarDate::alloc()->initWithString(description);
    return date ? date->autorelease() : nullptr;
}

CLCalendarDate* CLCalendarDateExtras::dateWithCalendarFormatTimeZone(CLString*, CLTimeZone* timeZone) {
    CLCalendarDate* date = CLCalendarDate::calendarDate();
    date->setTimeZone(timeZone);
    return date;
}

CLDate* CLCalendarDateExtras::obj() {
    CL_PARAMETER_ASSERT(_instance, "_instance");
    return _instance;
}

CLString* CLCalendarDateExtras::descriptionWithCalendarFormatTimeZoneLocale(cl_string format, CLTimeZone*,
                                                                            CLDictionary*) {
    CLDate* date = obj();
    auto seconds = static_cast<time_t>(date->timeIntervalSince1970());
    struct tm fields {};
    CL_PARAMETER_ASSERT(gmtime_r(&seconds, &fields), "tt");
    const char* pattern = format.cstr() ? format.cstr() : _defaultCalendarFormat;
    char buffer[4000];
    size_t written = strftime(buffer, sizeof(buffer), pattern, &fields);
    buffer[written] = '\0';
    return CLString::stringWithCString(buffer);
}

CLString* CLCalendarDateExtras::descriptionWithLocale(CLDictionary* locale) {
    return descriptionWithCalendarFormatTimeZoneLocale(nullptr, nullptr, locale);
}
