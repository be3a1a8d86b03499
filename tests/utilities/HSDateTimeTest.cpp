/*
 * Checks HSDateTime against fixed expectations: calendar dates and plain counts of months, weeks,
 * days or hours become a number of seconds, and the tests follow that number through comparison,
 * text forms, arithmetic and back to a date. Most tests build values with the static factories,
 * alter them with setters or addSeconds, and compare base seconds, stored text or single fields.
 * Refused input is checked through small helpers that turn an exception into one string, so a
 * table row can hold either an error text or "none". Empty optionals stand for input that gives no
 * date and are tested apart from raised exceptions. The tests share no mutable state of their own,
 * so their order does not matter here.
 */
#include "utilities/HSDateTime.h"

#include "platform/LocaleScope.h"
#include "platform/foundation/Exception.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Counted from 0001-01-01: 2999 years of 365 days plus 727 leap days make 1095362 days, times
// 86400. From this point on the expected values use fixed month and year lengths, so it serves as
// the base for those rows.
constexpr int64_t S3000 = 94639276800; // 3000-01-01 00:00:00

// The exception's name and reason, or "none".
std::string raised(const std::function<void()>& body) {
    // Only platform::Exception is turned into text. An exception of another type leaves this
    // helper and fails the test instead of passing as an outcome.
    try {
        body();
    } catch (const platform::Exception& e) {
        return e.name() + ": " + e.reason();
    }
    return "none";
}

// Prefix for a field value that was refused. The reason must match to the letter, because outcomes
// are compared as whole strings.
std::string invalid(const std::string& reason) {
    return std::string("HSDateTimeInvalid: ") + reason;
}
// Prefix for a failed parameter, scale or format check, which carries a different exception name
// than a refused field value.
std::string assertion(const std::string& reason) {
    return "InternalInconsistencyException: " + reason;
}

HSDateTime ymd(int64_t y, int64_t m, int64_t d) {
    return HSDateTime::withYearsMonthDay(y, m, d);
}
// Minutes and seconds are int8_t, so test values must stay within -128 to 127. The out-of-range
// minute 60 still fits and reaches the check unchanged.
HSDateTime ymdhms(int64_t y, int64_t m, int64_t d, int64_t h, int8_t mi, int8_t s) {
    return HSDateTime::withYearsMonthDayHoursMinutesSeconds(y, m, d, h, mi, s);
}

} // namespace

// Years 1, 0 and -1 and a fresh value all lie on 0. A negative year n counts n + 1 years of 365
// days, so -44 gives -43 * 31536000. From year 3000 on each year has 365 days and each month 31,
// so 1 May 3000 lies 4 * 31 days after S3000, where the real calendar would give 120 days.
TEST(HSDateTime, BaseSeconds) {
    auto year3000May = HSDateTime::withYears(3000);
    year3000May.setMonth(5);
    // The values are built while the table is initialised, so an exception from a factory ends the
    // test before a single row is compared.
    struct Case {
        const char* name;
        HSDateTime value;
        // For unit scales a month is 31 days and its day counts from 1, so 3 months day 2 is 3 *
        // 31 + 1 days. Day 0 of a week adds nothing, which leaves 2 weeks at 14 days.
        int64_t seconds;
    } cases[] = {
        {"fresh", HSDateTime(), 0},
        {"year 1", HSDateTime::withYears(1), 0},
        {"year 0", HSDateTime::withYears(0), 0},
        {"year -1", HSDateTime::withYears(-1), 0},
        {"year -2", HSDateTime::withYears(-2), -31536000},
        {"year -44", HSDateTime::withYears(-44), -43 * 31536000LL},
        {"0001-01-01 00:00:01", ymdhms(1, 1, 1, 0, 0, 1), 1},
        {"year 2999", HSDateTime::withYears(2999), 94607740800},
        {"2012-05-03", ymd(2012, 5, 3), 63471600000},
        {"2012-05-03 14:05", ymdhms(2012, 5, 3, 14, 5, 0), 63471650700},
        {"1984-01-01", ymd(1984, 1, 1), HSDateTime::minTaskTime()},
        {"2049-12-31 23:59:59", ymdhms(2049, 12, 31, 23, 59, 59), HSDateTime::maxTaskTime()},
        {"year 3000", HSDateTime::withYears(3000), S3000},
        {"year 3000 May", year3000May, S3000 + 4 * 2678400LL},
        {"3000-05-02 01:00:00", ymdhms(3000, 5, 2, 1, 0, 0), S3000 + 4 * 2678400LL + 86400 + 3600},
        {"year 3005", HSDateTime::withYears(3005), S3000 + 5 * 31536000LL},
        {"3 months day 2", HSDateTime::withMonthsDay(3, 2), 3 * 2678400LL + 86400},
        {"week 2 day 0", HSDateTime::withWeeksDay(2, 0), 2 * 604800LL},
        {"40 days", HSDateTime::withDays(40), 40 * 86400LL},
        {"5 hours", HSDateTime::withHours(5), 5 * 3600LL},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.value.baseSeconds(), c.seconds) << c.name;
        // The same seconds as a 64-bit number value.
        EXPECT_TRUE(c.value.intervalValue().isInteger()) << c.name;
        EXPECT_EQ(c.value.intervalValue().integerValue(), c.seconds) << c.name;
    }
    // The order must hold across the switch to fixed lengths: the first second of 3000 comes after
    // everything in 2999.
    EXPECT_EQ(HSDateTime::withYears(3000).compare(HSDateTime::withYears(2999)), 1);
    EXPECT_EQ(year3000May.compare(ymdhms(2999, 12, 31, 23, 59, 59)), 1);
}

TEST(HSDateTime, DayCountOfOldYearsIsKept) {
    // Every fourth year from 8 to 1696 has 29 February, the years 100 .. 1500 included, 4 not; the base
    // seconds still follow the proleptic Gregorian calendar, so 100-02-29 lies on 100-03-01.
    EXPECT_EQ(HSDateTime::daysInMonthForYear(2, 4), 28);
    EXPECT_EQ(HSDateTime::daysInMonthForYear(2, 8), 29);
    EXPECT_EQ(HSDateTime::daysInMonthForYear(2, 100), 29);
    EXPECT_EQ(HSDateTime::daysInMonthForYear(2, 1500), 29);
    EXPECT_EQ(HSDateTime::daysInMonthForYear(2, 1600), 29);
    EXPECT_EQ(HSDateTime::daysInMonthForYear(2, 1700), 28);
    EXPECT_EQ(HSDateTime::daysInMonthForYear(2, 1900), 28);
    EXPECT_EQ(HSDateTime::daysInMonthForYear(2, 2000), 29);
    // 3129235200 is 36218 days: 99 * 365 + 24 leap days up to the start of year 100, then 31 + 28
    // days. Year 100 gets no leap day in that sum, so the accepted 29 February spills onto 1
    // March.
    EXPECT_EQ(ymd(100, 2, 29).baseSeconds(), 3129235200);
    EXPECT_EQ(ymd(100, 2, 29).baseSeconds(), ymd(100, 3, 1).baseSeconds());
    EXPECT_EQ(raised([] { ymd(4, 2, 29); }), invalid("invalid day value"));
    EXPECT_EQ(raised([] { HSDateTime::daysInMonthForYear(13, 2000); }),
              assertion("Invalid parameter not satisfying: year > 0 && year <= 3000 && month > 0 && month <= 12"));
    // The exception name is exactly 30 characters long, so the cut drops the reason and only the
    // kind of failure is compared.
    EXPECT_EQ(raised([] { HSDateTime::daysInMonthForYear(1, 3001); }).substr(0, 30), "InternalInconsistencyException");
}

TEST(HSDateTime, OrderingAndEquality) {
    const auto a = ymd(2012, 5, 3);
    const auto b = ymdhms(2012, 5, 3, 0, 0, 1);
    EXPECT_EQ(a.compare(b), -1);
    EXPECT_EQ(b.compare(a), 1);
    EXPECT_EQ(a.compare(ymd(2012, 5, 3)), 0);
    // A missing date sorts after a present one, as if it were later than it.
    EXPECT_EQ(a.compare(std::nullopt), -1);
    // The hash is the base seconds alone. Values that are unequal but share their base seconds,
    // such as years -1 and 1 below, therefore collide, which a hash permits.
    EXPECT_EQ(a.hash(), static_cast<uint64_t>(a.baseSeconds()));
    EXPECT_DOUBLE_EQ(b.timeIntervalSinceDate(a), 1.0);
    EXPECT_TRUE(a == ymd(2012, 5, 3));
    EXPECT_FALSE(a == b);

    // Years -1, 0 and 1 share 0 base seconds but are different years.
    EXPECT_EQ(HSDateTime::withYears(-1).compare(HSDateTime::withYears(1)), 0);
    EXPECT_FALSE(HSDateTime::withYears(-1) == HSDateTime::withYears(1));

    // A month of 0 keeps the day field, which the base seconds then ignore but equality compares.
    auto noMonth = ymd(2012, 5, 3);
    // Clearing the month does not clear the day, so code that drops back to a bare year has to
    // reset the day too if it wants equality with withYears.
    noMonth.setMonth(0);
    EXPECT_EQ(noMonth.day(), 3);
    EXPECT_EQ(noMonth.baseSeconds(), HSDateTime::withYears(2012).baseSeconds());
    EXPECT_FALSE(noMonth == HSDateTime::withYears(2012));

    // The receiver's scale decides which fields count; the other's scale does not.
    auto weekly = HSDateTime::withWeeksDay(0, 0);
    auto monthly = HSDateTime::withMonthsDay(0, 0);
    // Both directions are checked because the two scales look at different fields. All fields are
    // zero here, so a zero weekly value equals a zero monthly one despite the scales.
    EXPECT_TRUE(weekly == monthly);
    EXPECT_TRUE(monthly == weekly);
}

TEST(HSDateTime, SettersCheckTheirFields) {
    // The lambdas that use weekly and daily capture them by value and are mutable, so each row
    // changes its own copy and no row sees another's setter calls.
    auto weekly = HSDateTime::withWeeksDay(3, 1);
    auto daily = HSDateTime::withDays(2);
    struct Case {
        const char* name;
        std::function<void()> body;
        // Calendar values need a year from 1 to 3000 before a month, and a nonzero month before a
        // day. A month set on a weekly value fails on the day instead: one month converts to 31 +
        // 1 = 32 days, beyond the 7 a week allows, while month 0 gives day 1 and passes. The
        // leading count of a scale, such as 100000 hours or day -5, is not range checked.
        std::string outcome;
    } cases[] = {
        {"month without year", [] { HSDateTime().setMonth(1); }, invalid("invalid year to set month")},
        {"month of year 3001", [] { HSDateTime::withYears(3001).setMonth(1); }, invalid("invalid year to set month")},
        {"month 13", [] { HSDateTime::withYears(2012).setMonth(13); }, invalid("invalid month value")},
        {"month 0 with a day", [] { ymd(2012, 0, 1); }, invalid("invalid month to set day")},
        {"day without year", [] { HSDateTime().setDay(1); }, invalid("invalid year to set day")},
        {"day 30 of February", [] { ymd(2012, 2, 30); }, invalid("invalid day value")},
        {"day 32 of a unit month", [] { HSDateTime::withMonthsDay(1, 32); }, invalid("invalid day value")},
        {"day 8 of a week", [] { HSDateTime::withWeeksDay(1, 8); }, invalid("invalid day value")},
        {"month of a weekly value", [=]() mutable { weekly.setMonth(1); }, invalid("invalid day value")},
        {"month 0 of a weekly value", [=]() mutable { weekly.setMonth(0); }, "none"},
        {"hour 24", [] { ymdhms(2012, 1, 1, 24, 0, 0); }, invalid("invalid time value")},
        {"minute 60", [] { ymdhms(2012, 1, 1, 0, 60, 0); }, invalid("invalid time value")},
        {"second -1", [] { HSDateTime::withDays(1).setSecond(-1); }, invalid("invalid time value")},
        {"hour count unchecked", [] { HSDateTime::withHours(100000); }, "none"},
        {"day count unchecked", [=]() mutable { daily.setDay(-5); }, "none"},
        {"addSeconds of a calendar value", [] { ymd(2012, 1, 1).addSeconds(1); },
         assertion("invalid time scale to addSeconds:")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(raised(c.body), c.outcome) << c.name;

    // A refused value leaves the field as it was.
    auto date = ymd(2012, 5, 3);
    EXPECT_THROW(date.setDay(40), platform::Exception);
    EXPECT_EQ(date.day(), 3);
    EXPECT_EQ(date.baseSeconds(), ymd(2012, 5, 3).baseSeconds());

    // Setters on unit scales convert: a month of a daily value is 31 days and a day.
    auto days = HSDateTime::withDays(0);
    days.setMonth(2);
    // 2 * 31 + 1 = 63.
    EXPECT_EQ(days.day(), 63);
    auto hours = HSDateTime::withHours(0);
    hours.setWeek(1);
    // The same extra day appears here: one week is 7 days plus 1, and 8 days of 24 hours make 192.
    EXPECT_EQ(hours.hour(), 24 * 8);
    auto months = HSDateTime::withMonthsDay(0, 0);
    months.setYear(2);
    // Two years become 2 * 12 months plus one, the month counterpart of the extra day.
    EXPECT_EQ(months.month(), 25);
}

TEST(HSDateTime, DerivedFields) {
    // This Sunday belongs to the last ISO week of 2011, hence week 52 on the first day of 2012.
    // The weekday runs from 1 for Monday to 7 for Sunday, and weekdayType is one lower.
    const auto sunday = ymd(2012, 1, 1);
    EXPECT_EQ(sunday.weekday(), 7);
    EXPECT_EQ(sunday.weekNumber(), 52);
    EXPECT_EQ(sunday.weekdayType(), 6);
    // The week number can also belong to the next year: 31 December 2013 lies in week 1 of 2014. A
    // week number paired with year() would thus name the wrong week.
    EXPECT_EQ(ymd(2013, 12, 31).weekNumber(), 1);
    EXPECT_EQ(ymd(2016, 1, 1).weekNumber(), 53);
    EXPECT_EQ(ymd(1, 1, 1).weekday(), 1);
    // A plain count of days has no place in the calendar, so its weekday is 0, outside the range 1
    // to 7.
    EXPECT_EQ(HSDateTime::withDays(3).weekday(), 0);

    const auto august = ymd(2013, 8, 15);
    EXPECT_EQ(august.quarter(), 3);
    EXPECT_EQ(august.halfYear(), 2);
    // 31 + 29 + 1, with the leap day counted and 1 January as day 1.
    EXPECT_EQ(ymd(2012, 3, 1).yearday(), 61);
    // Without a month there is no quarter, and 0 marks that.
    EXPECT_EQ(HSDateTime::withYears(2012).quarter(), 0);
    EXPECT_EQ(ymd(2012, 2, 1).daysInMonth(), 29);
    EXPECT_EQ(HSDateTime::withMonthsDay(1, 1).daysInMonth(), 31);

    // Unit scales derive coarser fields from the base seconds.
    const auto days = HSDateTime::withDays(400);
    // The divisors are fixed and the results rounded down: 400 / 365 = 1, 400 / 31 = 12 and 400 /
    // 7 = 57. Each field is a total of its own, so they must not be added together.
    EXPECT_EQ(days.year(), 1);
    EXPECT_EQ(days.month(), 12);
    EXPECT_EQ(days.week(), 57);
    EXPECT_EQ(HSDateTime::withHours(50).day(), 2);

    EXPECT_EQ(ymd(1970, 1, 2).date()->time_since_epoch().count(), 86400);
    // A bare year stands for its 1 January when it is turned into a time point.
    EXPECT_EQ(HSDateTime::withYears(1970).date()->time_since_epoch().count(), 0);
    // Year 0 and unit scales give no time point, so callers must test the optional before using
    // it.
    EXPECT_FALSE(HSDateTime::withYears(0).date());
    EXPECT_FALSE(HSDateTime::withDays(1).date());
    EXPECT_EQ(ymd(2012, 5, 3).totalDays(), 63471600000 / 86400);
}

TEST(HSDateTime, BaseSecondsInvertForCalendarYears) {
    // Seconds of 0 or less have no inverse. As 0 is the start of year 1, that very moment cannot
    // be read back, and the first that can is one second later.
    EXPECT_FALSE(HSDateTime::dateTimeWithBaseSeconds(0));
    EXPECT_FALSE(HSDateTime::dateTimeWithBaseSeconds(-5));
    EXPECT_TRUE(*HSDateTime::dateTimeWithBaseSeconds(1) == ymdhms(1, 1, 1, 0, 0, 1));
    // The samples sit on edges: the second day of year 1, a day skipped by the historical change
    // to the Gregorian calendar, a leap day's last second, and the last second before fixed
    // lengths begin in year 3000.
    for (const auto& date : {ymdhms(1, 1, 2, 0, 0, 0), ymdhms(1582, 10, 10, 12, 0, 0), ymdhms(2012, 2, 29, 23, 59, 59),
                             ymdhms(2999, 12, 31, 23, 59, 59)}) {
        const auto back = HSDateTime::dateTimeWithBaseSeconds(date.baseSeconds());
        // Stops the test before an empty optional is dereferenced below.
        ASSERT_TRUE(back);
        EXPECT_TRUE(*back == date) << date.stringRepresentation() << " read back as " << back->stringRepresentation();
    }
    EXPECT_EQ(HSDateTime::minTaskDate().stringRepresentation(), "Y1984/1/1");
    EXPECT_EQ(HSDateTime::maxTaskDate().stringRepresentation(), "Y2049/12/31 23:59:59");
}

// The leading letter names the scale and must survive the round trip. Stored text leaves numbers
// unpadded, as in 14:5:0, while the display form pads the time to 14:05:00. Parts that are not set
// are left out, so a month with day 0 is just M3. Changing the stored form would break reading of
// text written earlier.
TEST(HSDateTime, StoredTextForm) {
    auto year2012 = HSDateTime::withYears(2012);
    year2012.setMonth(5);
    auto week12 = HSDateTime::withWeeksDay(12, 1);
    week12.setHour(8);
    week12.setMinute(30);
    auto hours = HSDateTime::withHours(5);
    hours.setMinute(30);
    struct Case {
        HSDateTime value;
        const char* text;
        const char* display;
    } cases[] = {
        {ymd(2012, 5, 3), "Y2012/5/3", "Y2012/5/3"},
        {ymdhms(2012, 5, 3, 14, 5, 0), "Y2012/5/3 14:5:0", "Y2012/5/3 14:05:00"},
        {HSDateTime::withYears(1850), "Y1850", "Y1850"},
        {HSDateTime::withYears(-44), "Y-44", "Y-44"},
        {year2012, "Y2012/5", "Y2012/5"},
        {HSDateTime::withMonthsDay(3, 2), "M3/2", "M3/2"},
        {HSDateTime::withMonthsDay(3, 0), "M3", "M3"},
        {week12, "W12/1 8:30:0", "W12/1 08:30:00"},
        {HSDateTime::withDays(40), "D40", "D40"},
        {hours, "H5:30:0", "H05:30:00"},
        {HSDateTime::withHours(5), "H5", "H05"},
        {HSDateTime(), "Y0", "Y0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.value.stringRepresentation(), c.text);
        EXPECT_EQ(c.value.description(), c.display);
        const auto back = HSDateTime::dateWithString(c.text);
        ASSERT_TRUE(back) << c.text;
        EXPECT_TRUE(*back == c.value) << c.text;
        // Equality does not compare scales, since W0 and M0 count as equal, so the scale needs a
        // check of its own.
        EXPECT_EQ(back->scale(), c.value.scale()) << c.text;
    }
}

TEST(HSDateTime, StoredTextReading) {
    // Fields go in unchecked; reading stops at the first mismatch.
    const auto unchecked = HSDateTime::dateWithString("Y2012/13/45");
    ASSERT_TRUE(unchecked);
    EXPECT_EQ(unchecked->month(), 13);
    EXPECT_EQ(unchecked->day(), 45);
    // Excess carries over when the seconds are computed: month 13 of 2012 is January 2013, and its
    // day 45 is 31 + 14, which is 14 February.
    EXPECT_EQ(unchecked->baseSeconds(), ymd(2013, 2, 14).baseSeconds());

    // A time is read only after a full date. The blank stands where a slash is expected, so
    // reading ends there and the year is kept without the time.
    const auto noTime = HSDateTime::dateWithString("Y2012 14:5:0");
    ASSERT_TRUE(noTime);
    EXPECT_TRUE(*noTime == HSDateTime::withYears(2012));
    EXPECT_EQ(noTime->hour(), 0);

    EXPECT_FALSE(HSDateTime::dateWithString("X2012"));
    EXPECT_FALSE(HSDateTime::dateWithString(""));
    // The part before the blank would be readable on its own, yet one non-ASCII character rejects
    // the whole text instead of just ending the reading.
    EXPECT_FALSE(HSDateTime::dateWithString("Y2012/5/3 \xC3\xA9"));
    // Overlong text is refused outright rather than read until the number overflows.
    EXPECT_FALSE(HSDateTime::dateWithString("Y" + std::string(2000, '1')));
    // The letter alone is enough for a result: with no digits after it the year stays 0, and no
    // empty optional signals the mismatch.
    EXPECT_EQ(HSDateTime::dateWithString("Yabc")->baseSeconds(), 0);
}

TEST(HSDateTime, XMLForms) {
    const auto date = ymdhms(2012, 5, 3, 14, 5, 9);
    EXPECT_EQ(date.XMLDateString(), "2012-05-03");
    EXPECT_EQ(date.XMLTimeString(), "14:05:09");
    EXPECT_EQ(date.XMLDateTimeString(), "2012-05-03T14:05:09");
    EXPECT_EQ(ymd(800, 1, 2).XMLDateString(), "0800-01-02");

    EXPECT_TRUE(*HSDateTime::dateWithXMLDateTimeString(date.XMLDateTimeString()) == date);
    // Zone suffixes are ignored, not applied: +02:00 and Z both give the same clock time as text
    // without a zone.
    EXPECT_TRUE(*HSDateTime::dateWithXMLDateTimeString("2012-05-03T14:05:09+02:00") == date);
    EXPECT_TRUE(*HSDateTime::dateWithXMLDateTimeString("2012-05-03T14:05:09Z") == date);
    EXPECT_TRUE(*HSDateTime::dateWithXMLDateTimeString("2012-05-03") == ymd(2012, 5, 3));
    // Times too large are clamped field by field, 30:70:70 to 23:59:59, whereas a month or day out
    // of range raises, as the failure table shows.
    EXPECT_TRUE(*HSDateTime::dateWithXMLDateTimeString("2012-05-03T30:70:70") == ymdhms(2012, 5, 3, 23, 59, 59));
    EXPECT_TRUE(*HSDateTime::dateWithXMLDateString(date.XMLDateString()) == ymd(2012, 5, 3));
    EXPECT_TRUE(*HSDateTime::dateWithXMLTimeString(date.XMLTimeString()) == ymdhms(1, 1, 1, 14, 5, 9));
    // A time alone is placed on 0001-01-01, so its base seconds equal the seconds since midnight.
    // Blanks around it are trimmed, and seconds may be missing and then count as 0.
    EXPECT_TRUE(*HSDateTime::dateWithXMLTimeString(" 25:70\n") == ymdhms(1, 1, 1, 23, 59, 0));
    EXPECT_EQ(HSDateTime::dateWithXMLTimeString("08:30:00")->baseSeconds(), 8 * 3600 + 30 * 60);

    // Empty text gives an empty optional, while text of the wrong shape raises. Callers have to
    // handle both.
    EXPECT_FALSE(HSDateTime::dateWithXMLTimeString(""));
    EXPECT_FALSE(HSDateTime::dateWithXMLDateString(""));
    EXPECT_FALSE(HSDateTime::dateWithXMLDateTimeString(""));

    struct Case {
        const char* name;
        std::function<void()> body;
        std::string outcome;
    } failures[] = {
        {"time of four pieces", [] { HSDateTime::dateWithXMLTimeString("10:20:30:40"); },
         assertion("The string has unsupported time format")},
        {"time of one piece", [] { HSDateTime::dateWithXMLTimeString("1020"); },
         assertion("The string has unsupported time format")},
        {"date of two pieces", [] { HSDateTime::dateWithXMLDateTimeString("12-05"); },
         assertion("The string has unsupported date format")},
        {"date with a letter year", [] { HSDateTime::dateWithXMLDateString("y2012-05-03"); },
         assertion("The string has unsupported date format")},
        {"30 February", [] { HSDateTime::dateWithXMLDateTimeString("2012-02-30T00:00:00"); },
         invalid("invalid day value")},
        {"month 13", [] { HSDateTime::dateWithXMLDateString("2012-13-01"); }, invalid("invalid month value")},
    };
    for (const auto& c : failures)
        EXPECT_EQ(raised(c.body), c.outcome) << c.name;
}

// Months here are 30 days, not the 31 of the unit scales: P1Y2M10DT2H30M is 365 + 60 + 10 days
// plus 9000 seconds, 37593000. A nonzero week count drops whatever follows, so P1WT5H is just
// 604800. A minus sign covers only its own number: PT-1H58M30S is -3600 + 3480 + 30 = -90.
// Unreadable text gives 0, the same as an empty duration.
TEST(HSDateTime, ISO8601Durations) {
    struct Case {
        const char* text;
        double seconds;
    } cases[] = {
        {"P1Y2M10DT2H30M", 37593000},
        {"P2W", 1209600},
        {"PT36H", 129600},
        {"PT90M", 5400},
        {"P1WT5H", 604800},
        {"P0WT5H", 18000},
        {"PT25H01M01S", 90061},
        {"PT-1H58M30S", -90},
        {"PT1.5H", 5400},
        {"P1D", 86400},
        {"", 0},
        {"garbage", 0},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(HSDateTime::timeIntervalFromISO8601Duration(c.text), c.seconds) << c.text;
}

TEST(HSDateTime, AddSecondsCarriesUpward) {
    auto days = HSDateTime::withDays(0);
    // 90061 is 86400 + 3600 + 60 + 1, so one unit lands in each field.
    days.addSeconds(90061);
    EXPECT_EQ(days.stringRepresentation(), "D1 1:1:1");

    auto month = HSDateTime::withMonthsDay(0, 31);
    month.addSeconds(86400);
    // Days of a month run from 1 to 31, so the day after 31 carries into the month and restarts at
    // 1, not 0.
    EXPECT_EQ(month.stringRepresentation(), "M1/1");

    auto week = HSDateTime::withWeeksDay(0, 0);
    week.addSeconds(86400);
    EXPECT_EQ(week.stringRepresentation(), "W0/1");
    // Days 0 and 1 of a week both stand for its start, so adding a day to day 0 changes the text
    // but not the base seconds. The next seven days take day 1 to 8, which carries into W1/1.
    EXPECT_EQ(week.baseSeconds(), 0);
    week.addSeconds(7 * 86400);
    EXPECT_EQ(week.stringRepresentation(), "W1/1");

    auto hours = HSDateTime::withHours(1);
    hours.addSeconds(3599 + 3600);
    EXPECT_EQ(hours.stringRepresentation(), "H2:59:59");
    hours.addSeconds(1);
    // Once minutes and seconds are back at 0 the time part disappears from the text, leaving only
    // the hour count.
    EXPECT_EQ(hours.stringRepresentation(), "H3");

    // No borrowing: a negative amount lowers the fields below zero.
    auto back = HSDateTime::withDays(2);
    back.addSeconds(-3600);
    EXPECT_EQ(back.hour(), -1);
    // The day stays 2 and the hour is -1, so the text fields look odd but the total is still
    // right: 172800 - 3600.
    EXPECT_EQ(back.baseSeconds(), 2 * 86400 - 3600);
}

TEST(HSDateTime, Resolution) {
    const auto date = ymdhms(2012, 5, 3, 14, 5, 9);
    // Level 0 keeps the year, 2 the full date, and 4, 5 and 6 add hours, minutes and seconds.
    // Levels 1 and 3 give no date.
    EXPECT_EQ(date.dateWithResolution(0)->stringRepresentation(), "Y2012");
    EXPECT_EQ(date.dateWithResolution(2)->stringRepresentation(), "Y2012/5/3");
    EXPECT_EQ(date.dateWithResolution(4)->stringRepresentation(), "Y2012/5/3 14:0:0");
    EXPECT_EQ(date.dateWithResolution(5)->stringRepresentation(), "Y2012/5/3 14:5:0");
    EXPECT_EQ(date.dateWithResolution(6)->stringRepresentation(), "Y2012/5/3 14:5:9");
    EXPECT_FALSE(date.dateWithResolution(1));
    EXPECT_FALSE(date.dateWithResolution(3));
    // Finer resolution needs the fields to be there: setting a day on a value whose month is 0
    // raises instead of giving an empty result.
    EXPECT_EQ(raised([] { HSDateTime::withYears(2012).dateWithResolution(2); }), invalid("invalid month to set day"));
}

TEST(HSDateTime, LocaleNames) {
    for (const char* id : {"en_US", "de_DE"}) {
        // Declared inside the loop so that each locale's scope ends before the next one starts.
        testsupport::LocaleScope scope(id);
        const bool english = std::string(id) == "en_US";
        ASSERT_EQ(HSDateTime::monthNames().size(), 12u);
        // The name lists start at index 0, but the lookups by number start at 1, so index 0 and
        // month 1 are both January.
        EXPECT_EQ(HSDateTime::monthNames()[0], english ? "January" : "Januar");
        EXPECT_EQ(HSDateTime::weekdayNames()[0], english ? "Sunday" : "Sonntag");
        EXPECT_EQ(HSDateTime::weekdayShortNames()[1], english ? "Mon" : "Mo.");
        EXPECT_EQ(HSDateTime::longMonthName(3), english ? "March" : "M\xC3\xA4rz");
        EXPECT_EQ(HSDateTime::monthName(5), english ? "May" : "Mai");
        // The lookup by number starts the week on Monday and returns lower case, while the weekday
        // list starts on Sunday and keeps the locale's capitals. An index into one must not be
        // used for the other.
        EXPECT_EQ(HSDateTime::weekdayName(1), english ? "monday" : "montag");
        EXPECT_EQ(HSDateTime::weekdayName(7), english ? "sunday" : "sonntag");
        EXPECT_EQ(HSDateTime::weekdayShortName(3), english ? "wed" : "mi.");
        EXPECT_EQ(HSDateTime::useAMPM(), english);
        EXPECT_EQ(HSDateTime::AMSymbol(), "AM");
    }
    EXPECT_EQ(raised([] { HSDateTime::longMonthName(13); }),
              assertion("Invalid parameter not satisfying: nMonthNumber<=12 && nMonthNumber>0"));
    EXPECT_EQ(raised([] { HSDateTime::weekdayName(0); }),
              assertion("Invalid parameter not satisfying: nWeekdayNumber<8 && nWeekdayNumber>0"));
}

TEST(HSDateTime, TaskDateLimitsAndMoves) {
    const int64_t first = HSDateTime::minTaskTime(), last = HSDateTime::maxTaskTime();
    // Both limits are inclusive; one second beyond either is refused.
    EXPECT_TRUE(HSDateTime::isValidTaskDate(*HSDateTime::dateTimeWithBaseSeconds(first)));
    EXPECT_TRUE(HSDateTime::isValidTaskDate(*HSDateTime::dateTimeWithBaseSeconds(last)));
    EXPECT_FALSE(HSDateTime::isValidTaskDate(*HSDateTime::dateTimeWithBaseSeconds(first - 1)));
    EXPECT_FALSE(HSDateTime::isValidTaskDate(*HSDateTime::dateTimeWithBaseSeconds(last + 1)));

    const auto date = ymd(2012, 5, 3);
    EXPECT_EQ(date.timeByIncreasingOnSeconds(3600)->stringRepresentation(), "Y2012/5/3 1:0:0");
    EXPECT_EQ(date.timeByDecreasingOnSeconds(1)->stringRepresentation(), "Y2012/5/2 23:59:59");
    EXPECT_FALSE(date.timeByDecreasingOnSeconds(date.baseSeconds() + 1));
    // Landing exactly on 0 is refused just like a negative result, because 0 base seconds has no
    // date to return.
    EXPECT_FALSE(date.timeByDecreasingOnSeconds(date.baseSeconds()));
    EXPECT_EQ(date.timeByIncreasingWithTimeinterval(1.9)->baseSeconds(), date.baseSeconds() + 1);
    // Fractions round the resulting time down, not the interval towards zero: adding 1.9 moves by
    // 1 second, but subtracting 1.9 moves back by 2.
    EXPECT_EQ(date.timeByDecreasingWithTimeinterval(1.9)->baseSeconds(), date.baseSeconds() - 2);
    // The division yields positive infinity, which has no integer second and must give an empty
    // result.
    EXPECT_FALSE(date.timeByIncreasingWithTimeinterval(1.0 / 0.0));
}
