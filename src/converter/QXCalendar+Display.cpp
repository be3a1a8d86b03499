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

const char* const MonthNameArray[] = {"January", "February",  "March",   "April",    "May",      "June", "July",
                                      "August",  "September", "October", "November", "December", nullptr};
const char* const ShortMonthNameArray[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",  "Jul",
                                           "Aug", "Sep", "Oct", "Nov", "Dec", nullptr};
const char* const WeekDayNameArray[] = {"Sunday",   "Monday", "Tuesday",  "Wednesday",
                                        "Thursday", "Friday", "Saturday", nullptr};
const char* const ShortWeekDayNameArray[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat", nullptr};
const char* const AMPMDesignation[] = {"AM", "PM", nullptr};

std::string printed(const char* format, long long value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, format, static_cast<int>(value));
    return buffer;
}

std::string localeValue(CLDictionary* locale, const char* key, int32_t index, const char* const* builtIn) {
    const uint32_t i = static_cast<uint32_t>(index);
    if (locale) {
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
    int h = hour % 12;
    return h == 0 ? 12 : h;
}

void format(std::string& out, const char* f, CLDateComponents* c, CLDictionary* locale) {
    for (const char* p = f; *p; ++p) {
        if (*p != '%') {
            out += *p;
            continue;
        }
        // A lone "%" at the end of the format yields nothing.
        if (!p[1])
            break;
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
            out += printed("%d", static_cast<long long>(c->weekday) + 1);
            break;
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
            out += '?';
            break;
        default:
            out += *p;
            break;
        }
    }
}

// A locale format of the geological calendar: every integer conversion shows the value, through our
// own conversion text; anything else in the format is copied, never handed to printf.
std::string geological(const std::string& f, long long value) {
    std::string out;
    for (size_t i = 0; i < f.size(); ++i) {
        if (f[i] != '%') {
            out += f[i];
            continue;
        }
        if (i + 1 < f.size() && f[i + 1] == '%') {
            out += '%';
            ++i;
            continue;
        }
        size_t j = i + 1;
        std::string spec = "%";
        while (j < f.size() && std::strchr("-+ #0", f[j]))
            spec += f[j++];
        while (j < f.size() && f[j] >= '0' && f[j] <= '9' && spec.size() < 8)
            spec += f[j++];
        while (j < f.size() && (f[j] == 'l' || f[j] == 'h' || f[j] == 'q'))
            ++j;
        if (j < f.size() && (f[j] == 'd' || f[j] == 'i')) {
            char buffer[64];
            std::snprintf(buffer, sizeof buffer, (spec + "lld").c_str(), value);
            out += buffer;
            i = j;
        } else {
            i = j < f.size() ? j : f.size();
        }
    }
    return out;
}

CLString* localeFormat(CLDictionary* locale, const std::string& key) {
    return locale ? dynamic_cast<CLString*>(locale->objectForKey(CLString::stringWithUTF8String(key.c_str())))
                  : nullptr;
}

} // namespace

CLString* QXCalendar::_formatDateTime(cl_string f, CLDateComponents* components, CLDictionary* locale) {
    std::string out;
    format(out, cvt::text(f), components, locale);
    return CLString::stringWithUTF8String(out.c_str());
}

CLString* QXCalendar::descriptionFromDateComponents(CLDateComponents* components, CLDictionary*) {
    CL_PARAMETER_ASSERT(components, "comps");
    return nullptr;
}

CLString* QXCalendar::_describe(const char* prefix, const char* letters, const int* chain, int count,
                                CLDateComponents* components, CLDictionary* locale, const char* fallback) {
    CL_PARAMETER_ASSERT(components, "comps");
    std::string key = prefix;
    for (int i = 0; i < count && chain[i] != CLUndefinedDateComponent; ++i)
        key += letters[i];
    CLString* f = localeFormat(locale, key);
    return _formatDateTime(f ? cl_string(f) : cl_string(fallback), components, locale);
}

CLString* QXStandardCalendar::descriptionFromDateComponents(CLDateComponents* c, CLDictionary* locale) {
    CL_PARAMETER_ASSERT(c, "comps");
    const int chain[] = {c->year, c->month, c->day, c->hour, c->minute, c->second};
    return _describe("QXStandardCalendarFormat_", "YMDHMS", chain, 6, c, locale, "%Y");
}

CLString* QXProjectCalendar::descriptionFromDateComponents(CLDateComponents* c, CLDictionary* locale) {
    CL_PARAMETER_ASSERT(c, "comps");
    const int chain[] = {c->year, c->month, c->day, c->hour, c->minute, c->second};
    return _describe("QXProjectCalendarFormat_", "YMDHMS", chain, 6, c, locale, "%d %b %Y");
}

CLString* QXDailyCalendar::descriptionFromDateComponents(CLDateComponents* c, CLDictionary* locale) {
    CL_PARAMETER_ASSERT(c, "comps");
    const int chain[] = {c->day, c->hour, c->minute, c->second};
    return _describe("QXDailyCalendarFormat_", "DHMS", chain, 4, c, locale, "%d");
}

CLString* QXWeeklyCalendar::descriptionFromDateComponents(CLDateComponents* c, CLDictionary* locale) {
    CL_PARAMETER_ASSERT(c, "comps");
    const int chain[] = {c->week, c->weekday, c->hour, c->minute, c->second};
    return _describe("QXWeeklyCalendarFormat_", "WDHMS", chain, 5, c, locale, "%w");
}

// Years below 1 are shown by their magnitude under the "BC_" formats; the caller's components keep
// their sign.
CLString* QXHistoricCalendar::descriptionFromDateComponents(CLDateComponents* c, CLDictionary* locale) {
    CL_PARAMETER_ASSERT(c, "comps");
    CLDateComponents* shown = CLDateComponents::alloc()->init()->autorelease();
    shown->year = c->year, shown->month = c->month, shown->day = c->day;
    shown->hour = c->hour, shown->minute = c->minute, shown->second = c->second;
    shown->week = c->week, shown->weekday = c->weekday;
    std::string key = "QXHistoricCalendarFormat_";
    if (c->year != CLUndefinedDateComponent) {
        if (c->year < 1) {
            key += "BC_";
            shown->year = -c->year;
        } else {
            key += "AD_";
        }
        key += "Y";
        if (c->month != CLUndefinedDateComponent) {
            key += "M";
            if (c->day != CLUndefinedDateComponent)
                key += "D";
        }
    }
    CLString* f = localeFormat(locale, key);
    return _formatDateTime(f ? cl_string(f) : cl_string("%Y"), shown, locale);
}

CLString* QXGeologicalCalendar::descriptionFromDateComponents(CLDateComponents* c, CLDictionary* locale) {
    CL_PARAMETER_ASSERT(c, "comps");
    if (c->year == CLUndefinedDateComponent)
        return CLString::string();
    CLString* f = localeFormat(locale, "QXGeologicalCalendarFormat");
    std::string text = geological(f ? cvt::text(f) : "%lld", static_cast<long long>(c->year) * 1000);
    return CLString::stringWithUTF8String(text.c_str());
}
