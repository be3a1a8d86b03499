// Planning cases worked out by hand on the standard week (Monday to Friday, 08:00-12:00 and 13:00-17:00),
// project start Monday 03-02 08:00. Dates read "month-day hour:minute".
#include "EngineTestSupport.h"
#include "project/engine/CQxBaseDocument.h"
#include "project/engine/CTaskTimeInfo.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

struct Expected {
    std::string start;
    std::string finish;
};

void expectDates(const QXTaskNode& task, const Expected& expected, const std::string& label) {
    EXPECT_EQ(dateText(task.beginDate()), expected.start) << label;
    EXPECT_EQ(dateText(task.endDate()), expected.finish) << label;
}

} // namespace

// P runs two days, Monday 08:00 to Tuesday 17:00; S one day, placed by one link from P.
TEST(CPmEnginePlanning, LinkKindsWithLags) {
    struct Case {
        const char* label;
        int32_t type;
        double lag;
        int32_t lagFormat;
        Expected successor;
    };
    const Case cases[] = {
        {"FS", 1, 0, 21, {"03-04 08:00", "03-04 17:00"}},
        {"FS +1 day", 1, WorkDay, 7, {"03-05 08:00", "03-05 17:00"}},
        {"FS -1 day", 1, -WorkDay, 7, {"03-03 08:00", "03-03 17:00"}},
        {"FS +2 hours", 1, 2 * Hour, 5, {"03-04 10:00", "03-05 10:00"}},
        {"FS +2 elapsed days", 1, 2 * 86400, 8, {"03-06 08:00", "03-06 17:00"}},
        {"FS +1 week", 1, 5 * WorkDay, 9, {"03-11 08:00", "03-11 17:00"}},
        {"SS", 3, 0, 21, {"03-02 08:00", "03-02 17:00"}},
        {"SS +2 hours", 3, 2 * Hour, 5, {"03-02 10:00", "03-03 10:00"}},
        {"SS -1 day", 3, -WorkDay, 7, {"02-27 08:00", "02-27 17:00"}},
        {"SS +1 elapsed day", 3, 86400, 8, {"03-03 08:00", "03-03 17:00"}},
        {"FF", 0, 0, 21, {"03-03 08:00", "03-03 17:00"}},
        {"FF +1 day", 0, WorkDay, 7, {"03-04 08:00", "03-04 17:00"}},
        {"FF -1 day", 0, -WorkDay, 7, {"03-02 08:00", "03-02 17:00"}},
        {"SF", 2, 0, 21, {"02-27 08:00", "02-27 17:00"}},
        {"SF +1 day", 2, WorkDay, 7, {"03-02 08:00", "03-02 17:00"}},
        {"SF +2 days", 2, 2 * WorkDay, 7, {"03-03 08:00", "03-03 17:00"}},
    };
    for (const auto& c : cases) {
        EngineFixture f;
        auto p = f.task("P", 2 * WorkDay);
        auto s = f.task("S", WorkDay);
        f.link(p, s, c.type, c.lag, c.lagFormat);
        f.plan();
        expectDates(*p, {"03-02 08:00", "03-03 17:00"}, c.label);
        expectDates(*s, c.successor, c.label);
        EXPECT_TRUE(f.engine->warnings().empty()) << c.label;
    }
}

// An elapsed lag runs through the weekend, a working lag does not.
TEST(CPmEnginePlanning, ElapsedLagOverWeekend) {
    for (auto [format, start] : {std::pair{8, "03-09 08:00"}, std::pair{7, "03-10 08:00"}}) {
        EngineFixture f;
        auto p = f.task("P", 4 * WorkDay);
        auto s = f.task("S", WorkDay);
        f.link(p, s, 1, format == 8 ? 2 * 86400 : 2 * WorkDay, format);
        f.plan();
        expectDates(*s, {start, start == std::string("03-09 08:00") ? "03-09 17:00" : "03-10 17:00"},
                    "lag format " + std::to_string(format));
    }
}

// T runs one day. Start constraints carry Wednesday 08:00, finish constraints Wednesday 17:00. With a
// predecessor, T follows a task of three days (Monday to Wednesday). Start no later than and finish no later
// than count their slack up to the constraint date.
TEST(CPmEnginePlanning, Constraints) {
    struct Case {
        int32_t type;
        bool withDate;
        bool withPredecessor;
        Expected task;
        double slackHours;
    };
    const Case cases[] = {
        {0, false, false, {"03-02 08:00", "03-02 17:00"}, 0}, {2, true, false, {"03-04 08:00", "03-04 17:00"}, 0},
        {2, true, true, {"03-04 08:00", "03-04 17:00"}, 0},   {3, true, false, {"03-04 08:00", "03-04 17:00"}, 0},
        {4, true, false, {"03-04 08:00", "03-04 17:00"}, 0},  {4, true, true, {"03-05 08:00", "03-05 17:00"}, 0},
        {5, true, false, {"03-02 08:00", "03-02 17:00"}, 16}, {5, true, true, {"03-04 08:00", "03-04 17:00"}, 0},
        {6, true, false, {"03-04 08:00", "03-04 17:00"}, 0},  {6, true, true, {"03-05 08:00", "03-05 17:00"}, 0},
        {7, true, false, {"03-02 08:00", "03-02 17:00"}, 16}, {7, true, true, {"03-04 08:00", "03-04 17:00"}, 0},
    };
    for (const auto& c : cases) {
        const std::string label = "constraint " + std::to_string(c.type) + (c.withPredecessor ? " linked" : "");
        EngineFixture f;
        auto t = f.task("T", WorkDay);
        if (c.withPredecessor)
            f.link(f.task("P", 3 * WorkDay), t);
        t->setConstraintType(c.type);
        const bool startType = c.type == 2 || c.type == 4 || c.type == 5;
        t->setConstraintDate(startType ? at(4, 8) : at(4, 17));
        f.plan();
        expectDates(*t, c.task, label);
        EXPECT_EQ(slackHours(*t), c.slackHours) << label;
    }
}

// A constraint that needs a date but has none plans as soon as possible, with a warning naming the task.
TEST(CPmEnginePlanning, ConstraintWithoutDate) {
    for (int32_t type = 2; type <= 7; ++type) {
        EngineFixture f;
        auto t = f.task("Undated", WorkDay);
        f.link(f.task("P", WorkDay), t);
        t->setConstraintType(type);
        t->setConstraintDate(std::nullopt);
        f.plan();
        expectDates(*t, {"03-03 08:00", "03-03 17:00"}, "type " + std::to_string(type));
        ASSERT_EQ(f.engine->warnings().size(), 1u) << type;
        EXPECT_NE(f.engine->warnings()[0].find("\"Undated\""), std::string::npos);
    }
}

TEST(CPmEnginePlanning, SlackAndAsLateAsPossible) {
    EngineFixture f;
    auto longTask = f.task("Long", 3 * WorkDay);
    auto shortTask = f.task("Short", WorkDay);
    auto late = f.task("Late", WorkDay);
    late->setConstraintType(1);
    f.plan();
    expectDates(*longTask, {"03-02 08:00", "03-04 17:00"}, "long");
    expectDates(*shortTask, {"03-02 08:00", "03-02 17:00"}, "short");
    EXPECT_EQ(slackHours(*longTask), 0);
    EXPECT_EQ(slackHours(*shortTask), 16);
    EXPECT_FALSE(shortTask->isCritical());
    // As late as possible: moved right by its whole slack.
    expectDates(*late, {"03-04 08:00", "03-04 17:00"}, "late");
    EXPECT_EQ(slackHours(*late), 0);
    EXPECT_EQ(dateText(f.project->projectFinishDate()), "03-04 17:00");
}

TEST(CPmEnginePlanning, MilestoneKeepsEndOfDayStart) {
    EngineFixture f;
    auto p = f.task("P", 2 * WorkDay);
    auto m = f.task("M", 0);
    auto s = f.task("S", WorkDay);
    f.link(p, m);
    f.link(p, s);
    f.plan();
    expectDates(*m, {"03-03 17:00", "03-03 17:00"}, "milestone");
    expectDates(*s, {"03-04 08:00", "03-04 17:00"}, "standard task");
}

// A project start or a start constraint at midnight (the default start time changed after the start date was set,
// or a date picked without a time): a task that is not elapsed begins with the working time of its day, in the plan
// and in the engine's early start; an elapsed task begins at the very moment.
TEST(CPmEnginePlanning, MidnightStartWaitsForTheWorkingDay) {
    struct Case {
        const char* label;
        double seconds;
        int32_t format;
        bool underSummary;
        int32_t constraint;
        int constraintDay;
        Expected dates;
    };
    const Case cases[] = {
        {"working day", WorkDay, 7, false, 0, 0, {"03-02 08:00", "03-02 17:00"}},
        {"milestone", 0, 7, false, 0, 0, {"03-02 08:00", "03-02 08:00"}},
        {"elapsed day", 86400, 8, false, 0, 0, {"03-02 00:00", "03-03 00:00"}},
        {"subtask", WorkDay, 7, true, 0, 0, {"03-02 08:00", "03-02 17:00"}},
        {"elapsed subtask", 86400, 8, true, 0, 0, {"03-02 08:00", "03-03 08:00"}},
        {"start no earlier than Wednesday", WorkDay, 7, false, 4, 4, {"03-04 08:00", "03-04 17:00"}},
        {"must start on Wednesday", WorkDay, 7, false, 2, 4, {"03-04 08:00", "03-04 17:00"}},
        {"must start on Saturday", WorkDay, 7, false, 2, 7, {"03-09 08:00", "03-09 17:00"}},
    };
    for (const auto& c : cases) {
        EngineFixture f;
        f.project->setDefaultStartTime(timeOfDay(0));
        f.project->setProjectStartDate(at(2));
        f.project->setDefaultStartTime(timeOfDay(8));
        ASSERT_EQ(dateText(f.project->projectStartDate()), "03-02 00:00");
        auto summary = c.underSummary ? f.task("Summary", WorkDay) : nullptr;
        auto t = f.task(c.label, c.seconds, summary);
        t->setDurationFormat(c.format);
        t->setDuration(HSTimeSpanTask(c.seconds), false);
        if (c.constraint) {
            t->setConstraintType(c.constraint);
            t->setConstraintDate(at(c.constraintDay));
        }
        f.plan();
        expectDates(*t, c.dates, c.label);
        CTaskTimeInfo* info = f.engine->baseDocument()->taskForNode(t.get());
        ASSERT_NE(info, nullptr) << c.label;
        EXPECT_EQ(dateText(engineDate(info->earlyStart)), c.dates.start) << c.label;
        if (summary) {
            expectDates(*summary, c.dates, std::string(c.label) + " summary");
            CTaskTimeInfo* rolled = f.engine->baseDocument()->taskForNode(summary.get());
            ASSERT_NE(rolled, nullptr) << c.label;
            EXPECT_EQ(dateText(engineDate(rolled->earlyStart)), c.dates.start) << c.label << " summary";
        }
    }
}

TEST(CPmEnginePlanning, SummaryRollUp) {
    EngineFixture f;
    auto before = f.task("Before", WorkDay);
    auto summary = f.task("Summary", WorkDay);
    auto first = f.task("First", 2 * WorkDay, summary);
    auto second = f.task("Second", WorkDay, summary);
    f.link(first, second);
    f.link(before, summary);
    static_cast<QXBranchNode*>(first->parentNode())->setComplete(50);
    f.plan();
    ASSERT_TRUE(summary->summary());
    // The summary's predecessor binds its subtasks.
    expectDates(*first, {"03-03 08:00", "03-04 17:00"}, "first");
    expectDates(*second, {"03-05 08:00", "03-05 17:00"}, "second");
    expectDates(*summary, {"03-03 08:00", "03-05 17:00"}, "summary");
    EXPECT_EQ(summary->durationSeconds(), 3 * WorkDay);
    // 1 of 3 days done.
    EXPECT_EQ(static_cast<QXBranchNode*>(summary->parentNode())->complete(), 33);
    EXPECT_EQ(slackHours(*summary), 0);
    EXPECT_EQ(dateText(f.project->projectFinishDate()), "03-05 17:00");
}

TEST(CPmEnginePlanning, SummaryConstraintIsNormalised) {
    EngineFixture f;
    auto summary = f.task("Summary", WorkDay);
    f.task("Child", WorkDay, summary);
    summary->setConstraintType(2);
    summary->setConstraintDate(at(4, 8));
    f.plan();
    EXPECT_EQ(summary->constraintType(), 0);
    summary->setConstraintType(7);
    summary->setConstraintDate(at(6, 17));
    f.plan();
    EXPECT_EQ(summary->constraintType(), 7);
}

TEST(CPmEnginePlanning, InactiveTasks) {
    EngineFixture f;
    auto idle = f.task("Idle", 5 * WorkDay);
    auto after = f.task("After", WorkDay);
    f.link(idle, after);
    idle->setActive(false);
    f.plan();
    // An inactive predecessor bounds nothing, and inactive tasks do not extend the project.
    expectDates(*after, {"03-02 08:00", "03-02 17:00"}, "after");
    EXPECT_EQ(dateText(f.project->projectFinishDate()), "03-02 17:00");
}

TEST(CPmEnginePlanning, ExceptionDayOfTheProjectCalendar) {
    EngineFixture f;
    auto p = f.task("P", WorkDay);
    auto s = f.task("S", 2 * WorkDay);
    f.link(p, s);
    f.plan();
    expectDates(*s, {"03-03 08:00", "03-04 17:00"}, "no exception");
    auto holiday = std::make_shared<QXWeekDayNode>(1);
    holiday->setDate(at(3));
    f.project->addDay(holiday);
    f.plan();
    expectDates(*s, {"03-04 08:00", "03-05 17:00"}, "Tuesday off");
}

// Planned from the finish, Friday 03-06 17:00.
TEST(CPmEnginePlanning, BackwardFromProjectFinish) {
    EngineFixture f;
    f.project->setScheduleFromStart(false);
    f.project->setProjectFinishDate(at(6, 17));
    auto a = f.task("A", WorkDay);
    auto b = f.task("B", WorkDay);
    auto soon = f.task("Soon", WorkDay);
    auto wide = f.task("Wide", 3 * WorkDay);
    f.link(a, b);
    for (auto& task : {a, b, wide})
        task->setConstraintType(1);
    soon->setConstraintType(0);
    f.plan();
    expectDates(*b, {"03-06 08:00", "03-06 17:00"}, "b");
    expectDates(*a, {"03-05 08:00", "03-05 17:00"}, "a");
    expectDates(*wide, {"03-04 08:00", "03-06 17:00"}, "wide");
    // As soon as possible: moved left by its slack to the project start.
    expectDates(*soon, {"03-04 08:00", "03-04 17:00"}, "soon");
    EXPECT_EQ(dateText(f.project->projectStartDate()), "03-04 08:00");
    // Its early finish lies one working day before its late finish, bounded by the project start.
    EXPECT_EQ(slackHours(*a), 8);
}

TEST(CPmEnginePlanning, BackwardIgnoresInactiveTasks) {
    EngineFixture f;
    f.project->setScheduleFromStart(false);
    f.project->setProjectFinishDate(at(6, 17));
    auto a = f.task("A", WorkDay);
    auto idle = f.task("Idle", 5 * WorkDay);
    f.link(a, idle);
    a->setConstraintType(1);
    idle->setConstraintType(1);
    idle->setActive(false);
    f.plan();
    // The inactive successor does not bound A, and its early start does not widen the project.
    expectDates(*a, {"03-06 08:00", "03-06 17:00"}, "a");
    EXPECT_EQ(dateText(f.project->projectStartDate()), "03-06 08:00");
}
