#include "ImportHelpers.h"

#include "importexport/QXIntermediateXML.h"
#include "importexport/QXProjectXMLReader.h"
#include "importexport/QXZVXMLDocumentImporter.h"
#include "model/QXDocumentNode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <regex>
#include <filesystem>
#include <string_view>

// Every Project XML sample reads into the same intermediate XML, the same outline and the same plan as recorded in
// tests/data/project-xml: the reader may change how it works, never what it makes. Where a result differs, it is
// written to the temporary folder as "project-xml-<sample>.<kind>" for comparison.
namespace {

namespace fs = std::filesystem;

struct ProjectXMLSample {
    std::string name;
    fs::path path;
};

std::vector<ProjectXMLSample> samples() {
    std::vector<ProjectXMLSample> found{{"edge-cases", testsupport::fixturePath("project-xml/edge-cases.xml")}};
    for (const char* name : {"mpxj/sample", "mpxj/mspdirelations", "mpxj/mspdisplittask", "mpxj/baselines",
                             "mpxj/assignment-assignments-project2016-mspdi", "mpxj/PredecessorCalendar",
                             "mpxj/calendar-calendars-project2016-mspdi",
                             "mpxj/calendar-recurring-exceptions-project2016-mspdi",
                             "mpxj/resource-type-project2016-mspdi", "mpxj/task-textvalues-project2016-mspdi",
                             "ganttproject/holidays", "ganttproject/issue1520"}) {
        auto path = testsupport::sharedDataPath(std::string("mspdi/") + name + ".xml");
        if (!path.empty() && fs::exists(path))
            found.push_back({fs::path(name).filename().string(), path});
    }
    return found;
}

// The lines in order, then the messages sorted: the planner reports conflicts in no fixed order.
std::string comparable(std::string_view text) {
    std::string lines;
    std::vector<std::string> messages;
    for (size_t start = 0; start < text.size();) {
        const size_t end = std::min(text.find('\n', start), text.size());
        const std::string line(text.substr(start, end - start));
        if (line.starts_with("warning: ") || line.starts_with("plexmora: "))
            messages.push_back(line);
        else
            lines += line + "\n";
        start = end + 1;
    }
    std::sort(messages.begin(), messages.end());
    for (const auto& message : messages)
        lines += message + "\n";
    return lines;
}

void expectRecorded(const std::string& sample, const std::string& kind, const std::string& actual) {
    const auto recorded = platform::Data::contentsOfFile(testsupport::fixturePath("project-xml/" + sample + "." + kind));
    if (comparable(recorded.view()) == comparable(actual))
        return;
    const auto written = fs::temp_directory_path() / ("project-xml-" + sample + "." + kind);
    platform::Data(actual).writeToFile(written.string());
    ADD_FAILURE() << sample << "." << kind << " differs from what was recorded; see " << written.string();
}

// The intermediate XML of a file, read from its whole tree.
platform::XMLDocument wholeIntermediateXML(const platform::Data& data) {
    platform::Error error;
    auto intermediate =
        QXProjectXMLReader::intermediateXML(QXZVXMLDocumentImporter::parseSourceXML(data, false, &error), &error);
    EXPECT_TRUE(intermediate) << error.failureReason;
    return intermediate;
}

// The document's "contents.xml" with its identifiers numbered in order of appearance and its modification time
// blanked: each import makes new identifiers and stamps its own time (two imports may straddle a second).
std::string contentsWithNumberedIdentifiers(const QXDocumentNode& document) {
    static const std::regex modified(" modified=\"[^\"]*\"");
    const std::string text = std::regex_replace(std::string(document.contentsData().view()), modified, " modified=\"\"",
                                                std::regex_constants::format_first_only);
    static const std::regex identifier("\\{[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}\\}");
    std::map<std::string, size_t> numbers;
    std::string result;
    auto last = text.cbegin();
    for (std::sregex_iterator at(text.begin(), text.end(), identifier), end; at != end; ++at) {
        result.append(last, (*at)[0].first);
        const auto number = numbers.try_emplace(at->str(), numbers.size()).first->second;
        result += "{" + std::to_string(number) + "}";
        last = (*at)[0].second;
    }
    result.append(last, text.cend());
    return result;
}

// The program's output for the sample, run where the sample lies so that its messages name it alone.
std::string programOutput(const fs::path& path, const std::string& option) {
    return testsupport::commandOutput("cd " + testsupport::shellQuoted(path.parent_path().string()) + " && " +
                                      std::string(PLEXMORA_PROGRAM) + " " +
                                      testsupport::shellQuoted(path.filename().string()) + " " + option + " 2>&1");
}

} // namespace

TEST(ProjectXMLImport, SamplesReadAsRecorded) {
    registerImporters();
    for (const auto& sample : samples()) {
        SCOPED_TRACE(sample.path.string());
        const auto data = platform::Data::contentsOfFile(sample.path.string());
        platform::Error error;
        auto importer = QXDocumentImporter::importerWithDocumentData(data, "MS Project XML Document", &error);
        std::string intermediate = "(refused) " + error.failureReason;
        if (importer)
            intermediate = std::string(wholeIntermediateXML(data).XMLData().view());
        expectRecorded(sample.name, "intermediate.xml", intermediate);
        expectRecorded(sample.name, "outline", programOutput(sample.path, "--outline"));
        expectRecorded(sample.name, "schedule", programOutput(sample.path, "--schedule"));
    }
}

// A source handed over whole is freed task by task as it is read; one that its caller still holds is left as it
// is. Both read into the same intermediate XML.
TEST(ProjectXMLImport, ASourceStillHeldIsLeftWhole) {
    for (const auto& sample : samples()) {
        SCOPED_TRACE(sample.path.string());
        const auto data = platform::Data::contentsOfFile(sample.path.string());
        auto source = platform::XMLDocument::withData(data);
        ASSERT_TRUE(source);
        const std::string before = source.XMLData().string();
        platform::Error error;
        const auto fromHeld = QXProjectXMLReader::intermediateXML(source, &error);
        ASSERT_TRUE(fromHeld) << error.failureReason;
        EXPECT_EQ(source.XMLData().string(), before);
        const auto fromHandedOver = QXProjectXMLReader::intermediateXML(std::move(source), &error);
        ASSERT_TRUE(fromHandedOver) << error.failureReason;
        EXPECT_EQ(fromHandedOver.XMLData().string(), fromHeld.XMLData().string());
    }
}

// The registry's importer reads the file twice, handing the branches over one at a time in the order of the
// outline; the document it makes is the one that reading the whole intermediate XML makes: the same outline,
// tasks, links, resources and calendars in "contents.xml". The generated file has tasks that come earlier in
// the file than in the outline (a task without a level inside another's subtasks), a level that jumps, a blank
// row, two lists of tasks, links forwards and backwards, and assignments and resources after the tasks.
TEST(ProjectXMLImport, BranchesHandedOverOneAtATimeMakeTheDocumentOfTheWholeTree) {
    registerImporters();
    const std::string generated = R"(<?xml version="1.0" encoding="UTF-8"?>
<Project xmlns="http://schemas.microsoft.com/project"><Name>Generated</Name>
<StartDate>2026-03-02T08:00:00</StartDate><CalendarUID>1</CalendarUID>
<Calendars><Calendar><UID>1</UID><Name>Standard</Name><IsBaseCalendar>1</IsBaseCalendar></Calendar></Calendars>
<Tasks>
<Task><UID>1</UID><Name>Phase</Name><OutlineLevel>1</OutlineLevel><Start>2026-03-02T08:00:00</Start><Finish>2026-03-06T17:00:00</Finish></Task>
<Task><UID>2</UID><Name>Loose</Name><Start>2026-03-02T08:00:00</Start><Finish>2026-03-02T17:00:00</Finish>
  <PredecessorLink><PredecessorUID>4</PredecessorUID><Type>1</Type></PredecessorLink></Task>
<Task><UID>3</UID><Name>Step one</Name><OutlineLevel>2</OutlineLevel><Start>2026-03-02T08:00:00</Start><Finish>2026-03-02T17:00:00</Finish><Duration>PT8H0M0S</Duration><Notes>First</Notes></Task>
<Task><UID>9</UID><Name>Blank</Name><OutlineLevel>2</OutlineLevel><IsNull>1</IsNull></Task>
<Task><UID>4</UID><Name>Step two</Name><OutlineLevel>2</OutlineLevel><Start>2026-03-03T08:00:00</Start><Finish>2026-03-03T17:00:00</Finish>
  <PredecessorLink><PredecessorUID>3</PredecessorUID><Type>1</Type><LinkLag>4800</LinkLag><LagFormat>7</LagFormat></PredecessorLink></Task>
<Task><UID>5</UID><Name>Too deep</Name><OutlineLevel>4</OutlineLevel></Task>
<Task><UID>6</UID><Name>Detail</Name><OutlineLevel>3</OutlineLevel><Start>2026-03-03T08:00:00</Start><Finish>2026-03-03T12:00:00</Finish></Task>
<Task><UID>7</UID><Name>Also loose</Name></Task>
</Tasks>
<Tasks>
<Task><UID>8</UID><Name>Second list</Name><OutlineLevel>1</OutlineLevel><Start>2026-03-09T08:00:00</Start><Finish>2026-03-09T17:00:00</Finish>
  <PredecessorLink><PredecessorUID>1</PredecessorUID><Type>1</Type></PredecessorLink></Task>
<Task><UID>10</UID><Name>Under second</Name><OutlineLevel>2</OutlineLevel><Start>2026-03-09T08:00:00</Start><Finish>2026-03-09T17:00:00</Finish></Task>
</Tasks>
<Resources><Resource><UID>1</UID><Name>Ann</Name></Resource><Resource><UID>2</UID><Name>Bob</Name></Resource></Resources>
<Assignments>
<Assignment><UID>1</UID><TaskUID>3</TaskUID><ResourceUID>1</ResourceUID><Units>0.5</Units><Work>PT4H0M0S</Work></Assignment>
<Assignment><UID>2</UID><TaskUID>4</TaskUID><ResourceUID>2</ResourceUID></Assignment>
<Assignment><UID>3</UID><TaskUID>10</TaskUID><ResourceUID>-65535</ResourceUID></Assignment>
</Assignments></Project>)";
    std::vector<std::pair<std::string, platform::Data>> files{{"generated", platform::Data(generated)}};
    for (const auto& sample : samples())
        files.emplace_back(sample.name, platform::Data::contentsOfFile(sample.path.string()));
    for (const auto& [name, data] : files) {
        SCOPED_TRACE(name);
        auto streamed = importtest::importData(data, "MS Project XML Document");
        if (!streamed.document) {
            EXPECT_NE(name, "generated") << streamed.error.failureReason;
            continue; // refused, as recorded
        }
        auto whole = importtest::importData(wholeIntermediateXML(data).XMLData(), QXFormatZVXML);
        ASSERT_TRUE(whole.document) << whole.error.failureReason;
        EXPECT_EQ(contentsWithNumberedIdentifiers(*streamed.document), contentsWithNumberedIdentifiers(*whole.document));
        if (name == "generated") {
            EXPECT_EQ(importtest::outline(*streamed.document),
                      "Phase\n  Step one\n  Step two\n    Detail\nLoose\nAlso loose\nSecond list\n  Under second\n");
        }
    }
}

// The planner's repairs are reported in outline order, by the task each link leads into and that task's links in
// their order, whatever identifiers the import gave the tasks; each run gives them new ones.
TEST(ProjectXMLImport, ScheduleWarningsFollowTheOutline) {
    const auto path = testsupport::fixturePath("project-xml/edge-cases.xml");
    const std::string expected =
        "warning: Summary task \"Design\" was linked to its own subtask \"Review\"; the link was removed\n"
        "warning: Summary task \"Phase & one\" was linked to its own subtask \"Review\"; the link was removed\n"
        "warning: Summary task \"Second phase\" was linked to its own subtask \"Child <b>\"; the link was removed\n";
    for (int run = 0; run < 4; ++run) {
        const std::string output = programOutput(path, "--schedule");
        std::string warnings;
        for (size_t start = 0; start < output.size();) {
            const size_t end = std::min(output.find('\n', start), output.size());
            if (output.compare(start, 9, "warning: ") == 0)
                warnings += output.substr(start, end - start) + "\n";
            start = end + 1;
        }
        EXPECT_EQ(warnings, expected) << "run " << run;
    }
}

// The project's calendar is the one its CalendarUID names; a file that names none, or one it does not have, gets
// its first base calendar. The fixture lists a derived calendar first, a seven-day calendar next and last the
// project's own five-day week: five days of work from a Friday end on the Thursday only on the latter.
TEST(ProjectXMLImport, ProjectCalendarIsTheOneTheProjectNames) {
    registerImporters();
    const auto fixture = platform::Data::contentsOfFile(testsupport::fixturePath("project-xml/project-calendar.xml"));
    const std::string named = "<CalendarUID>2</CalendarUID>";
    const struct {
        const char* calendarUID; // the element in place of the fixture's, or none
        const char* calendar;
        const char* finish;
    } cases[] = {
        {"<CalendarUID>2</CalendarUID>", "Standard", "2026-03-12 17:00"},
        {"<CalendarUID>1</CalendarUID>", "Seven days", "2026-03-10 17:00"},
        {"", "Seven days", "2026-03-10 17:00"},
        {"<CalendarUID>9</CalendarUID>", "Seven days", "2026-03-10 17:00"},
    };
    testsupport::TemporaryFolder folder;
    for (const auto& test : cases) {
        SCOPED_TRACE(test.calendarUID);
        std::string text(fixture.view());
        text.replace(text.find(named), named.size(), test.calendarUID);
        const auto path = folder.path() / "project.xml";
        ASSERT_TRUE(platform::Data(text).writeToFile(path.string()));

        auto importer = QXDocumentImporter::importerWithDocumentData(platform::Data(text), "MS Project XML Document",
                                                                     nullptr);
        ASSERT_TRUE(importer);
        const auto calendars =
            static_cast<QXZVXMLDocumentImporter&>(*importer).intermediateXmlDoc().rootElement().nodesForXPath(
                "/hlzv:Plexmora/hlzv:Project/hlzv:Calendar/@Name", {{"hlzv", QXIntermediateXML::NamespaceURI}});
        ASSERT_TRUE(calendars && calendars->size() == 1);
        EXPECT_EQ(calendars->front().stringValue(), test.calendar);

        const std::string schedule = programOutput(path, "--schedule");
        EXPECT_NE(schedule.find(std::string("\t") + test.finish + "\t"), std::string::npos) << schedule;
    }
}
