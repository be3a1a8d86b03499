#include "ProjectTestSupport.h"

#include <gtest/gtest.h>

namespace {

struct QXCalendarArithmeticTest : ::testing::Test {
    ProjectFixture fixture;
    QXProjectNode& calendar = *fixture.project;

    std::string text(const HSDateTime& date) { return date.XMLDateTimeString(); }
    HSTimeSpanTask hours(double count) { return HSTimeSpanTask(count * 3600); }
};

} // namespace

TEST_F(QXCalendarArithmeticTest, FinishAndStartOfWorkingSpans) {
    struct Case {
        bool finish;
        HSDateTime from;
        double hours;
        HSDateTime expected;
    } cases[] = {
        {true, at(2, 8), 8, at(2, 17)},  {true, at(2, 8), 16, at(3, 17)},         {true, at(6, 15), 4, at(9, 10)},
        {true, at(2, 8), 40, at(6, 17)}, {true, at(2, 8), 240, at(10, 17, 0, 4)}, {true, at(2, 10), 44, at(9, 15)},
        {false, at(6, 17), 8, at(6, 8)}, {false, at(9, 10), 4, at(6, 15)},        {false, at(13, 17), 80, at(2, 8)},
        {true, at(6, 17), -8, at(6, 8)}, {true, at(2, 8), 30.0 / 3600, at(2, 8)},
    };
    for (const auto& c : cases) {
        const HSDateTime result = c.finish ? calendar.finishDate(c.from, hours(c.hours), false)
                                           : calendar.startDate(c.from, hours(c.hours), false);
        EXPECT_EQ(text(result), text(c.expected))
            << (c.finish ? "finish from " : "start from ") << text(c.from) << " with " << c.hours << " h";
    }
}

TEST_F(QXCalendarArithmeticTest, ExceptionDaysAreSkippedAndCounted) {
    auto wednesday = std::make_shared<QXWeekDayNode>(2);
    wednesday->setDate(at(4));
    ASSERT_TRUE(calendar.addDay(wednesday));
    EXPECT_EQ(text(calendar.finishDate(at(3, 8), hours(16), false)), text(at(5, 17)));

    // Thirty working days from Monday 08:00 skip four weeks at once: 160 hours, 152 with a day off in the
    // second week. The day off on the first day lies before the moment and is not counted by the skip.
    calendar.setDays({});
    HSDateTime date = at(2, 8);
    double days = 30;
    EXPECT_DOUBLE_EQ(calendar.duration(date, days, false), 160 * 3600.0);
    EXPECT_EQ(text(date), text(at(30, 8)));
    EXPECT_DOUBLE_EQ(days, 2);
    calendar.addDayForDate(at(11))->deleteAllWorkingTime();
    calendar.addDayForDate(at(2))->deleteAllWorkingTime();
    date = at(2, 8);
    days = 30;
    EXPECT_DOUBLE_EQ(calendar.duration(date, days, false), 152 * 3600.0);
}

TEST_F(QXCalendarArithmeticTest, TheWeekSkipNeverLeavesTheFinishWeeksLate) {
    // Thirteen-hour days on a project counting eight: the skipped week holds more than the span asks for.
    std::vector<std::shared_ptr<QXWeekDayNode>> week;
    for (int32_t type = 0; type < 7; ++type) {
        auto day = std::make_shared<QXWeekDayNode>(type);
        if (type < 5)
            day->addWorkingTime(6, 0, 19, 0);
        week.push_back(day);
    }
    calendar.setDefaultDays(week);
    const HSDateTime finish = calendar.finishDate(at(2, 6), hours(64), false);
    EXPECT_EQ(text(finish), text(at(6, 18)));
}

TEST_F(QXCalendarArithmeticTest, WorkingTimeBetweenMoments) {
    EXPECT_DOUBLE_EQ(calendar.timeSpanStartDate(at(2, 8), at(6, 17), false).duration(), 40 * 3600.0);
    EXPECT_DOUBLE_EQ(calendar.timeSpanStartDate(at(6, 16), at(9, 9), false).duration(), 2 * 3600.0);
    EXPECT_DOUBLE_EQ(calendar.timeSpanStartDate(at(6, 16), at(9, 9), true).duration(), 65 * 3600.0);
    EXPECT_DOUBLE_EQ(calendar.timeSpanStartDate(at(9, 9), at(6, 16), false).duration(), 0);
    EXPECT_DOUBLE_EQ(calendar.timeSpanStartDate(at(2, 8), at(27, 17), false).duration(), 160 * 3600.0);
    EXPECT_TRUE(calendar.hasWorkingTime(at(6, 16), hours(1)));
    EXPECT_FALSE(calendar.hasWorkingTime(at(7, 10), hours(20)));
}

TEST_F(QXCalendarArithmeticTest, NextAndNearestWorkingDays) {
    struct Case {
        bool nearest, backwards;
        int initType;
        HSDateTime from, expected;
    } cases[] = {
        {false, false, 2, at(6, 10), at(9, 8)}, {false, false, 0, at(6, 10), at(9, 10)},
        {false, true, 1, at(9, 10), at(6, 17)}, {true, true, 2, at(7, 11), at(6, 8)},
        {true, true, 2, at(3, 10), at(3, 8)},   {true, true, 2, at(3, 18), at(4, 8)},
        {true, true, 1, at(3, 8), at(2, 17)},   {true, false, 1, at(7, 11), at(9, 17)},
    };
    for (const auto& c : cases) {
        const HSDateTime result = c.nearest ? calendar.findNearestWorkingDay(c.from, c.backwards, c.initType)
                                            : calendar.nextWorkingDay(c.from, c.backwards, c.initType);
        EXPECT_EQ(text(result), text(c.expected)) << text(c.from) << " init " << c.initType;
    }
}

TEST_F(QXCalendarArithmeticTest, EditedWorkingTimesCountAtOnce) {
    HSDateTime date = at(2, 8);
    double days = 7;
    EXPECT_DOUBLE_EQ(calendar.duration(date, days, false), 40 * 3600.0);
    calendar.defaultDay(5)->addWorkingTime(9, 0, 13, 0);
    calendar.defaultDay(0)->workingTimes()[1]->setEndTime(timeOfDay(18));
    date = at(2, 8);
    days = 7;
    EXPECT_DOUBLE_EQ(calendar.duration(date, days, false), 45 * 3600.0);
}

TEST_F(QXCalendarArithmeticTest, LimitsAndEmptyWeeks) {
    const HSDateTime early = HSDateTime::withYearsMonthDayHoursMinutesSeconds(1984, 1, 2, 10, 0, 0);
    EXPECT_EQ(text(calendar.finishDate(early, hours(-40), false)), text(HSDateTime::minTaskDate()));
    EXPECT_EQ(text(calendar.finishDate(at(6, 15), hours(24), true)), text(at(7, 15)));

    auto empty = std::make_shared<QXCalendarNode>();
    for (int32_t type = 0; type < 7; ++type)
        empty->setDefaultDay(std::make_shared<QXWeekDayNode>(type));
    EXPECT_EQ(text(empty->finishDate(at(2, 8), hours(8), false)), text(at(2, 8)));
    EXPECT_EQ(text(empty->nextWorkingDay(at(2, 8), false, 2)), text(at(2, 8)));
    EXPECT_FALSE(empty->workingTime(at(2, 8), hours(8)));
}

TEST_F(QXCalendarArithmeticTest, ResourceCalendarsOverrideTheirBase) {
    auto resource = std::make_shared<QXCalendarNode>();
    resource->setBaseCalendar(fixture.project);
    fixture.project->setCalendars({resource});
    auto saturday = std::make_shared<QXWeekDayNode>(5);
    saturday->addWorkingTime(9, 0, 13, 0);
    resource->setDefaultDay(saturday);
    auto holiday = std::make_shared<QXWeekDayNode>(2);
    holiday->setDate(at(4));
    fixture.project->addDay(holiday);

    EXPECT_EQ(resource->day(at(7, 12), false), saturday);
    EXPECT_EQ(resource->day(at(4, 12), false), holiday);
    EXPECT_EQ(resource->day(at(3, 12), false), fixture.project->defaultDay(1));
    // Friday 15:00 plus 6 hours: 2 on Friday, 4 on Saturday morning.
    EXPECT_EQ(text(resource->finishDate(at(6, 15), hours(6), false)), text(at(7, 13)));
}

TEST_F(QXCalendarArithmeticTest, ACalendarMissingDaysFallsBackToTheProjectsWeek) {
    // A resource calendar whose base is gone, and one whose week names a day type that does not exist.
    auto orphan = std::make_shared<QXCalendarNode>();
    fixture.project->setCalendars({orphan});
    auto odd = QXWeekDayNode::withParentXMLElement(
        nullptr, platform::XMLElement::withXMLString("<weekday daytype=\"9\"><workingtime starttime=\"08:00:00\" "
                                                     "endtime=\"09:00:00\"/></weekday>"));
    ASSERT_TRUE(odd);
    orphan->setDefaultDays({odd});
    EXPECT_EQ(text(orphan->finishDate(at(6, 15), hours(4), false)), text(at(9, 10)));
    EXPECT_TRUE(orphan->isWorkingDay(at(3)));
    EXPECT_FALSE(orphan->isWorkingDay(at(8)));
}
