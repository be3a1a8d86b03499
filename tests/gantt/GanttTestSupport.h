#pragma once

#include "project/ProjectTestSupport.h"

#include "gantt/QXGanttTaskBarCell.h"
#include "gantt/QXGanttTierHolderCell.h"
#include "gantt/QXGanttView.h"
#include "platform/foundation/RunLoop.h"

#include <memory>
#include <string>
#include <vector>

// A project document on the standard week with a chart attached to it.
struct GanttFixture : ProjectFixture {
    std::shared_ptr<QXGanttView> view = std::make_shared<QXGanttView>(platform::Rect{0, 0, 600, 300});

    ~GanttFixture() {
        view->detachFromController();
        platform::RunLoop::main().runUntilIdle();
    }
    // A task of `hours` working hours starting at the date.
    std::shared_ptr<QXBranchNode> addTask(const std::string& title, const HSDateTime& begin, double hours,
                                          QXBranchNode* parent = nullptr) {
        auto branch = addBranch(title, parent);
        auto task = taskOf(*branch);
        task->setDuration(HSTimeSpanTask(hours * 3600));
        task->setBeginDate(begin);
        return branch;
    }
    void attach() {
        view->attachToDocument(document);
        settleChart();
    }
    // Lets the deferred reload run; on a loaded machine the timer may not have fired yet, so it is run here.
    void settleChart() {
        platform::RunLoop::main().runFor(0.05);
        if (view->isReloadPending())
            view->reloadDataWait();
    }
    QXGanttTaskBarCell& cell(int64_t row) { return *view->cellAtRow(row); }
    // The chart's start time plus the seconds, as x.
    double xOf(const HSDateTime& date) { return view->positionForTime(date); }
};

inline std::vector<platform::Point> pointsOf(const platform::BezierPath& path) {
    std::vector<platform::Point> points;
    for (const auto& element : path.elements())
        if (element.type != platform::BezierPath::ElementType::ClosePath)
            points.push_back(element.type == platform::BezierPath::ElementType::CurveTo ? element.points[2]
                                                                                        : element.points[0]);
    return points;
}
