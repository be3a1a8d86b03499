/*
 * Checks how a day's working intervals are walked forwards, backwards and across a window. Days
 * are built from whole-hour intervals, and moments are seconds on one fixed date, so results
 * compare as plain numbers.
 */
#include "ProjectTestSupport.h"

#include <gtest/gtest.h>

namespace {

int64_t moment(int hour, int minute = 0) {
    return at(2, hour, minute).baseSeconds();
}

// A rejected interval fails the calling test, rather than leaving a day with fewer hours.
std::shared_ptr<QXWeekDayNode> dayOf(std::initializer_list<std::pair<int, int>> intervals) {
    auto day = std::make_shared<QXWeekDayNode>(0);
    for (auto [from, to] : intervals)
        EXPECT_TRUE(day->addWorkingTime(from, 0, to, 0));
    return day;
}

} // namespace

TEST(QXWorkingTimeArithmeticTest, AddingAndTakingSpansWithinADay) {
    auto day = dayOf({{8, 12}, {13, 17}});
    // Adding 3 hours at 10:00 uses two before lunch and one after, ending at 14:00. A span that
    // just fills an interval stops at its end, 12:00, not at 13:00.
    struct Case {
        bool add;
        int fromHour, fromMinute;
        double hours;
        int toHour, toMinute;
        double rest;
    } cases[] = {
        {true, 10, 0, 3, 14, 0, 0}, {true, 12, 30, 1, 14, 0, 0}, {true, 7, 0, 10, 17, 0, 2},
        {true, 10, 0, 2, 12, 0, 0}, {false, 14, 0, 3, 10, 0, 0}, {false, 18, 0, 1, 16, 0, 0},
        {false, 8, 0, 2, 8, 0, 2},  {false, 9, 0, 3, 8, 0, 2},
    };
    for (const auto& c : cases) {
        int64_t m = moment(c.fromHour, c.fromMinute);
        // The call moves m itself and returns the seconds that didn't fit: 10 hours from 7:00 stop
        // at 17:00 with 2 left.
        const double rest = c.add ? day->addDuration(m, c.hours * 3600) : day->subtractDuration(m, c.hours * 3600);
        EXPECT_EQ(m, moment(c.toHour, c.toMinute))
            << (c.add ? "add " : "subtract ") << c.fromHour << ":" << c.fromMinute;
        EXPECT_DOUBLE_EQ(rest, c.rest * 3600) << c.fromHour;
    }
}

TEST(QXWorkingTimeArithmeticTest, WorkingTimeInsideAWindow) {
    auto standard = dayOf({{8, 12}, {13, 17}});
    auto three = dayOf({{8, 10}, {11, 13}, {14, 18}});
    struct Case {
        const QXWeekDayNode* day;
        int hour, minute;
        // From 12:30 a two-hour window ends at 14:30, and only 13:00 to 14:30 counts: 1.5.
        double window, expected;
    } cases[] = {
        {standard.get(), 8, 0, 9, 8},  {standard.get(), 9, 0, 7, 6}, {standard.get(), 12, 30, 2, 1.5},
        {standard.get(), 17, 0, 5, 0}, {three.get(), 8, 0, 10, 8},   {standard.get(), 0, 0, 24, 8},
    };
    for (const auto& c : cases) {
        const int64_t m = moment(c.hour, c.minute);
        EXPECT_DOUBLE_EQ(c.day->workingTime(m, c.window * 3600), c.expected * 3600) << c.hour << ":" << c.minute;
    }
}

TEST(QXWorkingTimeArithmeticTest, AnIntervalFromMidnightWorksBothWays) {
    auto night = dayOf({{0, 6}});
    int64_t m = moment(6);
    EXPECT_DOUBLE_EQ(night->subtractDuration(m, 6 * 3600), 0);
    EXPECT_EQ(m, moment(0));
    // Set afresh so that adding doesn't depend on where the subtraction ended.
    m = moment(0);
    EXPECT_DOUBLE_EQ(night->addDuration(m, 2 * 3600), 0);
    EXPECT_EQ(m, moment(2));
}
