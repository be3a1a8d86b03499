// Tasks planned on their work resources' calendars. Standard week, project start Monday 03-02 08:00; P runs
// Monday to Wednesday, S (three days, 24 hours of work) follows it and starts Thursday 03-05 08:00. Ana's
// calendar derives from the project's; in some cases she also works Saturday 03-07 (08:00-17:00 with lunch).
#include "EngineTestSupport.h"

#include "project/QXResourceAssignmentNode.h"
#include "project/QXTaskResourceNode.h"

#include <gtest/gtest.h>

namespace {

struct CalendarFixture : EngineFixture {
    std::shared_ptr<QXTaskResourceNode> ana = QXTaskResourceNode::taskResourceWithName("Ana");
    std::shared_ptr<QXTaskResourceNode> crane = QXTaskResourceNode::taskResourceWithName("Crane");
    std::shared_ptr<QXTaskNode> p = task("P", 3 * WorkDay);
    std::shared_ptr<QXTaskNode> s = task("S", 3 * WorkDay);

    CalendarFixture() {
        document->addTaskResource(ana);
        crane->setType(0);
        document->addTaskResource(crane);
        link(p, s);
        plan();
    }
    std::shared_ptr<QXResourceAssignmentNode> assign(const std::shared_ptr<QXTaskResourceNode>& resource,
                                                     const std::shared_ptr<QXTaskNode>& node) {
        static_cast<QXBranchNode*>(node->parentNode())->addReferenceForTaskResource(resource);
        return node->resourceAssignmentForResource(resource->uniqueId());
    }
};

} // namespace

TEST(CPmEngineCalendars, ResourceCalendarPlansTheTask) {
    struct Case {
        const char* label;
        bool anaWorksSaturday;
        double units;
        bool material;
        bool elapsed;
        const char* finish;
    };
    const Case cases[] = {
        // 24 hours at full units: Thursday, Friday and Monday on the project's week.
        {"derived calendar", false, 1, false, false, "03-09 17:00"},
        // Thursday, Friday, Saturday.
        {"Saturday worked", true, 1, false, false, "03-07 17:00"},
        // Half units: 48 hours, Thursday to Wednesday with Saturday worked.
        {"half units", true, 0.5, false, false, "03-11 17:00"},
        // No units: the task takes no time on the resource's calendar.
        {"no units", true, 0, false, false, "03-05 08:00"},
        // A material resource has no calendar: the project's week decides.
        {"material", true, 1, true, false, "03-09 17:00"},
        // An elapsed task runs on plain time: three days of 24 hours from Thursday 08:00.
        {"elapsed", true, 1, false, true, "03-08 08:00"},
    };
    for (const auto& c : cases) {
        CalendarFixture f;
        if (c.anaWorksSaturday)
            f.ana->calendar()->addDayForDate(at(7));
        if (c.elapsed) {
            f.s->setDurationFormat(8);
            f.s->setDuration(HSTimeSpanTask(3 * 86400), false);
        }
        auto assignment = f.assign(c.material ? f.crane : f.ana, f.s);
        ASSERT_TRUE(assignment) << c.label;
        if (c.units != 1)
            assignment->setUnitsWithoutEvaluate(c.units);
        f.plan();
        EXPECT_EQ(dateText(f.s->beginDate()), "03-05 08:00") << c.label;
        EXPECT_EQ(dateText(f.s->endDate()), c.finish) << c.label;
        EXPECT_TRUE(f.engine->warnings().empty()) << c.label;
    }
}

// A successor follows the finish the resource's calendar gave; slack is counted on the project's calendar.
TEST(CPmEngineCalendars, SuccessorsAndSlackFollowTheResourceFinish) {
    CalendarFixture f;
    f.ana->calendar()->addDayForDate(at(7));
    auto after = f.task("After", WorkDay);
    auto side = f.task("Side", WorkDay);
    f.link(f.s, after);
    f.assign(f.ana, f.s);
    f.plan();
    EXPECT_EQ(dateText(f.s->endDate()), "03-07 17:00");
    // The next working time of the project after Saturday evening.
    EXPECT_EQ(dateText(after->beginDate()), "03-09 08:00");
    EXPECT_EQ(dateText(after->endDate()), "03-09 17:00");
    EXPECT_EQ(slackHours(*after), 0);
    // Side runs Monday 03-02 and may slip to the project finish, Monday 03-09 17:00: five working days.
    EXPECT_EQ(slackHours(*side), 5 * 8);
}

// Changing the resource's calendar, its exception days or the branch's resources replans.
TEST(CPmEngineCalendars, CalendarChangesReplan) {
    CalendarFixture f;
    f.assign(f.ana, f.s);
    f.plan();
    ASSERT_EQ(dateText(f.s->endDate()), "03-09 17:00");

    auto saturday = f.ana->calendar()->addDayForDate(at(7));
    f.plan();
    EXPECT_EQ(dateText(f.s->endDate()), "03-07 17:00") << "exception day added";

    f.ana->calendar()->removeDay(saturday);
    f.plan();
    EXPECT_EQ(dateText(f.s->endDate()), "03-09 17:00") << "exception day removed";

    // Friday off for Ana only.
    auto friday = f.ana->calendar()->addDayForDate(at(6));
    friday->setWorkingTimes({});
    f.plan();
    EXPECT_EQ(dateText(f.s->endDate()), "03-10 17:00") << "Friday off";
    EXPECT_EQ(dateText(f.p->endDate()), "03-04 17:00") << "P has no resource";

    // Another calendar that works every Friday and Saturday as well.
    auto other = std::make_shared<QXCalendarNode>();
    other->setBaseCalendar(f.project);
    other->addDayForDate(at(7));
    auto calendars = f.project->calendars();
    calendars.push_back(other);
    f.project->setCalendars(calendars);
    f.ana->setReferenceForCalendar(other);
    f.plan();
    EXPECT_EQ(dateText(f.s->endDate()), "03-07 17:00") << "calendar replaced";

    // Without the resource the project's week decides again.
    auto* branch = static_cast<QXBranchNode*>(f.s->parentNode());
    branch->removeTaskResourceForUID(f.ana->uniqueId());
    f.plan();
    EXPECT_EQ(dateText(f.s->endDate()), "03-09 17:00") << "resource removed";
}
