#include "utilities/HSDateTimeFormatter.h"

#include "platform/LocaleScope.h"
#include "platform/foundation/Exception.h"

#include <gtest/gtest.h>

namespace {

HSDateTime dateTimeFormatterYmdhms(int64_t y, int64_t m, int64_t d, int64_t h = 0, int8_t mi = 0, int8_t s = 0) {
    return HSDateTime::withYearsMonthDayHoursMinutesSeconds(y, m, d, h, mi, s);
}

HSDateTime yearMonth(int64_t y, int64_t m) {
    auto value = HSDateTime::withYears(y);
    value.setMonth(m);
    return value;
}

HSDateTime weekDayTime(int64_t week, int64_t day, int64_t h, int8_t mi, int8_t s) {
    auto value = HSDateTime::withWeeksDay(week, day);
    value.setHour(h);
    value.setMinute(mi);
    value.setSecond(s);
    return value;
}

HSDateTime daysTime(int64_t days, int64_t h, int8_t mi, int8_t s) {
    auto value = HSDateTime::withDays(days);
    value.setHour(h);
    value.setMinute(mi);
    value.setSecond(s);
    return value;
}

HSDateTimeFormatter formatterOfType(int32_t type, int32_t yearScale = 0, std::optional<std::string> suffix = {}) {
    HSDateTimeFormatter formatter;
    formatter.setFormatType(type);
    formatter.setYearScaleSuffix(yearScale, std::move(suffix));
    return formatter;
}

// The stored text of what the formatter reads, or "nil"; then " | " and the error description.
std::string reading(const HSDateTimeFormatter& formatter, const std::string& text) {
    HSFormatterValue value;
    std::string error;
    const bool ok = formatter.getObjectValueForString(&value, text, &error);
    std::string out = ok ? std::get<HSDateTime>(value).stringRepresentation() : "nil";
    return error.empty() ? out : out + " | " + error;
}

std::string thisYear() {
    return std::to_string(HSDateTime::systemDate().year());
}

} // namespace

TEST(HSDateTimeFormatter, FormatTypeForScale) {
    const int32_t expected[] = {0, 4, 3, 1, 2, 5, 5, 0};
    for (int32_t scale = 0; scale < 8; ++scale)
        EXPECT_EQ(HSDateTimeFormatter::formatTypeForScale(scale), expected[scale]) << scale;
    EXPECT_EQ(HSDateTimeFormatter::formatTypeForScale(-1), 0);
}

TEST(HSDateTimeFormatter, DisplayAndEditingTexts) {
    testsupport::LocaleScope english("en_US");
    struct Case {
        int32_t type;
        HSDateTime value;
        const char* display;
        const char* editing;
        int32_t yearScale = 0;
    } cases[] = {
        {0, HSDateTime::withYears(2012), "2012", "2012"},
        {0, yearMonth(2012, 3), "Mar 2012", "Mar 2012"},
        {0, dateTimeFormatterYmdhms(2012, 3, 3), "3 Mar 2012", "3 Mar 2012"},
        {0, dateTimeFormatterYmdhms(2012, 3, 3, 14, 5, 0), "3 Mar 2012, 14:05", "3 Mar 2012 14:05"},
        {0, dateTimeFormatterYmdhms(2012, 3, 3, 14, 5, 9), "3 Mar 2012, 14:05:09", "3 Mar 2012 14:05:09"},
        {1, HSDateTime::withYears(-44), "44 BC", "-44 BC"},
        {1, HSDateTime::withYears(0), "0 BC", "0 BC"},
        {1, HSDateTime::withYears(800), "800 AD", "800 AD"},
        {1, HSDateTime::withYears(1850), "1850", "1850 AD"},
        {1, yearMonth(1850, 3), "Mar 1850", "Mar 1850 AD"},
        {1, dateTimeFormatterYmdhms(1850, 3, 3), "3 Mar 1850", "3 Mar 1850 AD"},
        {2, HSDateTime::withYears(65000000), "65,000,000", "65,000,000"},
        {2, HSDateTime::withYears(-2500), "-2,500", "-2,500"},
        {2, HSDateTime::withYears(65000000), "65 my", "65", 6},
        {2, HSDateTime::withYears(1500000), "1.5 my", "1.5", 6},
        {3, HSDateTime::withWeeksDay(12, 0), "week 12", "12"},
        {3, HSDateTime::withWeeksDay(12, 2), "week 12 Mon", "12 Mon"},
        {3, weekDayTime(12, 2, 8, 30, 0), "week 12 Mon, 08:30", "12 Mon 08:30"},
        {3, weekDayTime(-3, 1, 8, 30, 5), "week -3 Sun, 08:30:05", "-3 Sun 08:30:05"},
        {4, HSDateTime::withDays(5), "day 5", "5"},
        {4, daysTime(5, 6, 0, 30), "day 5, 06:00:30", "5 06:00:30"},
        {4, daysTime(-2, 6, 0, 0), "day -2, 06:00", "-2 06:00"},
        {5, HSDateTime::withYears(2012), "2012", "2012"},
        {5, yearMonth(2012, 3), "1 Mar 2012", "1 Mar 2012"},
        {5, dateTimeFormatterYmdhms(2012, 3, 17), "17 Mar 2012", "17 Mar 2012"},
    };
    for (const auto& c : cases) {
        const auto formatter =
            formatterOfType(c.type, c.yearScale, c.yearScale ? std::optional<std::string>(" my") : std::nullopt);
        EXPECT_EQ(formatter.stringForObjectValue(c.value), c.display) << c.display;
        EXPECT_EQ(formatter.editingStringForObjectValue(c.value), c.editing) << c.display;
        // What the editor shows reads back as the value (task dates read back with their first day); the
        // historic reader refuses the year 0.
        if (c.type == 1 && c.value.year() == 0)
            continue;
        HSFormatterValue back;
        ASSERT_TRUE(formatter.getObjectValueForString(&back, c.editing)) << c.editing;
        if (c.type != 5 || c.value.day() != 0) {
            EXPECT_TRUE(std::get<HSDateTime>(back) == c.value)
                << c.editing << " read back as " << std::get<HSDateTime>(back).stringRepresentation();
        }
    }
}

TEST(HSDateTimeFormatter, ObjectValues) {
    const auto formatter = formatterOfType(0);
    EXPECT_EQ(formatter.stringForObjectValue(std::monostate()), "");
    EXPECT_EQ(formatter.stringForObjectValue(std::string("as typed")), "as typed");
    EXPECT_EQ(formatter.stringForObjectValue(int64_t(5)), "");
    EXPECT_EQ(formatterOfType(9).stringForObjectValue(HSDateTime::withYears(2012)), "");

    HSFormatterValue value = HSDateTime::withYears(2012);
    EXPECT_TRUE(formatter.getObjectValueForString(&value, ""));
    EXPECT_TRUE(std::holds_alternative<std::monostate>(value));
    EXPECT_FALSE(formatterOfType(9).getObjectValueForString(&value, "2012"));
    EXPECT_TRUE(formatter.isPartialStringValid("3//x"));

    // A display operation refuses a value of another kind.
    try {
        formatterOfType(3).stringForObjectValue(HSDateTime::withYears(2012));
        ADD_FAILURE() << "no exception";
    } catch (const platform::InternalInconsistencyException& e) {
        EXPECT_EQ(e.reason(), "Invalid parameter not satisfying: value && [value isWeeks]");
    }
    EXPECT_THROW(formatterOfType(5).stringForObjectValue(HSDateTime::withYears(0)),
                 platform::InternalInconsistencyException);

    // Copies keep the type only.
    const auto geological = formatterOfType(2, 6, " my");
    const auto copy = geological.copy();
    EXPECT_EQ(copy.formatType(), 2);
    EXPECT_EQ(copy.yearScale(), 0);
    EXPECT_FALSE(copy.yearScaleSuffix());
}

TEST(HSDateTimeFormatter, ScanDateInBothDayOrders) {
    const std::string year = thisYear();
    struct Case {
        const char* text;
        std::string dayFirst;
        std::string monthFirst;
    } cases[] = {
        {"3/5/2012", "Y2012/5/3", "Y2012/3/5"},
        {"3/13/2012", "Y2012/3/13", "Y2012/3/13"},
        {"2012/5/3", "Y2012/5/3", "Y2012/5/3"},
        {"13/5/2012", "Y13/5 | invalid day value", "Y13/5 | invalid day value"},
        {"5/3/07", "Y2007/3/5", "Y2007/5/3"},
        {"5/3/7", "Y7/3/5", "Y7/5/3"},
        {"2012/5", "Y2012/5", "Y2012/5"},
        {"5/2012", "Y2012/5", "Y2012/5"},
        {"3/5", "Y" + year + "/5/3", "Y" + year + "/3/5"},
        {"3 Mar 2012", "Y2012/3/3", "Y2012/3/3"},
        {"3 march 2012 14:05", "Y2012/3/3 14:5:0", "Y2012/3/3 14:5:0"},
        {"2012 Mar. 3", "Y2012/3/3", "Y2012/3/3"},
        {"2012 Mar", "Y2012/3", "Y2012/3"},
        {"3 Mar", "Y" + year + "/3/3", "Y" + year + "/3/3"},
        {"2012 x 5", "Y2012/5", "Y2012/5"},
        {"5 x 2012", "Y2012/5", "Y2012/5"},
        {"5", "Y" + year + "/5", "Y" + year + "/5"},
        {"13", "Y13", "Y13"},
        {"0", "Y" + year, "Y" + year},
        {"Mar 2012", "Y2012/3", "Y2012/3"},
        {"Mar 5", "Y5/3", "Y" + year + "/3/5"},
        {"Mar", "Y" + year + "/3", "Y" + year + "/3"},
        {"x 2012", "Y2012", "Y2012"},
        {"x", "nil | invalid year value", "nil | invalid year value"},
    };
    const auto formatter = formatterOfType(0);
    for (const char* id : {"en_GB", "en_US"}) {
        testsupport::LocaleScope scope(id);
        const bool dayFirst = std::string(id) == "en_GB";
        for (const auto& c : cases)
            EXPECT_EQ(reading(formatter, c.text), dayFirst ? c.dayFirst : c.monthFirst) << id << ": " << c.text;
    }
}

TEST(HSDateTimeFormatter, Readers) {
    testsupport::LocaleScope english("en_US");
    struct Case {
        int32_t type;
        const char* text;
        const char* result;
        int32_t yearScale = 0;
    } cases[] = {
        {0, "2012/2/30", "Y2012/2 | invalid day value"},
        {0, "2012/13/1", "Y2012 | invalid month value"},
        {0, "2012/3/3 25:00", "Y2012/3/3 | invalid time value"},
        {0, "2012/3/3 10:75", "Y2012/3/3 10:0:0 | invalid time value"},
        {0, "3000", "Y3000"},
        {0, "3001", "nil | invalid year value"},
        {0, "-44", "Y44"}, // the hyphen separates
        {1, "0", "nil | invalid year value"},
        {1, "5", "Y5"},
        {1, "44 BC", "Y-44"},
        {1, "BC 44", "Y-44"},
        {1, "-44", "Y-44"},
        {1, "1/3/-44", "Y-44"},
        {1, "-5000000", "Y-5000000"},
        {1, "-5000001", "nil | invalid year value"},
        {1, "3001", "nil | invalid year value"},
        {1, "1850/3/3", "Y1850/3/3"},
        {2, "65,000,000", "Y65000000"},
        {2, "65.000.000", "Y65000000"},
        {2, "1,5", "Y1500"},
        {2, "1,100", "Y1100"},
        {2, "1,050", "Y1050"},
        {2, "1,2345", "Y1234500"},
        {2, "-2,500", "Y-2500"},
        {2, "65 m", "Y65000000"},
        {2, "65m", "Y65000000"},
        {2, "12 T", "Y12000"},
        {2, "12 years", "Y12"},
        {2, "65", "Y65000000", 6},
        {2, "65 t", "Y65000", 6},
        {2, "1.5", "Y1500000", 6},
        {2, "-1.25", "Y-1250", 3},
        {2, "20,000,000,000", "Y20000000000"},
        {2, "20,000,000,001", "nil | invalid year value"},
        {2, "-20,000,000,001", "nil | invalid year value"},
        {2, "9,999,999,999,999,999,999,999,999,999,999", "nil | invalid year value"},
        {3, "3 Sunday 10:00", "W3/1 10:0:0"},
        {3, "12 M", "W12/2"},
        {3, "12 th", "W12/5"},
        {3, "12 2 8:30", "W12/2 8:30:0"},
        {3, "-5", "W-5"},
        {3, "3 9", "W3 | invalid day value"},
        {3, "100000", "W100000"},
        {3, "100001", "nil | invalid week value"},
        {4, "5 6:00:30", "D5 6:0:30"},
        {4, "-1000000", "D-1000000"},
        {4, "1000001", "nil | invalid day value"},
        {4, "5 24", "D5 | invalid time value"},
        {5, "1983", "nil | invalid year value"},
        {5, "2050", "nil | invalid year value"},
        {5, "2049", "Y2049"},
        {5, "17 Mar 2012", "Y2012/3/17"},
        {5, "2012/2/30", "Y2012/2 | invalid day value"},
        // Grouped thousands in daily and weekly counts are one number, not a count and a time.
        {4, "1,000,001", "nil | invalid day value"},
        {4, "1.000.001", "nil | invalid day value"},
        {4, "-1,000,001", "nil | invalid day value"},
        {4, "1,000,000", "D1000000"},
        {4, "1,000 6:00", "D1000 6:0:0"},
        {4, "5,6:00", "D5 6:0:0"},
        {4, "5,1000", "D5 | invalid time value"},
        {3, "100,001", "nil | invalid week value"},
        {3, "1,000 2", "W1000/2"},
        // Numbers far past every limit saturate instead of overflowing.
        {0, "1/1/0999999999999999999999", "nil | invalid year value"},
        {1, "1/1/0999999999999999999999", "nil | invalid year value"},
        {5, "1/1/09999999999999999999999", "nil | invalid year value"},
        {2, "99999999999999999999999999999 m", "nil | invalid year value"},
        {2, "9223372036854775807", "nil | invalid year value", 30},
        {2, "9223372036854775807", "nil | invalid year value", 1000},
        {2, "-9223372036854775807,999", "nil | invalid year value", 1000},
        {2, "1.123456789012345678901234567890123", "nil | invalid year value", 1000},
        {2, "9223372036854775807.5", "nil | invalid year value", 40},
        {4, "99999999999999999999999,999", "nil | invalid day value"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(reading(formatterOfType(c.type, c.yearScale), c.text), c.result) << c.type << ": " << c.text;

    // Readers answer none for an empty text.
    EXPECT_FALSE(formatterOfType(0).parseCommonEraDate(""));
    EXPECT_FALSE(formatterOfType(2).parseGeologicalDate(""));
}

TEST(HSDateTimeFormatter, GermanLocale) {
    testsupport::LocaleScope german("de_DE");
    const auto common = formatterOfType(0);
    EXPECT_EQ(common.stringForObjectValue(dateTimeFormatterYmdhms(2012, 3, 3, 14, 5, 0)), "3 M\xC3\xA4r 2012, 14:05");
    EXPECT_EQ(reading(common, "3 M\xC3\xA4rz 2012"), "Y2012/3/3");
    EXPECT_EQ(reading(common, "3 m\xC3\xA4r 2012"), "Y2012/3/3");
    EXPECT_EQ(reading(common, "3.5.2012"), "Y2012/5/3");
    EXPECT_EQ(reading(common, "3 Mai 2012"), "Y2012/5/3");

    const auto weekly = formatterOfType(3);
    EXPECT_EQ(weekly.stringForObjectValue(HSDateTime::withWeeksDay(12, 2)), "week 12 Mo.");
    EXPECT_EQ(reading(weekly, "12 Mo"), "W12/2");
    EXPECT_EQ(reading(weekly, "12 Sonntag"), "W12/1");

    const auto geological = formatterOfType(2);
    EXPECT_EQ(geological.stringForObjectValue(HSDateTime::withYears(65000000)), "65.000.000");
    EXPECT_EQ(reading(geological, "65.000.000"), "Y65000000");
    const auto scaled = formatterOfType(2, 6, " Mio.");
    EXPECT_EQ(scaled.stringForObjectValue(HSDateTime::withYears(1500000)), "1,5 Mio.");
    EXPECT_EQ(scaled.editingStringForObjectValue(HSDateTime::withYears(1500000)), "1,5");
    EXPECT_EQ(reading(scaled, "1,5"), "Y1500000");
}
