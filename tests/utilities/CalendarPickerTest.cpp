#include "utilities/CalendarPicker.h"

#include <gtest/gtest.h>

#include <ctime>

TEST(CalendarPicker, ClampsToTheTaskYears) {
    struct Case {
        int64_t year, month, day;
        int expectedYear, expectedMonth, expectedDay;
    } cases[] = {
        {2100, 0, 40, 2049, 1, 31},
        {1900, 13, 0, 1984, 12, 1},
        {2012, 2, 31, 2012, 3, 2},
        {2012, 5, 3, 2012, 5, 3},
    };
    for (const auto& c : cases) {
        const std::time_t time = dateWithYearMonthDay(c.year, c.month, c.day).time_since_epoch().count();
        std::tm tm{};
        localtime_r(&time, &tm);
        EXPECT_EQ(tm.tm_year + 1900, c.expectedYear) << c.year;
        EXPECT_EQ(tm.tm_mon + 1, c.expectedMonth) << c.year;
        EXPECT_EQ(tm.tm_mday, c.expectedDay) << c.year;
        EXPECT_EQ(tm.tm_hour, 0) << c.year;
    }
}
