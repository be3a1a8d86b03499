/*
 * Checks how Project XML becomes a mind map with tasks, links, resources and calendars, and how it
 * is written back. Most tests take sample files or XML built in place, turn them into intermediate
 * XML or a finished document, and compare strings flattened from the result with expected ones.
 * The helpers at the top supply that path: intermediateOf parses and transforms, select and values
 * query the result, and exportProjectXML runs the opposite style sheet. Tests that read shared
 * samples skip themselves when a sample is absent, while those that build their own XML run
 * regardless. The last test drives the standalone importer step by step and damages its
 * intermediate XML before a document is generated.
 */
#include "ImportHelpers.h"

#include "importexport/QXIntermediateXML.h"
#include "importexport/QXProjectXMLReader.h"
#include "importexport/QXXMLDocumentImporter.h"
#include "project/QXProjectModelGlue.h"
#include "project/QXTaskNode.h"
#include "importexport/QXZVXMLDocumentImporter.h"
#include "platform/foundation/Bundle.h"
#include "platform/xml/XSLTStylesheet.h"

#include <gtest/gtest.h>

#include <functional>

// The project model reads tasks, links, resources and calendars from the intermediate XML; these tests check
// what the Project XML style sheets put there, and what the map keeps of it.
namespace {

// XPath 1.0 matches an unprefixed element name only against elements in no namespace, so every
// query for intermediate elements needs the hlzv prefix bound here, even though a file may declare
// the same namespace as its default.
const std::map<std::string, std::string> projectXMLNamespaces = {{"hlzv", QXIntermediateXML::NamespaceURI},
                                                       {"p", "http://schemas.microsoft.com/project"}};

// The whole intermediate XML of a file the registry's importer accepts (which itself hands the branches over
// one at a time and keeps the intermediate XML without them).
platform::XMLDocument intermediateOf(const platform::Data& data) {
    // The lookup by type name below depends on the registered importers, so registration comes
    // first; a test that calls this helper need not do it itself.
    registerImporters();
    platform::Error error;
    // The importer found here serves as a check that the registry accepts the data under this type
    // name; the XML returned below is produced separately from the same bytes.
    auto importer = QXDocumentImporter::importerWithDocumentData(data, "MS Project XML Document", &error);
    EXPECT_TRUE(importer) << error.failureReason << error.description;
    // An EXPECT records the failure and carries on, and ASSERT cannot be used in a function that
    // returns a value, hence the explicit return of an empty document.
    if (!importer)
        return {};
    // Parsing runs first, as the inner call, and its result goes straight into the transformation.
    // Both steps report into the same error, so the message below covers a failure of either.
    auto intermediate =
        QXProjectXMLReader::intermediateXML(QXZVXMLDocumentImporter::parseSourceXML(data, false, &error), &error);
    EXPECT_TRUE(intermediate) << error.failureReason;
    return intermediate;
}

std::vector<platform::XMLNode> select(const platform::XMLNode& node, const std::string& xpath) {
    // A query that yields no value is turned into an empty list, so callers can loop over the
    // result without a check. Code that calls front() on it must know that the query matches.
    return node.nodesForXPath(xpath, projectXMLNamespaces).value_or(std::vector<platform::XMLNode>{});
}

// Joins the string values of the matches with a bar, in the order the query returns them: two
// branch texts Task 1 and Task 2 give "Task 1|Task 2", and no match gives an empty string. The
// order of the nodes is therefore part of each comparison.
std::string values(const platform::XMLNode& node, const std::string& xpath) {
    std::string text;
    for (const auto& found : select(node, xpath))
        text += (text.empty() ? "" : "|") + found.stringValue();
    return text;
}

platform::XMLDocument exportProjectXML(const platform::XMLDocument& intermediate) {
    // The sheet is read from the exporters folder of the main bundle, so the test program has to
    // be run with its resources in place.
    auto sheet = platform::XSLTStylesheet::withContentsOfFile(
        platform::Bundle::main().pathForResource("Project XML", "xsl", "exporters"));
    EXPECT_TRUE(sheet);
    return sheet.transform(intermediate);
}

} // namespace

// Each sample is imported twice: through the registry for the document, its icon and its branch
// count, and through intermediateOf for the details that are compared as text.
TEST(ProjectXMLImport, SampleFiles) {
    struct Case {
        const char* file;
        size_t branches;
        // An empty string here means the names are not compared. Empty relations or resources, in
        // contrast, are expectations of their own: the file must yield none.
        const char* names;     // task names in document order
        const char* relations; // Predecessor/Type/LinkLag of every link
        const char* resources; // Name:Type of every task resource
        size_t exceptionPeriods;
    } cases[] = {
        {"mspdi/mpxj/mspdirelations.xml", 5, "Task 1|Task 2|Task 3|Task 4|Task 5",
         "1/1/PT0H00M00S|2/3/PT8H00M00S|3/0/PT0H00M00S|4/2/PT0H00M00S", "", 0},
        {"mspdi/mpxj/assignment-assignments-project2016-mspdi.xml", 3, "", "", "Resource 1:1|Resource 2:1|Resource 3:1",
         0},
        // Cost and material resources are both material resources here; work resources keep type 1.
        {"mspdi/mpxj/resource-type-project2016-mspdi.xml", 0, "", "",
         "Cost Resource 1:0|Cost Resource 2:0|Cost Resource 3:0|Cost Resource 4:0|Cost Resource 5:0|"
         "Material Resource 1:0|Material Resource 2:0|Material Resource 3:0|Material Resource 4:0|"
         "Material Resource 5:0|Work Resource 1:1|Work Resource 2:1|Work Resource 3:1|Work Resource 4:1|"
         "Work Resource 5:1",
         0},
        // Lags in tenths of minutes become durations, a negative lag too.
        {"mspdi/mpxj/sample.xml", 19, "",
         "9/1/PT0H00M00S|11/1/PT8H00M00S|13/1/PT-8H-00M-00S|15/3/PT0H00M00S|17/0/PT0H00M00S|20/2/PT0H00M00S",
         "First Resource:1|Second Resource:1", 0},
        // Exception days of the older form (day type 0) and of the newer one (exceptions, listed twice in the file).
        {"mspdi/ganttproject/holidays.xml", 1, "", "", "Unassigned:0", 3},
        {"mspdi/mpxj/calendar-recurring-exceptions-project2016-mspdi.xml", 0, "", "", "", 27},
    };
    for (const auto& test : cases) {
        auto data = importtest::sharedData(test.file);
        // GTEST_SKIP returns from the whole test, so the first absent sample also ends the cases
        // after it.
        if (data.length() == 0)
            GTEST_SKIP() << "shared samples not present";
        SCOPED_TRACE(test.file);
        // The general type name leaves the choice of format to the importer; the icon checked
        // below shows that the Project format was the one chosen.
        auto result = importtest::importData(data, "XML Document");
        ASSERT_TRUE(result.document) << result.error.failureReason;
        EXPECT_EQ(result.importerIcon, "i_msproject");
        EXPECT_EQ(importtest::branchCount(*result.document), test.branches);
        auto xml = intermediateOf(data);
        if (*test.names) {
            EXPECT_EQ(values(xml, "//hlzv:Branch/hlzv:BranchText"), test.names);
        }
        std::string relations;
        // A link with Predecessor 2, Type 3 and LinkLag PT8H00M00S adds "2/3/PT8H00M00S". A
        // missing attribute leaves its place empty but keeps the slashes, so it shows up as a
        // difference instead of shifting the other parts.
        for (const auto& relation : select(xml, "//hlzv:TaskRelation")) {
            auto element = relation.asElement();
            relations += (relations.empty() ? "" : "|") + element.attributeValue("Predecessor").value_or("") + "/" +
                         element.attributeValue("Type").value_or("") + "/" +
                         element.attributeValue("LinkLag").value_or("");
        }
        EXPECT_EQ(relations, test.relations);
        std::string resources;
        for (const auto& resource : select(xml, "/hlzv:Plexmora/hlzv:TaskResources/hlzv:Resource")) {
            auto element = resource.asElement();
            resources += (resources.empty() ? "" : "|") + element.attributeValue("Name").value_or("") + ":" +
                         element.attributeValue("Type").value_or("");
        }
        EXPECT_EQ(resources, test.resources);
        // The star accepts any element name, but only directly below WeekDays; the day type -1 is
        // what marks an exception period here, as opposed to an ordinary day of the week.
        EXPECT_EQ(select(xml, "/hlzv:Plexmora/hlzv:Project/hlzv:Calendar/hlzv:WeekDays/*[@DayType = '-1']").size(),
                  test.exceptionPeriods);
    }
}

// Tasks nest below the nearest earlier task of a lower outline level, and show there only one level down; tasks of
// level 1 or without a level are the roots, and a blank (null) row is left out without taking the tasks below it.
TEST(ProjectXMLImport, OutlineLevelsNest) {
    struct Task {
        const char* name;
        // Kept as text so that cases can hold values that are no whole number, such as "x" and
        // "1.5".
        const char* level; // null: no OutlineLevel element
        bool null = false;
    };
    struct Case {
        std::vector<Task> tasks;
        // Expected nesting: a name followed by its subbranches in parentheses, siblings side by
        // side. In "A(C)", B of level 3 is missing because it lies two levels below A, while C of
        // level 2 shows. In "B(D)", A of level 2 has no task of level 1 before it to show under.
        const char* tree;
    } cases[] = {
        {{{"A", "1"}, {"B", "2"}, {"C", "3"}, {"D", "2"}, {"E", "1"}}, "A(B(C)D)E"},
        {{{"A", "1"}, {"B", "3"}, {"C", "2"}}, "A(C)"},
        {{{"A", "1"}, {"B", "2"}, {"C", "3"}, {"D", "1"}, {"E", "2"}}, "A(B(C))D(E)"},
        {{{"A", "1"}, {"X", "x"}, {"B", "2"}}, "A(B)"},
        {{{"A", "1"}, {"M", nullptr}, {"B", "2"}}, "A(B)M"},
        {{{"A", "1"}, {"N", "1", true}, {"B", "2"}, {"C", "1"}}, "A(B)C"},
        {{{"A", "1"}, {"B", "2"}, {"N", "2", true}, {"C", "3"}, {"D", "1"}}, "A(B(C))D"},
        // F nests below A without showing there, and B below F: A keeps an empty list of subbranches.
        {{{"A", "1"}, {"F", "1.5"}, {"B", "2"}}, "A()"},
        {{{"A", "2"}, {"B", "1"}, {"C", "3"}, {"D", "2"}}, "B(D)"},
    };
    // The lambda calls itself, which needs a declared type: a variable declared with auto cannot
    // be used in its own initializer. For the first case it writes A, opens a parenthesis for its
    // subbranches, returns "B(C)D" from the recursion, closes it and goes on to E.
    std::function<std::string(const platform::XMLNode&)> tree = [&](const platform::XMLNode& parent) {
        std::string text;
        // The relative path selects direct children only; a search at any depth would list nested
        // branches again at each level above them.
        for (const auto& branch : select(parent, "hlzv:Branch")) {
            text += values(branch, "hlzv:BranchText");
            // The parentheses depend on the SubBranches element being there, not on its having
            // content, which is how an empty list becomes "A()".
            if (auto subs = select(branch, "hlzv:SubBranches"); !subs.empty())
                text += "(" + tree(subs.front()) + ")";
        }
        return text;
    };
    for (const auto& test : cases) {
        // The file opens with a task of outline level 0 and UID 0 that stands for the project
        // itself. No expected tree contains it, so every case also checks that it does not become
        // a branch.
        std::string xml = "<Project xmlns=\"http://schemas.microsoft.com/project\"><Tasks><Task><UID>0</UID>"
                          "<Name>Project</Name><OutlineLevel>0</OutlineLevel></Task>";
        int uid = 0;
        for (const auto& task : test.tasks) {
            // The counter is raised before use, so the tasks get UIDs from 1 up and do not collide
            // with the project's 0. Names and levels go in unescaped and must be free of XML
            // markup characters.
            xml += "<Task><UID>" + std::to_string(++uid) + "</UID><Name>" + task.name + "</Name>";
            if (task.level)
                xml += std::string("<OutlineLevel>") + task.level + "</OutlineLevel>";
            if (task.null)
                xml += "<IsNull>1</IsNull>";
            xml += "</Task>";
        }
        xml += "</Tasks></Project>";
        SCOPED_TRACE(xml);
        auto intermediate = intermediateOf(platform::Data(std::string_view(xml)));
        auto roots = select(intermediate, "/hlzv:Plexmora/hlzv:Roots");
        // Exactly one Roots element must exist before front() is used; an empty document from a
        // failed import stops the test here.
        ASSERT_EQ(roots.size(), 1u);
        EXPECT_EQ(tree(roots.front()), test.tree);
    }
}

// An outline of 1,000 levels imports whole; one level more is refused with a clear error instead of nesting
// without end.
TEST(ProjectXMLImport, OutlineDepthIsBounded) {
    for (size_t depth : {size_t(1000), size_t(1001)}) {
        std::string xml = "<Project xmlns=\"http://schemas.microsoft.com/project\"><Tasks>";
        // Task n gets outline level n, so each task is the single child of the one before it and
        // the number of tasks equals the depth of the outline.
        for (size_t level = 1; level <= depth; ++level)
            xml += "<Task><UID>" + std::to_string(level) + "</UID><Name>Level " + std::to_string(level) +
                   "</Name><OutlineLevel>" + std::to_string(level) + "</OutlineLevel></Task>";
        xml += "</Tasks></Project>";
        auto result = importtest::importText(xml, "MS Project XML Document");
        if (depth == 1000) {
            ASSERT_TRUE(result.document) << result.error.failureReason;
            EXPECT_EQ(importtest::branchCount(*result.document), depth);
            // The count alone would also fit 1,000 branches side by side. Following the first
            // child down to a branch without children and finding the last title there proves the
            // chain.
            auto branch = result.document->rootBranches().front();
            while (!branch->branches().empty())
                branch = branch->branches().front();
            EXPECT_EQ(branch->title(), "Level 1000");
        } else {
            EXPECT_FALSE(result.document);
            EXPECT_EQ(result.error.failureReason, "The outline of the project is nested deeper than 1000 levels.");
        }
    }
}

// The same file is refused twice, since the message depends on the type name asked for: a specific
// one names that format, the general one lists the formats tried.
TEST(ProjectXMLImport, RefusesOtherRoots) {
    auto data = importtest::sharedData("mspdi/mpxj/PredecessorCalendar.xml");
    if (data.length() == 0)
        GTEST_SKIP() << "shared samples not present";
    auto result = importtest::importData(data, "MS Project XML Document");
    EXPECT_FALSE(result.document);
    EXPECT_EQ(result.error.failureReason,
              "The document's content does not correspond to the format of MS Project XML Document.");
    // Opened as XML of any kind, the message names every format that was tried.
    result = importtest::importData(data, "XML Document");
    EXPECT_FALSE(result.document);
    // The list is compared literally, so adding, renaming or reordering a format among those tried
    // changes this expectation.
    EXPECT_EQ(result.error.failureReason,
              "The document's content does not correspond to any of the formats tried: Plexmora XML Document, "
              "Visual Mind XML Document, OPML Document, MS Project XML Document, FreeMind Document.");
}

// Project XML written from the intermediate XML and read again keeps tasks, durations, links, constraints,
// calendars and resources.
TEST(ProjectXMLExport, RoundTripThroughTheStyleSheets) {
    // The comparison is between the intermediate XML before the export and after reading the
    // export again, not between the two Project files, which may differ in form.
    for (auto file : {"mspdi/mpxj/sample.xml", "mspdi/mpxj/mspdirelations.xml", "mspdi/ganttproject/holidays.xml",
                      "mspdi/mpxj/resource-type-project2016-mspdi.xml"}) {
        auto data = importtest::sharedData(file);
        if (data.length() == 0)
            GTEST_SKIP() << "shared samples not present";
        SCOPED_TRACE(file);
        auto first = intermediateOf(data);
        auto exported = exportProjectXML(first);
        ASSERT_TRUE(exported);
        // Both the name and the namespace of the root are checked, because a root called Project
        // in another namespace would be a different element to the import.
        EXPECT_EQ(exported.rootElement().name(), "Project");
        EXPECT_EQ(exported.rootElement().URI(), "http://schemas.microsoft.com/project");
        // Writing the export out as bytes sends it through the same acceptance check and parsing
        // as a file from disk. Pretty printing adds white space between elements, which must not
        // alter the values read back.
        auto second = intermediateOf(exported.XMLData(platform::XMLNodePrettyPrint));
        ASSERT_TRUE(second);
        // Each query is flattened to one string per side, so a lost, added, changed or reordered
        // value fails under the path printed with it. A query that finds nothing on both sides
        // passes, as for the resources of mspdirelations.xml; content outside these paths is not
        // compared.
        for (auto xpath : {"//hlzv:Branch/hlzv:BranchText",
                           "//hlzv:Branch/@Id",
                           "//hlzv:Branch/@PercentComplete",
                           "//hlzv:TimeInfo/@Start",
                           "//hlzv:TimeInfo/@End",
                           "//hlzv:Task/@Duration",
                           "//hlzv:Task/@DurationFormat",
                           "//hlzv:Task/@ConstraintType",
                           "//hlzv:Task/@ConstraintDate",
                           "//hlzv:Task/@Milestone",
                           "//hlzv:TaskRelation/@Predecessor",
                           "//hlzv:TaskRelation/@Type",
                           "//hlzv:TaskRelation/@LinkLag",
                           "//hlzv:TaskResources/hlzv:Resource/@Name",
                           "//hlzv:TaskResources/hlzv:Resource/@Type",
                           "//hlzv:Branch/hlzv:Resources/hlzv:Resource",
                           "//hlzv:Project/hlzv:Calendar//@DayType",
                           "//hlzv:Project/hlzv:Calendar//@FromTime",
                           "//hlzv:Project/hlzv:Calendar//@FromDate",
                           "//hlzv:Project/@StartDate",
                           "//hlzv:Project/@WorkingTimePerDay",
                           "count(//hlzv:SubBranches)"})
            EXPECT_EQ(values(second, xpath), values(first, xpath)) << xpath;
    }
}

// What the planner cannot keep is named: manually scheduled tasks (planned like all others here) and split tasks
// (kept whole); a file without either opens without a word.
TEST(ProjectXMLImport, ManualAndSplitTasksAreNamedInWarnings) {
    struct Case {
        const char* file;
        // The escapes are the UTF-8 bytes of curly quotation marks. A literal is broken off after
        // \x9C where the next letter is a hexadecimal digit, as in Finish, Duration or By hand,
        // because the escape would otherwise swallow that letter. Split and Start begin with no
        // such digit and can follow directly.
        std::vector<std::string> warnings;
    } cases[] = {
        {"mspdi/mpxj/mspdisplittask.xml",
         {"The tasks \xE2\x80\x9CSplit Task 1\xE2\x80\x9D and \xE2\x80\x9CSplit Task 2\xE2\x80\x9D are split into "
          "parts in the file; each is imported as one piece without its breaks."}},
        {"mspdi/mpxj/task-textvalues-project2016-mspdi.xml",
         {"The tasks \xE2\x80\x9CStart is text\xE2\x80\x9D, \xE2\x80\x9C"
          "Finish is text\xE2\x80\x9D and \xE2\x80\x9C"
          "Duration is text\xE2\x80\x9D are scheduled manually in the file; here every task is planned from its "
          "links and constraints."}},
        {"mspdi/mpxj/sample.xml", {}},
    };
    for (const auto& test : cases) {
        auto data = importtest::sharedData(test.file);
        if (data.length() == 0)
            GTEST_SKIP() << "shared samples not present";
        auto result = importtest::importData(data, "MS Project XML Document");
        ASSERT_TRUE(result.document) << test.file;
        // Collecting all messages and comparing the whole list catches a surplus warning as well
        // as a missing one; for sample.xml the list must be empty.
        std::vector<std::string> warnings;
        for (const auto& warning : result.document->warnings())
            warnings.push_back(warning->message());
        EXPECT_EQ(warnings, test.warnings) << test.file;
    }

    // The two tasks have the same dates and differ in the Manual element, so the warning must come
    // from that element. With one task concerned, the message takes the singular form, and Planned
    // must not appear in it.
    auto manual = importtest::importText(
        "<Project xmlns=\"http://schemas.microsoft.com/project\"><Tasks>"
        "<Task><UID>1</UID><Name>By hand</Name><OutlineLevel>1</OutlineLevel><Manual>1</Manual>"
        "<Start>2026-03-02T08:00:00</Start><Finish>2026-03-02T17:00:00</Finish></Task>"
        "<Task><UID>2</UID><Name>Planned</Name><OutlineLevel>1</OutlineLevel>"
        "<Start>2026-03-02T08:00:00</Start><Finish>2026-03-02T17:00:00</Finish></Task>"
        "</Tasks></Project>",
        "MS Project XML Document");
    ASSERT_TRUE(manual.document);
    // The exact count guards front() below and shows that all manual tasks share one warning
    // rather than getting one each.
    ASSERT_EQ(manual.document->warnings().size(), 1u);
    EXPECT_EQ(manual.document->warnings().front()->message(),
              "The task \xE2\x80\x9C"
              "By hand\xE2\x80\x9D is scheduled manually in the file; here every task is planned from its links "
              "and constraints.");
}

// The standalone reader makes the same map as the registry's importer, without what it does not read, and
// refuses what the registry's reader tolerates.
TEST(QXXMLDocumentImporter, ReadsProjectXMLAndRefusesWhatItDoesNotTolerate) {
    auto data = importtest::sharedData("mspdi/mpxj/mspdirelations.xml");
    if (data.length() == 0)
        GTEST_SKIP() << "shared samples not present";
    QXProjectModelGlue::install();
    platform::Error error;
    // An unfinished tag is not well-formed XML, so no importer is made at all. Data that can be
    // read but not accepted fails later, in generateDocumentNode.
    EXPECT_FALSE(QXXMLDocumentImporter::importerWithXMLDocumentData(platform::Data::fromString("<Project"), &error));
    EXPECT_FALSE(error.localizedDescription().empty());

    auto titles = [](QXDocumentNode& document) {
        std::string text;
        importtest::walk(document, [&](QXBranchNode& branch) { text += (text.empty() ? "" : "|") + branch.title(); });
        return text;
    };
    // The cast gives null for a branch without a task as well as for a stored task of another
    // type; both add nothing to the count.
    auto links = [](QXDocumentNode& document) {
        size_t count = 0;
        importtest::walk(document, [&](QXBranchNode& branch) {
            if (auto task = std::dynamic_pointer_cast<QXTaskNode>(branch.storedTask()))
                count += task->relations().size();
        });
        return count;
    };
    // The registry's import of the same bytes is the yardstick for titles and links further down.
    auto expected = importtest::importData(data, "XML Document");
    ASSERT_TRUE(expected.document);

    auto importer = QXXMLDocumentImporter::importerWithXMLDocumentData(data, &error);
    ASSERT_TRUE(importer) << error.localizedDescription();
    // Creating the importer prepares the intermediate XML but builds no document yet, which leaves
    // room to edit that XML first.
    EXPECT_FALSE(importer->documentNode());
    // Icons are not read.
    auto intermediate = importer->intermediateXmlDoc();
    // Every branch is given an icon, so that finding none in the document later shows they were
    // ignored. The edit has to reach the importer's own XML and must come before the document is
    // generated; the damages below work the same way.
    for (const auto& branch : select(intermediate, "//hlzv:Branch"))
        branch.asElement().setAttribute("Icons", "i_flag");
    auto document = importer->generateDocumentNode();
    ASSERT_TRUE(document) << importer->refusal();
    // After success the importer holds the very node it returned, not a second document.
    EXPECT_EQ(importer->documentNode(), document);
    EXPECT_EQ(importer->progress(), 1.0);
    EXPECT_EQ(document->timeScaleType(), QXDocumentNode::ProjectManagementTimeScale);
    EXPECT_EQ(titles(*document), titles(*expected.document));
    EXPECT_EQ(links(*document), links(*expected.document));
    // Fixing the number keeps the comparison above from passing with two empty results. The four
    // are the links listed for this file in the sample test: 1 to 2, 2 to 3, 3 to 4 and 4 to 5 in
    // its chain of predecessors.
    EXPECT_EQ(links(*expected.document), 4u);
    importtest::walk(*document, [](QXBranchNode& branch) { EXPECT_TRUE(branch.icons().empty()) << branch.title(); });

    // Each entry pairs a label for the trace with one edit that spoils otherwise acceptable
    // intermediate XML, so a refusal can be traced to that edit.
    struct Damage {
        const char* what;
        std::function<void(platform::XMLDocument&)> apply;
    } damages[] = {
        {"no Time", [](platform::XMLDocument& xml) { xml.rootElement().removeAttributeForName("Time"); }},
        {"a branch without text",
         [](platform::XMLDocument& xml) { select(xml, "//hlzv:Branch/hlzv:BranchText").front().detach(); }},
        {"a colour that is none",
         [](platform::XMLDocument& xml) {
             select(xml, "//hlzv:Branch/hlzv:BranchText").front().asElement().setAttribute("Color", "red");
         }},
        {"a date without time",
         [](platform::XMLDocument& xml) {
             // The condition on Start picks an element that already has a start, so the edit
             // replaces a full date and time with a bare date.
             select(xml, "//hlzv:TimeInfo[@Start]").front().asElement().setAttribute("Start", "2026-03-02");
         }},
        {"a link to a branch without task",
         [](platform::XMLDocument& xml) {
             // The value is copied out before anything is detached. In this file it is 1, so the
             // query below looks for the TimeInfo of the branch with Id 1. The branch itself
             // stays, and the link still leads to an existing branch, but to one without a task.
             auto predecessor = select(xml, "//hlzv:TaskRelation/@Predecessor").front().stringValue();
             for (auto timeInfo : select(xml, "//hlzv:Branch[@Id='" + predecessor + "']/hlzv:TimeInfo"))
                 timeInfo.detach();
         }},
    };
    for (const auto& damage : damages) {
        SCOPED_TRACE(damage.what);
        // A new importer for each damage keeps the edits from adding up. The data is intact, so
        // creating it must succeed, and the refusal can only come from generating the document.
        auto refused = QXXMLDocumentImporter::importerWithXMLDocumentData(data, &error);
        ASSERT_TRUE(refused);
        auto xml = refused->intermediateXmlDoc();
        damage.apply(xml);
        EXPECT_FALSE(refused->generateDocumentNode());
        // generateDocumentNode takes no error argument; its reason is read from refusal(), and the
        // importer must not keep a half-built document either.
        EXPECT_FALSE(refused->refusal().empty());
        EXPECT_FALSE(refused->documentNode());
    }
}
