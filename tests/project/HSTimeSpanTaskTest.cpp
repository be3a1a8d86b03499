/*
 * Checks how a span of seconds splits into days, hours, minutes and seconds, how it is written to
 * and read from XML text, and how it combines with dates.
 */
#include "project/HSTimeSpanTask.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(HSTimeSpanTask, DecompositionAndXMLText) {
    // hours() is what is left after whole days, while the XML text and totalHours() count hours
    // across days: 90061 gives 1 and 25. For -90 the leading part rounds down: -1 hour is -3600,
    // and 58 minutes 30 seconds bring it back to -90.
    struct Case {
        double seconds;
        const char* xml;
        int64_t hours, minutes, secs, totalDays;
        double totalHours;
    } cases[] = {
        {90061, "PT25H01M01S", 1, 1, 1, 1, 25},
        {59.7, "PT0H00M59S", 0, 0, 59, 0, 0},
        {-90, "PT-1H58M30S", 23, 58, 30, -1, -1},
        {0, "PT0H00M00S", 0, 0, 0, 0, 0},
        {3 * 86400 + 7200, "PT74H00M00S", 2, 0, 0, 3, 74},
    };
    for (const auto& c : cases) {
        const HSTimeSpanTask span(c.seconds);
        EXPECT_EQ(span.XMLString(), c.xml) << c.seconds;
        EXPECT_EQ(span.hours(), c.hours) << c.seconds;
        EXPECT_EQ(span.minutes(), c.minutes) << c.seconds;
        EXPECT_EQ(span.seconds(), c.secs) << c.seconds;
        EXPECT_EQ(span.totalDays(), c.totalDays) << c.seconds;
        EXPECT_EQ(span.days(), c.totalDays) << c.seconds;
        EXPECT_DOUBLE_EQ(span.totalHours(), c.totalHours) << c.seconds;
        // The text holds whole seconds, so 59.7 reads back as 59.
        EXPECT_DOUBLE_EQ(HSTimeSpanTask::timeSpanTaskWithXMLString(c.xml).duration(), std::trunc(c.seconds)) << c.xml;
    }
    EXPECT_EQ(HSTimeSpanTask(1, 1, 1, 1).duration(), 90061);
    EXPECT_DOUBLE_EQ(HSTimeSpanTask(150).totalMinutes(), 2);
    EXPECT_EQ(HSTimeSpanTask(90061).description(), "<HSTimeSpanTask>[25:1:1]");
}

TEST(HSTimeSpanTask, TextFollowsChanges) {
    // The text is asked for before and after each change to the same object, so one kept from an
    // earlier call would show.
    HSTimeSpanTask span(3600);
    EXPECT_EQ(span.XMLString(), "PT1H00M00S");
    span.setDuration(7200);
    EXPECT_EQ(span.XMLString(), "PT2H00M00S");
    span.addTimeSpan(HSTimeSpanTask(60));
    EXPECT_EQ(span.XMLString(), "PT2H01M00S");
    span.subTimeSpan(HSTimeSpanTask(7260));
    EXPECT_EQ(span.XMLString(), "PT0H00M00S");

    const HSTimeSpanTask copy = HSTimeSpanTask(60);
    EXPECT_EQ(copy.XMLString(), "PT0H01M00S");
    EXPECT_TRUE(copy == HSTimeSpanTask(60));
    EXPECT_FALSE(copy == HSTimeSpanTask(61));
}

TEST(HSTimeSpanTask, DatesAndSpans) {
    const auto start = HSDateTime::withYearsMonthDay(2012, 5, 3);
    const auto end = HSDateTime::withYearsMonthDayHoursMinutesSeconds(2012, 5, 4, 1, 1, 1);
    EXPECT_EQ(HSTimeSpanTask::timeSpanTaskWithDate1Date2(start, end).duration(), 90061);
    EXPECT_EQ(HSTimeSpanTask::timeSpanTaskWithDate1Date2(end, start).duration(), -90061);
    EXPECT_EQ(HSTimeSpanTask::timeSpanTaskWithDate1Date2(HSDateTime::withDays(3), start).duration(), 0);

    // The fraction is dropped: 90061.9 leads to the same second as 90061.
    EXPECT_TRUE(*timeByIncreasingOnTimeSpan(start, HSTimeSpanTask(90061.9)) == end);
    EXPECT_TRUE(*timeByDecreasingOnTimeSpan(end, HSTimeSpanTask(90061)) == start);
    // Taking a date's own span off it leaves zero, and for that no date comes back.
    EXPECT_FALSE(timeByDecreasingOnTimeSpan(start, asTimeSpanTask(start)));
    EXPECT_EQ(asTimeSpanTask(start).duration(), static_cast<double>(start.baseSeconds()));
}
