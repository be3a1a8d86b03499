/*
 * Picks the calendar class for an identifier and converts date components to and from three text
 * forms: a readable one, a compact bookmark, and a timestamp or number paired with a resolution.
 * Each writer and parser works by calendar family, since a family decides which components matter
 * and in what order, from coarse to fine. The first undefined component ends that chain, and finer
 * ones after it are generally not written. The readable and bookmark parsers take an optional
 * calendar through a slot and may replace it, while the timestamp parser relies on the family of
 * the object it is called on.
 */
#include "converter/QXCalendar.h"

#include "converter/QXDailyCalendar.h"
#include "converter/QXGeologicalCalendar.h"
#include "converter/QXHistoricCalendar.h"
#include "converter/QXProjectCalendar.h"
#include "converter/QXTaskCalendar.h"
#include "converter/QXWeeklyCalendar.h"

#include "converter/CVTUtilities.h"
#include "core/CLAssertionHandler.h"
#include "core/CLDateComponents.h"
#include "core/CLException.h"
#include "core/CLLog.h"
#include "core/CLString.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

// The same strings are spelled out again in familyOf, newCalendar and the table in
// initWithCalendarIdentifier, so a changed value must be changed there too.
const CLStringConst QXStandardCalendarIdentifier{"standard"};
const CLStringConst QXProjectCalendarIdentifier{"projectmanagement"};
const CLStringConst QXTaskCalendarIdentifier{"taskmanagement"};
const CLStringConst QXDailyCalendarIdentifier{"daily"};
const CLStringConst QXWeeklyCalendarIdentifier{"weekly"};
const CLStringConst QXHistoricCalendarIdentifier{"historic"};
const CLStringConst QXGeologicalCalendarIdentifier{"geological"};

namespace {

constexpr int32_t None = CLUndefinedDateComponent;

// Groups calendars by the components they use. The standard, project and task calendars share one
// family because they all run from year to second.
enum Family { Unknown = -1, Standard, Daily, Weekly, Historic, Geological };

Family familyOf(CLCalendar* calendar) {
    // A null calendar or a null identifier counts as Unknown, so callers may pass an optional
    // calendar without testing it first.
    CLString* id = calendar ? calendar->calendarIdentifier() : nullptr;
    if (!id)
        return Unknown;
    const char* text = cvt::text(id);
    if (!std::strcmp(text, "standard") || !std::strcmp(text, "projectmanagement") ||
        !std::strcmp(text, "taskmanagement"))
        return Standard;
    if (!std::strcmp(text, "daily"))
        return Daily;
    if (!std::strcmp(text, "weekly"))
        return Weekly;
    if (!std::strcmp(text, "historic"))
        return Historic;
    if (!std::strcmp(text, "geological"))
        return Geological;
    return Unknown;
}

long long floorDiv(long long a, long long b) {
    // Division in C++ rounds toward zero, so the quotient is lowered by one when there is a
    // remainder and the signs differ. For -1 and 86400 it gives -1 instead of 0, which leaves a
    // remainder of 86399 and keeps times of day non-negative.
    long long q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// Leap years among 1..n by the historic rule.
long long leapsThrough(long long n) {
    if (n < 8)
        return 0;
    // Subtracts one because year 4 is not a leap year under this rule; the first is year 8, where
    // 8 / 4 - 1 gives 1.
    long long count = n / 4 - 1;
    // Takes out the century years after 1600 that are not multiples of 400. For 2000 the count is
    // 499, less (20 - 16) - (5 - 4) = 3 for 1700, 1800 and 1900, which leaves 496.
    if (n >= 1700)
        count -= (n / 100 - 16) - (n / 400 - 4);
    return count;
}

// Month lengths of the historic day numbering; years below 1 are common years.
int monthLength(int month, long long year) {
    static const int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month indexes the table, so it must be within 1 to 12; callers have to ensure that.
    return month == 2 && QXCalendar::_isLeapYear(year) ? 29 : lengths[month - 1];
}

// Appends "<separator><value>" for each given component of the chain, stopping at the first missing one.
int appendChain(std::string& out, const int32_t* values, const char* const* separators, int count) {
    int given = 0;
    // A gap ends the output even if later values are given: year 2024, month 5, no day and hour 10
    // produce only the year and month. The first separator is written before the first value and
    // so can serve as the leading letter of the text.
    for (int i = 0; i < count && values[i] != None; ++i, ++given) {
        out += separators[i];
        out += std::to_string(values[i]);
    }
    return given;
}

int chainLength(const int32_t* values, int count) {
    int given = 0;
    while (given < count && values[given] != None)
        ++given;
    return given;
}

QXCalendar* newCalendar(Family family) {
    switch (family) {
    case Daily:
        return QXCalendar::calendarWithIdentifier("daily");
    case Weekly:
        return QXCalendar::calendarWithIdentifier("weekly");
    case Historic:
        return QXCalendar::calendarWithIdentifier("historic");
    case Geological:
        return QXCalendar::calendarWithIdentifier("geological");
    // Unknown also ends up here and gets a standard calendar.
    default:
        return QXCalendar::calendarWithIdentifier("standard");
    }
}

} // namespace

QXCalendar* QXCalendar::alloc() {
    return new QXCalendar();
}

QXCalendar* QXCalendar::autorelease() {
    CLObject::autorelease();
    return this;
}

QXCalendar* QXCalendar::calendarWithIdentifier(cl_string identifier) {
    // The result is autoreleased, so a caller that wants to keep it has to retain it.
    return QXCalendar::alloc()->initWithCalendarIdentifier(identifier.clString())->autorelease();
}

// May return a different object from the one it was called on, so callers must continue with the
// returned pointer. The object is swapped when the identifier calls for another class; an
// identifier not found in the table simply initialises the current object.
QXCalendar* QXCalendar::initWithCalendarIdentifier(CLString* identifier) {
    CL_INIT_PARAMETER_ASSERT(identifier, "ident");
    struct Kind {
        const char* identifier;
        bool (*isKind)(QXCalendar*);
        QXCalendar* (*make)();
    };
    // Each row ties an identifier to a class test and a factory. The lambdas capture nothing,
    // which lets them convert to plain function pointers. The test uses dynamic_cast, so a
    // subclass of the listed class also counts as the right kind.
    static const Kind kinds[] = {
        {"standard", [](QXCalendar* c) { return dynamic_cast<QXStandardCalendar*>(c) != nullptr; },
         []() -> QXCalendar* { return QXStandardCalendar::alloc(); }},
        {"projectmanagement", [](QXCalendar* c) { return dynamic_cast<QXProjectCalendar*>(c) != nullptr; },
         []() -> QXCalendar* { return QXProjectCalendar::alloc(); }},
        {"taskmanagement", [](QXCalendar* c) { return dynamic_cast<QXTaskCalendar*>(c) != nullptr; },
         []() -> QXCalendar* { return QXTaskCalendar::alloc(); }},
        {"daily", [](QXCalendar* c) { return dynamic_cast<QXDailyCalendar*>(c) != nullptr; },
         []() -> QXCalendar* { return QXDailyCalendar::alloc(); }},
        {"weekly", [](QXCalendar* c) { return dynamic_cast<QXWeeklyCalendar*>(c) != nullptr; },
         []() -> QXCalendar* { return QXWeeklyCalendar::alloc(); }},
        {"historic", [](QXCalendar* c) { return dynamic_cast<QXHistoricCalendar*>(c) != nullptr; },
         []() -> QXCalendar* { return QXHistoricCalendar::alloc(); }},
        {"geological", [](QXCalendar* c) { return dynamic_cast<QXGeologicalCalendar*>(c) != nullptr; },
         []() -> QXCalendar* { return QXGeologicalCalendar::alloc(); }},
    };
    for (const Kind& kind : kinds) {
        if (!identifier->isEqualToString(kind.identifier))
            continue;
        if (kind.isKind(this))
            break;
        // Keeps the string alive across release(), which could otherwise drop the last reference
        // to it before the replacement has read it.
        CLString* kept = identifier->retain();
        release();
        // The replacement is already of the class its row tests for, so when it reaches this loop
        // it stops at the test instead of being swapped again.
        QXCalendar* replacement = kind.make()->initWithCalendarIdentifier(kept);
        kept->release();
        return replacement;
    }
    // The base initialiser calls init, which in a subclass would start over with its own identifier.
    _initialising = true;
    CLCalendar::initWithCalendarIdentifier(identifier);
    _initialising = false;
    return this;
}

bool QXCalendar::_isLeapYear(long long year) {
    // The century exception starts only in 1700. Years 8 and 1500 are leap years, 4, 1700 and 1900
    // are not, and 2000 is.
    return year >= 8 && year % 4 == 0 && (year < 1700 || year % 100 != 0 || year % 400 == 0);
}

int QXCalendar::_dooms_daysInMonth(int month, int year) {
    // Stricter than monthLength: years below 1 are rejected here, although the day numbering
    // itself accepts them.
    CL_PARAMETER_ASSERT(year > 0, "yy > 0");
    CL_PARAMETER_ASSERT(month >= 1 && month <= 12, "mm >= 1 && mm <= 12");
    return monthLength(month, year);
}

long long QXCalendar::_daysBeforeYear(long long year) {
    // Day 0 is the first day of year 1. Year 1 gives 0 and year 0 gives -365, as earlier years
    // have no leap days. Year 9 gives 365 * 8 + 1 = 2921, because year 8 is the first leap year.
    if (year <= 1)
        return 365 * (year - 1);
    return 365 * (year - 1) + leapsThrough(year - 1);
}

// Text forms.

CLString* QXCalendar::qxdRepFromDateComponents(CLDateComponents* c) {
    std::string out;
    switch (familyOf(this)) {
    case Standard: {
        const int32_t values[] = {c->year, c->month, c->day, c->hour, c->minute, c->second};
        // The opening "Y" is the first separator, so with no year the text is empty. The values
        // 2024, 5, 17, 9, 30 give "Y2024/5/17 9:30", without zero padding.
        static const char* const separators[] = {"Y", "/", "/", " ", ":", ":"};
        appendChain(out, values, separators, 6);
        break;
    }
    case Daily: {
        const int32_t values[] = {c->day, c->hour, c->minute, c->second};
        static const char* const separators[] = {"D", " ", ":", ":"};
        appendChain(out, values, separators, 4);
        break;
    }
    case Weekly: {
        const int32_t values[] = {c->week, c->weekday, c->hour, c->minute, c->second};
        static const char* const separators[] = {"W", "/", " ", ":", ":"};
        appendChain(out, values, separators, 5);
        break;
    }
    case Historic: {
        const int32_t values[] = {c->year, c->month, c->day};
        // Historic dates share the "Y" prefix with standard ones but stop at the day. The text
        // does not name its calendar, so parseQxdRep has to be given one or decide from the year.
        static const char* const separators[] = {"Y", "/", "/"};
        appendChain(out, values, separators, 3);
        break;
    }
    case Geological:
        // Geological years are stored in thousands, so -65000 is written as "Y-65000000". The
        // value is widened before multiplying because the product can exceed 32 bits.
        if (c->year != None)
            out = "Y" + std::to_string(static_cast<long long>(c->year) * 1000);
        break;
    default:
        CL_ASSERTION_FAILURE("Unknown QXCalendar");
        return nullptr;
    }
    return CLString::stringWithUTF8String(out.c_str());
}

CLString* QXCalendar::bookmarkRepFromDateComponents(CLDateComponents* c) {
    std::string out;
    // The first separator is empty because the family letter is written beforehand. The letter
    // therefore remains even when no component is given: "S" alone, or "S2024v5" for a year and
    // month.
    static const char* const v[] = {"", "v", "v", "v", "v", "v"};
    switch (familyOf(this)) {
    case Standard: {
        const int32_t values[] = {c->year, c->month, c->day, c->hour, c->minute, c->second};
        out = "S";
        appendChain(out, values, v, 6);
        break;
    }
    case Daily: {
        const int32_t values[] = {c->day, c->hour, c->minute, c->second};
        out = "D";
        appendChain(out, values, v, 4);
        break;
    }
    case Weekly: {
        const int32_t values[] = {c->week, c->weekday, c->hour, c->minute, c->second};
        out = "W";
        appendChain(out, values, v, 5);
        break;
    }
    case Historic: {
        const int32_t values[] = {c->year, c->month, c->day};
        out = "H";
        appendChain(out, values, v, 3);
        break;
    }
    case Geological: {
        // Here the geological year stays in stored thousands, without the factor of 1000 used by
        // the other two forms; parseBookmarkRep reads it back unscaled as well.
        const int32_t values[] = {c->year};
        out = "G";
        appendChain(out, values, v, 1);
        break;
    }
    default:
        CL_ASSERTION_FAILURE("Unknown QXCalendar");
        return nullptr;
    }
    return CLString::stringWithUTF8String(out.c_str());
}

CLString* QXCalendar::zvRepFromDateComponents(CLDateComponents* c, CLString** resolutionOut) {
    // Supplies a default for a missing component, such as 1 for month and day, so that the output
    // is a complete date. The resolution tells a reader which parts were really given.
    auto given = [](int32_t value, int32_t fallback) { return value == None ? fallback : value; };
    char buffer[128];
    int resolution = -1;
    std::string out;
    switch (familyOf(this)) {
    case Standard: {
        const int32_t values[] = {c->year, c->month, c->day, c->hour, c->minute, c->second};
        // The resolution is the index of the last given component: -1 for none, 0 for the year, 5
        // for the second. Year 2024 with month 5 gives "2024-05-01T00:00:00" and resolution 1.
        resolution = chainLength(values, 6) - 1;
        std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d", given(c->year, 0), given(c->month, 1),
                      given(c->day, 1), given(c->hour, 0), given(c->minute, 0), given(c->second, 0));
        out = buffer;
        break;
    }
    case Daily:
    case Weekly: {
        const bool daily = familyOf(this) == Daily;
        // Daily has only four components, so the fifth entry is filler that lets both families
        // share the arrays; count leaves it out.
        const int32_t values[] = {daily ? c->day : c->week, daily ? c->hour : c->weekday, daily ? c->minute : c->hour,
                                  daily ? c->second : c->minute, daily ? None : c->second};
        const long long units[] = {daily ? 86400LL : 604800LL, daily ? 3600LL : 86400LL, daily ? 60LL : 3600LL,
                                   daily ? 1LL : 60LL, 1};
        const int count = daily ? 4 : 5;
        const int chain = chainLength(values, count);
        resolution = chain - 1;
        long long seconds = 0;
        // Adds up the seconds of the given components. Week 2, weekday 3 and hour 4 give 1209600 +
        // 259200 + 14400 = 1483200 with resolution 2.
        for (int i = 0; i < chain; ++i)
            seconds += values[i] * units[i];
        out = std::to_string(seconds);
        break;
    }
    case Historic: {
        const int32_t values[] = {c->year, c->month, c->day};
        // Resolution stops at the day, index 2, although any given time of day is still added to
        // the seconds below.
        resolution = chainLength(values, 3) - 1;
        const long long year = given(c->year, 1);
        const int month = given(c->month, 1);
        long long days = _daysBeforeYear(year);
        // Adds the full months before the given one. The check against 12 keeps monthLength inside
        // its table if the month is larger.
        for (int m = 1; m < month && m <= 12; ++m)
            days += monthLength(m, year);
        // Days of the month count from 1, so the first adds nothing.
        if (c->day != None)
            days += c->day - 1;
        long long seconds =
            days * 86400 + given(c->hour, 0) * 3600LL + given(c->minute, 0) * 60LL + given(c->second, 0);
        out = std::to_string(seconds);
        break;
    }
    case Geological:
        resolution = c->year == None ? -1 : 0;
        if (c->year != None)
            out = std::to_string(static_cast<long long>(c->year) * 1000);
        break;
    default:
        CL_ASSERTION_FAILURE("Unknown QXCalendar");
        return nullptr;
    }
    // The resolution is handed back as decimal text, and a caller that does not need it may pass
    // null.
    if (resolutionOut)
        *resolutionOut = CLString::stringWithFormat("%d", resolution);
    return CLString::stringWithUTF8String(out.c_str());
}

CLDateComponents* QXCalendar::parseZvRep(cl_string text, cl_string resolutionText) {
    // An empty resolution means 0, so only the coarsest component is set. A value of -1 says that
    // no component was given, and the result is then null instead of an empty set of components.
    const int r = cvt::isEmpty(resolutionText) ? 0 : std::atoi(cvt::text(resolutionText));
    if (r == -1)
        return nullptr;
    const Family family = familyOf(this);
    if (family == Unknown) {
        CL_ASSERTION_FAILURE("Unknown QXCalendar");
        return nullptr;
    }
    CLDateComponents* c = CLDateComponents::alloc()->init()->autorelease();
    const char* input = cvt::text(text);
    // Sets the components from index 0 through r and leaves the finer ones untouched, which undoes
    // the padding added by the writer. A resolution beyond the last field is cut off by count.
    auto setUpTo = [r](int32_t* const* fields, const long long* values, int count) {
        for (int i = 0; i < count && i <= r; ++i)
            *fields[i] = static_cast<int32_t>(values[i]);
    };
    switch (family) {
    case Standard: {
        unsigned v[6] = {};
        int m = std::sscanf(input, "%4u-%2u-%2uT%2u:%2u:%2u", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]);
        // Limits the fields both by what sscanf could read and by the resolution.
        // "2024-05-01T00:00:00" with resolution 1 sets year and month and leaves the day alone.
        const int last = m - 1 < r ? m - 1 : r;
        int32_t* const fields[] = {&c->year, &c->month, &c->day, &c->hour, &c->minute, &c->second};
        for (int i = 0; i <= last; ++i)
            *fields[i] = static_cast<int32_t>(v[i]);
        break;
    }
    case Daily: {
        const long long s = std::atoll(input);
        // Rounding down keeps the rest within 0 to 86399: -1 second becomes day -1 at 23:59:59.
        const long long day = floorDiv(s, 86400), rest = s - day * 86400;
        const long long values[] = {day, rest / 3600, rest % 3600 / 60, rest % 60};
        int32_t* const fields[] = {&c->day, &c->hour, &c->minute, &c->second};
        setUpTo(fields, values, 4);
        break;
    }
    case Weekly: {
        const long long s = std::atoll(input);
        // Reverses the sum made by zvRepFromDateComponents: 1483200 gives week 2, weekday 3, hour
        // 4.
        const long long week = floorDiv(s, 604800), rest = s - week * 604800;
        const long long values[] = {week, rest / 86400, rest % 86400 / 3600, rest % 3600 / 60, rest % 60};
        int32_t* const fields[] = {&c->week, &c->weekday, &c->hour, &c->minute, &c->second};
        setUpTo(fields, values, 5);
        break;
    }
    case Historic: {
        const long long s = std::atoll(input);
        long long d = floorDiv(s, 86400);
        const long long rest = s - d * 86400;
        // Dividing by 366 gives a first guess that is not later than the true year for days from 0
        // on, and the first loop moves it forward. For negative days the guess can be too late:
        // day -366 gives year 0, and the second loop moves it back to -1.
        long long year = floorDiv(d, 366) + 1;
        while (_daysBeforeYear(year + 1) <= d)
            ++year;
        while (_daysBeforeYear(year) > d)
            --year;
        // From here d is the zero-based day within the year. In 2024, d = 59 loses 31 for January,
        // and the remaining 28 is below February's 29, so the date is 29 February once one is
        // added.
        d -= _daysBeforeYear(year);
        int month = 1;
        while (d >= monthLength(month, year)) {
            d -= monthLength(month, year);
            if (++month > 12) {
                month = 1;
                ++year;
            }
        }
        const long long values[] = {year, month, d + 1, rest / 3600, rest % 3600 / 60, rest % 60};
        int32_t* const fields[] = {&c->year, &c->month, &c->day, &c->hour, &c->minute, &c->second};
        setUpTo(fields, values, 6);
        break;
    }
    case Geological: {
        long long value = 0;
        // Converts years back to stored thousands, dropping any fraction toward zero. If no number
        // can be read, the year is left unset.
        if (std::sscanf(input, "%lld", &value) == 1 && r >= 0)
            c->year = static_cast<int32_t>(value / 1000);
        break;
    }
    default:
        break;
    }
    return c;
}

CLDateComponents* QXCalendar::parseQxdRep(cl_string text, CLCalendar** slot, CLString* resolution) {
    CL_PARAMETER_ASSERT(!cvt::isEmpty(text), "dt");
    const char* input = cvt::text(text);
    // A calendar passed in decides how the text is read. Without one, the text picks a calendar,
    // which is returned through the slot if there is one.
    CLCalendar* calendar = slot ? *slot : nullptr;
    CLDateComponents* c = CLDateComponents::alloc()->init()->autorelease();
    switch (input[0]) {
    case 'D':
    case 'W': {
        const bool daily = input[0] == 'D';
        if (!calendar)
            calendar = newCalendar(daily ? Daily : Weekly);
        // A day or week text does not fit a calendar of another family, so this is logged and the
        // components come back without values.
        if (familyOf(calendar) != (daily ? Daily : Weekly)) {
            CLLog("Unexpected calendar type");
            break;
        }
        int v[5];
        int n = daily ? std::sscanf(input, "D%d %d:%d:%d", &v[0], &v[1], &v[2], &v[3])
                      : std::sscanf(input, "W%d/%d %d:%d:%d", &v[0], &v[1], &v[2], &v[3], &v[4]);
        int32_t* const dailyFields[] = {&c->day, &c->hour, &c->minute, &c->second};
        int32_t* const weeklyFields[] = {&c->week, &c->weekday, &c->hour, &c->minute, &c->second};
        // The array is not initialised, so only the n entries that sscanf filled may be copied. A
        // failed read gives n of 0 or less and copies nothing.
        for (int i = 0; i < n; ++i)
            *(daily ? dailyFields : weeklyFields)[i] = v[i];
        break;
    }
    case 'Y': {
        // Read as a 64-bit value because a geological year in full, such as -4600000000, does not
        // fit in 32 bits.
        long long y = 0;
        int v[5] = {};
        int n = std::sscanf(input, "Y%lld/%d/%d %d:%d:%d", &y, &v[0], &v[1], &v[2], &v[3], &v[4]);
        if (resolution) {
            // The resolution is an index, so one more gives the number of fields to keep: 0 keeps
            // only the year.
            int limit = resolution->intValue() + 1;
            if (limit < n)
                n = limit;
        }
        if (n <= 0)
            break;
        // The order of these tests settles what a "Y" text means. Without a calendar, "Y2024/5/17"
        // becomes standard, "Y-44/3/15" becomes historic, and "Y-65000000" becomes geological with
        // year -65000. The geological guess needs a bare year, since a month or day rules out that
        // scale.
        const Family given = familyOf(calendar);
        if (calendar && given == Geological) {
            c->year = static_cast<int32_t>(y / 1000);
        } else if (y > 0 && calendar && given != Historic) {
            c->year = static_cast<int32_t>(y);
        } else if (y > 0 && !calendar) {
            calendar = newCalendar(Standard);
            c->year = static_cast<int32_t>(y);
        } else if (n == 1 && (y < -5000000 || y > 3000)) {
            c->year = static_cast<int32_t>(y / 1000);
            if (!calendar)
                calendar = newCalendar(Geological);
        } else {
            c->year = static_cast<int32_t>(y);
            if (!calendar)
                calendar = newCalendar(Historic);
        }
        int32_t* const fields[] = {&c->month, &c->day, &c->hour, &c->minute, &c->second};
        // The count n includes the year, which is already set, so n - 1 fields remain, starting
        // with the month.
        for (int i = 0; i + 1 < n; ++i)
            *fields[i] = v[i];
        break;
    }
    default:
        break;
    }
    // Written only when the calendar has changed. A calendar created here is autoreleased, so the
    // caller must retain it to keep it.
    if (slot && calendar != *slot)
        *slot = calendar;
    return c;
}

CLDateComponents* QXCalendar::parseBookmarkRep(cl_string text, CLCalendar** slot) {
    CL_PARAMETER_ASSERT(!cvt::isEmpty(text), "dt");
    const char* input = cvt::text(text);
    // Filled with the undefined marker because the cases below copy their entries without checking
    // how many were read. "S2024v5" thus leaves day and time undefined.
    int v[6] = {None, None, None, None, None, None};
    // Skips the family letter; the assertion above guarantees that there is at least one
    // character.
    std::sscanf(input + 1, "%dv%dv%dv%dv%dv%d", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]);
    CLCalendar* given = slot ? *slot : nullptr;
    CLCalendar* calendar = given;
    CLDateComponents* c = CLDateComponents::alloc()->init()->autorelease();
    switch (input[0]) {
    case 'S':
        // A standard bookmark always gets a new standard calendar, while the other letters keep
        // the calendar passed in and create one only if there is none.
        calendar = newCalendar(Standard);
        c->year = v[0], c->month = v[1], c->day = v[2], c->hour = v[3], c->minute = v[4], c->second = v[5];
        break;
    case 'D':
        calendar = given ? given : newCalendar(Daily);
        c->day = v[0], c->hour = v[1], c->minute = v[2], c->second = v[3];
        break;
    case 'W':
        calendar = given ? given : newCalendar(Weekly);
        c->week = v[0], c->weekday = v[1], c->hour = v[2], c->minute = v[3], c->second = v[4];
        break;
    case 'H':
        calendar = given ? given : newCalendar(Historic);
        c->year = v[0], c->month = v[1], c->day = v[2];
        break;
    case 'G':
        calendar = given ? given : newCalendar(Geological);
        c->year = v[0];
        break;
    default:
        break;
    }
    // The slot changes only if it held a calendar with a different identifier. Since the other
    // letters reuse the given calendar, only an "S" bookmark can replace it, and an empty slot
    // stays empty.
    if (slot && given && calendar && !given->calendarIdentifier()->isEqualToString(calendar->calendarIdentifier()))
        *slot = calendar;
    return c;
}
