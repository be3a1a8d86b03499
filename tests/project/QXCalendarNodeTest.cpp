/*
 * Tests the calendar side of a project: days built from working intervals, calendars read from and
 * written to XML, standalone calendar documents, undo and redo of edits, and the search for a
 * working moment. Some tests build a day or calendar on their own, while others edit the fixture's
 * project, which serves as a calendar itself. Whole states are compared through their XML text, so
 * the written form has to be the same for the same content. Day types count from Monday 0 to
 * Sunday 6, and interval times are seconds since midnight.
 */
#include "ProjectTestSupport.h"

#include "platform/xml/XMLElement.h"

#include <gtest/gtest.h>

namespace {

struct QXCalendarNodeTest : ::testing::Test {
    ProjectFixture fixture;

    std::string xml(const QXNode& node) { return node.XMLElement().XMLString(); }
};

} // namespace

// The cases run in order against one day, so an accepted interval limits the ones after it. The
// last case, 22:00-23:00, meets no other interval but is refused, because the day holds five by
// then.
TEST_F(QXCalendarNodeTest, IntervalsNeverOverlapAndMayStartAtMidnight) {
    struct Case {
        int startHour, startMinute, endHour, endMinute;
        bool accepted;
    } cases[] = {
        {12, 0, 13, 0, false}, // touches the end of 08:00-12:00
        {7, 0, 18, 0, false},  // encloses it
        {9, 0, 10, 0, false},  // lies inside it
        {11, 0, 12, 30, false}, {14, 0, 14, 0, false}, {-1, 0, 5, 0, false}, {13, 0, 17, 0, true},
        {0, 0, 7, 0, true},     {18, 0, 19, 0, true},  {20, 0, 21, 0, true}, {22, 0, 23, 0, false},
    };
    auto day = std::make_shared<QXWeekDayNode>(0);
    ASSERT_TRUE(day->addWorkingTime(8, 0, 12, 0));
    for (const auto& c : cases)
        EXPECT_EQ(day->addWorkingTime(c.startHour, c.startMinute, c.endHour, c.endMinute), c.accepted)
            << c.startHour << ":" << c.startMinute << "-" << c.endHour << ":" << c.endMinute;
    ASSERT_EQ(day->workingTimes().size(), 5u);
    EXPECT_EQ(day->workingTimes().front()->startSeconds(), 0);
    // The intervals are 00-07, 08-12, 13-17, 18-19 and 20-21, together 17 hours or 61200 seconds.
    EXPECT_DOUBLE_EQ(day->duration(), (4 + 4 + 7 + 1 + 1) * 3600.0);

    // Intervals are kept by start time, not in the order they were added, so index 1 is
    // 08:00-12:00. An end of 07:00 lies before its start and pulls the start back to 07:00 instead
    // of leaving a reversed interval.
    auto interval = day->workingTimes()[1];
    interval->setEndTime(timeOfDay(7));
    EXPECT_EQ(interval->startSeconds(), 7 * 3600);
}

TEST_F(QXCalendarNodeTest, CalendarElementsKeepTheirDays) {
    const std::string text =
        "<calendar uid=\"{C}\"><weekday daytype=\"3\"/><weekday daytype=\"1\"><workingtime starttime=\"00:00:00\" "
        "endtime=\"06:00:00\"/></weekday><exceptionday date=\"2026-03-09\" daytype=\"0\"/>"
        "<exceptionday daytype=\"2\"/><exceptionday date=\"2026-03-04\" daytype=\"2\"/></calendar>";
    auto calendar = QXCalendarNode::withParentXMLElement(nullptr, platform::XMLElement::withXMLString(text));
    ASSERT_TRUE(calendar);
    ASSERT_EQ(calendar->defaultDays().size(), 2u);
    // Week days keep the order of the document: type 3 stands before type 1 and is not sorted
    // behind it.
    EXPECT_EQ(calendar->defaultDays()[0]->dayType(), 3);
    // Three exception days are read and two remain, because a day without a date has no place in
    // the calendar.
    EXPECT_EQ(calendar->days().size(), 2u);
    const std::string written = xml(*calendar);
    // Exception days are written by date although the text had the 9th before the 4th. Comparing
    // positions also fails if the earlier date is missing, since npos is the largest value.
    EXPECT_LT(written.find("2026-03-04"), written.find("2026-03-09"));
    // Midnight is 0 seconds and must still be written, not taken for a missing start.
    EXPECT_NE(written.find("starttime=\"00:00:00\""), std::string::npos);
    EXPECT_EQ(written.find("exceptionday daytype=\"2\"/>"), std::string::npos);
}

TEST_F(QXCalendarNodeTest, StandaloneDocumentsAreCheckedAndNeverFetchAnything) {
    const platform::Data data = fixture.project->standaloneCalendarData();
    EXPECT_TRUE(data.string().starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"))
        << data.string().substr(0, 80);
    auto calendar = QXCalendarNode::withStandaloneCalendarData(data);
    ASSERT_TRUE(calendar);
    EXPECT_EQ(calendar->defaultDays().size(), 7u);

    // A null reason leaves the wording unchecked; the error must still carry a domain.
    struct Case {
        const char* text;
        const char* reason;
    } refusals[] = {
        {"<?xml version=\"1.0\"?><project/>", "Invalid calendar document."},
        {"<calendar><weekday daytype=\"1\"></calendar>", nullptr},
        {"", nullptr},
    };
    for (const auto& c : refusals) {
        // A fresh error for each text keeps a domain set by the previous refusal from satisfying
        // the check.
        platform::Error error;
        EXPECT_FALSE(QXCalendarNode::withStandaloneCalendarData(platform::Data(std::string_view(c.text)), &error))
            << c.text;
        EXPECT_FALSE(error.domain.empty()) << c.text;
        if (c.reason) {
            EXPECT_EQ(error.failureReason, c.reason);
        }
    }

    const std::string hostile = "<?xml version=\"1.0\"?><!DOCTYPE calendar [<!ENTITY secret SYSTEM "
                                "\"file:///etc/hostname\">]><calendar uid=\"&secret;\"><weekday daytype=\"1\"/>"
                                "</calendar>";
    // The external entity is never read: the file's text appears nowhere.
    std::string host = platform::Data::contentsOfFile("/etc/hostname").string();
    // Just the first line is searched for. Without a line break find gives npos, and substr then
    // keeps the whole text.
    host = host.substr(0, host.find('\n'));
    platform::Error error;
    auto parsed = QXCalendarNode::withStandaloneCalendarData(platform::Data(std::string_view(hostile)), &error);
    // Both refusing and accepting the document pass. The host name must not be empty, because an
    // empty text is found at position 0 in every string and would fail the check.
    if (parsed && !host.empty()) {
        EXPECT_EQ(parsed->XMLElement().XMLString().find(host), std::string::npos);
    }
}

TEST_F(QXCalendarNodeTest, CalendarEditsUndoToTheOriginal) {
    auto& calendar = *fixture.project;
    const std::string original = xml(calendar);
    // The order matters: the fifth edit removes the exception day that the first one adds, and the
    // third and fourth need the intervals the week days start with.
    std::vector<std::function<void()>> edits = {
        [&] { calendar.addDayForDate(at(4)); },
        [&] { calendar.defaultDay(5)->addWorkingTime(9, 0, 12, 0); },
        [&] { calendar.defaultDay(0)->workingTimes()[0]->setStartTime(timeOfDay(7, 30)); },
        [&] { calendar.defaultDay(1)->workingTimes()[1]->setEndTime(timeOfDay(18)); },
        [&] { calendar.removeDate(at(4)); },
        [&] {
            auto sunday = std::make_shared<QXWeekDayNode>(6);
            sunday->addWorkingTime(10, 0, 14, 0);
            calendar.setDefaultDay(sunday);
        },
        [&] { calendar.defaultDay(2)->setWorkingTimes({}); },
    };
    // states[0] is the original and states[i] the calendar after edit i, which both loops below
    // use as their index.
    std::vector<std::string> states = {original};
    for (const auto& edit : edits) {
        edit();
        // Ending the pass after each edit makes it an undo step of its own; the loops below call
        // undo() and redo() once per edit.
        fixture.endPass();
        states.push_back(xml(calendar));
        // An edit without effect would leave nothing to undo and shift the later comparisons by
        // one.
        EXPECT_NE(states.back(), states[states.size() - 2]);
    }
    for (size_t i = edits.size(); i > 0; --i) {
        fixture.undo->undo();
        EXPECT_EQ(xml(calendar), states[i - 1]) << "undo of edit " << i;
    }
    for (size_t i = 1; i <= edits.size(); ++i) {
        fixture.undo->redo();
        EXPECT_EQ(xml(calendar), states[i]) << "redo of edit " << i;
    }
}

// Sorted by start the intervals are 08-12, 09-14, 13-17 and 15-16. The first two join to 08-14,
// the third extends that to 17:00 and the last lies inside. The day therefore counts 9 hours,
// where adding up the four would give 14.
TEST_F(QXCalendarNodeTest, OverlappingIntervalsReadFromAFileCountOnce) {
    auto day = QXWeekDayNode::withParentXMLElement(
        nullptr, platform::XMLElement::withXMLString(
                     "<weekday daytype=\"0\"><workingtime starttime=\"13:00:00\" endtime=\"17:00:00\"/>"
                     "<workingtime starttime=\"08:00:00\" endtime=\"12:00:00\"/><workingtime starttime=\"09:00:00\" "
                     "endtime=\"14:00:00\"/><workingtime starttime=\"15:00:00\" endtime=\"16:00:00\"/></weekday>"));
    ASSERT_TRUE(day);
    ASSERT_EQ(day->workingTimes().size(), 1u);
    EXPECT_EQ(day->workingTimes()[0]->startSeconds(), 8 * 3600);
    EXPECT_EQ(day->workingTimes()[0]->endSeconds(), 17 * 3600);
    EXPECT_DOUBLE_EQ(day->duration(), 9 * 3600.0);
}

// Which day a moment falls on decides where work starts: weekdays at 08:00 the same day, a weekend or an
// exception day without work on the next working day.
TEST_F(QXCalendarNodeTest, MomentsFindTheirWeekDayOrTheirExceptionDay) {
    QXCalendarNode& calendar = *fixture.project;
    struct Case {
        int year, month, day;
        int32_t type; // Monday 0 .. Sunday 6
    } cases[] = {{1, 1, 1, 0},      {1900, 3, 1, 3}, {2000, 2, 29, 1}, {2024, 2, 29, 3},
                 {2026, 12, 13, 6}, {2026, 3, 2, 0}, {2026, 3, 7, 5},  {2999, 12, 31, 1}};
    auto check = [&](const Case& c, bool holiday) {
        const auto date = HSDateTime::withYearsMonthDayHoursMinutesSeconds(c.year, c.month, c.day, 0, 0, 0);
        SCOPED_TRACE(date.XMLDateString());
        EXPECT_EQ(date.weekdayType(), c.type);
        // Days from the date to the next one with work: a Saturday waits two, a Sunday one, other
        // week days none. The exception day is a Thursday, so Friday follows after one.
        const int64_t daysOn = holiday ? 1 : c.type == 5 ? 2 : c.type == 6 ? 1 : 0;
        // The search starts at 10:00, yet a working day answers with its 08:00 start, before the
        // moment asked for. From Saturday 2026-03-07 the result is Monday the 9th at 08:00, which
        // is 2 * 86400 + 28800 seconds after Saturday's midnight.
        EXPECT_EQ(calendar.nearestWorkingMoment(date.baseSeconds() + 10 * 3600, false, 2),
                  date.baseSeconds() + daysOn * 86400 + 8 * 3600);
    };
    for (const Case& c : cases)
        check(c, false);

    // An exception day wins over its week day; the other dates keep theirs.
    auto holiday = std::make_shared<QXWeekDayNode>(7);
    holiday->setDate(HSDateTime::withYearsMonthDayHoursMinutesSeconds(2024, 2, 29, 0, 0, 0));
    calendar.setDays({{"2024-02-29", holiday}});
    // One case lies in 2024, so the year is enough to pick out the date that has the exception.
    for (const Case& c : cases)
        check(c, c.year == 2024);
}

TEST_F(QXCalendarNodeTest, RemovingIntervalsChangesTheDayAlone) {
    auto day = std::make_shared<QXWeekDayNode>(0);
    ASSERT_TRUE(day->addWorkingTime(8, 0, 12, 0));
    ASSERT_TRUE(day->addWorkingTime(13, 0, 17, 0));
    ASSERT_TRUE(day->addWorkingTime(18, 0, 19, 0));
    // This pointer keeps the interval alive after its removal, so its parent can still be asked
    // for below.
    auto afternoon = day->workingTimes()[1];
    // Three intervals have the indexes 0 to 2; 3 is the first one outside and must change nothing.
    EXPECT_FALSE(day->removeWorkingTimeAtIndex(3));
    QXWorkingTimeNode other(timeOfDay(6), timeOfDay(7));
    EXPECT_FALSE(day->removeWorkingTime(other));
    ASSERT_EQ(day->workingTimes().size(), 3u);

    // An equal interval removes the day's own; the removed one no longer belongs to the day.
    QXWorkingTimeNode equal(*afternoon);
    EXPECT_TRUE(day->removeWorkingTime(equal));
    EXPECT_EQ(afternoon->parentNode(), nullptr);
    // Without 13:00-17:00 the day has 4 hours in the morning and 1 in the evening.
    EXPECT_DOUBLE_EQ(day->duration(), 5 * 3600.0);
    EXPECT_TRUE(day->removeWorkingTimeAtIndex(0));
    ASSERT_EQ(day->workingTimes().size(), 1u);
    EXPECT_EQ(day->workingTimes().front()->startSeconds(), 18 * 3600);
    // 08:00-09:00 lay inside the removed morning interval, so it fits now that its time is free
    // again.
    EXPECT_TRUE(day->addWorkingTime(8, 0, 9, 0));
    day->deleteAllWorkingTime();
    EXPECT_FALSE(day->isWorkingDay());
}
