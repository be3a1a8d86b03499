// Replanning after each change gives what a fresh engine plans on a copy of the document: the order kept
// between runs of an unchanged structure never shows in the results.
#include "../../../apps/makeproject/ProjectDocument.h"
#include "EngineTestSupport.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

// Every task's dates, duration and slack, and the project's dates.
std::string replanPlannedState(QXDocumentNode& document) {
    std::string text;
    for (const auto& node : document.allTasks()) {
        const auto& task = static_cast<const QXTaskNode&>(*node);
        auto* branch = static_cast<QXBranchNode*>(task.parentNode());
        text += branch->title() + " " + dateText(task.beginDate()) + " - " + dateText(task.endDate()) + " " +
                std::to_string(task.durationSeconds() / Hour) + "h slack " + std::to_string(slackHours(task)) +
                " active " + std::to_string(task.active()) + "\n";
    }
    auto project = std::static_pointer_cast<QXProjectNode>(document.project());
    return text + "project " + dateText(project->projectStartDate()) + " - " + dateText(project->projectFinishDate());
}

// A copy through the file format, planned by its own new engine.
std::string freshlyPlanned(QXDocumentNode& document) {
    platform::Error error;
    auto data = document.zipData(&error);
    EXPECT_TRUE(data) << error.localizedDescription();
    auto copy = data ? QXDocumentNode::withZipData(*data, &error) : nullptr;
    EXPECT_TRUE(copy) << error.localizedDescription();
    if (!copy)
        return {};
    auto engine = copy->pmEngine();
    EXPECT_TRUE(engine);
    if (!engine)
        return {};
    engine->dispatchAsyncUpdateTaskDependenciesWait();
    platform::RunLoop::main().runUntilIdle();
    return replanPlannedState(*copy);
}

} // namespace

TEST(CPmEngineReplan, EveryChangeEndsAsAFreshFullRun) {
    auto document = projectexample::makeDocument();
    platform::RunLoop::main().runUntilIdle();
    const auto& branches = document->allBranches();
    auto task = [&](size_t index) { return std::static_pointer_cast<QXTaskNode>(branches[index]->task()); };
    auto project = std::static_pointer_cast<QXProjectNode>(document->project());
    // 0 Website relaunch, 1 Plan, 2 Kick-off, 3 Requirements, 4 Build, 5 Design, 6 Implement, 7 Night
    // migration, 8 Review, 9 Launch.
    const std::vector<std::pair<const char*, std::function<void()>>> edits = {
        {"duration", [&] { task(3)->setDuration(HSTimeSpanTask(40 * Hour)); }},
        {"duration again", [&] { task(3)->setDuration(HSTimeSpanTask(8 * Hour)); }},
        {"two durations",
         [&] {
             task(5)->setDuration(HSTimeSpanTask(16 * Hour));
             task(8)->setDuration(HSTimeSpanTask(24 * Hour));
         }},
        {"lag", [&] { task(5)->relations()[0]->setDuration(3 * WorkDay); }},
        {"link type", [&] { task(5)->relations()[0]->setLinkType(QXTaskRelationNode::StartToStart); }},
        {"add link", [&] { task(7)->addPredecessorTask(task(3)); }},
        {"as late as possible", [&] { task(7)->setConstraintType(1); }},
        {"inactive", [&] { task(6)->setActive(false); }},
        {"active", [&] { task(6)->setActive(true); }},
        {"remove link", [&] { task(6)->removeTaskRelation(task(6)->relations()[0]); }},
        {"move branch",
         [&] {
             auto moved = branches[7];
             branches[4]->removeBranch(moved);
             branches[1]->insertBranchAtIndex(moved, 0);
         }},
        {"new branch",
         [&] {
             auto branch = std::make_shared<QXBranchNode>();
             branch->setTitle("Extra");
             branches[1]->insertBranchAtIndex(branch, -1);
         }},
        {"day off", [&] { project->addDayForDate(projectexample::at(3, 2))->setWorkingTimes({}); }},
        {"duration after structure", [&] { task(2)->setDuration(HSTimeSpanTask(WorkDay)); }},
        {"undo", [&] { document->undoManager()->undo(); }},
    };
    EXPECT_EQ(replanPlannedState(*document), freshlyPlanned(*document)) << "as made";
    for (const auto& [name, edit] : edits) {
        const std::string before = replanPlannedState(*document);
        edit();
        platform::RunLoop::main().runUntilIdle();
        const std::string now = replanPlannedState(*document);
        EXPECT_NE(now, before) << name;
        EXPECT_EQ(now, freshlyPlanned(*document)) << name;
    }
}
