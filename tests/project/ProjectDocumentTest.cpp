#include "../../apps/makeproject/ProjectDocument.h"
#include "ProjectTestSupport.h"
#include "project/QXTaskResourceNode.h"

#include "model/QXReferenceNode.h"
#include "platform/foundation/Bundle.h"
#include "support/TestSupport.h"
#include "utilities/HSZipArchive.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <regex>

namespace {

std::string contentsOf(const platform::Data& package) {
    auto archive = HSZipArchive::withData(package);
    EXPECT_TRUE(archive);
    auto data = archive ? archive->dataByPath("contents.xml") : std::nullopt;
    return data ? withoutSaveTime(data->string()) : std::string();
}

// Where two texts first differ, with some context, for readable failures.
std::string firstDifference(const std::string& a, const std::string& b) {
    size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i])
        ++i;
    const size_t from = i > 200 ? i - 200 : 0;
    return "\n  got: ..." + a.substr(from, 300) + "\n  not: ..." + b.substr(from, 300);
}

std::shared_ptr<QXDocumentNode> reopen(QXDocumentNode& document) {
    platform::Error error;
    auto data = document.zipData(&error);
    EXPECT_TRUE(data) << error.localizedDescription();
    auto opened = data ? QXDocumentNode::withZipData(*data, &error) : nullptr;
    EXPECT_TRUE(opened) << error.localizedDescription();
    return opened;
}

struct ProjectDocumentTest : ::testing::Test {
    ProjectDocumentTest() { QXProjectModelGlue::install(); }
    ~ProjectDocumentTest() override { platform::RunLoop::main().runUntilIdle(); }
};

} // namespace

TEST_F(ProjectDocumentTest, EveryKindOfTaskAndCalendarSurvivesARoundTrip) {
    auto document = projectexample::makeDocument();
    auto opened = reopen(*document);
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->timeScaleType(), QXDocumentNode::ProjectManagementTimeScale);

    const auto& before = document->allBranches();
    const auto& after = opened->allBranches();
    ASSERT_EQ(before.size(), after.size());
    for (size_t i = 0; i < before.size(); ++i) {
        auto* a = static_cast<QXTaskNode*>(before[i]->storedTask().get());
        auto* b = static_cast<QXTaskNode*>(after[i]->storedTask().get());
        ASSERT_TRUE(a && b) << before[i]->title();
        EXPECT_EQ(b->XMLElement().XMLString(), a->XMLElement().XMLString()) << before[i]->title();
        EXPECT_EQ(b->constraintType(), a->constraintType());
        EXPECT_EQ(b->durationSeconds(), a->durationSeconds());
        EXPECT_EQ(b->durationFormat(), a->durationFormat());
        EXPECT_EQ(b->cost(), a->cost());
        ASSERT_EQ(b->relations().size(), a->relations().size());
        for (size_t j = 0; j < a->relations().size(); ++j) {
            EXPECT_EQ(b->relations()[j]->linkType(), a->relations()[j]->linkType());
            EXPECT_EQ(b->relations()[j]->duration(), a->relations()[j]->duration());
            EXPECT_EQ(b->relations()[j]->predecessorTask()->storedId(),
                      a->relations()[j]->predecessorTask()->storedId());
        }
        EXPECT_EQ(b->successors().size(), a->successors().size());
    }
    EXPECT_EQ(static_cast<QXTaskNode*>(after[3]->storedTask().get())->cost(), 12345678.91);

    auto project = std::static_pointer_cast<QXProjectNode>(document->project());
    auto read = std::static_pointer_cast<QXProjectNode>(opened->project());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->XMLElement().XMLString(), project->XMLElement().XMLString());
    ASSERT_EQ(read->calendars().size(), 2u);
    EXPECT_EQ(read->calendars()[1]->days().size(), 2u);
    EXPECT_EQ(read->calendars()[0]->baseCalendar(), read);
    // The resource calendar works its extra Saturday.
    EXPECT_TRUE(read->calendars()[1]->isWorkingDay(projectexample::at(3, 14)));
    EXPECT_FALSE(read->isWorkingDay(projectexample::at(3, 14)));

    // Saved again, the document is the same text.
    EXPECT_EQ(contentsOf(*opened->zipData()), contentsOf(*document->zipData()));
}

TEST_F(ProjectDocumentTest, WrittenContentsValidateAgainstTheBundledSchema) {
    if (std::system("command -v xmllint >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "xmllint is not installed";
    testsupport::TemporaryFolder folder;
    auto document = projectexample::makeDocument();
    auto archive = HSZipArchive::withData(*document->zipData());
    ASSERT_TRUE(archive);
    archive->copyFilesToFolder(folder.path().string());
    auto project = std::static_pointer_cast<QXProjectNode>(document->project());
    ASSERT_TRUE(project->calendars()[0]->standaloneCalendarData().writeToFile(folder.file("calendar.xml"), true));
    const std::string schema = platform::Bundle::main().pathForResource("contents", "xsd", "XMLSchema");
    for (const char* part : {"contents.xml", "calendar.xml"}) {
        const std::string command =
            "xmllint --noout --nonet --schema '" + schema + "' '" + folder.file(part) + "' 2>/dev/null";
        EXPECT_EQ(std::system(command.c_str()), 0) << part;
    }
}

TEST_F(ProjectDocumentTest, ADocumentSavedBeforeOpensUnchanged) {
    const std::string contents =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<document uid=\"{D}\" version=\"1\" revision=\"1\" packed=\"0\"><timescale type=\"projectmanagement\"/>"
        "<branch uid=\"{B1}\" level=\"0\" export=\"1\"><title xml:space=\"preserve\">Plan</title>"
        "<task uid=\"{T1}\" start=\"Y2026/3/2 8:0:0\" startresolution=\"2\" end=\"Y2026/3/4 17:0:0\" "
        "endresolution=\"2\" duration=\"PT24H00M00S\" active=\"1\" hidden=\"0\" manual=\"0\" effortdriven=\"0\" "
        "constraint.type=\"0\" schedulingmode=\"0\" duration.format=\"7\" cost=\"0\" remainingcost=\"0\" "
        "actualcost=\"0\"><successors>{L1}</successors></task>"
        "<branch uid=\"{B2}\" level=\"1\" export=\"1\"><title xml:space=\"preserve\">Build</title>"
        "<task uid=\"{T2}\" start=\"Y2026/3/5 8:0:0\" startresolution=\"2\" end=\"Y2026/3/5 17:0:0\" "
        "endresolution=\"2\" duration=\"PT8H00M00S\" active=\"1\" hidden=\"0\" manual=\"0\" effortdriven=\"0\" "
        "constraint.type=\"4\" schedulingmode=\"0\" duration.format=\"7\" cost=\"0\" remainingcost=\"0\" "
        "actualcost=\"0\"><taskrelation uid=\"{L1}\" link.type=\"1\" lag.format=\"21\" "
        "predecessor.ref=\"{T1}\"/></task></branch></branch>"
        "<projectmanagement uid=\"{P}\" WeekStartDay=\"6\" WorkingTimePerDay=\"480\" WorkingTimePerWeek=\"2400\" "
        "WorkingDaysPerMonth=\"20\" ShowCriticalPath=\"0\" ScheduleFromStart=\"1\" DefaultDurationFormat=\"7\" "
        "DefaultSummaryDurationFormat=\"21\" defaultstarttime=\"08:00:00\" startdate=\"2026-03-02T08:00:00\" "
        "finishdate=\"2026-03-09T17:00:00\"><weekday daytype=\"0\"><workingtime starttime=\"08:00:00\" "
        "endtime=\"12:00:00\"/></weekday><weekday daytype=\"1\"/><weekday daytype=\"2\"/><weekday daytype=\"3\"/>"
        "<weekday daytype=\"4\"/><weekday daytype=\"5\"/><weekday daytype=\"6\"/>"
        "<exceptionday date=\"2026-03-06\" daytype=\"4\"/></projectmanagement></document>";
    HSZipArchive zip;
    zip.setDataForFilePath(platform::Data(std::string_view(contents)), "contents.xml");
    platform::Error error;
    auto document = QXDocumentNode::withZipData(zip.getZipData().take(), &error);
    ASSERT_TRUE(document) << error.localizedDescription();
    const std::string saved = contentsOf(*document->zipData());
    auto element = [](const std::string& text, const std::string& start, const std::string& end) {
        const size_t from = text.find(start);
        return from == std::string::npos ? std::string() : text.substr(from, text.find(end, from) + end.size() - from);
    };
    for (const char* task : {"<task uid=\"{T1}\"", "<task uid=\"{T2}\""})
        EXPECT_EQ(element(saved, task, "</task>"), element(contents, task, "</task>"));
    // The default finish time is written now as well.
    std::string project = element(contents, "<projectmanagement", "</projectmanagement>");
    project.insert(project.find(" startdate"), " defaultfinishtime=\"17:00:00\"");
    EXPECT_EQ(element(saved, "<projectmanagement", "</projectmanagement>"), project);
}

TEST_F(ProjectDocumentTest, TaskLinkAndCalendarEditsUndoToTheOriginalDocument) {
    auto document = projectexample::makeDocument();
    platform::RunLoop::main().runUntilIdle();
    auto* undo = document->undoManager();
    undo->removeAllActions();
    const auto& branches = document->allBranches();
    auto task = [&](size_t index) { return std::static_pointer_cast<QXTaskNode>(branches[index]->task()); };
    auto project = std::static_pointer_cast<QXProjectNode>(document->project());
    auto text = [&] { return contentsText(*document); };

    std::vector<std::pair<const char*, std::function<void()>>> edits = {
        {"start", [&] { task(3)->setBeginDate(projectexample::at(3, 10, 8)); }},
        {"finish", [&] { task(5)->setEndDate(projectexample::at(3, 27, 17)); }},
        {"duration", [&] { task(8)->setDuration(HSTimeSpanTask(16 * 3600.0)); }},
        {"milestone", [&] { task(2)->setMilestone(false); }},
        {"constraint", [&] { task(7)->setConstraintType(2); }},
        {"constraint date", [&] { task(7)->setConstraintDate(projectexample::at(3, 24), true); }},
        {"flags", [&] { task(6)->setSchedulingMode(1); }},
        {"cost", [&] { task(3)->setCost(0.1); }},
        {"contact", [&] { task(3)->setContact("Bo"); }},
        {"add link", [&] { task(8)->addPredecessorTask(task(3)); }},
        {"link type", [&] { task(5)->relations()[0]->setLinkType(QXTaskRelationNode::StartToStart); }},
        {"lag", [&] { task(5)->relations()[0]->setDuration(4 * 3600.0); }},
        {"remove link", [&] { task(6)->removeTaskRelation(task(6)->relations()[0]); }},
        {"exception day", [&] { project->addDayForDate(projectexample::at(3, 11)); }},
        {"week day", [&] { project->defaultDay(5)->addWorkingTime(9, 0, 12, 0); }},
        {"resource calendar", [&] { project->calendars()[1]->removeDate(projectexample::at(3, 20)); }},
        {"settings", [&] { project->setDefaultFinishTime(projectexample::at(1, 1, 16)); }},
        {"remove task", [&] { branches[6]->setTask(nullptr); }},
    };
    std::vector<std::string> states = {text()};
    for (const auto& [name, edit] : edits) {
        edit();
        platform::RunLoop::main().runUntilIdle();
        states.push_back(text());
        EXPECT_NE(states.back(), states[states.size() - 2]) << name;
    }
    for (size_t i = edits.size(); i > 0; --i) {
        undo->undo();
        // The engine plans the restored document on the next pass.
        platform::RunLoop::main().runUntilIdle();
        const std::string now = text();
        EXPECT_TRUE(now == states[i - 1]) << "undo of " << edits[i - 1].first << firstDifference(now, states[i - 1]);
    }
    for (size_t i = 1; i <= edits.size(); ++i) {
        undo->redo();
        platform::RunLoop::main().runUntilIdle();
        // A branch left without a task gets a fresh one from the engine's run, outside the undo history.
        if (std::string(edits[i - 1].first) == "remove task")
            continue;
        const std::string now = text();
        EXPECT_TRUE(now == states[i]) << "redo of " << edits[i - 1].first << firstDifference(now, states[i]);
    }
}

// A task that the planning run rolled up as a summary gets its own values back with the step that made it one.
TEST_F(ProjectDocumentTest, UndoGivesASummaryItsOwnScheduleBack) {
    struct Case {
        const char* name;
        std::function<void(QXDocumentNode&)> edit;
    };
    auto named = [](QXDocumentNode& document, const std::string& title) {
        for (const auto& branch : document.allBranches())
            if (branch->title() == title)
                return branch;
        ADD_FAILURE() << "no branch " << title;
        return std::shared_ptr<QXBranchNode>();
    };
    const std::vector<Case> cases = {
        {"Kick-off moved under Requirements",
         [&](QXDocumentNode& document) {
             auto kickoff = named(document, "Kick-off");
             kickoff->parentBranch()->removeBranch(kickoff);
             named(document, "Requirements")->insertBranchAtIndex(kickoff, -1);
         }},
        {"a sub-branch under the milestone Launch",
         [&](QXDocumentNode& document) {
             named(document, "Launch")->insertBranchAtIndex(std::make_shared<QXBranchNode>(), -1);
         }},
        {"two titled sub-branches under Launch, one step each",
         [&](QXDocumentNode& document) {
             for (const char* title : {"One", "Two"}) {
                 auto idea = std::make_shared<QXBranchNode>();
                 named(document, "Launch")->insertBranchAtIndex(idea, -1);
                 platform::RunLoop::main().runUntilIdle();
                 idea->setTitle(title);
                 platform::RunLoop::main().runUntilIdle();
             }
         }},
        {"Plan left without children",
         [&](QXDocumentNode& document) {
             auto plan = named(document, "Plan");
             for (const char* title : {"Kick-off", "Requirements"}) {
                 auto child = named(document, title);
                 plan->removeBranch(child);
                 plan->parentBranch()->insertBranchAtIndex(child, -1);
             }
         }},
    };
    for (const auto& [name, edit] : cases) {
        SCOPED_TRACE(name);
        auto document = projectexample::makeDocument();
        platform::RunLoop::main().runUntilIdle();
        auto* undo = document->undoManager();
        undo->removeAllActions();
        const std::string before = contentsText(*document);
        edit(*document);
        platform::RunLoop::main().runUntilIdle();
        const std::string after = contentsText(*document);
        ASSERT_NE(after, before);
        for (int steps = 0; undo->canUndo(); ++steps) {
            ASSERT_LT(steps, 5) << "undo never ends";
            undo->undo();
            platform::RunLoop::main().runUntilIdle();
        }
        std::string now = contentsText(*document);
        EXPECT_TRUE(now == before) << "undone" << firstDifference(now, before);
        for (int steps = 0; undo->canRedo(); ++steps) {
            ASSERT_LT(steps, 5) << "redo never ends";
            undo->redo();
            platform::RunLoop::main().runUntilIdle();
        }
        now = contentsText(*document);
        EXPECT_TRUE(now == after) << "redone" << firstDifference(now, after);
    }
}

TEST_F(ProjectDocumentTest, SwitchingTheTimeScaleIsUndoneWholeAndKeepsTheHistory) {
    QXProjectModelGlue::install();
    auto document = std::make_shared<QXDocumentNode>();
    auto undo = std::make_shared<platform::UndoManager>();
    document->setUndoManager(undo);
    auto branch = std::make_shared<QXBranchNode>();
    document->addRootBranch(branch);
    branch->setBeginDate(projectexample::at(3, 2));
    branch->setEndDate(projectexample::at(3, 6));
    platform::RunLoop::main().runUntilIdle();

    document->setTimeScaleType(QXDocumentNode::ProjectManagementTimeScale);
    EXPECT_TRUE(document->project());
    EXPECT_TRUE(undo->canUndo());
    platform::RunLoop::main().runUntilIdle();
    ASSERT_TRUE(branch->task());
    platform::RunLoop::main().runUntilIdle();
    // The engine made the branch's task as part of the switch: one step.
    undo->undo();
    EXPECT_EQ(document->timeScaleType(), 0);
    ASSERT_TRUE(branch->beginDate());
    EXPECT_EQ(branch->beginDate()->XMLDateString(), "2026-03-02");
    EXPECT_EQ(branch->endDate()->XMLDateString(), "2026-03-06");

    undo->redo();
    EXPECT_EQ(document->timeScaleType(), QXDocumentNode::ProjectManagementTimeScale);
    ASSERT_TRUE(branch->task());
    platform::RunLoop::main().runUntilIdle();

    // Leaving project management takes the tasks away; undo brings them back.
    auto task = branch->storedTask();
    document->setTimeScaleType(2);
    EXPECT_FALSE(branch->storedTask());
    EXPECT_FALSE(document->project());
    platform::RunLoop::main().runUntilIdle();
    undo->undo();
    EXPECT_EQ(document->timeScaleType(), QXDocumentNode::ProjectManagementTimeScale);
    EXPECT_EQ(branch->storedTask(), task);
}

TEST_F(ProjectDocumentTest, DeadLinksAreRemovedWithoutUndoAndLogged) {
    auto document = projectexample::makeDocument();
    const auto& branches = document->allBranches();
    auto review = std::static_pointer_cast<QXTaskNode>(branches[8]->task());
    const size_t links = review->relations().size();
    ASSERT_GE(links, 1u);
    // The predecessor's identifier no longer names a task.
    review->relations()[0]->predecessorTaskRef()->setTargetRef("task:{GONE}");
    platform::RunLoop::main().runUntilIdle();
    document->undoManager()->removeAllActions();
    testsupport::LogCapture log;
    document->updateTaskDependencies();
    EXPECT_EQ(review->relations().size(), links - 1);
    EXPECT_TRUE(log.contains("Dead relation"));
    // What the engine's run repairs afterwards can be undone; the dead link does not come back.
    while (document->undoManager()->canUndo())
        document->undoManager()->undo();
    EXPECT_EQ(review->relations().size(), links - 1);
    EXPECT_FALSE(document->taskForId(""));
}

TEST_F(ProjectDocumentTest, TheCommittedExamplePrintsEachTaskAsStored) {
    const auto apps = std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "apps";
    const auto plexmora = apps / "plexmora" / "plexmora", makeproject = apps / "makeproject" / "makeproject";
    if (!std::filesystem::exists(plexmora) || !std::filesystem::exists(makeproject))
        GTEST_SKIP() << "the programs are not built";
    testsupport::TemporaryFolder folder;
    const std::string regenerated = folder.file("project.zvd");
    ASSERT_EQ(std::system(("'" + makeproject.string() + "' '" + regenerated + "'").c_str()), 0);
    for (const std::string& path : {regenerated, std::string("examples/project.zvd")}) {
        const std::string output = folder.file("outline.txt");
        ASSERT_EQ(std::system(("'" + plexmora.string() + "' '" + path + "' > '" + output + "'").c_str()), 0);
        EXPECT_EQ(platform::Data::contentsOfFile(output).string(), projectexample::Outline) << path;
    }
}

TEST_F(ProjectDocumentTest, TheSampleProjectKeepsItsTasksAndSettings) {
    const std::string contents =
        platform::Data::contentsOfFile(testsupport::fixturePath("model/project.contents.xml")).string();
    HSZipArchive zip;
    zip.setDataForFilePath(platform::Data(std::string_view(contents)), "contents.xml");
    platform::Error error;
    auto document = QXDocumentNode::withZipData(zip.getZipData().take(), &error);
    ASSERT_TRUE(document) << error.localizedDescription();
    const std::string saved = contentsOf(*document->zipData());
    const std::regex task("<task [^>]*/>|<task [^>]*[^/]>.*?</task>");
    std::vector<std::string> before, after;
    for (auto [text, list] : {std::pair{&contents, &before}, std::pair{&saved, &after}})
        for (std::sregex_iterator it(text->begin(), text->end(), task), end; it != end; ++it)
            list->push_back(it->str());
    // A "taskrelation" that names no predecessor is no link and is left out; everything else is kept.
    ASSERT_EQ(before.size(), 3u);
    const std::string noLink = "<taskrelation uid=\"{5A100000-0000-4000-8000-000000000002}\" link.lag=\"50\" "
                               "link.type=\"3\" lag.format=\"23\"/>";
    ASSERT_NE(before[2].find(noLink), std::string::npos);
    before[2].erase(before[2].find(noLink), noLink.size());
    EXPECT_EQ(after, before);
    // Task resources keep their fields; one without a type is a material.
    for (const char* resource :
         {"<taskresource uid=\"{5E000000-0000-4000-8000-000000000001}\" name=\"Ada\" email=\"ada@example.org\" "
          "type=\"1\" standard.rate=\"40\" standard.rate.format=\"2\" "
          "calendar.ref=\"{CA000000-0000-4000-8000-000000000001}\"/>",
          "<taskresource uid=\"{5E000000-0000-4000-8000-000000000003}\" name=\"\" type=\"0\" standard.rate=\"0\" "
          "standard.rate.format=\"2\"/>"})
        EXPECT_NE(saved.find(resource), std::string::npos) << resource;
    // Freeing the document takes its resources out of it first.
    std::weak_ptr<QXTaskResourceNode> resource = document->taskResources().at(0);
    auto calendar = std::static_pointer_cast<QXProjectNode>(document->project())->calendars().at(0);
    EXPECT_EQ(calendar->resource(), document->taskResources().at(0));
    EXPECT_EQ(calendar->name(), "Ada");
    EXPECT_NE(saved.find("<calendar uid=\"{CA000000-0000-4000-8000-000000000001}\" "
                         "basecalendar.ref=\"{9E000000-0000-4000-8000-000000000001}\" "
                         "resource.ref=\"{5E000000-0000-4000-8000-000000000001}\">"),
              std::string::npos);
    testsupport::LogCapture log;
    auto kept = resource.lock();
    document.reset();
    EXPECT_FALSE(kept->documentNode());
    EXPECT_FALSE(log.contains("Assertion failure"));
}

TEST_F(ProjectDocumentTest, TasksAreFoundByIdentifierWhileTheTreeChanges) {
    auto document = projectexample::makeDocument();
    auto branch = document->allBranches()[8];
    QXBranchNode* parent = branch->parentBranch();
    ASSERT_TRUE(parent);
    auto task = branch->storedTask();
    const std::string identifier = task->storedId();
    EXPECT_EQ(document->taskForId(identifier), task);

    // A removed branch takes its task out of reach; put back, the task is found again.
    parent->removeBranch(branch);
    EXPECT_FALSE(document->taskForId(identifier));
    parent->insertBranchAtIndex(branch, -1);
    EXPECT_EQ(document->taskForId(identifier), task);

    EXPECT_FALSE(document->taskForId("{6A0E2D35-0C55-4F0E-9E0B-3D2B7C3A1F10}"));

    // A task added after a lookup is found too.
    auto added = std::make_shared<QXBranchNode>();
    parent->insertBranchAtIndex(added, -1);
    auto addedTask = added->task();
    ASSERT_TRUE(addedTask);
    EXPECT_EQ(document->taskForId(addedTask->uniqueId()), addedTask);
}
