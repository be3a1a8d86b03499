#pragma once

#include "model/QXBranchNode.h"
#include "model/QXDocumentNode.h"
#include "platform/foundation/UndoManager.h"
#include "project/QXCalendarNode.h"
#include "project/QXProjectModelGlue.h"
#include "project/QXProjectNode.h"
#include "project/QXTaskNode.h"
#include "project/QXTaskRelationNode.h"
#include "project/QXTaskResourceNode.h"
#include "utilities/HSDateTime.h"

#include <memory>
#include <string>
#include <vector>

// The project example: a small plan with tasks of every kind (durations in several units, milestones, summary
// tasks, every constraint type with and without a date, links of the four types with lags), project settings,
// three resources and three calendars (the standard week, a night shift and a resource calendar with
// exceptions), built through the model. Shared by the program that writes examples/project.zvd and by the tests.
namespace projectexample {

// The outline that `plexmora` prints for the project example as makeproject saves it, planned: each task's
// duration, start and finish as stored.
inline const char* const Outline = "Website relaunch [43 days?, 2026-03-02T08:00:00 - 2026-04-30T17:00:00]\n"
                                   "  Plan [3 days, 2026-03-02T08:00:00 - 2026-03-04T17:00:00]\n"
                                   "    Kick-off [0 days, 2026-03-02T08:00:00 - 2026-03-02T08:00:00]\n"
                                   "    Requirements [3 days, 2026-03-02T08:00:00 - 2026-03-04T17:00:00]\n"
                                   "  Build [23 days?, 2026-03-02T08:00:00 - 2026-04-01T17:00:00]\n"
                                   "    Design [1 wk, 2026-03-09T08:00:00 - 2026-03-13T17:00:00]\n"
                                   "    Implement [60 hrs, 2026-03-11T12:00:00 - 2026-03-20T17:00:00]\n"
                                   "    Night migration [2 edays, 2026-03-02T08:00:00 - 2026-03-04T08:00:00]\n"
                                   "    Review [1 day?, 2026-04-01T08:00:00 - 2026-04-01T17:00:00]\n"
                                   "  Launch [0 days, 2026-04-30T17:00:00 - 2026-04-30T17:00:00]\n"
                                   "10 branches, 0 notes, 0 pictures, 0 connections\n";

inline HSDateTime at(int month, int day, int hour = 0, int minute = 0) {
    return HSDateTime::withYearsMonthDayHoursMinutesSeconds(2026, month, day, hour, static_cast<int8_t>(minute), 0);
}

inline std::shared_ptr<QXWeekDayNode> weekDay(int32_t type, std::vector<std::pair<int, int>> hours) {
    auto day = std::make_shared<QXWeekDayNode>(type);
    for (auto [from, to] : hours)
        day->addWorkingTime(from / 100, from % 100, to / 100, to % 100);
    return day;
}

inline std::shared_ptr<QXDocumentNode> makeDocument() {
    QXProjectModelGlue::install();
    auto document = std::make_shared<QXDocumentNode>();
    document->setUndoManager(std::make_shared<platform::UndoManager>());
    document->setDocumentTitle("Website relaunch");
    document->setTimeScaleType(QXDocumentNode::ProjectManagementTimeScale);
    auto project = std::static_pointer_cast<QXProjectNode>(document->project());

    // The standard week, planned from Monday 2026-03-02.
    std::vector<std::shared_ptr<QXWeekDayNode>> week;
    for (int32_t type = 0; type < 7; ++type)
        week.push_back(type < 5 ? weekDay(type, {{800, 1200}, {1300, 1700}}) : weekDay(type, {}));
    project->setDefaultDays(week);
    project->setDays({});
    project->addDayForDate(at(4, 6))->setWorkingTimes({});
    project->setWorkingTimePerDay(480);
    project->setWorkingTimePerWeek(2400);
    project->setWorkingDaysPerMonth(20);
    project->setDefaultDurationFormat(7);
    project->setProjectStartDate(at(3, 2));
    project->setProjectFinishDate(at(5, 29));

    // Resources: two work resources with calendars of their own and a material.
    auto crew = QXTaskResourceNode::taskResourceWithName("Night crew");
    crew->setAddress("night@example.com");
    auto person = QXTaskResourceNode::taskResourceWithName("Ana");
    auto cable = QXTaskResourceNode::taskResourceWithName("Cable");
    for (const auto& resource : {crew, person, cable})
        document->addTaskResource(resource);
    crew->setStandardRateWithFormat(2, 50);
    person->setStandardRateWithFormat(3, 800);
    cable->setStandardRateWithFormat(8, 3);
    cable->setMaterialLabel("m");

    // The night shift works from 22:00 to midnight and on until 06:00.
    auto night = project->taskCalendarForResource(crew, true);
    std::vector<std::shared_ptr<QXWeekDayNode>> nights;
    for (int32_t type = 0; type < 7; ++type)
        nights.push_back(type < 5 ? weekDay(type, {{0, 600}, {2200, 2359}}) : weekDay(type, {}));
    night->setDefaultDays(nights);
    // A resource calendar that works one Saturday and takes a day off.
    auto ana = project->taskCalendarForResource(person, true);
    auto saturday = weekDay(5, {{900, 1300}});
    saturday->setDate(at(3, 14));
    ana->addDay(saturday);
    ana->addDayForDate(at(3, 20))->setWorkingTimes({});

    auto branch = [&](const std::string& title, QXBranchNode* parent) {
        auto node = std::make_shared<QXBranchNode>();
        node->setTitle(title);
        if (parent)
            parent->insertBranchAtIndex(node, -1);
        else
            document->addRootBranch(node);
        return node;
    };
    auto task = [](QXBranchNode& node) { return std::static_pointer_cast<QXTaskNode>(node.task()); };

    auto root = branch("Website relaunch", nullptr);
    auto plan = branch("Plan", root.get());
    auto kickoff = branch("Kick-off", plan.get());
    auto requirements = branch("Requirements", plan.get());
    auto build = branch("Build", root.get());
    auto design = branch("Design", build.get());
    auto implement = branch("Implement", build.get());
    auto migrate = branch("Night migration", build.get());
    auto review = branch("Review", build.get());
    auto launch = branch("Launch", root.get());

    for (auto* node : {root.get(), plan.get(), build.get()})
        task(*node);
    task(*kickoff)->setMilestone(true);
    task(*requirements)->setDuration(HSTimeSpanTask(3 * 8 * 3600.0));
    task(*requirements)->setContact("Ana");
    task(*requirements)->setCost(12345678.91);
    task(*design)->setDurationFormat(9);
    task(*design)->setDuration(HSTimeSpanTask(40 * 3600.0));
    task(*implement)->setDurationFormat(5);
    task(*implement)->setDuration(HSTimeSpanTask(60 * 3600.0));
    task(*implement)->setSchedulingMode(2);
    task(*migrate)->setDurationFormat(8);
    task(*migrate)->setDuration(HSTimeSpanTask(2 * 86400.0));
    task(*review)->setDuration(HSTimeSpanTask(8 * 3600.0));
    task(*review)->setDeadline(at(4, 30, 17));
    task(*launch)->setMilestone(true);

    // Every constraint type, with and without a date.
    struct Constraint {
        QXBranchNode* branch;
        int32_t type;
        std::optional<HSDateTime> date;
    } constraints[] = {
        {kickoff.get(), 2, at(3, 2)},       {requirements.get(), 0, std::nullopt}, {design.get(), 4, at(3, 9)},
        {implement.get(), 5, std::nullopt}, {migrate.get(), 7, at(3, 27)},         {review.get(), 6, at(4, 1)},
        {launch.get(), 3, at(4, 30)},       {plan.get(), 1, std::nullopt},
    };
    for (const auto& c : constraints) {
        task(*c.branch)->setConstraintType(c.type);
        task(*c.branch)->setConstraintDate(c.date, true);
    }

    // Links of the four types: finish-to-start with a lag of one day, start-to-start with half the
    // predecessor's duration, finish-to-finish with an elapsed lag, start-to-finish without lag.
    auto link = [&](QXBranchNode& from, QXBranchNode& to, int32_t type, int32_t format, double lag) {
        auto relation = task(to)->addPredecessorTask(task(from), type);
        relation->setDurationFormat(format);
        if (format != QXTaskNode::UnsetDurationFormat)
            relation->setDuration(lag);
    };
    link(*requirements, *design, QXTaskRelationNode::FinishToStart, 7, 8 * 3600.0);
    link(*design, *implement, QXTaskRelationNode::StartToStart, 19, 50);
    link(*implement, *review, QXTaskRelationNode::FinishToFinish, 8, 86400.0);
    link(*review, *launch, QXTaskRelationNode::StartToFinish, QXTaskNode::UnsetDurationFormat, 0);
    link(*kickoff, *requirements, QXTaskRelationNode::FinishToStart, QXTaskNode::UnsetDurationFormat, 0);
    return document;
}

} // namespace projectexample
