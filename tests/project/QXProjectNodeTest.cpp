/*
 * Tests the project node: where its settings come from, how project dates take their time of day,
 * and what survives XML and copying. A new project reads the user defaults when it is created, so
 * those must be set before projectNode() is called. Values that cannot work, such as zero working
 * time or a date too far off, are dropped in favour of usable ones, both on reading and in the
 * setters.
 */
#include "ProjectTestSupport.h"

#include "platform/foundation/UserDefaults.h"
#include "platform/xml/XMLElement.h"

#include <gtest/gtest.h>

namespace {

struct QXProjectNodeTest : ::testing::Test {
    ProjectFixture fixture;
    // Declared after the fixture on purpose: the reference is bound to the fixture's project,
    // which has to exist first.
    QXProjectNode& project = *fixture.project;
};

// Sets user defaults for one test and removes them afterwards.
struct DefaultsScope {
    explicit DefaultsScope(std::initializer_list<std::pair<const char*, double>> values) {
        for (auto [key, value] : values) {
            keys.push_back(key);
            platform::UserDefaults::standardUserDefaults().setDoubleForKey(value, key);
        }
    }
    // The keys are removed, not set back, so a value stored before the test is lost. Each scope
    // ends before the next begins, which keeps the first block's hours out of the second.
    ~DefaultsScope() {
        for (const auto& key : keys)
            platform::UserDefaults::standardUserDefaults().removeObjectForKey(key);
    }
    std::vector<std::string> keys;
};

} // namespace

TEST_F(QXProjectNodeTest, SettingsDefaultsFromTheUserDefaultsOrTheShippedOnes) {
    {
        DefaultsScope scope({{"QXProjectHoursPerDay", 7.5}, {"QXProjectHoursPerWeek", 37.5}});
        auto node = QXProjectNode::projectNode();
        // Hours are stored and minutes returned: 7.5 * 60 = 450 and 37.5 * 60 = 2250.
        EXPECT_EQ(node->workingTimePerDay(), 450);
        EXPECT_EQ(node->workingTimePerWeek(), 2250);
    }
    {
        // A stored 0 counts as not set, so the shipped 8 hours, 20 days and the unit days apply.
        DefaultsScope scope({{"QXProjectHoursPerDay", 0}, {"QXProjectDaysPerMonth", 0}, {"QXDurationUnit", 0}});
        auto node = QXProjectNode::projectNode();
        EXPECT_EQ(node->workingTimePerDay(), 480);
        EXPECT_EQ(node->workingTimePerWeek(), 2400);
        EXPECT_EQ(node->workingDaysPerMonth(), 20);
        EXPECT_EQ(node->defaultDurationFormat(), 7);
        EXPECT_EQ(node->defaultSummaryDurationFormat(), 21);
        EXPECT_EQ(node->weekStartDay(), 6);
        EXPECT_EQ(node->projectStartDate().hour(), 8);
        // Start is 08:00 and finish 17:00 seven days later, hence 7 * 86400 plus 9 hours.
        EXPECT_EQ(node->projectFinishDate().baseSeconds() - node->projectStartDate().baseSeconds(),
                  7 * 86400 + 9 * 3600);
        EXPECT_EQ(node->defaultDays().size(), 7u);
    }
}

TEST_F(QXProjectNodeTest, ProjectDatesTakeTheDefaultTimes) {
    // The given time of day is dropped: 15:30 on the 9th becomes 08:00, the default start.
    project.setProjectStartDate(at(9, 15, 30));
    EXPECT_EQ(project.projectStartDate().XMLDateTimeString(), at(9, 8).XMLDateTimeString());
    // The first change must be off the undo stack, or the canUndo() check below would find it.
    fixture.settle();
    // 11:00 on the same day also becomes 08:00. Nothing changes, so nothing may be recorded.
    project.setProjectStartDate(at(9, 11));
    EXPECT_FALSE(fixture.undo->canUndo());
    const HSDateTime finish = project.projectFinishDate();
    // A finish in 2050 is out of range and ignored, again without an undo step.
    project.setProjectFinishDate(HSDateTime::withYearsMonthDay(2050, 1, 1));
    EXPECT_EQ(project.projectFinishDate().baseSeconds(), finish.baseSeconds());
    EXPECT_FALSE(fixture.undo->canUndo());

    project.setDefaultStartTime(timeOfDay(9));
    fixture.endPass();
    fixture.undo->undo();
    // One undo has to bring back both the default time and the hour of the project start.
    EXPECT_EQ(secondsOfDay(project.defaultStartTime()), 8 * 3600);
    EXPECT_EQ(project.projectStartDate().hour(), 8);
}

TEST_F(QXProjectNodeTest, ElementsKeepEverySettingIncludingTheDefaultFinishTime) {
    project.setDefaultFinishTime(timeOfDay(16, 30));
    project.setScheduleFromStart(false);
    project.setShowCriticalPath(true);
    project.setWorkingTimePerWeek(2250);
    project.setWorkingDaysPerMonth(19);
    project.setDefaultDurationFormat(5);
    project.setProjectFinishDate(at(30));
    auto read = QXProjectNode::withParentXMLElement(nullptr, project.XMLElement());
    ASSERT_TRUE(read);
    // Comparing the whole element also catches settings that have no check of their own here.
    EXPECT_EQ(read->XMLElement().XMLString(), project.XMLElement().XMLString());
    EXPECT_EQ(secondsOfDay(read->defaultFinishTime()), 16 * 3600 + 1800);
    EXPECT_FALSE(read->scheduleFromStart());
    EXPECT_TRUE(read->showCriticalPath());
    // A project is its own calendar and must find itself under its stored id.
    EXPECT_EQ(read->taskCalendarForId(read->storedId()), read);

    auto copy = std::static_pointer_cast<QXProjectNode>(project.copy());
    EXPECT_EQ(copy->workingTimePerWeek(), 2250);
    EXPECT_EQ(secondsOfDay(copy->defaultFinishTime()), 16 * 3600 + 1800);
    // The copy keeps the settings but gets an id of its own, so the two can be told apart.
    EXPECT_NE(copy->storedId(), project.storedId());

    // Six week days are no week: the default calendar's days replace them; a bad finish date is ignored.
    auto partial = QXProjectNode::withParentXMLElement(
        nullptr, platform::XMLElement::withXMLString(
                     "<projectmanagement finishdate=\"2051-01-01T17:00:00\"><weekday daytype=\"0\"/><weekday "
                     "daytype=\"1\"/><weekday daytype=\"2\"/><weekday daytype=\"3\"/><weekday daytype=\"4\"/>"
                     "<weekday daytype=\"5\"/></projectmanagement>"));
    ASSERT_TRUE(partial);
    EXPECT_EQ(partial->defaultDays().size(), 7u);
    EXPECT_TRUE(partial->defaultDay(0)->isWorkingDay());
    EXPECT_TRUE(HSDateTime::isValidTaskDate(partial->projectFinishDate()));

    // Working times divide rates and durations: zero or less is never taken.
    auto zero = QXProjectNode::withParentXMLElement(
        nullptr,
        platform::XMLElement::withXMLString(
            "<projectmanagement WorkingTimePerDay=\"0\" WorkingTimePerWeek=\"-60\" WorkingDaysPerMonth=\"0\"/>"));
    ASSERT_TRUE(zero);
    EXPECT_GT(zero->workingTimePerDay(), 0);
    EXPECT_GT(zero->workingTimePerWeek(), 0);
    EXPECT_GT(zero->workingDaysPerMonth(), 0);
    // The setter applies the same rule as reading and keeps the 480 minutes.
    project.setWorkingTimePerDay(0);
    EXPECT_EQ(project.workingTimePerDay(), 480);
}
