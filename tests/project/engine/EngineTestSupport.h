#pragma once

#include "../ProjectTestSupport.h"
#include "project/QXPMEngine.h"

#include <cstdint>
#include <memory>
#include <string>

constexpr double WorkDay = 8 * Hour;

// A project document with its engine, planned from Monday 2026-03-02 08:00 on the standard week.
struct EngineFixture : ProjectFixture {
    std::shared_ptr<QXPMEngine> engine;

    EngineFixture() {
        engine = document->pmEngine();
        plan();
        settle();
    }

    // A task of the given working duration (in seconds) under the branch, or at the root.
    std::shared_ptr<QXTaskNode> task(const std::string& title, double seconds,
                                     const std::shared_ptr<QXTaskNode>& parent = nullptr) {
        auto branch = addBranch(title, parent ? static_cast<QXBranchNode*>(parent->parentNode()) : nullptr);
        auto node = taskOf(*branch);
        node->setDurationFormat(7);
        node->setDuration(HSTimeSpanTask(seconds), false);
        return node;
    }
    // A link of the type with a lag in seconds in the lag format (21 no unit, 8 elapsed days ...).
    std::shared_ptr<QXTaskRelationNode> link(const std::shared_ptr<QXTaskNode>& predecessor,
                                             const std::shared_ptr<QXTaskNode>& successor, int32_t type = 1,
                                             double lag = 0, int32_t lagFormat = 21) {
        auto relation = std::make_shared<QXTaskRelationNode>();
        relation->uniqueId();
        relation->setLinkType(type);
        relation->setDurationFormat(lagFormat);
        if (lag != 0)
            relation->setDuration(lag);
        relation->linkTask(successor, predecessor);
        return relation;
    }
    // Lets the deferred run happen.
    void plan() { platform::RunLoop::main().runUntilIdle(); }
};

inline std::string dateText(const std::optional<HSDateTime>& date) {
    if (!date)
        return "none";
    char text[32];
    std::snprintf(text, sizeof text, "%02lld-%02lld %02lld:%02lld", static_cast<long long>(date->month()),
                  static_cast<long long>(date->day()), static_cast<long long>(date->hour()),
                  static_cast<long long>(date->minute()));
    return text;
}

inline double slackHours(const QXTaskNode& task) {
    return task.totalSlack() ? task.totalSlack()->duration() / Hour : -1;
}
