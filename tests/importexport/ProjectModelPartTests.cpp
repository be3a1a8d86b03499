/*
 * Reads task, calendar, resource and colour data from XML into the project model, writes it out
 * and reads it again, and compares the two. The helpers turn parts of a document into plain text
 * tables, so that one string comparison covers many fields and a failure prints readable lines.
 * There are two ways back: reread goes through the intermediate XML, and exportProjectXML sends
 * that same XML through a stylesheet to Project XML. Tests on shared sample files skip themselves,
 * or the part concerned, when the samples are absent.
 */
#include "ImportHelpers.h"

#include "importexport/QXIntermediateProjectModelPart.h"
#include "importexport/QXIntermediateXML.h"
#include "importexport/QXPlexmoraExporter.h"
#include "model/QXStyleNode.h"
#include "model/QXWarning.h"
#include "platform/foundation/Bundle.h"
#include "platform/xml/XSLTStylesheet.h"
#include "project/QXProjectModelGlue.h"
#include "project/QXProjectNode.h"
#include "project/QXResourceAssignmentNode.h"
#include "project/QXTaskNode.h"
#include "project/QXTaskRelationNode.h"
#include "project/QXTaskResourceNode.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace QXIntermediateXML;

namespace {

// gtest builds a new fixture for each test, so the glue is in place before a test body imports
// anything. It also means that install runs many times in one process and has to bear that.
class ProjectModelPart : public testing::Test {
protected:
    ProjectModelPart() { QXProjectModelGlue::install(); }
};

// Gives null for a branch without a stored task and for one whose stored task is of another type,
// so callers check before use.
std::shared_ptr<QXTaskNode> taskOf(QXBranchNode& branch) {
    return std::dynamic_pointer_cast<QXTaskNode>(branch.storedTask());
}

// The dash keeps the column in place when there is no date, so a lost date shows as a difference
// instead of shifting the fields.
std::string date(const std::optional<HSDateTime>& value) {
    return value ? dateTimeToXMLDateTime(*value) : "-";
}

// One line per task: title, start, finish, duration, its format, constraint type and date, then each link as
// predecessor/type/lag seconds.
std::string taskTable(QXDocumentNode& document) {
    std::string table;
    importtest::walk(document, [&](QXBranchNode& branch) {
        auto task = taskOf(branch);
        // Branches without a task add no line, so line numbers in the table do not match branch
        // positions.
        if (!task)
            return;
        // The duration is printed in the XML form with two digits for minutes and seconds:
        // PT8H0M0S in an input appears here as PT8H00M00S.
        table += branch.title() + "|" + date(task->beginDate()) + "|" + date(task->endDate()) + "|" +
                 timeSpanToXMLDuration(task->durationSeconds()) + "|" + std::to_string(task->durationFormat()) + "|" +
                 std::to_string(task->constraintType()) + "|" + date(task->constraintDate());
        for (const auto& relation : task->relations()) {
            auto predecessor = relation->predecessorTask();
            // A relation refers to a task, and the title belongs to the branch holding that task,
            // hence the step to the parent. A link without a predecessor, or with one outside a
            // branch, prints as "?" and does not stop the table.
            auto* owner = predecessor ? dynamic_cast<QXBranchNode*>(predecessor->parentNode()) : nullptr;
            // The cast drops fractions of a second. A lag may be negative: eight hours of overlap
            // print as -28800.
            table += "|" + (owner ? owner->title() : std::string("?")) + "/" + std::to_string(relation->linkType()) +
                     "/" + std::to_string(static_cast<int64_t>(relation->duration()));
        }
        table += "\n";
    });
    return table;
}

// Exception days as "date:hours" with the working intervals in seconds.
std::string exceptions(const QXCalendarNode& calendar) {
    std::string text;
    for (const auto& [key, day] : calendar.days()) {
        text += key + ":";
        // Hours are whole numbers by integer division, and nothing separates two intervals: 9 to
        // 13 and 14 to 17 give "9-1314-17". A day off has no intervals and shows as its date and a
        // colon.
        for (const auto& interval : day->workingTimes())
            text +=
                std::to_string(interval->startSeconds() / 3600) + "-" + std::to_string(interval->endSeconds() / 3600);
        text += " ";
    }
    return text;
}

std::string weekDays(const QXCalendarNode& calendar) {
    std::string text;
    // Here the times are whole minutes, so 08:00, stored as 28800 seconds, prints as 480.
    // Comparing needs the trailing comma and blank as well, since both are part of the text.
    for (int32_t type = 0; type <= 6; ++type) {
        auto day = calendar.defaultDay(type);
        text += std::to_string(type) + ":";
        // A day the calendar does not have prints like a day without working time. The empty
        // vector makes the loop run zero times instead of reaching through a null pointer.
        for (const auto& interval : day ? day->workingTimes() : std::vector<std::shared_ptr<QXWorkingTimeNode>>{})
            text +=
                std::to_string(interval->startSeconds() / 60) + "-" + std::to_string(interval->endSeconds() / 60) + ",";
        text += " ";
    }
    return text;
}

std::vector<std::string> warningTexts(QXDocumentNode& document) {
    std::vector<std::string> texts;
    for (const auto& warning : document.warnings())
        texts.push_back(warning->message());
    return texts;
}

// Writes the document as intermediate XML and imports the bytes, not the tree, so the text form of
// dates, numbers and colours is tested too. The caller checks whether the result holds a document.
importtest::Imported reread(QXDocumentNode& document) {
    auto xml = QXPlexmoraExporter(document).intermediateXMLDocument();
    return importtest::importData(xml.XMLData(platform::XMLNodePrettyPrint), "Plexmora XML Document");
}

platform::XMLDocument exportProjectXML(QXDocumentNode& document) {
    // The stylesheet comes from the application's resources, so the tests use the one in the
    // exporters folder there and no copy of their own.
    auto sheet = platform::XSLTStylesheet::withContentsOfFile(
        platform::Bundle::main().pathForResource("Project XML", "xsl", "exporters"));
    // An EXPECT, because this function returns a value and gtest's fatal assertions cannot be used
    // in it. Callers assert on the returned document.
    EXPECT_TRUE(sheet);
    return sheet.transform(QXPlexmoraExporter(document).intermediateXMLDocument());
}

} // namespace

// The form weekDays gives for five days from 8 to 12 (480-720) and 13 to 17 (780-1020), followed
// by two days without hours. The blank at the end belongs to it.
const char StandardWeek[] = "0:480-720,780-1020, 1:480-720,780-1020, 2:480-720,780-1020, 3:480-720,780-1020, "
                            "4:480-720,780-1020, 5: 6: ";

// Tasks, links with their lags and calendars of Project XML files written by other programs, checked against
// the values in those files (lags there are tenths of minutes, week days 1 Sunday to 7 Saturday).
TEST_F(ProjectModelPart, ProjectXMLSamplesGiveTheirTasksAndCalendars) {
    // The tasks text is searched as one unbroken run, so its lines must follow each other in the
    // document exactly as they do here. A lag of 28800 seconds is eight hours, which the file
    // holds as 4800 tenths of a minute.
    struct Case {
        const char* file;
        const char* tasks;      // lines of taskTable that must appear
        const char* exceptions; // text that must appear in the project calendar's exception days
    } cases[] = {
        {"mspdi/mpxj/mspdirelations.xml",
         "Task 1|2006-09-21T08:00:00|2006-09-21T17:00:00|PT8H00M00S|39|0|-\n"
         "Task 2|2006-09-22T08:00:00|2006-09-22T17:00:00|PT8H00M00S|39|0|-|Task 1/1/0\n"
         "Task 3|2006-09-25T08:00:00|2006-09-25T17:00:00|PT8H00M00S|39|0|-|Task 2/3/28800\n"
         "Task 4|2006-09-25T08:00:00|2006-09-25T17:00:00|PT8H00M00S|39|0|-|Task 3/0/0\n"
         "Task 5|2006-09-22T08:00:00|2006-09-25T08:00:00|PT8H00M00S|39|0|-|Task 4/2/0\n",
         ""},
        {"mspdi/mpxj/sample.xml",
         "Recurring Task 1|2003-02-03T08:00:00|2003-02-03T17:00:00|PT8H00M00S|7|4|2003-02-01T08:00:00\n"
         "Recurring Task 2|2003-03-03T08:00:00|2003-03-03T17:00:00|PT8H00M00S|7|4|2003-03-01T08:00:00\n"
         "Task Relationships|2003-01-07T08:00:00|2003-01-09T17:00:00|PT24H00M00S|7|0|-\n"
         "Related Task 1a|2003-01-07T08:00:00|2003-01-07T17:00:00|PT8H00M00S|7|0|-\n"
         "Related Task 1b|2003-01-08T08:00:00|2003-01-08T17:00:00|PT8H00M00S|7|0|-|Related Task 1a/1/0\n"
         "Related Task 2a|2003-01-07T08:00:00|2003-01-07T17:00:00|PT8H00M00S|7|0|-\n"
         "Related Task 2b|2003-01-09T08:00:00|2003-01-09T17:00:00|PT8H00M00S|7|0|-|Related Task 2a/1/28800\n"
         "Related Task 3a|2003-01-07T08:00:00|2003-01-07T17:00:00|PT8H00M00S|7|0|-\n"
         "Related Task 3b|2003-01-07T08:00:00|2003-01-07T17:00:00|PT8H00M00S|7|0|-|Related Task 3a/1/-28800\n",
         ""},
        {"mspdi/ganttproject/holidays.xml", "task1|2010-09-15T08:00:00|2010-09-21T17:00:00|PT32H00M00S|7|0|-\n",
         "2010-09-16: 2010-09-23: 2010-09-24: "},
        // A working exception keeps its own hours.
        {"mspdi/mpxj/calendar-recurring-exceptions-project2016-mspdi.xml", "",
         "2010-01-01:9-1314-17 2010-01-02:9-1314-17 "},
    };
    for (const auto& test : cases) {
        auto data = importtest::sharedData(test.file);
        // The skip leaves the whole test, not just this sample, so samples after a missing one are
        // not read either.
        if (data.length() == 0)
            GTEST_SKIP() << "shared samples not present";
        SCOPED_TRACE(test.file);
        // The first read names the type only as an XML document, while the read after the export
        // names Project XML. Both names must lead to the same tasks.
        auto result = importtest::importData(data, "XML Document");
        ASSERT_TRUE(result.document) << result.error.failureReason;
        EXPECT_EQ(result.document->timeScaleType(), QXDocumentNode::ProjectManagementTimeScale);
        auto project = result.document->project();
        ASSERT_TRUE(project);
        EXPECT_NE(taskTable(*result.document).find(test.tasks), std::string::npos) << taskTable(*result.document);
        // The project node is itself a calendar, so the calendar helpers take it directly.
        EXPECT_EQ(weekDays(*project), StandardWeek);
        EXPECT_NE(exceptions(*project).find(test.exceptions), std::string::npos);
        // Links, calendars and tasks of these samples have to be understood without anything being
        // dropped.
        EXPECT_TRUE(result.document->warnings().empty());

        // Written as Project XML and read again, tasks, links, constraints and calendars stay.
        auto exported = exportProjectXML(*result.document);
        ASSERT_TRUE(exported);
        auto again = importtest::importData(exported.XMLData(platform::XMLNodePrettyPrint), "MS Project XML Document");
        ASSERT_TRUE(again.document) << again.error.failureReason;
        // The samples' expected text covers some of the lines; this compares the whole tables, so
        // a change in a task not named above is caught too.
        EXPECT_EQ(taskTable(*again.document), taskTable(*result.document));
        ASSERT_TRUE(again.document->project());
        EXPECT_EQ(weekDays(*again.document->project()), StandardWeek);
        EXPECT_EQ(exceptions(*again.document->project()), exceptions(*project));
    }
}

// Everything of a task and of the project that the intermediate XML carries survives a write and a read.
TEST_F(ProjectModelPart, IntermediateXMLRoundTrip) {
    // The prefix is bound to urn:x here, so reading must not depend on the namespace address. Days
    // missing from the calendar, such as day 1, are left to their standard hours, and the last
    // link has no Type, so both defaults are covered. The entries with DayType -1 are exceptions
    // given by date and not by weekday.
    auto result = importtest::importText(
        "<hlzv:Plexmora xmlns:hlzv=\"urn:x\" Time=\"ProjectManagement\">"
        "<hlzv:Project WorkingTimePerDay=\"420\" WorkingTimePerWeek=\"2100\" WorkingDaysPerMonth=\"21\" "
        "WeekStartDay=\"0\" DefaultStartTime=\"09:00:00\" DefaultFinishTime=\"16:00:00\" "
        "StartDate=\"2024-01-08T09:00:00\" DefaultDurationFormat=\"5\" CurrencySymbol=\"EUR\">"
        "<hlzv:Calendar><hlzv:WeekDays>"
        "<hlzv:WeekDay DayType=\"0\" DayWorking=\"1\"><hlzv:WorkingTimes>"
        "<hlzv:WorkingTime FromTime=\"09:00:00\" ToTime=\"12:00:00\"/><hlzv:WorkingTime FromTime=\"13:00:00\" "
        "ToTime=\"17:00:00\"/></hlzv:WorkingTimes></hlzv:WeekDay>"
        "<hlzv:WeekDay DayType=\"4\" DayWorking=\"0\"/>"
        "<hlzv:WeekDays DayType=\"-1\" DayWorking=\"0\"><hlzv:TimePeriod FromDate=\"2013-12-24T00:00:00\" "
        "ToDate=\"2013-12-26T00:00:00\"/></hlzv:WeekDays>"
        "<hlzv:WeekDays DayType=\"-1\" DayWorking=\"1\"><hlzv:TimePeriod FromDate=\"2013-12-28T00:00:00\" "
        "ToDate=\"2013-12-28T00:00:00\"/><hlzv:WorkingTimes><hlzv:WorkingTime FromTime=\"10:00:00\" "
        "ToTime=\"14:00:00\"/></hlzv:WorkingTimes></hlzv:WeekDays>"
        "</hlzv:WeekDays></hlzv:Calendar></hlzv:Project><hlzv:Roots>"
        "<hlzv:Branch Id=\"a\"><hlzv:BranchText>Design</hlzv:BranchText>"
        "<hlzv:TimeInfo Start=\"2024-01-08T09:00:00\" End=\"2024-01-09T16:00:00\" Hidden=\"1\">"
        "<hlzv:Task DurationFormat=\"7\" Duration=\"PT14H0M0S\" Contact=\"Ann\" CreateDate=\"2024-01-02\" "
        "Deadline=\"2024-02-01T16:00:00\" ConstraintType=\"4\" ConstraintDate=\"2024-01-08T09:00:00\" Cost=\"12.5\" "
        "EffortDriven=\"1\" ScheduleMode=\"1\" Manual=\"1\" Active=\"0\"/></hlzv:TimeInfo></hlzv:Branch>"
        "<hlzv:Branch Id=\"b\"><hlzv:BranchText>Build</hlzv:BranchText>"
        "<hlzv:TimeInfo Start=\"2024-01-10T09:00:00\" End=\"2024-01-10T16:00:00\"><hlzv:Task DurationFormat=\"7\" "
        "Duration=\"PT7H0M0S\"><hlzv:Predecessors>"
        "<hlzv:TaskRelation Predecessor=\"a\" Type=\"3\" LagFormat=\"7\" LinkLag=\"PT1H30M0S\"/>"
        "</hlzv:Predecessors></hlzv:Task></hlzv:TimeInfo></hlzv:Branch>"
        "<hlzv:Branch Id=\"c\"><hlzv:BranchText>Test</hlzv:BranchText>"
        "<hlzv:TimeInfo Start=\"2024-01-11T09:00:00\" End=\"2024-01-11T09:00:00\"><hlzv:Task DurationFormat=\"7\" "
        "Duration=\"PT0H0M0S\"><hlzv:Predecessors>"
        "<hlzv:TaskRelation Predecessor=\"b\" LagFormat=\"19\" LinkLag=\"25\"/>"
        "</hlzv:Predecessors></hlzv:Task></hlzv:TimeInfo></hlzv:Branch>"
        "</hlzv:Roots></hlzv:Plexmora>",
        "Plexmora XML Document");
    ASSERT_TRUE(result.document) << result.error.failureReason;
    auto again = reread(*result.document);
    ASSERT_TRUE(again.document) << again.error.failureReason;
    // The same checks run on the document as first read and as read again. A failure in the first
    // pass points to the reader, one in the second alone to the writer or to the way back.
    for (auto* document : {result.document.get(), again.document.get()}) {
        SCOPED_TRACE(document == result.document.get() ? "read" : "read again");
        // Design/3/5400 comes from PT1H30M0S: 3600 plus 1800 seconds. Build/1/25 shows that a link
        // without a Type gets 1, and that the plain number 25 is kept as it is, without turning it
        // into seconds.
        EXPECT_EQ(taskTable(*document),
                  "Design|2024-01-08T09:00:00|2024-01-09T16:00:00|PT14H00M00S|7|4|2024-01-08T09:00:00\n"
                  "Build|2024-01-10T09:00:00|2024-01-10T16:00:00|PT7H00M00S|7|0|-|Design/3/5400\n"
                  "Test|2024-01-11T09:00:00|2024-01-11T09:00:00|PT0H00M00S|7|0|-|Build/1/25\n");
        auto& design = *document->rootBranches()[0];
        auto task = taskOf(design);
        EXPECT_TRUE(task->hidden());
        EXPECT_EQ(task->contact(), "Ann");
        // The attribute holds a date without a time, which is read as midnight.
        EXPECT_EQ(date(task->createDate()), "2024-01-02T00:00:00");
        EXPECT_EQ(date(task->deadline()), "2024-02-01T16:00:00");
        EXPECT_EQ(task->cost(), 12.5);
        EXPECT_TRUE(task->effortDriven());
        EXPECT_EQ(task->schedulingMode(), 1);
        EXPECT_TRUE(task->manual());
        EXPECT_FALSE(task->active());
        EXPECT_EQ(design.startFormatResolution(), 5);
        // The lag format must travel with the link: without it the 25 could not be told from a lag
        // of 25 seconds.
        EXPECT_EQ(taskOf(*document->rootBranches()[2])->relations().front()->durationFormat(), 19);

        auto project = document->project();
        ASSERT_TRUE(project);
        EXPECT_EQ(project->workingTimePerDay(), 420);
        EXPECT_EQ(project->workingTimePerWeek(), 2100);
        EXPECT_EQ(project->workingDaysPerMonth(), 21);
        EXPECT_EQ(project->weekStartDay(), 0);
        EXPECT_EQ(timeToXMLTime(project->defaultStartTime()), "09:00:00");
        EXPECT_EQ(timeToXMLTime(project->defaultFinishTime()), "16:00:00");
        EXPECT_EQ(date(project->projectStartDate()), "2024-01-08T09:00:00");
        EXPECT_EQ(project->defaultDurationFormat(), 5);
        // The currency symbol stands on the Project element in the XML but is kept in the
        // document's style, not in the project node.
        EXPECT_EQ(document->style()->documentCurrencySymbols(), "EUR");
        // The first 23 characters hold the whole of day 0, 9 to 12 and 13 to 17, and reach the 4
        // of day 1. That 4 begins 480, the standard start at 8, so it shows that day 1 kept its
        // default hours.
        EXPECT_EQ(weekDays(*project).substr(0, 23), "0:540-720,780-1020, 1:4");
        // Day 4 was given as not working, so no interval follows its colon. With the standard
        // hours a 480 would stand there.
        EXPECT_NE(weekDays(*project).find(" 4: "), std::string::npos);
        // A period of three days off, and a working Saturday with its own hours.
        EXPECT_EQ(exceptions(*project), "2013-12-24: 2013-12-25: 2013-12-26: 2013-12-28:10-14 ");
    }

    // Adjacent equal days form one period, others one each.
    auto xml = QXPlexmoraExporter(*again.document).intermediateXMLDocument();
    EXPECT_EQ(xml.rootElement().attributeValue("Time"), "ProjectManagement");
    // The exporter writes its own namespace, NamespaceURI, whatever the input used, so the prefix
    // is bound to that here. The outer WeekDays is the list and the inner one an exception, hence
    // the name twice in the path.
    auto periods = xml.rootElement().nodesForXPath("//hlzv:Calendar/hlzv:WeekDays/hlzv:WeekDays/hlzv:TimePeriod",
                                                   {{"hlzv", NamespaceURI}});
    // Comes before the loop because an XPath query that fails gives no list to go through.
    ASSERT_TRUE(periods);
    std::string bounds;
    for (const auto& period : *periods)
        bounds += period.asElement().attributeValue("FromDate").value_or("") + "/" +
                  period.asElement().attributeValue("ToDate").value_or("") + " ";
    // The three stored days off are joined back into one period. The 28th stands alone: the 27th
    // is not an exception, and its hours differ as well.
    EXPECT_EQ(bounds, "2013-12-24T00:00:00/2013-12-26T00:00:00 2013-12-28T00:00:00/2013-12-28T00:00:00 ");
}

// Links that name no branch, point at the task itself or close a cycle are dropped with a warning; the rest of
// the file is read.
TEST_F(ProjectModelPart, BadLinksGiveWarnings) {
    // Builds a branch with a one-day task and a link for each id in predecessors. Type and lag are
    // left out, so a link that is accepted appears in the table as /1/0.
    auto branch = [](const char* id, const char* title, std::vector<const char*> predecessors) {
        std::string text = std::string("<hlzv:Branch Id=\"") + id + "\"><hlzv:BranchText>" + title +
                           "</hlzv:BranchText><hlzv:TimeInfo Start=\"2024-01-08T08:00:00\" End=\"2024-01-08T17:00:00\">"
                           "<hlzv:Task DurationFormat=\"7\" Duration=\"PT8H0M0S\"><hlzv:Predecessors>";
        for (auto predecessor : predecessors)
            text += std::string("<hlzv:TaskRelation Predecessor=\"") + predecessor + "\"/>";
        return text + "</hlzv:Predecessors></hlzv:Task></hlzv:TimeInfo></hlzv:Branch>";
    };
    // A names branch 3, which comes later in the text, so a link must also work when its
    // predecessor has not been read yet. The order matters for the cycle: the links of A and B are
    // accepted first, which makes the one from C to B the closing one.
    auto result = importtest::importText("<hlzv:Plexmora xmlns:hlzv=\"urn:x\" Time=\"ProjectManagement\"><hlzv:Roots>" +
                                             branch("1", "A", {"3"}) + branch("2", "B", {"1", "99"}) +
                                             branch("3", "C", {"2", "3"}) + branch("4", "D", {"3"}) +
                                             "</hlzv:Roots></hlzv:Plexmora>",
                                         "Plexmora XML Document");
    ASSERT_TRUE(result.document) << result.error.failureReason;
    // A waits for C, B for A; C's link from B would close the cycle and its link to itself is refused.
    auto table = taskTable(*result.document);
    EXPECT_NE(table.find("A|2024-01-08T08:00:00|2024-01-08T17:00:00|PT8H00M00S|7|0|-|C/1/0\n"), std::string::npos)
        << table;
    EXPECT_NE(table.find("B|2024-01-08T08:00:00|2024-01-08T17:00:00|PT8H00M00S|7|0|-|A/1/0\n"), std::string::npos)
        << table;
    // The line must end right after the constraint date, which shows that both links of C were
    // refused.
    EXPECT_NE(table.find("C|2024-01-08T08:00:00|2024-01-08T17:00:00|PT8H00M00S|7|0|-\n"), std::string::npos) << table;
    EXPECT_NE(table.find("D|2024-01-08T08:00:00|2024-01-08T17:00:00|PT8H00M00S|7|0|-|C/1/0\n"), std::string::npos)
        << table;
    // The warnings are expected in the order of the links: id 99 from B, then the cycle at C. The
    // third is counted, but its text is left open.
    auto warnings = warningTexts(*result.document);
    ASSERT_EQ(warnings.size(), 3u);
    EXPECT_NE(warnings[0].find("99"), std::string::npos);
    EXPECT_NE(warnings[1].find("cycle"), std::string::npos);
}

// Outside project management a task leaves the branch its dates and the branches after it are read.
TEST_F(ProjectModelPart, TasksOutsideProjectsKeepTheBranches) {
    // Without a Time attribute the document does no project management. The task element follows
    // the start date directly, so it also shows whether the reader finds its way on to branch B.
    auto result = importtest::importText(
        "<hlzv:Plexmora xmlns:hlzv=\"urn:x\"><hlzv:Roots><hlzv:Branch><hlzv:BranchText>A</hlzv:BranchText>"
        "<hlzv:TimeInfo Start=\"2024-01-08T08:00:00\"><hlzv:Task Duration=\"PT8H0M0S\"/></hlzv:TimeInfo></hlzv:Branch>"
        "<hlzv:Branch><hlzv:BranchText>B</hlzv:BranchText></hlzv:Branch></hlzv:Roots></hlzv:Plexmora>",
        "Plexmora XML Document");
    ASSERT_TRUE(result.document);
    EXPECT_EQ(importtest::outline(*result.document), "A\nB\n");
    EXPECT_EQ(date(result.document->rootBranches()[0]->beginDate()), "2024-01-08T08:00:00");
    // No task may be left behind on the branch, because taskOf and the tables would take it for a
    // real one.
    EXPECT_FALSE(result.document->rootBranches()[0]->storedTask());
}

// A period that spans millennia is cut instead of making millions of days.
TEST_F(ProjectModelPart, HugeExceptionPeriodIsCut) {
    // Without a limit the period would be expanded into one stored day for each date in it, since
    // exception days are kept singly.
    auto result = importtest::importText(
        "<hlzv:Plexmora xmlns:hlzv=\"urn:x\" Time=\"ProjectManagement\"><hlzv:Project><hlzv:Calendar><hlzv:WeekDays>"
        "<hlzv:WeekDays DayType=\"-1\" DayWorking=\"0\"><hlzv:TimePeriod FromDate=\"1000-01-01T00:00:00\" "
        "ToDate=\"2999-12-31T00:00:00\"/></hlzv:WeekDays></hlzv:WeekDays></hlzv:Calendar></hlzv:Project>"
        "<hlzv:Roots/></hlzv:Plexmora>",
        "Plexmora XML Document");
    ASSERT_TRUE(result.document);
    // The list is filled exactly up to the limit, not emptied or refused, and one warning reports
    // the cut for the whole period rather than one for each lost day.
    EXPECT_EQ(result.document->project()->days().size(),
              static_cast<size_t>(QXIntermediateProjectModelPart::MaximumPeriodDays));
    EXPECT_EQ(result.document->warnings().size(), 1u);
}

namespace {

// One line per task resource: name, type, address, label, rate and rate format.
std::string resourceTable(QXDocumentNode& document) {
    std::string table;
    // Name, address and label may be absent and then print as "-", which differs from an empty
    // text. The rate is rounded to hundredths, so 45.25 gives 4525 and small floating point errors
    // do not show.
    for (const auto& resource : document.taskResources())
        table += resource->name().value_or("-") + "|" + std::to_string(resource->type()) + "|" +
                 resource->address().value_or("-") + "|" + resource->materialLabel().value_or("-") + "|" +
                 std::to_string(static_cast<int64_t>(std::lround(resource->standardRate() * 100))) + "|" +
                 std::to_string(resource->standardRateFormat()) + "\n";
    return table;
}

// One line per assignment: branch, resource name, units in hundredths, work seconds and whether the branch
// refers to the resource.
std::string assignmentTable(QXDocumentNode& document) {
    std::string table;
    importtest::walk(document, [&](QXBranchNode& branch) {
        auto task = taskOf(branch);
        if (!task)
            return;
        // A task with three resources gives three lines, and one without assignments gives none.
        for (const auto& assignment : task->assignments()) {
            auto resource = assignment->taskResource();
            // Units of 0.5 print as 50. An assignment whose resource is gone prints "?" and
            // "noref"; the resource is tested before its id is used. The last column catches an
            // assignment that exists on the task while the branch does not know the resource.
            table += branch.title() + "|" + (resource ? resource->name().value_or("-") : std::string("?")) + "|" +
                     std::to_string(std::lround(assignment->units() * 100)) + "|" +
                     std::to_string(static_cast<int64_t>(assignment->workDuration())) + "|" +
                     (resource && branch.taskResourceForUID(resource->uniqueId()) ? "ref" : "noref") + "\n";
        }
    });
    return table;
}

} // namespace

// Task resources and the branches' assignments survive a write and a read, field by field; an entry of an
// unknown type ends the list with a warning, and a branch naming an unknown resource makes it.
TEST_F(ProjectModelPart, IntermediateXMLResourcesRoundTrip) {
    // Ann and Sand both have an address and a label although each type keeps just one of them.
    // They are followed by entries without a name, without a type and with a type that is not
    // known. Bob is named by the branch and not by the list.
    auto result = importtest::importText(
        "<hlzv:Plexmora xmlns:hlzv=\"urn:x\" Time=\"ProjectManagement\">"
        "<hlzv:TaskResources>"
        "<hlzv:Resource Name=\"Ann\" Type=\"1\" Email=\"ann@example.org\" MaterialLabel=\"kg\" StandardRate=\"45.25\" "
        "StandardRateFormat=\"2\"/>"
        "<hlzv:Resource Name=\"Sand\" Type=\"0\" Email=\"x@example.org\" MaterialLabel=\"t\" StandardRate=\"12\" "
        "StandardRateFormat=\"8\"/>"
        "<hlzv:Resource Type=\"1\"/>"
        "<hlzv:Resource Name=\"Untyped\"/>"
        "<hlzv:Resource Name=\"Strange\" Type=\"3\"/>"
        "<hlzv:Resource Name=\"After\" Type=\"1\"/>"
        "</hlzv:TaskResources>"
        "<hlzv:Project StartDate=\"2024-01-08T08:00:00\"/><hlzv:Roots>"
        "<hlzv:Branch Id=\"a\"><hlzv:BranchText>Dig</hlzv:BranchText>"
        "<hlzv:TimeInfo Start=\"2024-01-08T08:00:00\" End=\"2024-01-09T17:00:00\">"
        "<hlzv:Task DurationFormat=\"7\" Duration=\"PT16H0M0S\"/></hlzv:TimeInfo>"
        "<hlzv:Resources><hlzv:Resource Work=\"PT8H0M0S\" Units=\"0.5\">Ann</hlzv:Resource>"
        "<hlzv:Resource Units=\"3\">Sand</hlzv:Resource>"
        "<hlzv:Resource Units=\"1\">Bob</hlzv:Resource></hlzv:Resources></hlzv:Branch>"
        "</hlzv:Roots></hlzv:Plexmora>",
        "Plexmora XML Document");
    ASSERT_TRUE(result.document) << result.error.failureReason;
    auto& document = *result.document;
    // Type 1 keeps the address and drops the label, type 0 the other way round. Bob was made for
    // the branch and gets type 1. The text stops before Bob's rate format, which is why only the
    // front of the table is compared.
    const std::string resources = "Ann|1|ann@example.org|-|4525|2\n"
                                  "Sand|0|-|t|1200|8\n"
                                  "Bob|1|-|-|0|";
    EXPECT_EQ(resourceTable(document).substr(0, resources.size()), resources);
    // Ann, Sand and Bob. The entries without a name or a type add nothing, and After is not read
    // because the list ended at Strange.
    EXPECT_EQ(document.taskResources().size(), 3u);
    // The single warning belongs to the unknown type; the two incomplete entries are passed over
    // silently.
    EXPECT_EQ(warningTexts(document).size(), 1u);
    // PT8H0M0S gives 28800 seconds and units of 0.5 give 50. Sand's line is compared up to its
    // units, because its work is not in the input.
    const std::string assignments = "Dig|Ann|50|28800|ref\n"
                                    "Dig|Sand|300|";
    EXPECT_EQ(assignmentTable(document).substr(0, assignments.size()), assignments) << assignmentTable(document);
    ASSERT_EQ(taskOf(*document.rootBranches()[0])->assignments().size(), 3u);

    // After the first read the model holds accepted entries alone, so the second read has nothing
    // to warn about.
    auto again = reread(document);
    ASSERT_TRUE(again.document) << again.error.failureReason;
    EXPECT_EQ(resourceTable(*again.document), resourceTable(document));
    EXPECT_EQ(assignmentTable(*again.document), assignmentTable(document));
    EXPECT_TRUE(again.document->warnings().empty());
}

// Resources and assignments of Project XML files written by other programs, with the values in those files;
// they survive an export to Project XML and a read of it.
TEST_F(ProjectModelPart, ProjectXMLSamplesGiveTheirResourcesAndAssignments) {
    // As with the tasks, each text is searched as one unbroken run. Lines that do not stand next
    // to each other need a row of their own, so a file may appear more than once.
    struct Case {
        const char* file;
        const char* resources;   // lines of resourceTable that must appear
        const char* assignments; // lines of assignmentTable that must appear
    } cases[] = {
        {"mspdi/mpxj/sample.xml", "First Resource|1|-|-|1000|2\nSecond Resource|1|-|-|500|2\n",
         "Second Task|First Resource|50|720000|ref\nSecond Task|Second Resource|75|1080000|ref\n"},
        {"mspdi/mpxj/resource-type-project2016-mspdi.xml",
         "Material Resource 1|0|-|-|0|8\nMaterial Resource 2|0|-|-|0|8\n", ""},
        {"mspdi/mpxj/resource-type-project2016-mspdi.xml", "Work Resource 5|1|-|-|0|2\n", ""},
    };
    for (const auto& test : cases) {
        auto data = importtest::sharedData(test.file);
        if (data.length() == 0)
            GTEST_SKIP() << "shared samples not present";
        SCOPED_TRACE(test.file);
        auto result = importtest::importData(data, "XML Document");
        ASSERT_TRUE(result.document) << result.error.failureReason;
        // A rate of 1000 is 10.00 in hundredths. In the assignments, 720000 seconds are 200 hours
        // and 1080000 are 300, with units of one half and three quarters.
        EXPECT_NE(resourceTable(*result.document).find(test.resources), std::string::npos)
            << resourceTable(*result.document);
        EXPECT_NE(assignmentTable(*result.document).find(test.assignments), std::string::npos)
            << assignmentTable(*result.document);

        // Written as Project XML and read again, resources and assignments stay.
        auto exported = exportProjectXML(*result.document);
        ASSERT_TRUE(exported);
        auto again = importtest::importData(exported.XMLData(platform::XMLNodePrettyPrint), "MS Project XML Document");
        ASSERT_TRUE(again.document) << again.error.failureReason;
        // Whole tables are compared here, so resources and assignments outside the expected text
        // have to survive as well.
        EXPECT_EQ(resourceTable(*again.document), resourceTable(*result.document));
        EXPECT_EQ(assignmentTable(*again.document), assignmentTable(*result.document));
    }
}

// A resource on a calendar of its own (a night shift based on a calendar of its own) plans on that calendar's
// hours; a period that ends at midnight ends with the day instead of running backwards.
TEST_F(ProjectModelPart, ProjectXMLResourcesKeepTheirCalendars) {
    auto data = importtest::sharedData("mspdi/mpxj/sample.xml");
    if (data.length() == 0)
        GTEST_SKIP() << "shared samples not present";
    auto result = importtest::importData(data, "XML Document");
    ASSERT_TRUE(result.document) << result.error.failureReason;
    // Like weekDays, but for one day and with blanks between the intervals. The day is used
    // without a null check, so the calendar has to have it.
    auto hours = [](const std::shared_ptr<QXCalendarNode>& calendar, int day) {
        std::string text;
        for (const auto& time : calendar->defaultDay(day)->workingTimes())
            text += std::to_string(time->startSeconds() / 60) + "-" + std::to_string(time->endSeconds() / 60) + " ";
        return text;
    };
    // Both stay null when a resource is not found or has no calendar of its own. For night that is
    // a failure, for first it is allowed.
    std::shared_ptr<QXCalendarNode> night, first;
    for (const auto& resource : result.document->taskResources()) {
        if (resource->name() == "Second Resource")
            night = resource->calendar();
        if (resource->name() == "First Resource")
            first = resource->calendar();
    }
    // Must hold before hours is called, since hours goes straight through the pointer.
    ASSERT_TRUE(night);
    // Compares pointers: the resource must have a calendar node of its own and not share the
    // project's, or changing one would change the other.
    EXPECT_NE(night, result.document->project());
    // 1380 is 23:00 and 1439 is 23:59. The period ends at midnight, and read as minute 0 its end
    // would lie before its start.
    EXPECT_EQ(hours(night, 0), "1380-1439 ");
    // The shift runs over midnight and is stored by day: 0:00 to 3:00 and 4:00 to 8:00 finish the
    // night before, and 23:00 begins the next one. Day 0 has just the late part because no shift
    // precedes it.
    EXPECT_EQ(hours(night, 1), "0-180 240-480 1380-1439 ");
    EXPECT_EQ(hours(night, 6), "");
    // The other resource's calendar adds nothing to the project's: it plans on the project's hours.
    EXPECT_EQ(hours(first ? first : result.document->project(), 1), "480-720 780-1020 ");
    // Reading the night shift must not have changed the project's own hours.
    EXPECT_EQ(hours(result.document->project(), 1), "480-720 780-1020 ");
}

namespace {

// Asks for the colours with no default to fall back on, so "-" means that the branch style holds
// no value. A built-in default colour would otherwise look like one that had been read.
std::string barColours(QXDocumentNode& document) {
    std::string text;
    importtest::walk(document, [&](QXBranchNode& branch) {
        auto style = branch.style();
        auto fill =
            style ? style->colorValueForAttributeDefaults("task.standard.fillcolor1", std::nullopt) : std::nullopt;
        auto border =
            style ? style->colorValueForAttributeDefaults("task.standard.border.color", std::nullopt) : std::nullopt;
        text += branch.title() + ":" + (fill ? mapColorString(*fill) : "-") + "/" +
                (border ? mapColorString(*border) : "-") + " ";
    });
    return text;
}

} // namespace

// Task bar colours go to the branch style and come back through the intermediate XML and through Project XML;
// the format's default colours are left out of both.
TEST_F(ProjectModelPart, TaskBarColoursRoundTrip) {
    // Builds a branch with an eight-hour task. The colours text goes into the element unchanged,
    // so a case can also pass values that are not valid colours.
    auto task = [](const char* id, const char* title, const char* colours) {
        return std::string("<hlzv:Branch Id=\"") + id + "\"><hlzv:BranchText>" + title +
               "</hlzv:BranchText><hlzv:TimeInfo Start=\"2024-01-08T09:00:00\" End=\"2024-01-08T17:00:00\">"
               "<hlzv:Task DurationFormat=\"7\" Duration=\"PT8H0M0S\" " +
               colours + "/></hlzv:TimeInfo></hlzv:Branch>";
    };
    // Three cases: colours of the user's own, the format's defaults, and values that cannot be
    // read as colours.
    auto result = importtest::importText("<hlzv:Plexmora xmlns:hlzv=\"urn:x\" Time=\"ProjectManagement\"><hlzv:Roots>" +
                                             task("a", "Coloured", "FillColor=\"#112233\" BorderColor=\"#80445566\"") +
                                             task("b", "Defaults", "FillColor=\"#8e9ab4\" BorderColor=\"#224899\"") +
                                             task("c", "Plain", "FillColor=\"#12\" BorderColor=\"not a colour\"") +
                                             "</hlzv:Roots></hlzv:Plexmora>",
                                         "Plexmora XML Document");
    ASSERT_TRUE(result.document) << result.error.failureReason;
    // On reading, the default colours are stored like others; they are left out on writing. The
    // malformed values leave no trace in the style and do not stop the import.
    const std::string expected = "Coloured:#112233/#80445566 Defaults:#8e9ab4/#224899 Plain:-/- ";
    EXPECT_EQ(barColours(*result.document), expected);
    // The accessor and the attribute key used in barColours must lead to the same value.
    EXPECT_EQ(mapColorString(*result.document->rootBranches()[0]->style()->taskStandardFillColor()), "#112233");

    auto xml = QXPlexmoraExporter(*result.document).intermediateXMLDocument();
    // One attribute in the whole document: Defaults is left out because its colour equals the
    // default, and Plain has none.
    EXPECT_EQ(xml.rootElement().nodesForXPath("//hlzv:Task/@FillColor", {{"hlzv", NamespaceURI}})->size(), 1u);
    auto again = reread(*result.document);
    ASSERT_TRUE(again.document) << again.error.failureReason;
    // After the way through the XML, Defaults no longer holds colours of its own, so this text
    // differs from expected on purpose.
    EXPECT_EQ(barColours(*again.document), "Coloured:#112233/#80445566 Defaults:-/- Plain:-/- ");

    auto exported = exportProjectXML(*result.document);
    ASSERT_TRUE(exported);
    // The export goes to a file because xmllint reads it from there; the import below then takes
    // the same bytes.
    testsupport::TemporaryFolder folder;
    const std::string file = folder.file("colours.xml");
    ASSERT_TRUE(exported.XMLData(platform::XMLNodePrettyPrint).writeToFile(file));
    // The tool is optional. Without it this block is passed over, and the import further down
    // still tests the colours.
    if (testsupport::hasTool("xmllint")) {
        bool wellFormed = false;
        // The query matches by local-name, so no prefix has to be declared for the namespace of
        // Project XML.
        const auto fields = testsupport::commandOutput(
            "xmllint --nonet --xpath \"//*[local-name()='Task']/*[local-name()='ExtendedAttribute']/*[local-name()="
            "'Value']/text()\" " +
                testsupport::shellQuoted(file),
            &wellFormed);
        EXPECT_TRUE(wellFormed);
        // Exactly two values, fill before border, both from Coloured. A third line would mean that
        // a default colour had been written.
        EXPECT_EQ(fields, "#112233\n#80445566\n");
    }
    auto projectXML = importtest::importData(platform::Data::contentsOfFile(file), "MS Project XML Document");
    ASSERT_TRUE(projectXML.document) << projectXML.error.failureReason;
    // The same text as after the intermediate XML: both ways back must lose the default colours
    // and nothing else.
    EXPECT_EQ(barColours(*projectXML.document), "Coloured:#112233/#80445566 Defaults:-/- Plain:-/- ");

    // Custom text fields of other programs are not taken for colours.
    if (auto data = importtest::sharedData("mspdi/ganttproject/holidays.xml"); data.length() != 0) {
        auto sample = importtest::importData(data, "MS Project XML Document");
        ASSERT_TRUE(sample.document) << sample.error.failureReason;
        // mapColorString writes colours with a leading #, so one such sign would show that a
        // foreign field had been read as a colour.
        EXPECT_EQ(barColours(*sample.document).find('#'), std::string::npos);
    }
}
