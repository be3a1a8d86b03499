#include "platform/foundation/Locale.h"

#include <gtest/gtest.h>

using platform::Locale;

TEST(Locale, EnglishConventions) {
    Locale en("en_US");
    ASSERT_EQ(en.monthNames().size(), 12u);
    EXPECT_EQ(en.monthNames()[0], "January");
    EXPECT_EQ(en.shortMonthNames()[2], "Mar");
    EXPECT_EQ(en.shortStandaloneMonthNames()[11], "Dec");
    ASSERT_EQ(en.weekdayNames().size(), 7u);
    EXPECT_EQ(en.weekdayNames()[0], "Sunday");
    EXPECT_EQ(en.shortWeekdayNames()[1], "Mon");
    EXPECT_EQ(en.amSymbol(), "AM");
    EXPECT_EQ(en.pmSymbol(), "PM");
    EXPECT_EQ(en.shortDatePattern(), "M/d/yy");
    EXPECT_NE(en.shortTimePattern().find('a'), std::string::npos);
    EXPECT_EQ(en.decimalSeparator(), ".");
    EXPECT_EQ(en.groupingSeparator(), ",");
    EXPECT_EQ(en.formatNumber(65000000.5, "###,###,###,##0.###"), "65,000,000.5");
    // 2012-05-03 00:00:00 GMT
    EXPECT_EQ(en.shortDateString(std::chrono::sys_seconds(std::chrono::seconds(1336003200))), "5/3/12");
}

TEST(Locale, GermanConventions) {
    Locale de("de_DE");
    EXPECT_EQ(de.monthNames()[2], "M\xC3\xA4rz");
    EXPECT_EQ(de.weekdayNames()[1], "Montag");
    EXPECT_EQ(de.shortDatePattern(), "dd.MM.yy");
    EXPECT_EQ(de.shortTimePattern(), "HH:mm");
    EXPECT_EQ(de.decimalSeparator(), ",");
    EXPECT_EQ(de.groupingSeparator(), ".");
    EXPECT_EQ(de.formatNumber(1500000.25, "###,###,###,##0.###"), "1.500.000,25");
    EXPECT_EQ(de.uppercase("M\xC3\xA4rz"), "M\xC3\x84RZ");
    EXPECT_EQ(de.lowercase("Montag"), "montag");
}

TEST(Locale, CurrentIsSettable) {
    Locale::setCurrent("de_DE");
    EXPECT_EQ(Locale::current().identifier(), "de_DE");
    Locale::setCurrent("en_US");
    EXPECT_EQ(Locale::current().weekdayNames()[0], "Sunday");
}

TEST(Locale, RegionalSettings) {
    struct Case {
        const char* identifier;
        const char* language;
        const char* country;
        bool metric;
        const char* currency;
        const char* calendar;
        int firstWeekday, firstWeekDays;
    };
    const Case cases[] = {
        {"en_US", "en", "US", false, "$", "gregorian", 1, 1},
        {"de_DE", "de", "DE", true, "\xE2\x82\xAC", "gregorian", 2, 4},
        {"en_GB", "en", "GB", true, "\xC2\xA3", "gregorian", 2, 4},
        // The locale's own calendar is named though names and patterns stay Gregorian.
        {"th_TH", "th", "TH", true, "\xE0\xB8\xBF", "buddhist", 1, 1},
        {"fr", "fr", "", true, "\xC2\xA4", "gregorian", 2, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.identifier);
        Locale locale(c.identifier);
        EXPECT_EQ(locale.languageCode(), c.language);
        EXPECT_EQ(locale.countryCode(), c.country);
        EXPECT_EQ(locale.usesMetricSystem(), c.metric);
        EXPECT_EQ(locale.currencySymbol(), c.currency);
        EXPECT_EQ(locale.calendarIdentifier(), c.calendar);
        EXPECT_EQ(locale.firstWeekday(), c.firstWeekday);
        EXPECT_EQ(locale.minimumDaysInFirstWeek(), c.firstWeekDays);
    }
}
