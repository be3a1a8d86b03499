/*
 * Tests the formatters for time spans, costs, rates and working intervals, in both directions
 * where text can be read back. Numbers follow the current locale, which is shared by the whole
 * process, so tests that depend on it hold an InLocale for as long as they need it. The integer
 * formats are codes for a unit, and adding 32 to one stands for the trailing question mark, as in
 * 7 for days and 39 for "days?".
 */
#include "ProjectTestSupport.h"

#include "platform/foundation/Locale.h"
#include "platform/text/AttributedString.h"
#include "project/QXCostFormatter.h"
#include "project/QXRateFormatter.h"
#include "project/QXTimeSpanFormatter.h"
#include "project/QXWorkingTimeFormatter.h"
#include "project/QXWorkingTimeNode.h"

#include <gtest/gtest.h>

namespace {

// Runs the test body in a locale and restores the process default.
struct InLocale {
    explicit InLocale(const std::string& identifier) { platform::Locale::setCurrent(identifier); }
    // This goes back to the default and not to the locale set before, so a nested scope would end
    // the outer one's locale too. The tests open one after the other.
    ~InLocale() { platform::Locale::setCurrent({}); }
};

// Minutes per day, minutes per week and days per month: a day is 28800 seconds, a week 144000 and
// a month 20 * 28800 = 576000.
const QXProjectWorkingTime Standard{480, 2400, 20};

} // namespace

TEST(QXTimeSpanFormatterTest, DurationTextsInEnglishAndGerman) {
    // Numbers keep at most two decimals and lose trailing zeros, so 2.999 rounds to "3". Exactly 1
    // takes the singular. German changes the decimal sign and leaves the unit words alone.
    struct Case {
        double value;
        int32_t format;
        const char* english;
        const char* german;
    } cases[] = {
        {2, 7, "2 days", "2 days"},        {2.5, 7, "2.5 days", "2,5 days"}, {2.25, 7, "2.25 days", "2,25 days"},
        {2.999, 7, "3 days", "3 days"},    {1, 7, "1 day", "1 day"},         {60, 5, "60 hrs", "60 hrs"},
        {1.5, 9, "1.5 wks", "1,5 wks"},    {2, 8, "2 edays", "2 edays"},     {3, 39, "3 days?", "3 days?"},
        {-0.5, 3, "-0.5 min", "-0,5 min"}, {50, 19, "50 %", "50 %"},
    };
    for (const char* locale : {"en_US", "de_DE"}) {
        InLocale in(locale);
        const bool german = std::string(locale) == "de_DE";
        for (const auto& c : cases)
            EXPECT_EQ(QXTimeSpanFormatter::stringForDuration(c.value, c.format), german ? c.german : c.english)
                << locale << " " << c.value;
    }
    // The formatter's own forms: the plain text, the same for editing, and no attributed form.
    InLocale english("en_US");
    QXTimeSpanFormatter formatter;
    formatter.setDurationFormat(7);
    EXPECT_EQ(formatter.stringForObjectValue(2.5), "2.5 days");
    EXPECT_EQ(formatter.editingStringForObjectValue(2.5), "2.5 days");
    EXPECT_FALSE(formatter.attributedStringForObjectValue(2.5, platform::TextAttributes()).has_value());
}

TEST(QXTimeSpanFormatterTest, TypedDurationsGiveTheirUnitAndNumber) {
    // The unit decides the format and may be short, long or set off by a space. A question mark
    // adds 32, so "5h?" gives 5 + 32 = 37.
    struct Case {
        const char* text;
        int32_t format;
        double value;
    } cases[] = {
        {"3d", 7, 3},    {" 2.5 days ", 7, 2.5}, {"4 hrs", 5, 4}, {"90 min", 3, 90}, {"2w", 9, 2},
        {"1 mo", 11, 1}, {"3 ed", 8, 3},         {"5h?", 37, 5},  {"-1 d", 7, -1},   {"50%", 19, 50},
    };
    for (const auto& c : cases) {
        double value = 0;
        EXPECT_EQ(QXTimeSpanFormatter::formatForString(c.text, &value, true), c.format) << c.text;
        EXPECT_DOUBLE_EQ(value, c.value) << c.text;
    }
    InLocale german("de_DE");
    double value = 0;
    EXPECT_EQ(QXTimeSpanFormatter::formatForString("2,5 d", &value), 7);
    EXPECT_DOUBLE_EQ(value, 2.5);
    QXTimeSpanFormatter formatter;
    formatter.setDurationFormat(7);
    // An empty text is accepted and means 0; it is not an error.
    EXPECT_TRUE(formatter.getObjectValue(&value, ""));
    EXPECT_EQ(value, 0);
    // The typed unit is not converted: 1,25 weeks gives 1.25, not 6.25 days. The formatter also
    // keeps its own format, so the next value still prints in days.
    EXPECT_TRUE(formatter.getObjectValue(&value, "1,25 wks"));
    EXPECT_DOUBLE_EQ(value, 1.25);
    EXPECT_EQ(formatter.stringForObjectValue(1.5), "1,5 days");
    // A number that ends in its decimal sign has to pass, or "1,5" could not be typed one
    // character at a time.
    EXPECT_TRUE(formatter.isPartialStringValid("1,"));
}

TEST(QXTimeSpanFormatterTest, ConversionsCountInWorkingOrCalendarTime) {
    EXPECT_DOUBLE_EQ(QXTimeSpanFormatter::valueForDuration(28800, 7, &Standard), 1);
    // Format 8 counts elapsed days of 24 hours: 28800 / 86400 is a third. Format 7 gives the same
    // in the next line, because no working time is passed there.
    EXPECT_DOUBLE_EQ(QXTimeSpanFormatter::valueForDuration(28800, 8, &Standard), 1.0 / 3);
    EXPECT_DOUBLE_EQ(QXTimeSpanFormatter::valueForDuration(28800, 7), 1.0 / 3);
    EXPECT_DOUBLE_EQ(QXTimeSpanFormatter::valueForDuration(144000, 9, &Standard), 1);
    EXPECT_DOUBLE_EQ(QXTimeSpanFormatter::valueForDuration(576000, 11, &Standard), 1);
    EXPECT_DOUBLE_EQ(QXTimeSpanFormatter::valueForDuration(5400, 3, &Standard), 90);
    // Format 19 is a percentage, which no working time scales.
    EXPECT_DOUBLE_EQ(QXTimeSpanFormatter::valueForDuration(50, 19, &Standard), 50);
    EXPECT_DOUBLE_EQ(QXTimeSpanFormatter::durationForValue(2, 7, &Standard), 57600);
    // Without working time a month has 30 days of 24 hours: 30 * 86400 = 2592000.
    EXPECT_DOUBLE_EQ(QXTimeSpanFormatter::durationForValue(1, 12), 2592000);
    // No working time gives 0, never infinity.
    const QXProjectWorkingTime none;
    EXPECT_EQ(QXTimeSpanFormatter::valueForDuration(28800, 7, &none), 0);
    // Scale n has the format 3 + 2n, elapsed adds 1 and the question mark 32. Scale 2 gives 7 + 32
    // = 39 and elapsed scale 0 gives 4. Scale 9 has no unit, which leaves the bare 32.
    EXPECT_EQ(QXTimeSpanFormatter::formatForScale(2, true, false), 39);
    EXPECT_EQ(QXTimeSpanFormatter::formatForScale(0, false, true), 4);
    EXPECT_EQ(QXTimeSpanFormatter::formatForScale(9, true, true), 32);
    bool elapsed = false;
    // Backwards, 42 - 32 = 10 is 3 + 2 * 3 + 1, so scale 3 and elapsed. Format 21 stands outside
    // that row and counts as days.
    EXPECT_EQ(QXTimeSpanFormatter::scaleForFormat(42, &elapsed), 3);
    EXPECT_TRUE(elapsed);
    EXPECT_EQ(QXTimeSpanFormatter::scaleForFormat(21, &elapsed), 2);
    EXPECT_FALSE(elapsed);
    EXPECT_TRUE(QXTimeSpanFormatter::isElapsed(52));
    EXPECT_FALSE(QXTimeSpanFormatter::isElapsed(7));
}

TEST(QXCostFormatterTest, CostsAndRatesWithTheirSymbolInTwoLocales) {
    // The mode places the symbol: 0 before, 1 after, 2 and 3 the same with a space. The unknown
    // mode 7 prints like 1. Thousands are not grouped.
    struct Case {
        int32_t mode;
        const char* english;
        const char* german;
    } cases[] = {
        {0, "€1234.50", "€1234,50"},   {1, "1234.50€", "1234,50€"}, {2, "€ 1234.50", "€ 1234,50"},
        {3, "1234.50 €", "1234,50 €"}, {7, "1234.50€", "1234,50€"},
    };
    for (const char* locale : {"en_US", "de_DE"}) {
        InLocale in(locale);
        const bool german = std::string(locale) == "de_DE";
        for (const auto& c : cases) {
            const std::string text = QXCostFormatter::stringForCost(1234.5, "€", c.mode, 2);
            EXPECT_EQ(text, german ? c.german : c.english) << c.mode;
            double value = 0;
            // The text is read back with space and a line break around it, which must not disturb
            // the number.
            EXPECT_TRUE(QXCostFormatter("€", c.mode, 2).getObjectValue(&value, "  " + text + "\n"));
            EXPECT_DOUBLE_EQ(value, 1234.5) << text;
        }
    }
    // Starting from 7 shows that the unreadable "$abc" really stores 0 and does not leave the
    // value alone.
    double value = 7;
    QXCostFormatter dollars("$", 0, 0);
    EXPECT_TRUE(dollars.getObjectValue(&value, "$abc"));
    EXPECT_EQ(value, 0);
    EXPECT_FALSE(dollars.getObjectValue(nullptr, "$3"));
    // Without decimals 2.5 prints as 2; rounding halves upwards would give "$3".
    EXPECT_EQ(dollars.stringForObjectValue(2.5), "$2");

    // The second argument picks the unit: 2 prints "/h", 3 prints "/d" and 8 none.
    EXPECT_EQ(QXRateFormatter::stringForRate(100, 2, 1, "€", 1, 0), "100€/h");
    EXPECT_EQ(QXRateFormatter::stringForRate(800, 3, 1, "€", 3, 2), "800.00 €/d");
    EXPECT_EQ(QXRateFormatter::stringForRate(3, 8, 0, "$", 0, 2), "$3.00");
    QXRateFormatter rates(2, 1, "€", 1, 0);
    EXPECT_EQ(rates.stringForObjectValue(12), "12€/h");
    // Rates can be printed but not read back, not even the formatter's own text.
    EXPECT_FALSE(rates.getObjectValue(&value, "12€/h"));
}

TEST(QXWorkingTimeFormatterTest, TypedIntervalsInTwoLocales) {
    int beeps = 0;
    // The handler captures nothing and reaches the count through this static. It is assigned in a
    // separate statement because a static is initialised once, and a repeated run would otherwise
    // still point at the previous run's variable.
    static int* counter = nullptr;
    counter = &beeps;
    QXWorkingTimeFormatter::beep() = [] { ++*counter; };
    // A start alone gets four hours, 09:30 to 13:30, and so does an end equal to the start. An end
    // before the start is refused. Texts that yield no interval are accepted without a value.
    struct Case {
        const char* text;
        bool accepted;
        const char* interval; // empty: no value
    } cases[] = {
        {"8-12", true, "08:00 - 12:00"},
        {"9:30", true, "09:30 - 13:30"},
        {"8:15 - 17", true, "08:15 - 17:00"},
        {"13-13", true, "13:00 - 17:00"},
        {"22:00-21:00", false, ""},
        {"8", true, ""},
        {"x-y", true, ""},
        {"-12", true, ""},
        {"21:00", true, ""},
    };
    for (const char* locale : {"en_US", "de_DE"}) {
        InLocale in(locale);
        for (const auto& c : cases) {
            QXWorkingTimeFormatter formatter;
            auto value = std::make_shared<QXWorkingTimeNode>();
            const bool accepted = formatter.getObjectValue(&value, c.text);
            if (std::string(c.text) == "21:00") {
                // Four hours from 21:00 would pass midnight.
                EXPECT_FALSE(accepted);
                continue;
            }
            EXPECT_EQ(accepted, c.accepted) << c.text;
            EXPECT_EQ(formatter.stringForObjectValue(value.get()), c.interval) << c.text;
        }
    }
    // Two texts are refused, "22:00-21:00" and "21:00", in each of two locales: 2 * 2 = 4.
    EXPECT_EQ(beeps, 4);
    // The handler outlives this test, while the variable it counts in does not, so it is replaced
    // here.
    QXWorkingTimeFormatter::beep() = [] {};
    // An empty text leaves the value alone.
    QXWorkingTimeFormatter formatter;
    auto kept = QXWorkingTimeNode::workingTimeWithStartEndTime(timeOfDay(8), timeOfDay(9));
    // Both pointers share one object, so the comparison below shows that the object itself was
    // left in place, not swapped for an equal one.
    auto value = kept;
    EXPECT_TRUE(formatter.getObjectValue(&value, ""));
    EXPECT_EQ(value, kept);
    formatter.setDefaultWorkInterval(3600);
    EXPECT_TRUE(formatter.getObjectValue(&value, "7:00"));
    EXPECT_EQ(formatter.stringForObjectValue(value.get()), "07:00 - 08:00");
    EXPECT_EQ(formatter.stringForObjectValue(nullptr), "");
}
