/*
 * Plans a project document and turns its tasks into lines of tab-separated text. The dependencies
 * are updated and the main run loop is emptied first, because the dates are then read from what
 * the engine has planned. A printer walks the branches depth first and adds to the caller's
 * string, and the engine's warnings follow the last task.
 */
#include "Schedule.h"

#include "model/QXBranchNode.h"
#include "model/QXDocumentNode.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/RunLoop.h"
#include "project/QXPMEngine.h"
#include "project/QXProjectNode.h"
#include "project/QXTaskNode.h"
#include "project/engine/CTaskTimeInfo.h"

namespace {

// A value the engine has no date for prints as "-", so the line keeps its nine columns.
std::string dateText(double seconds) {
    auto date = engineDate(seconds);
    if (!date)
        return "-";
    return platform::format("%04lld-%02lld-%02lld %02lld:%02d", static_cast<long long>(date->year()),
                            static_cast<long long>(date->month()), static_cast<long long>(date->day()),
                            static_cast<long long>(date->hour()), static_cast<int>(date->minute()));
}

// With 28800 seconds a day, 43200 seconds print as "1.5d"; a day length of zero prints "0d"
// instead of dividing by it.
std::string daysText(double seconds, double secondsPerDay) {
    return platform::format("%gd", secondsPerDay > 0 ? seconds / secondsPerDay : 0);
}

struct Printer {
    CQxBaseDocument& engine;
    double secondsPerDay;
    std::string& text;

    // The dot is added only on the way down, so the second child of the first branch is "1.2".
    void branches(const std::vector<std::shared_ptr<QXBranchNode>>& list, const std::string& prefix) {
        for (size_t i = 0; i < list.size(); ++i) {
            const std::string number = prefix + std::to_string(i + 1);
            line(*list[i], number);
            branches(list[i]->branches(), number + ".");
        }
    }

    void line(QXBranchNode& branch, const std::string& number) {
        auto* task = dynamic_cast<QXTaskNode*>(branch.storedTask().get());
        CTaskTimeInfo* info = task ? engine.taskForNode(task) : nullptr;
        // A branch without a planned task prints nothing, but it keeps its number and its children
        // are still visited, so the numbers can have gaps.
        if (!info)
            return;
        const double slack = task->totalSlack() ? task->totalSlack()->duration() : 0;
        text += platform::format("%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\n", number.c_str(), branch.title().c_str(),
                                 daysText(task->durationSeconds(), secondsPerDay).c_str(),
                                 dateText(info->earlyStart).c_str(), dateText(info->earlyFinish).c_str(),
                                 dateText(info->lateStart).c_str(), dateText(info->lateFinish).c_str(),
                                 daysText(slack, secondsPerDay).c_str(), task->isCritical() ? "critical" : "-");
    }
};

} // namespace

bool scheduleText(QXDocumentNode& document, std::string& text, std::string& reason) {
    auto project = document.project();
    auto engine = project ? document.pmEngine() : nullptr;
    if (!engine) {
        reason = "the document is not a project";
        return false;
    }
    document.updateTaskDependencies();
    platform::RunLoop::main().runUntilIdle();
    Printer{*engine->baseDocument(), project->defaultDuration(), text}.branches(document.rootBranches(), "");
    for (const auto& warning : engine->warnings())
        text += "warning: " + warning + "\n";
    return true;
}
