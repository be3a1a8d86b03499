/*
 * Checks the small value types the Windows import rests on: calendar times, scaled dates,
 * variants, zero-terminated UTF-16 strings, GUID text and fill angles. The tests are independent
 * of each other and mostly run tables of inputs against expected results. Several expectations
 * differ on purpose from the Gregorian calendar, because the time type follows rules of its own,
 * with its own leap years and no year 0. The date conversions take a time, a resolution and a time
 * scale, in that order.
 */
#include "winimport/BSTRSupport.h"
#include "winimport/QXWINComVariant.h"
#include "winimport/QXWINStdTime.h"
#include "winimport/WinGuid.h"
#include "winimport/WinValueTypes.h"
#include "winimport/WindowsStdTimeCreation.h"

#include "platform/foundation/Exception.h"

#include <gtest/gtest.h>

namespace {

// The defaulted comparison lets a test check all six parts in one EXPECT_EQ. The year is a double
// because far-out times give years beyond the integer types.
struct Components {
    double year;
    int32_t month, day, hour, minute, second;
    bool operator==(const Components&) const = default;
};

Components componentsOf(const QXWINStdTime& time) {
    Components c{};
    time.getYearMonthDayHourMinuteSecond(&c.year, &c.month, &c.day, &c.hour, &c.minute, &c.second);
    return c;
}

} // namespace

// Of the centuries in the table, only the multiples of 1000 are leap years. 1600 and 2400, leap in
// the Gregorian calendar, are not. -4 and 3004 divide by 4 but lie outside the range in which leap
// years are counted.
TEST(WinValueTypes, LeapYearsOfTheWindowsCalendar) {
    const struct {
        double year;
        bool leap;
    } cases[] = {{2000, true},  {1000, true},  {3000, true},  {1996, true},  {4, true},   {1600, false},
                 {1900, false}, {2100, false}, {2400, false}, {1999, false}, {-4, false}, {3004, false}};
    for (const auto& c : cases)
        EXPECT_EQ(QXWINStdTime::isLeapYear(c.year), c.leap) << c.year;
    // February: a 29th exists in 2000 and 1000, and runs over into March in 1900 and 2400.
    for (double year : {2000.0, 1000.0}) {
        QXWINStdTime time(year, 2, 29, 0, 0, 0);
        EXPECT_EQ(componentsOf(time), (Components{year, 2, 29, 0, 0, 0})) << year;
    }
    for (double year : {1900.0, 2400.0, 1600.0}) {
        // The constructor accepts a day the month does not have, and the surplus day moves on to
        // the next month.
        QXWINStdTime time(year, 2, 29, 0, 0, 0);
        EXPECT_EQ(componentsOf(time), (Components{year, 3, 1, 0, 0, 0})) << year;
    }
}

TEST(WinValueTypes, StdTimeRoundTripsAndEdges) {
    // Components to seconds and back.
    const Components roundTrips[] = {
        {2000, 3, 1, 12, 30, 15}, {1, 1, 1, 0, 0, 0},       {1999, 12, 31, 23, 59, 59}, {1000, 2, 29, 6, 0, 0},
        {2999, 7, 4, 1, 2, 3},    {-1, 12, 31, 23, 59, 59}, {-1, 1, 1, 0, 0, 0},        {-2, 6, 15, 8, 9, 10},
        {-500, 3, 1, 0, 0, 1},    {1900, 2, 28, 0, 0, 0},
    };
    for (const auto& c : roundTrips) {
        QXWINStdTime time(c.year, c.month, c.day, c.hour, c.minute, c.second);
        // The second time is built from the seconds alone, so the components have to be worked out
        // from them and cannot be the constructor's arguments handed back.
        EXPECT_EQ(componentsOf(QXWINStdTime(time.getTime())), c) << c.year << "-" << c.month << "-" << c.day;
    }
    EXPECT_EQ(componentsOf(QXWINStdTime(0)), (Components{1, 1, 1, 0, 0, 0}));
    // Time 0 is the start of year 1, and the second before it belongs to year -1, since there is
    // no year 0.
    EXPECT_EQ(componentsOf(QXWINStdTime(-1)), (Components{-1, 12, 31, 23, 59, 59}));
    // 31536000 is 365 * 86400, so year -1 is an ordinary year of 365 days.
    EXPECT_EQ(componentsOf(QXWINStdTime(-31536000)), (Components{-1, 1, 1, 0, 0, 0}));
    // After 3000 years count on from the start of 3000 with 365 days.
    EXPECT_EQ(QXWINStdTime(3000, 12, 31, 0, 0, 0).getTime(), QXWINStdTime(3001, 1, 1, 0, 0, 0).getTime());
    // Far out, the year keeps counting.
    const double far = QXWINStdTime(3000, 1, 1, 0, 0, 0).getTime() + (366.0 + 999 * 365) * 86400;
    // The sum is 366 + 364635 = 365001 days after the start of 3000: 366 days for 3000 itself and
    // 365 for each of the 999 years from 3001 to 3999.
    EXPECT_EQ(componentsOf(QXWINStdTime(far)), (Components{4000, 1, 1, 0, 0, 0}));
    // Day 0 and month 0 count as 1; year 0 is refused.
    EXPECT_EQ(QXWINStdTime(2010, 0, 0, 0, 0, 0).getTime(), QXWINStdTime(2010, 1, 1, 0, 0, 0).getTime());
    EXPECT_THROW(QXWINStdTime(0, 1, 1, 0, 0, 0), platform::InternalInconsistencyException);
    // Values no calendar holds still give components.
    EXPECT_EQ(componentsOf(QXWINStdTime(std::numeric_limits<double>::quiet_NaN())).year, 1);
    // Magnitudes like these overflow any integer type, so only the sign and rough size of the year
    // are checked.
    EXPECT_GT(componentsOf(QXWINStdTime(1e300)).year, 1e20);
    EXPECT_LT(componentsOf(QXWINStdTime(-1e300)).year, -1e20);
    // A change recomputes the components.
    QXWINStdTime time(100);
    // 100 seconds are 1 minute and 40 seconds. Reading the components before setTime matters: a
    // result kept from this read would show up in the next comparison.
    EXPECT_EQ(componentsOf(time).second, 40);
    time.setTime(86400);
    EXPECT_EQ(componentsOf(time), (Components{1, 1, 2, 0, 0, 0}));
}

TEST(WinValueTypes, StdTimeSplitsWithoutCalendar) {
    int64_t days = 0, weeks = 0;
    int32_t day = 0, hour = 0, minute = 0, second = 0;
    // 90061 = 86400 + 3600 + 60 + 1, one of each unit, so a swapped or miscounted unit changes the
    // result.
    QXWINStdTime(90061).getDayHourMinuteSecond(&days, &hour, &minute, &second);
    EXPECT_EQ(std::vector<int64_t>({days, hour, minute, second}), std::vector<int64_t>({1, 1, 1, 1}));
    // The same with a week in front: 604800 + 90061 = 694861.
    QXWINStdTime(694861).getWeekDayHourMinuteSecond(&weeks, &day, &hour, &minute, &second);
    EXPECT_EQ(std::vector<int64_t>({weeks, day, hour, minute, second}), std::vector<int64_t>({1, 1, 1, 1, 1}));
    // Parts that are not wanted may be null. A day count too large for int64_t is held at the
    // maximum instead of overflowing.
    QXWINStdTime(1e300).getDayHourMinuteSecond(&days, nullptr, nullptr, nullptr);
    EXPECT_EQ(days, std::numeric_limits<int64_t>::max());
}

TEST(WinValueTypes, ScaledDatesByTimeScale) {
    const QXWINStdTime standard(2012, 5, 3, 14, 5, 30);
    // Resolution 2 on scale 0 stops at the day, so the clock time 14:05:30 is dropped.
    auto date = dateTimeWithWindowsStdTime(standard, 2, 0);
    ASSERT_TRUE(date);
    EXPECT_EQ(date->stringRepresentation(), "Y2012/5/3");
    // Resolution -1 keeps everything down to the second, while -2 below yields no date.
    date = dateTimeWithWindowsStdTime(standard, -1, 3);
    ASSERT_TRUE(date);
    EXPECT_EQ(date->stringRepresentation(), "Y2012/5/3 14:5:30");
    EXPECT_FALSE(dateTimeWithWindowsStdTime(standard, -2, 0));
    // Daily: days with the clock; weekly with resolution 2: weeks, day and hour only.
    const QXWINStdTime span(694861);
    date = dateTimeWithWindowsStdTime(QXWINStdTime(90061), 3, 1);
    ASSERT_TRUE(date);
    EXPECT_TRUE(date->isDays());
    EXPECT_EQ(date->day(), 1);
    EXPECT_EQ(date->hour(), 1);
    EXPECT_EQ(date->minute(), 1);
    EXPECT_EQ(date->second(), 1);
    // The span also holds one minute and one second. Resolution 2 cuts them off, so both must read
    // 0.
    date = dateTimeWithWindowsStdTime(span, 2, 2);
    ASSERT_TRUE(date);
    EXPECT_TRUE(date->isWeeks());
    EXPECT_EQ(date->week(), 1);
    EXPECT_EQ(date->hour(), 1);
    EXPECT_EQ(date->minute(), 0);
    EXPECT_EQ(date->second(), 0);
    // Geological documents keep years in the value itself; other scales give no date.
    date = dateTimeWithWindowsStdTime(QXWINStdTime(-65000000.7), 0, 4);
    ASSERT_TRUE(date);
    // The fraction is cut towards zero. Rounding down would give -65000001.
    EXPECT_EQ(date->year(), -65000000);
    EXPECT_FALSE(dateTimeWithWindowsStdTime(standard, 6, 5));
    // The 29th of February 1000 exists here but not in the date type: the month is kept.
    date = dateTimeWithWindowsStdTime(QXWINStdTime(1000, 2, 29, 0, 0, 0), 2, 0);
    ASSERT_TRUE(date);
    EXPECT_EQ(date->month(), 2);
    // A year this large does not fit the date type, so there is no date instead of a wrapped one.
    EXPECT_FALSE(dateTimeWithWindowsStdTime(QXWINStdTime(1e300), 0, 0));
}

TEST(WinValueTypes, VariantConversions) {
    // The description is checked after the attempt, so a failed conversion must leave both type
    // and value as they were.
    struct Case {
        const char* name;
        QXWINComVariant from;
        int32_t to;
        bool converts;
        std::string description;
    };
    // The setters also choose the starting type: text becomes BSTR and an integer I4, as the
    // failing cases below show.
    auto text = [](const std::string& s) {
        QXWINComVariant v;
        v.setStringValue(s);
        return v;
    };
    auto integer = [](int32_t i) {
        QXWINComVariant v;
        v.setIntValue(i);
        return v;
    };
    auto real = [](double d) {
        QXWINComVariant v;
        v.setDoubleValue(d);
        return v;
    };
    const Case cases[] = {
        {"text to I4", text("42"), QXWINComVariant::VT_I4, true, "[type:I4; value:42]"},
        {"text with blanks and sign", text("  -7xyz"), QXWINComVariant::VT_I2, true, "[type:I2; value:-7]"},
        {"no integer", text("abc"), QXWINComVariant::VT_I4, false, "[type:BSTR; value:abc]"},
        {"text to R8", text("2.5e3"), QXWINComVariant::VT_R8, true, "[type:R8; value:2500]"},
        {"no number", text("x1"), QXWINComVariant::VT_R4, false, "[type:BSTR; value:x1]"},
        {"Yes", text("Yes"), QXWINComVariant::VT_BOOL, true, "[type:BOOL; value:1]"},
        {"FALSE", text("FALSE"), QXWINComVariant::VT_BOOL, true, "[type:BOOL; value:0]"},
        {"other text kept as bool", text("maybe"), QXWINComVariant::VT_BOOL, true, "[type:BOOL; value:maybe]"},
        {"text to empty", text("x"), QXWINComVariant::VT_EMPTY, true, "[type:EMPTY; value:(null)]"},
        {"text to DATE", text("x"), 7, false, "[type:BSTR; value:x]"},
        {"I4 to text", integer(42), QXWINComVariant::VT_BSTR, true, "[type:BSTR; value:42]"},
        {"R8 to text", real(0.5), QXWINComVariant::VT_BSTR, true, "[type:BSTR; value:0.5]"},
        {"I4 to R8", integer(-3), QXWINComVariant::VT_R8, true, "[type:R8; value:-3]"},
        {"I4 to CY", integer(1), 6, false, "[type:I4; value:1]"},
        {"empty to anything", QXWINComVariant(), QXWINComVariant::VT_UI4, true, "[type:UI4; value:(null)]"},
    };
    for (const auto& c : cases) {
        // convertToType changes the variant in place, so each case works on a copy.
        QXWINComVariant variant = c.from;
        EXPECT_EQ(variant.convertToType(c.to), c.converts) << c.name;
        EXPECT_EQ(variant.description(), c.description) << c.name;
    }
    QXWINComVariant variant = text("42");
    ASSERT_TRUE(variant.convertToType(QXWINComVariant::VT_I4));
    EXPECT_EQ(variant.intValue(), 42);
    variant = text("Yes");
    ASSERT_TRUE(variant.convertToType(QXWINComVariant::VT_BOOL));
    EXPECT_TRUE(variant.boolValue());
    variant = text("maybe");
    ASSERT_TRUE(variant.convertToType(QXWINComVariant::VT_BOOL));
    // Text that is no truth value still converts to BOOL and keeps its text, but reads as false.
    EXPECT_FALSE(variant.boolValue());
    variant = integer(42);
    ASSERT_TRUE(variant.convertToType(QXWINComVariant::VT_BSTR));
    EXPECT_EQ(variant.stringValue(), "42");
    // Getters of another type are assertion failures; stringValue answers none.
    EXPECT_THROW(integer(1).doubleValue(), platform::InternalInconsistencyException);
    EXPECT_FALSE(integer(1).stringValue());
    EXPECT_EQ(QXWINComVariant::descriptionForType(8), "BSTR");
    EXPECT_EQ(QXWINComVariant::descriptionForType(65535), "ILLEGAL");
    // A number without a name gives an empty text, unlike 65535, which has the name ILLEGAL.
    EXPECT_EQ(QXWINComVariant::descriptionForType(15), "");
}

TEST(WinValueTypes, StringsAndGuids) {
    const uint8_t ab[] = {0x41, 0x00, 0x42, 0x00, 0x00, 0x00};
    EXPECT_EQ(stringWithBSTRBytes(ab, sizeof ab), "AB");
    // The length includes the two bytes of the terminator, so a length of 2 leaves no characters,
    // whatever the bytes hold.
    EXPECT_EQ(stringWithBSTRBytes(ab, 2), "");
    // 03 26 is U+2603. 3D D8 00 DE is the surrogate pair D83D DE00, which must join into the
    // single character U+1F600.
    const uint8_t snowman[] = {0x03, 0x26, 0x3D, 0xD8, 0x00, 0xDE, 0x00, 0x00};
    EXPECT_EQ(stringWithBSTRBytes(snowman, sizeof snowman), "\u2603\U0001F600");
    EXPECT_EQ(stringWithBSTRData(bstringData("x\u00e9")), "x\u00e9");

    tagGUID guid = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF};
    const std::string text = stringWithWinGUID(guid);
    // The digits follow the bytes in memory order. The first three groups are not byte-swapped, as
    // they would be for a GUID held as a Windows structure.
    EXPECT_EQ(text, "00112233445566778899AABBCCDDEEFF");
    EXPECT_EQ(winGuid(text), guid);
    // Braces, dashes and lower case are accepted on reading, though writing gives plain upper-case
    // digits.
    EXPECT_EQ(winGuid("{00112233-4455-6677-8899-aabbccddeeff}"), guid);
    EXPECT_FALSE(winGuid("not a guid"));
    EXPECT_FALSE(winGuid("0011"));

    EXPECT_EQ(angleFromPattern(1), 270.0);
    EXPECT_EQ(angleFromPattern(2), 315.0);
    EXPECT_EQ(angleFromPattern(3), 225.0);
    EXPECT_EQ(angleFromPattern(7), 0.0);
}
