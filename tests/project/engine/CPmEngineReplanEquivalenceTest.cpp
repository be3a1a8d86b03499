// Replanning after one change places every task exactly where a full plan of the same changed document does: a
// table of changes on a generated project, on the project example and on Project XML samples (read through the
// program and saved as documents). Each change is made on the document and on a copy; the document's deferred run
// replans, the copy is planned in full, and every planned value is compared.
#include "EngineTestSupport.h"
#include "project/engine/CQxBaseDocument.h"
#include "project/engine/CTaskTimeInfo.h"

#include <cstdio>
#include <functional>
#include <gtest/gtest.h>

#ifndef PLEXMORA_PROGRAM
// Without a program path from the build, the file still compiles and the Project XML test skips
// itself.
#define PLEXMORA_PROGRAM ""
#endif

namespace {

using Tasks = std::vector<std::shared_ptr<QXTaskNode>>;

// The changes pick their task by its place in this list, so a document and its copy have to list
// their tasks in the same order for a change to hit the same task in both.
Tasks tasksOf(QXDocumentNode& document) {
    Tasks tasks;
    for (const auto& node : document.allTasks())
        tasks.push_back(std::static_pointer_cast<QXTaskNode>(node));
    return tasks;
}

// Every value a run writes: dates, duration and its format, slack, critical flag, completion, work and cost, the
// engine's early and late dates, and the project's dates.
std::string plannedState(QXDocumentNode& document) {
    std::string text;
    auto engine = document.pmEngine();
    // A longer line is cut at 511 characters by snprintf, in the document and in the copy alike.
    char line[512];
    for (const auto& task : tasksOf(document)) {
        auto* branch = static_cast<QXBranchNode*>(task->parentNode());
        // Without an engine, or for a task the engine does not know, the early and late dates are
        // left out of the line. A task known on one side only therefore shows up as a difference.
        CTaskTimeInfo* info = engine ? engine->baseDocument()->taskForNode(task.get()) : nullptr;
        std::snprintf(line, sizeof line, "%s %s - %s %.0f/%d slack %.0f critical %d complete %lld work %.0f cost %.2f",
                      branch->title().c_str(), dateText(task->beginDate()).c_str(), dateText(task->endDate()).c_str(),
                      task->durationSeconds(), task->durationFormat(), slackHours(*task) * Hour, task->isCritical(),
                      static_cast<long long>(branch->complete()), task->workDuration(), task->cost());
        text += line;
        if (info) {
            std::snprintf(line, sizeof line, " early %.0f %.0f late %.0f %.0f", info->earlyStart, info->earlyFinish,
                          info->lateStart, info->lateFinish);
            text += line;
        }
        text += "\n";
    }
    auto project = std::static_pointer_cast<QXProjectNode>(document.project());
    return text + "project " + dateText(project->projectStartDate()) + " - " + dateText(project->projectFinishDate());
}

// Goes through the saved form, so the copy shares no node with the document and has an engine of
// its own. Failures are recorded with EXPECT because ASSERT cannot be used in a function that
// returns a value; the caller has to check for null.
std::shared_ptr<QXDocumentNode> copyOf(QXDocumentNode& document) {
    platform::Error error;
    auto data = document.zipData(&error);
    EXPECT_TRUE(data) << error.localizedDescription();
    auto copy = data ? QXDocumentNode::withZipData(*data, &error) : nullptr;
    EXPECT_TRUE(copy) << error.localizedDescription();
    return copy;
}

// Returns null after recording a failure when the file cannot be read or parsed, so callers assert
// the result before using it.
std::shared_ptr<QXDocumentNode> opened(const std::string& path) {
    platform::Error error;
    platform::Data data;
    if (!platform::Data::readFile(path, data, false, &error)) {
        ADD_FAILURE() << path << ": " << error.localizedDescription();
        return nullptr;
    }
    auto document = QXDocumentNode::withZipData(data, &error);
    EXPECT_TRUE(document) << path << ": " << error.localizedDescription();
    return document;
}

// Forgetting the execution order has to come first: it is what keeps the run that follows from
// replanning on the basis of the last one. The main loop is then drained so that nothing deferred
// is left to alter the values after they are compared.
void planInFull(QXDocumentNode& document) {
    auto engine = document.pmEngine();
    ASSERT_TRUE(engine);
    engine->baseDocument()->ForgetExecutionOrder();
    engine->dispatchAsyncUpdateTaskDependenciesWait();
    platform::RunLoop::main().runUntilIdle();
}

bool isLeaf(const QXTaskNode& task) {
    return !task.summary();
}

// The leaf in the middle of the outline that has links on both sides, else the middle leaf.
std::shared_ptr<QXTaskNode> middleLeaf(const Tasks& tasks) {
    Tasks leaves, linked;
    for (const auto& task : tasks)
        if (isLeaf(*task)) {
            leaves.push_back(task);
            if (!task->relations().empty() && !task->successors().empty())
                linked.push_back(task);
        }
    // Half the size, rounded down, is the index: of five candidates the third is taken, of six the
    // fourth. Linked leaves are preferred because a change to them has to travel on to successors
    // while predecessors still bind the task.
    const Tasks& from = linked.empty() ? leaves : linked;
    return from.empty() ? nullptr : from[from.size() / 2];
}

// Searches from the end for a leaf with at least two branches above it, so that a change has to
// roll up through more than one summary. A flat project has no such leaf and falls back to the
// middle one.
std::shared_ptr<QXTaskNode> nestedLeaf(const Tasks& tasks) {
    for (auto it = tasks.rbegin(); it != tasks.rend(); ++it) {
        auto* branch = static_cast<QXBranchNode*>((*it)->parentNode());
        if (isLeaf(**it) && branch->parentBranch() && branch->parentBranch()->parentBranch())
            return *it;
    }
    return middleLeaf(tasks);
}

// Takes the first task with a predecessor link; unlike the other pickers it may return a summary.
std::shared_ptr<QXTaskNode> firstLinked(const Tasks& tasks) {
    for (const auto& task : tasks)
        if (!task->relations().empty())
            return task;
    return nullptr;
}

// One row of the table. Its function runs twice, on the document and on the copy, so it has to
// find its task in the list it is given and keep no pointer between calls. It returns false before
// altering anything, since the caller then moves on without touching the copy.
struct Change {
    const char* name;
    // Makes the change on the document through its tasks; false when the document has nothing to change.
    std::function<bool(QXDocumentNode&, const Tasks&)> apply;
    // Whether the deferred run is expected to replan rather than plan in full.
    bool replans;
};

double dayLonger(const QXTaskNode& task) {
    return task.durationSeconds() + WorkDay;
}

// The rows build on one another, as no change is taken back. Until a row adds or removes a link,
// middleLeaf finds the same task each time, so the task made longer is later the milestone, the
// constrained and the inactive one. Rows that alter values of a task or a lag expect a replan; new
// or removed links, as late as possible and calendar changes expect a full plan.
const std::vector<Change>& changes() {
    static const std::vector<Change> table = {
        {"longer duration",
         [](QXDocumentNode&, const Tasks& tasks) {
             auto task = middleLeaf(tasks);
             if (task)
                 task->setDuration(HSTimeSpanTask(dayLonger(*task)));
             return task != nullptr;
         },
         true},
        {"shorter nested duration",
         [](QXDocumentNode&, const Tasks& tasks) {
             auto task = nestedLeaf(tasks);
             // Anything under a day is refused, since the row must shorten: a three-day task
             // becomes one day and a one-day task one hour, but a milestone set to an hour would
             // grow.
             if (!task || task->durationSeconds() < WorkDay)
                 return false;
             task->setDuration(HSTimeSpanTask(task->durationSeconds() > WorkDay ? WorkDay : Hour));
             return true;
         },
         true},
        {"milestone",
         [](QXDocumentNode&, const Tasks& tasks) {
             auto task = middleLeaf(tasks);
             if (task)
                 task->setDuration(HSTimeSpanTask(0));
             return task != nullptr;
         },
         true},
        {"first task longer",
         [](QXDocumentNode&, const Tasks& tasks) {
             for (const auto& task : tasks)
                 if (isLeaf(*task)) {
                     // Adds 21 working days in all, one of them from dayLonger, enough to push a
                     // long run of followers.
                     task->setDuration(HSTimeSpanTask(dayLonger(*task) + 20 * WorkDay));
                     return true;
                 }
             return false;
         },
         true},
        {"lag",
         [](QXDocumentNode&, const Tasks& tasks) {
             auto task = firstLinked(tasks);
             if (task)
                 task->relations().front()->setDuration(2 * WorkDay);
             return task != nullptr;
         },
         true},
        {"start no earlier than",
         [](QXDocumentNode&, const Tasks& tasks) {
             auto task = middleLeaf(tasks);
             if (!task || !task->beginDate())
                 return false;
             // Nine calendar days, not working days: a start on 03-02 gives a constraint date of
             // 03-11. Type 4 holds the task back to that date when its links would allow an
             // earlier start.
             task->setConstraintDate(*task->beginDate()->timeByIncreasingOnSeconds(9 * 86400));
             task->setConstraintType(4);
             return true;
         },
         true},
        {"inactive",
         [](QXDocumentNode&, const Tasks& tasks) {
             auto task = middleLeaf(tasks);
             if (task)
                 task->setActive(false);
             return task != nullptr;
         },
         true},
        {"complete",
         [](QXDocumentNode&, const Tasks& tasks) {
             auto task = nestedLeaf(tasks);
             // Completion is kept on the branch rather than on the task, so this row checks that a
             // change there also reaches the run and the roll-up of the summaries.
             if (task)
                 static_cast<QXBranchNode*>(task->parentNode())->setComplete(60);
             return task != nullptr;
         },
         true},
        {"link added",
         [](QXDocumentNode&, const Tasks& tasks) {
             Tasks leaves;
             for (const auto& task : tasks)
                 if (isLeaf(*task))
                     leaves.push_back(task);
             // Ties the last leaf to the first. When the engine refuses the link, the null result
             // makes the row return false and it is left out.
             return leaves.size() > 2 && leaves.back()->addPredecessorTask(leaves.front());
         },
         false},
        {"link removed",
         [](QXDocumentNode&, const Tasks& tasks) {
             auto task = middleLeaf(tasks);
             if (!task || task->relations().empty())
                 return false;
             task->removeTaskRelation(task->relations().front());
             return true;
         },
         false},
        {"as late as possible",
         [](QXDocumentNode&, const Tasks& tasks) {
             auto task = middleLeaf(tasks);
             if (task)
                 task->setConstraintType(1);
             return task != nullptr;
         },
         false},
        {"day off",
         [](QXDocumentNode& document, const Tasks& tasks) {
             auto task = middleLeaf(tasks);
             if (!task || !task->beginDate())
                 return false;
             auto project = std::static_pointer_cast<QXProjectNode>(document.project());
             // An empty list of working times turns the day into a day off. The calendar belongs
             // to the project, so tasks other than the picked one can move too.
             project->addDayForDate(*task->beginDate())->setWorkingTimes({});
             return true;
         },
         false},
    };
    return table;
}

// Makes every change of the table, one after the other, on the document and on a copy of it made just before.
void expectReplansAsFullPlans(QXDocumentNode& document) {
    auto engine = document.pmEngine();
    ASSERT_TRUE(engine);
    // Lets runs still pending from building or opening the document finish, so that the first
    // comparison sees a planned state.
    platform::RunLoop::main().runUntilIdle();
    for (const auto& change : changes()) {
        SCOPED_TRACE(change.name);
        auto copy = copyOf(document);
        ASSERT_TRUE(copy);
        planInFull(*copy);
        // Stops here if the two already differ, because a difference after the change would then
        // say nothing about the change itself.
        ASSERT_EQ(plannedState(*copy), plannedState(document)) << "before the change";
        if (!change.apply(document, tasksOf(document)))
            continue;
        ASSERT_TRUE(change.apply(*copy, tasksOf(*copy)));
        // This is where the document's own deferred run happens. The copy may run here as well,
        // which does not matter: it is planned again in full on the next line.
        platform::RunLoop::main().runUntilIdle();
        planInFull(*copy);
        // Checks which path the document took. Without it, a run that quietly planned everything
        // would pass the comparison and leave replanning untested.
        EXPECT_EQ(engine->baseDocument()->lastRunReplanned(), change.replans);
        EXPECT_EQ(plannedState(document), plannedState(*copy));
    }
}

// Groups of chains: each chain a summary of linked subtasks, cross links between neighbouring chains, a link from
// each group to the next group's first chain, and links into and out of summaries.
std::shared_ptr<QXDocumentNode> generatedProject(ProjectFixture& fixture) {
    // Builds 3 groups of 4 chains with 8 tasks each: 96 leaves under 12 chain summaries and 3
    // group summaries. Every link leads from an earlier chain to a later one, or forward within a
    // chain, so there is no cycle for the engine to repair. A link added here has to keep that
    // direction.
    auto& document = *fixture.document;
    // Takes the predecessor first, while linkTask wants the successor first.
    auto link = [](const std::shared_ptr<QXTaskNode>& predecessor, const std::shared_ptr<QXTaskNode>& successor) {
        auto relation = std::make_shared<QXTaskRelationNode>();
        relation->uniqueId();
        relation->setLinkType(1);
        relation->setDurationFormat(21);
        relation->linkTask(successor, predecessor);
    };
    auto taskOf = [](QXBranchNode& branch) { return std::static_pointer_cast<QXTaskNode>(branch.task()); };
    std::vector<std::shared_ptr<QXTaskNode>> groups;
    std::vector<std::vector<std::shared_ptr<QXTaskNode>>> chains;
    for (int g = 0; g < 3; ++g) {
        auto group = std::make_shared<QXBranchNode>();
        group->setTitle("Group " + std::to_string(g));
        document.addRootBranch(group);
        groups.push_back(taskOf(*group));
        for (int c = 0; c < 4; ++c) {
            auto chain = std::make_shared<QXBranchNode>();
            chain->setTitle("Chain " + std::to_string(g) + "." + std::to_string(c));
            group->insertBranchAtIndex(chain, -1);
            chains.emplace_back();
            for (int i = 0; i < 8; ++i) {
                auto branch = std::make_shared<QXBranchNode>();
                branch->setTitle("Task " + std::to_string(g) + "." + std::to_string(c) + "." + std::to_string(i));
                chain->insertBranchAtIndex(branch, -1);
                auto task = taskOf(*branch);
                task->setDurationFormat(7);
                // Durations cycle through one, two and three days: Task 1.2.3 has a sum of 6 and
                // gets one day, Task 0.1.4 a sum of 5 and gets three.
                task->setDuration(HSTimeSpanTask(double(1 + (g + c + i) % 3) * WorkDay), false);
                if (i > 0)
                    link(chains.back().back(), task);
                // Added only after the link above is made, because that link takes the last entry
                // of the chain as the predecessor.
                chains.back().push_back(task);
            }
        }
    }
    // The chains lie in one flat list, chain c of group g at index g * 4 + c, so neighbours also
    // meet across groups. Each pair gets three links, from tasks 0, 2 and 4 to tasks 1, 3 and 5 of
    // the next chain.
    for (size_t c = 0; c + 1 < chains.size(); ++c)
        for (size_t i = 0; i < 3; ++i)
            link(chains[c][i * 2], chains[c + 1][i * 2 + 1]);
    // Group 0 leads to the first task of chain 4 and group 1 to that of chain 8, so everything in
    // a group has to finish before that task starts.
    for (size_t g = 0; g + 1 < groups.size(); ++g)
        link(groups[g], chains[(g + 1) * 4][0]);
    // A summary as successor and a summary as predecessor of a leaf.
    link(chains[1][3], taskOf(*static_cast<QXBranchNode*>(chains[6][0]->parentNode())->parentBranch()));
    // The parent branch of a leaf is its chain, so the link above runs from Task 0.1.3 into the
    // summary Chain 1.2, and this one from the summary Chain 0.2 to Task 2.1.5.
    link(taskOf(*static_cast<QXBranchNode*>(chains[2][0]->parentNode())->parentBranch()), chains[9][5]);
    return fixture.document;
}

} // namespace

TEST(CPmEngineReplanEquivalence, AGeneratedProject) {
    ProjectFixture fixture;
    auto document = generatedProject(fixture);
    ASSERT_TRUE(document->pmEngine());
    expectReplansAsFullPlans(*document);
}

TEST(CPmEngineReplanEquivalence, TheProjectExample) {
    QXProjectModelGlue::install();
    // The path is relative, so the test has to run from the folder that contains examples.
    auto document = opened("examples/project.zvd");
    ASSERT_TRUE(document);
    expectReplansAsFullPlans(*document);
}

TEST(CPmEngineReplanEquivalence, ProjectXMLSamples) {
    const std::string program = PLEXMORA_PROGRAM;
    if (program.empty())
        GTEST_SKIP() << "the program is not built";
    QXProjectModelGlue::install();
    testsupport::TemporaryFolder folder;
    // Counts the samples that were found. It also numbers the saved files, so each sample gets its
    // own.
    int tried = 0;
    for (const char* name : {"mspdi/mpxj/sample.xml", "mspdi/mpxj/mspdirelations.xml", "mspdi/mpxj/baselines.xml"}) {
        const std::string path = testsupport::sharedDataPath(name);
        if (path.empty())
            continue;
        SCOPED_TRACE(name);
        const std::string saved = folder.file("sample" + std::to_string(++tried) + ".zvd");
        // The quotes keep paths with spaces in one piece for the shell. The program's output is
        // dropped; only its exit status is checked.
        const std::string command = "'" + program + "' '" + path + "' --save-as '" + saved + "' >/dev/null 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0);
        auto document = opened(saved);
        ASSERT_TRUE(document);
        ASSERT_TRUE(document->pmEngine());
        expectReplansAsFullPlans(*document);
    }
    // With no sample found, nothing was compared, so the test reports itself as skipped rather
    // than passed.
    if (tried == 0)
        GTEST_SKIP() << "the shared sample files are not here";
}
