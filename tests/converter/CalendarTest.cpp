/*
 * Tests how calendars turn date components into text and back. Dates are written as plain Parts
 * values, converted to component objects for the calls, and converted back for comparison. The
 * tests cover the leap rule and day count, three stored forms with their round trips, how reading
 * picks a calendar, and the text shown to users. Failures that raise are caught as text and
 * compared with the expected message.
 */
#include "ConverterTestSupport.h"

#include "converter/QXCalendar.h"
#include "converter/QXDailyCalendar.h"
#include "converter/QXGeologicalCalendar.h"
#include "converter/QXProjectCalendar.h"
#include "converter/QXStandardCalendar.h"
#include "converter/QXTaskCalendar.h"
#include "core/CLDateComponents.h"
#include "core/CLMutableArray.h"
#include "core/CLMutableDictionary.h"

namespace {

constexpr int32_t N = CLUndefinedDateComponent;

// Each field starts as N, so a test names only the components it needs: {2014} is a year alone.
// Equality compares all eight fields, so a component that appears unasked fails the test too.
struct Parts {
    int32_t year = N, month = N, day = N, hour = N, minute = N, second = N, week = N, weekday = N;
    bool operator==(const Parts&) const = default;
};

// Gives failure messages and labels a readable date, with "-" for a missing component: {2014, 3}
// prints as "2014/3/- -:-:- w-/-".
std::ostream& operator<<(std::ostream& out, const Parts& p) {
    auto v = [](int32_t x) { return x == N ? std::string("-") : std::to_string(x); };
    return out << v(p.year) << "/" << v(p.month) << "/" << v(p.day) << " " << v(p.hour) << ":" << v(p.minute) << ":"
               << v(p.second) << " w" << v(p.week) << "/" << v(p.weekday);
}

CLDateComponents* components(const Parts& p) {
    // The object is autoreleased, so callers must not release it.
    CLDateComponents* c = CLDateComponents::alloc()->init()->autorelease();
    c->year = p.year, c->month = p.month, c->day = p.day, c->hour = p.hour, c->minute = p.minute;
    c->second = p.second, c->week = p.week, c->weekday = p.weekday;
    return c;
}

// Null becomes -1 in every field instead of a crash, so a test can expect "no result" by comparing
// with parts(nullptr).
Parts parts(CLDateComponents* c) {
    if (!c)
        return Parts{-1, -1, -1, -1, -1, -1, -1, -1};
    return {c->year, c->month, c->day, c->hour, c->minute, c->second, c->week, c->weekday};
}

QXCalendar* calendar(const char* identifier) {
    return QXCalendar::calendarWithIdentifier(identifier);
}

std::string id(CLCalendar* calendar) {
    return calendar ? calendar->calendarIdentifier()->UTF8String() : "(none)";
}

std::string calendarText(CLString* string) {
    return string ? string->UTF8String() : "(none)";
}

class CalendarTest : public CoreTest {};

} // namespace

TEST_F(CalendarTest, AnIdentifierGivesItsClass) {
    EXPECT_NE(dynamic_cast<QXDailyCalendar*>(calendar("daily")), nullptr);
    EXPECT_NE(dynamic_cast<QXGeologicalCalendar*>(calendar("geological")), nullptr);
    EXPECT_NE(dynamic_cast<QXTaskCalendar*>(calendar("taskmanagement")), nullptr);
    QXCalendar* other = calendar("lunar");
    // An unknown identifier still gives a calendar that keeps the identifier, and does not fall
    // back to the standard class. It is the conversion below that raises.
    EXPECT_EQ(dynamic_cast<QXStandardCalendar*>(other), nullptr);
    EXPECT_EQ(id(other), "lunar");
    EXPECT_TRUE(
        isAssertion(raisedText([&] { other->qxdRepFromDateComponents(components({2014})); }), "Unknown QXCalendar"));
    // A daily calendar given "daily" stays itself; a project calendar given "standard" stays a project calendar.
    QXDailyCalendar* daily = QXDailyCalendar::alloc();
    // The pointers are compared because an initializer may return another object than the one it
    // was called on.
    EXPECT_EQ(daily->initWithCalendarIdentifier(CLString::stringWithCString("daily")), daily);
    daily->release();
    QXProjectCalendar* project = QXProjectCalendar::alloc();
    EXPECT_EQ(project->initWithCalendarIdentifier(CLString::stringWithCString("standard")), project);
    // The identifier passed in wins over the class's own, which plain init gives below.
    EXPECT_EQ(id(project), "standard");
    project->release();
    EXPECT_EQ(id(QXProjectCalendar::alloc()->init()->autorelease()), "projectmanagement");
}

// The leap rule of the application's own dates: from year 8 every fourth year, Gregorian from 1700.
TEST_F(CalendarTest, HistoricLeapYearsAndDayNumbering) {
    const struct {
        int month, year, days;
    } months[] = {{2, 2000, 29}, {2, 1000, 29}, {2, 1900, 28}, {2, 2004, 29}, {2, 1700, 28},
                  {2, 1600, 29}, {2, 4, 28},    {2, 8, 29},    {1, 1, 31},    {4, 2014, 30}};
    // Year 4 has no leap day because the rule starts at 8. The year 1000 has one as a fourth year,
    // while 1700 and 1900 lose theirs as Gregorian centuries not divisible by 400.
    for (const auto& m : months)
        EXPECT_EQ(QXCalendar::_dooms_daysInMonth(m.month, m.year), m.days) << m.month << "/" << m.year;
    EXPECT_EQ(raisedText([] { QXCalendar::_dooms_daysInMonth(13, 2000); }), invalidArgument("mm >= 1 && mm <= 12"));
    EXPECT_EQ(raisedText([] { QXCalendar::_dooms_daysInMonth(2, 0); }), invalidArgument("yy > 0"));
    EXPECT_EQ(QXCalendar::_daysBeforeYear(1), 0);
    EXPECT_EQ(QXCalendar::_daysBeforeYear(2), 365);
    // Eight full years precede year 9, and of these only year 8 is a leap year, hence the single
    // extra day.
    EXPECT_EQ(QXCalendar::_daysBeforeYear(9), 8 * 365 + 1);
    // Year 0 exists in this count and is 365 days long, so it begins 365 days before year 1.
    EXPECT_EQ(QXCalendar::_daysBeforeYear(0), -365);
    // Consistent with the month lengths: the days of a year's months are the days to the next year.
    for (int year : {4, 8, 1000, 1600, 1700, 1900, 2000, 2023, 2024}) {
        // Summing the twelve months checks both functions against each other; a change to the leap
        // rule in just one of them fails here.
        long long days = 0;
        for (int month = 1; month <= 12; ++month)
            days += QXCalendar::_dooms_daysInMonth(month, year);
        EXPECT_EQ(QXCalendar::_daysBeforeYear(year + 1) - QXCalendar::_daysBeforeYear(year), days) << year;
    }
}

// Writes each date in the three forms and reads it back. Whatever was missing must still be
// missing afterwards, so a bare year may not return with a month or day.
TEST_F(CalendarTest, TheThreeFormsRoundTripInEveryCalendar) {
    const struct {
        const char* calendar;
        Parts date;
    } cases[] = {
        {"standard", {2014, 3, 5, 9, 30, 0}},
        {"standard", {2014}},
        {"projectmanagement", {2014, 12, 31}},
        {"taskmanagement", {1999, 1, 1, 23}},
        {"daily", {N, N, 12, 6}},
        {"daily", {N, N, 0, 23, 59, 59}},
        {"weekly", {N, N, N, 10, 20, 30, 3, 2}},
        {"weekly", {.week = 3}},
        {"historic", {1500, 2, 28}},
        {"historic", {-44, 3, 15}},
        {"historic", {0, 12, 31}},
        {"historic", {2024, 12, 31}},
        {"historic", {-3000}},
        {"geological", {-65000}},
        {"geological", {12}},
    };
    for (const auto& test : cases) {
        QXCalendar* cal = calendar(test.calendar);
        CLDateComponents* c = components(test.date);
        const std::string label = std::string(test.calendar) + " " + ::testing::PrintToString(test.date);

        // The reader takes the slot by address and can replace the calendar in it. Starting from
        // the calendar that wrote the text, it must come back unchanged.
        CLCalendar* slot = cal;
        CLString* native = cal->qxdRepFromDateComponents(c);
        EXPECT_EQ(parts(QXCalendar::parseQxdRep(native, &slot, nullptr)), test.date) << label << " " << calendarText(native);
        EXPECT_EQ(slot, cal) << label;

        CLString* bookmark = cal->bookmarkRepFromDateComponents(c);
        EXPECT_EQ(parts(QXCalendar::parseBookmarkRep(bookmark, &slot)), test.date) << label << " " << calendarText(bookmark);

        // The zv text alone can't tell a bare year from its first of January, so the resolution
        // must be kept and handed back with it.
        CLString* resolution = nullptr;
        CLString* zv = cal->zvRepFromDateComponents(c, &resolution);
        EXPECT_EQ(parts(cal->parseZvRep(zv, resolution)), test.date)
            << label << " " << calendarText(zv) << " " << calendarText(resolution);
    }
}

TEST_F(CalendarTest, WrittenForms) {
    QXCalendar* standard = calendar("standard");
    CLString* resolution = nullptr;
    EXPECT_EQ(calendarText(standard->qxdRepFromDateComponents(components({2014, 3, 5, 9, 30, 0}))), "Y2014/3/5 9:30:0");
    EXPECT_EQ(calendarText(standard->qxdRepFromDateComponents(components({2014}))), "Y2014");
    EXPECT_EQ(calendarText(standard->bookmarkRepFromDateComponents(components({2014, 3, 5}))), "S2014v3v5");
    // Missing components are filled with the earliest values, and resolution "0" records that only
    // the year was given.
    EXPECT_EQ(calendarText(standard->zvRepFromDateComponents(components({2014}), &resolution)), "2014-01-01T00:00:00");
    EXPECT_EQ(calendarText(resolution), "0");
    EXPECT_EQ(calendarText(standard->qxdRepFromDateComponents(components({}))), "");
    EXPECT_EQ(calendarText(standard->bookmarkRepFromDateComponents(components({}))), "S");
    EXPECT_EQ(calendarText(standard->zvRepFromDateComponents(components({}), &resolution)), "0000-01-01T00:00:00");
    // With no components at all the text is still a full timestamp, and only the "-1" says that
    // nothing in it counts.
    EXPECT_EQ(calendarText(resolution), "-1");
    // The chain stops at the first missing component.
    EXPECT_EQ(calendarText(standard->qxdRepFromDateComponents(components({2014, N, 5}))), "Y2014");

    EXPECT_EQ(calendarText(calendar("daily")->qxdRepFromDateComponents(components({N, N, 12, 6}))), "D12 6");
    EXPECT_EQ(calendarText(calendar("weekly")->qxdRepFromDateComponents(components({.week = 3, .weekday = 2}))), "W3/2");
    EXPECT_EQ(calendarText(calendar("historic")->qxdRepFromDateComponents(components({-44, 3}))), "Y-44/3");
    EXPECT_EQ(calendarText(calendar("historic")->bookmarkRepFromDateComponents(components({-44, 3}))), "H-44v3");
    // Geological years are held in thousands: 65000 is written here as 65000000, whereas the
    // bookmark form below keeps 65000.
    EXPECT_EQ(calendarText(calendar("geological")->qxdRepFromDateComponents(components({65000}))), "Y65000000");
    EXPECT_EQ(calendarText(calendar("geological")->bookmarkRepFromDateComponents(components({65000}))), "G65000");

    QXCalendar* historic = calendar("historic");
    EXPECT_EQ(calendarText(historic->zvRepFromDateComponents(components({1, 1, 1}), nullptr)), "0");
    // The historic form counts seconds from the start of year 1: January's 31 and February's 28
    // days make 59 days before 1 March.
    EXPECT_EQ(calendarText(historic->zvRepFromDateComponents(components({1, 3, 1}), nullptr)), std::to_string(59 * 86400));
    EXPECT_EQ(parts(historic->parseZvRep(std::to_string(59 * 86400), "2")), (Parts{1, 3, 1}));
    // About 1499 years of seconds is some 47 billion, far above 2147483648, so a 32-bit count
    // would overflow.
    EXPECT_GT(std::stoll(calendarText(historic->zvRepFromDateComponents(components({1500}), nullptr))), 1LL << 31);
    // Years before year 1 keep their sign.
    EXPECT_LT(std::stoll(calendarText(historic->zvRepFromDateComponents(components({-44}), nullptr))), 0);
    // One second before day 0 is the last second of day -1. The split must round down: -1 is -1 *
    // 86400 + 86399, and 86399 seconds is 23:59:59. Division that truncates would give day 0.
    EXPECT_EQ(parts(calendar("daily")->parseZvRep("-1", "3")), (Parts{N, N, -1, 23, 59, 59}));
    // Resolution "-1" yields no components object, even though the text is a complete date.
    EXPECT_EQ(parts(standard->parseZvRep("2014-03-05T09:30:00", "-1")), parts(nullptr));
}

TEST_F(CalendarTest, ReadingChoosesTheCalendar) {
    // With an empty slot the text decides: 2014 gives the standard calendar, -44 the historic and
    // -65000000 the geological one.
    CLCalendar* slot = nullptr;
    EXPECT_EQ(parts(QXCalendar::parseQxdRep("Y2014/3/5", &slot, nullptr)), (Parts{2014, 3, 5}));
    EXPECT_EQ(id(slot), "standard");
    slot = nullptr;
    // The resolution limits what is read, so "1" keeps year and month and drops the day 5.
    EXPECT_EQ(parts(QXCalendar::parseQxdRep("Y2014/3/5", &slot, CLString::stringWithCString("1"))), (Parts{2014, 3}));
    slot = nullptr;
    EXPECT_EQ(parts(QXCalendar::parseQxdRep("Y-44/3/15", &slot, nullptr)), (Parts{-44, 3, 15}));
    EXPECT_EQ(id(slot), "historic");
    slot = nullptr;
    EXPECT_EQ(parts(QXCalendar::parseQxdRep("Y-65000000", &slot, nullptr)), (Parts{-65000}));
    EXPECT_EQ(id(slot), "geological");
    slot = calendar("historic");
    // A historic calendar already in the slot stays there, although the year is still read in
    // thousands: 5000000 becomes 5000.
    EXPECT_EQ(parts(QXCalendar::parseQxdRep("Y5000000", &slot, nullptr)), (Parts{5000}));
    EXPECT_EQ(id(slot), "historic");

    slot = calendar("weekly");
    // Capturing has to start before the call, since the complaint goes to standard output. The
    // mismatch of a daily text and a weekly calendar raises nothing and returns components that
    // are all undefined.
    testing::internal::CaptureStdout();
    EXPECT_EQ(parts(QXCalendar::parseQxdRep("D5 6:7:8", &slot, nullptr)), Parts{});
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Unexpected calendar type"), std::string::npos);
    EXPECT_EQ(raisedText([] { QXCalendar::parseQxdRep("", nullptr, nullptr); }), invalidArgument("dt"));

    slot = calendar("projectmanagement");
    // The leading S outranks the project calendar in the slot, which is replaced by the standard
    // one.
    EXPECT_EQ(parts(QXCalendar::parseBookmarkRep("S2014v3v5", &slot)), (Parts{2014, 3, 5}));
    EXPECT_EQ(id(slot), "standard");
    // Unlike parseQxdRep, the bookmark reader leaves an empty slot empty.
    slot = nullptr;
    QXCalendar::parseBookmarkRep("S2014v3v5", &slot);
    EXPECT_EQ(slot, nullptr);
    EXPECT_EQ(raisedText([] { QXCalendar::parseBookmarkRep("", nullptr); }), invalidArgument("dt"));
}

TEST_F(CalendarTest, Descriptions) {
    // Without a locale each calendar uses its own default format, so the same date shows in full
    // for a project but only as a year for the standard calendar.
    EXPECT_EQ(calendarText(calendar("projectmanagement")->descriptionFromDateComponents(components({2014, 3, 5}), nullptr)),
              "05 Mar 2014");
    EXPECT_EQ(calendarText(calendar("standard")->descriptionFromDateComponents(components({2014, 3, 5}), nullptr)), "2014");
    EXPECT_EQ(calendarText(calendar("daily")->descriptionFromDateComponents(components({N, N, 12}), nullptr)), "12");
    EXPECT_EQ(calendarText(calendar("weekly")->descriptionFromDateComponents(components({.week = 3, .weekday = 2}), nullptr)),
              "2");
    EXPECT_EQ(calendarText(calendar("geological")->descriptionFromDateComponents(components({65000}), nullptr)), "65000000");
    EXPECT_EQ(calendarText(calendar("geological")->descriptionFromDateComponents(components({}), nullptr)), "");

    // The dictionary gains entries as the test goes on, and later checks rely on earlier ones: the
    // March check in German still uses the format set here. Keep the order.
    CLMutableDictionary* locale = CLMutableDictionary::dictionaryWithCapacity(4);
    locale->setObjectForKey(str("%B %Y"), str("QXStandardCalendarFormat_YM"));
    EXPECT_EQ(calendarText(calendar("standard")->descriptionFromDateComponents(components({2014, 3}), locale)), "March 2014");
    // Three names are enough because only March is looked up; the null ends the argument list.
    locale->setObjectForKey(CLArray::arrayWithObjects(str("Januar"), str("Februar"), str("M\xC3\xA4rz"), nullptr),
                            str("CLMonthNameArray"));
    EXPECT_EQ(calendarText(calendar("standard")->descriptionFromDateComponents(components({2014, 3}), locale)),
              "M\xC3\xA4rz 2014");

    // Years before year 1 show their magnitude under the BC format; the caller's year keeps its sign.
    locale->setObjectForKey(str("%Y BC"), str("QXHistoricCalendarFormat_BC_Y"));
    CLDateComponents* caesar = components({-44});
    EXPECT_EQ(calendarText(calendar("historic")->descriptionFromDateComponents(caesar, locale)), "44 BC");
    EXPECT_EQ(caesar->year, -44);
    // Year 0 counts as before year 1 and takes the BC format too.
    EXPECT_EQ(calendarText(calendar("historic")->descriptionFromDateComponents(components({0}), locale)), "0 BC");
    EXPECT_EQ(calendarText(calendar("historic")->descriptionFromDateComponents(components({-44}), nullptr)), "44");

    // A locale's geological format is read by the converter, never handed to printf.
    locale->setObjectForKey(str("%s%n%5lld years"), str("QXGeologicalCalendarFormat"));
    EXPECT_EQ(calendarText(calendar("geological")->descriptionFromDateComponents(components({65000}), locale)),
              "65000000 years");
    EXPECT_EQ(raisedText([] { calendar("standard")->descriptionFromDateComponents(nullptr, nullptr); }),
              invalidArgument("comps"));
}

// Runs the formatter on its own with no locale, so the names are the built-in English ones.
TEST_F(CalendarTest, TheFormatter) {
    const struct {
        const char* format;
        Parts date;
        // Hours 0 and 12 both show as 12, weekdays count from Sunday as 0 while %u shows that day
        // as 1, and %C is the year over 100, so 1999 gives 19. An unknown letter stands for
        // itself, %j without a full date gives "?", a lone final % vanishes, and month 13 has no
        // name and shows nothing.
        const char* shown;
    } cases[] = {
        {"%I %p", {.hour = 0}, "12 AM"},
        {"%I %p", {.hour = 12}, "12 PM"},
        {"%l|%k", {.hour = 7}, " 7| 7"},
        {"%F %T", {2014, 3, 5, 9, 5, 7}, "2014-03-05 09:05:07"},
        {"%D", {2014, 3, 5}, "03/05/14"},
        {"%v", {2014, 3, 5}, " 5-Mar-2014"},
        {"%a %A %u", {.weekday = 0}, "Sun Sunday 1"},
        {"%C%%", {1999}, "19%"},
        {"%q%j", {2014}, "q?"},
        {"trailing %", {2014}, "trailing "},
        {"%b", {2014, 13}, ""},
    };
    for (const auto& test : cases)
        EXPECT_EQ(calendarText(QXCalendar::_formatDateTime(test.format, components(test.date), nullptr)), test.shown)
            << test.format;
}
