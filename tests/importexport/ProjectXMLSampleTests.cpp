#include "ImportHelpers.h"

#include "importexport/QXIntermediateXML.h"
#include "importexport/QXProjectXMLReader.h"
#include "importexport/QXZVXMLDocumentImporter.h"

#include <gtest/gtest.h>

#include <algorithm>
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
            intermediate = std::string(
                static_cast<QXZVXMLDocumentImporter&>(*importer).intermediateXmlDoc().XMLData().view());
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
