/*
 * Turns date components into text by walking a format string in the style of strftime. Literal
 * characters are copied, and each percent conversion appends a padded number, a name, or the
 * result of a nested format. Names come from the locale dictionary when it has them and from the
 * English tables otherwise. Calendars enter through _describe, which picks a locale format
 * according to how many components are given, or through _formatDateTime with a format already in
 * hand.
 */
#include "converter/CVTUtilities.h"
#include "converter/QXCalendar.h"
#include "core/CLArray.h"
#include "core/CLDateComponents.h"
#include "core/CLDictionary.h"
#include "core/CLException.h"
#include "core/CLString.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// The closing nullptr is required in each of these tables, because localeValue finds the end by it
// and not by a count.
const char* const MonthNameArray[] = {"January", "February",  "March",   "April",    "May",      "June", "July",
                                      "August",  "September", "October", "November", "December", nullptr};
const char* const ShortMonthNameArray[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",  "Jul",
                                           "Aug", "Sep", "Oct", "Nov", "Dec", nullptr};
// Weekday numbers index this table directly, so 0 is Sunday and 6 is Saturday.
const char* const WeekDayNameArray[] = {"Sunday",   "Monday", "Tuesday",  "Wednesday",
                                        "Thursday", "Friday", "Saturday", nullptr};
const char* const ShortWeekDayNameArray[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat", nullptr};
const char* const AMPMDesignation[] = {"AM", "PM", nullptr};

std::string printed(const char* format, long long value) {
    char buffer[32];
    // The cast makes the argument match the %d conversions used by the callers. An int needs at
    // most 11 characters, so the buffer is large enough.
    std::snprintf(buffer, sizeof buffer, format, static_cast<int>(value));
    return buffer;
}

std::string localeValue(CLDictionary* locale, const char* key, int32_t index, const char* const* builtIn) {
    // A negative index turns into a huge unsigned one and fails both range checks, so month 0,
    // passed as index -1, gives an empty string instead of reading before the table.
    const uint32_t i = static_cast<uint32_t>(index);
    if (locale) {
        // A missing key or a value that is not an array gives null here, and a locale array that
        // is too short fails the count check. Each case falls back to the built-in names.
        if (auto* names = dynamic_cast<CLArray*>(locale->objectForKey(CLString::stringWithCString(key)))) {
            if (i < names->count())
                return cvt::text(names->objectAtIndex(i)->description());
        }
    }
    for (uint32_t j = 0; builtIn[j]; ++j) {
        if (j == i)
            return builtIn[j];
    }
    return {};
}

int hour12(int32_t hour) {
    // Hours 0 and 12 both give 12, while 13 gives 1.
    int h = hour % 12;
    return h == 0 ? 12 : h;
}

// Appends to out and never clears it, which lets the composite conversions call this function
// again with a longer pattern and the same buffer.
void format(std::string& out, const char* f, CLDateComponents* c, CLDictionary* locale) {
    for (const char* p = f; *p; ++p) {
        if (*p != '%') {
            out += *p;
            continue;
        }
        // A lone "%" at the end of the format yields nothing.
        if (!p[1])
            break;
        // Steps onto the conversion letter; the loop's own increment then moves past it.
        switch (*++p) {
        case '%':
            out += '%';
            break;
        case 'a':
            out += localeValue(locale, "CLShortWeekDayNameArray", c->weekday, ShortWeekDayNameArray);
            break;
        case 'A':
            out += localeValue(locale, "CLWeekDayNameArray", c->weekday, WeekDayNameArray);
            break;
        case 'b':
        case 'h':
            // Months count from 1 but the name tables from 0, so May, month 5, reads index 4.
            out += localeValue(locale, "CLShortMonthNameArray", c->month - 1, ShortMonthNameArray);
            break;
        case 'B':
            out += localeValue(locale, "CLMonthNameArray", c->month - 1, MonthNameArray);
            break;
        case 'C':
            out += printed("%02d", c->year / 100);
            break;
        case 'c':
        case '+':
            format(out, "%Y-%m-%d %H:%M:%S", c, locale);
            break;
        case 'd':
            out += printed("%02d", c->day);
            break;
        case 'D':
            format(out, "%m/%d/%y", c, locale);
            break;
        case 'e':
            out += printed("%2d", c->day);
            break;
        case 'F':
        case 'x':
            format(out, "%Y-%m-%d", c, locale);
            break;
        case 'H':
            out += printed("%02d", c->hour);
            break;
        case 'I':
            out += printed("%02d", hour12(c->hour));
            break;
        case 'k':
            out += printed("%2d", c->hour);
            break;
        case 'l':
            out += printed("%2d", hour12(c->hour));
            break;
        case 'm':
            out += printed("%02d", c->month);
            break;
        case 'M':
            out += printed("%02d", c->minute);
            break;
        case 'n':
            out += '\n';
            break;
        case 'p':
            // Hour 11 selects index 0, AM, and hour 12 selects index 1, PM.
            out += localeValue(locale, "CLAMPMDesignation", c->hour > 11 ? 1 : 0, AMPMDesignation);
            break;
        case 'r':
            format(out, "%I:%M:%S %p", c, locale);
            break;
        case 'R':
            format(out, "%H:%M", c, locale);
            break;
        case 'S':
            out += printed("%02d", c->second);
            break;
        case 't':
            out += '\t';
            break;
        case 'T':
        case 'X':
            format(out, "%H:%M:%S", c, locale);
            break;
        case 'u':
            // Prints the stored weekday plus one, so 0 gives 1. Widening first keeps the addition
            // from overflowing.
            out += printed("%d", static_cast<long long>(c->weekday) + 1);
            break;
        // All three letters print the stored week number as it is; nothing is derived from the
        // date.
        case 'U':
        case 'V':
        case 'W':
            out += printed("%2d", c->week);
            break;
        case 'v':
            format(out, "%e-%b-%Y", c, locale);
            break;
        case 'w':
            out += printed("%d", c->weekday);
            break;
        case 'y':
            out += printed("%02d", c->year % 100);
            break;
        case 'Y':
            out += printed("%d", c->year);
            break;
        case 'G':
        case 'g':
        case 'j':
        case 's':
        case 'z':
        case 'Z':
            // These letters are recognised but not computed, so each yields a single question
            // mark.
            out += '?';
            break;
        default:
            // An unknown letter loses its percent sign and stands for itself: "%q" gives "q".
            out += *p;
            break;
        }
    }
}

} // namespace

CLString* QXCalendar::_formatDateTime(cl_string f, CLDateComponents* components, CLDictionary* locale) {
    std::string out;
    format(out, cvt::text(f), components, locale);
    return CLString::stringWithUTF8String(out.c_str());
}

CLString* QXCalendar::descriptionFromDateComponents(CLDateComponents* components, CLDictionary*) {
    // The argument is checked, but the result is null, so a caller must be ready for no text.
    CL_PARAMETER_ASSERT(components, "comps");
    return nullptr;
}

CLString* QXCalendar::_localeFormat(CLDictionary* locale, const char* key) {
    // Null covers three cases: no locale, no entry under the key, or an entry that is not a
    // string.
    return locale ? dynamic_cast<CLString*>(locale->objectForKey(CLString::stringWithUTF8String(key))) : nullptr;
}

CLString* QXCalendar::_describe(const char* prefix, const char* letters, const int* chain, int count,
                                CLDateComponents* components, CLDictionary* locale, const char* fallback) {
    CL_PARAMETER_ASSERT(components, "comps");
    // The key is the prefix plus one letter for each given component up to the first undefined
    // one. With prefix "P", letters "YMD" and a chain of 2024, 5, undefined, the key is "PYM". The
    // letters must therefore run parallel to the chain and cover count entries.
    std::string key = prefix;
    for (int i = 0; i < count && chain[i] != CLUndefinedDateComponent; ++i)
        key += letters[i];
    CLString* f = _localeFormat(locale, key.c_str());
    // Both arms are converted to cl_string to give the conditional one type. The fallback applies
    // whatever number of components is given.
    return _formatDateTime(f ? cl_string(f) : cl_string(fallback), components, locale);
}
