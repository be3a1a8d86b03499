#include "project/engine/CTimeTask.h"

#include <gtest/gtest.h>

TEST(CTimeTask, NoDateReadsAsZero) {
    const CTimeTask none;
    EXPECT_EQ(static_cast<double>(none), 0);
    EXPECT_FALSE(none.getHSDateTime());
    EXPECT_EQ(none.GetYear(), 0);
    EXPECT_FALSE(CTimeTask(0.9).getHSDateTime());

    const auto date = HSDateTime::withYearsMonthDayHoursMinutesSeconds(2012, 5, 3, 14, 5, 9);
    const CTimeTask time(date);
    EXPECT_EQ(time.GetTime(), static_cast<double>(date.baseSeconds()));
    EXPECT_EQ(time.GetYear(), 2012);
    EXPECT_EQ(time.GetMonth(), 5);
    EXPECT_EQ(time.GetDayOfMonth(), 3);
    EXPECT_EQ(time.GetTotalDays(), static_cast<double>(date.totalDays()));

    const CTimeTask fromSeconds(static_cast<double>(date.baseSeconds()) + 0.7);
    EXPECT_TRUE(*fromSeconds.getHSDateTime() == date);
    const CTimeTask copy = time;
    EXPECT_EQ(static_cast<double>(copy), static_cast<double>(time));
}
