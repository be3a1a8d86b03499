#pragma once

#include "core/CLCalendar.h"
#include "core/CLStringConst.h"
#include "core/cl_string.h"

class CLDateComponents;
class CLDictionary;

extern const CLStringConst QXStandardCalendarIdentifier;
extern const CLStringConst QXProjectCalendarIdentifier;
extern const CLStringConst QXTaskCalendarIdentifier;
extern const CLStringConst QXDailyCalendarIdentifier;
extern const CLStringConst QXWeeklyCalendarIdentifier;
extern const CLStringConst QXHistoricCalendarIdentifier;
extern const CLStringConst QXGeologicalCalendarIdentifier;

// A date system of a timeline: its identifier, the text forms of its dates (native, bookmark and
// cross-platform) and their display. Initialising with an identifier gives the class of that system.
class QXCalendar : public CLCalendar {
public:
    static QXCalendar* alloc();
    // A new autoreleased calendar of the class for the identifier.
    static QXCalendar* calendarWithIdentifier(cl_string identifier);
    static CLDateComponents* parseQxdRep(cl_string text, CLCalendar** slot, CLString* resolution);
    static CLDateComponents* parseBookmarkRep(cl_string text, CLCalendar** slot);
    // 28 to 31 days; raises for a year below 1 or a month outside 1 to 12.
    static int _dooms_daysInMonth(int month, int year);
    // Historic day numbering: days from the start of year 1 to the start of `year` (negative before).
    static long long _daysBeforeYear(long long year);
    static bool _isLeapYear(long long year);

    QXCalendar* initWithCalendarIdentifier(CLString* identifier) override;
    QXCalendar* autorelease() override;

    virtual CLString* descriptionFromDateComponents(CLDateComponents* components, CLDictionary* locale);
    virtual CLString* qxdRepFromDateComponents(CLDateComponents* components);
    virtual CLDateComponents* parseZvRep(cl_string text, cl_string resolution);
    virtual CLString* zvRepFromDateComponents(CLDateComponents* components, CLString** resolution);
    virtual CLString* bookmarkRepFromDateComponents(CLDateComponents* components);

    // The display formatter: strftime-like conversions over the components, names from the locale.
    static CLString* _formatDateTime(cl_string format, CLDateComponents* components, CLDictionary* locale);

protected:
    QXCalendar() = default;
    CLString* _describe(const char* prefix, const char* letters, const int* chain, int count,
                        CLDateComponents* components, CLDictionary* locale, const char* fallback);
    // The locale's text under the key, or null.
    static CLString* _localeFormat(CLDictionary* locale, const char* key);

    bool _initialising = false;
};

// The allocator and initialiser of a calendar class with its identifier.
#define QX_CALENDAR_CLASS(Class, identifier)                                                                           \
    Class* Class::alloc() {                                                                                            \
        return new Class();                                                                                            \
    }                                                                                                                  \
    Class* Class::init() {                                                                                             \
        if (_initialising) {                                                                                           \
            CLObject::init();                                                                                          \
            return this;                                                                                               \
        }                                                                                                              \
        return static_cast<Class*>(QXCalendar::initWithCalendarIdentifier(CLString::stringWithCString(identifier)));   \
    }
