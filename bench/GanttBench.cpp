// The Gantt chart of a generated project of 10,000 tasks (100 summaries of 99 subtasks each, finish-to-start links
// along each chain, from weeks to years long): each iteration plans the project with the scheduling engine, then
// rebuilds the chart (rows, cells, time scale, canvas size; the reload of every model change) and paints one
// window's worth of it (1600 x 1000 points, scrolled to the middle), as the screen shows it. The time reported is
// the chart's; counters: the planning time and the ratio of the chart's time to it (target: at most 2).

#include "gantt/QXGanttScrollView.h"
#include "gantt/QXGanttView.h"
#include "model/QXBranchNode.h"
#include "model/QXDocumentNode.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/BitmapImageRep.h"
#include "platform/graphics/Graphics.h"
#include "project/QXCalendarNode.h"
#include "project/QXPMEngine.h"
#include "project/QXProjectModelGlue.h"
#include "project/QXProjectNode.h"
#include "project/QXTaskNode.h"
#include "project/QXTaskRelationNode.h"
#include "project/engine/CQxBaseDocument.h"
#include "utilities/HSBroadcaster.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

namespace {

// Each chain gives one summary row plus kPerChain subtasks, so the document holds 100 * (1 + 99) =
// 10,000 branches; a change to either constant changes the load that both timings are taken on.
constexpr size_t kChains = 100;
constexpr size_t kPerChain = 99;

// Builds the whole tree in memory, calendar and start date first and then chain by chain. The
// engine is first asked for by the benchmark, once every task and link exists.
std::shared_ptr<QXDocumentNode> makeProject() {
    QXProjectModelGlue::install();
    auto document = std::make_shared<QXDocumentNode>();
    document->setTimeScaleTypeWithoutCreatingPMEngine(QXDocumentNode::ProjectManagementTimeScale);
    auto project = std::static_pointer_cast<QXProjectNode>(document->project());
    std::vector<std::shared_ptr<QXWeekDayNode>> week;
    for (int32_t type = 0; type < 7; ++type)
        week.push_back(QXCalendarNode::initializeWeekDay(std::make_shared<QXWeekDayNode>(type)));
    project->setDefaultDays(week);
    project->setDays({});
    project->setWorkingTimePerDay(480);
    project->setProjectStartDate(HSDateTime::withYearsMonthDayHoursMinutesSeconds(2026, 3, 2, 8, 0, 0));
    // Observers stay disabled while the branches, tasks and links go in, and are enabled again
    // before the document is handed out.
    document->observers()->setDisabled(true);
    for (size_t chain = 0; chain < kChains; ++chain) {
        auto summary = std::make_shared<QXBranchNode>();
        summary->setTitle("Chain " + std::to_string(chain));
        document->addRootBranch(summary);
        std::shared_ptr<QXTaskNode> previous;
        for (size_t i = 0; i < kPerChain; ++i) {
            auto branch = std::make_shared<QXBranchNode>();
            branch->setTitle("Task " + std::to_string(chain) + "." + std::to_string(i));
            summary->insertBranchAtIndex(branch, -1);
            auto task = std::static_pointer_cast<QXTaskNode>(branch->task());
            task->setDurationFormat(7);
            // The length in seconds cycles through one, two and three eight-hour days: chain 0,
            // task 0 gives 1 * 28,800, while chain 1, task 1 gives (1 + 2 % 3) * 28,800 = 86,400.
            task->setDuration(HSTimeSpanTask(double(1 + (chain + i) % 3) * 8 * 3600), false);
            // The first task of a chain has no predecessor, and `previous` starts empty for each
            // chain, so chains stay independent: 98 links each, 9,800 in all.
            if (previous) {
                auto relation = std::make_shared<QXTaskRelationNode>();
                relation->uniqueId();
                relation->setLinkType(1);
                relation->setDurationFormat(21);
                relation->linkTask(task, previous);
            }
            previous = task;
        }
    }
    document->observers()->setDisabled(false);
    return document;
}

template <class Work> double seconds(Work&& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_GanttChartAgainstPlanning(benchmark::State& state) {
    // Built on the first call and kept for later ones; the heap-held pointer is never deleted, so
    // the document is not torn down during static destruction at exit.
    static std::shared_ptr<QXDocumentNode>& document = *new std::shared_ptr<QXDocumentNode>(makeProject());
    auto engine = document->pmEngine();
    // One untimed planning, with the run loop then drained, keeps first-time work and its queued
    // follow-ups out of the measured iterations.
    engine->dispatchAsyncUpdateTaskDependenciesWait();
    platform::RunLoop::main().runUntilIdle();

    const platform::Rect window{0, 0, 1600, 1000};
    auto scroll = std::make_shared<QXGanttScrollView>(window);
    auto view = std::make_shared<QXGanttView>(window);
    scroll->setDocumentView(view);
    view->attachToDocument(document);
    auto bitmap = platform::BitmapImageRep::make(int(window.width()), int(window.height()));
    double planning = 0, chart = 0;
    for (auto _ : state) {
        planning += seconds([&] {
            engine->baseDocument()->ForgetExecutionOrder();
            engine->dispatchAsyncUpdateTaskDependenciesWait();
        });
        const double drawn = seconds([&] {
            view->reloadData();
            // The size is read after the reload because the reload sets the canvas size; the
            // scroll offset is half of it in each direction.
            const platform::Size size = view->frame().size;
            scroll->contentView().scrollToPoint({size.width / 2, size.height / 2});
            auto graphics = platform::Graphics::withBitmap(bitmap);
            // Declared after `graphics`, so the scope ends before the graphics object it refers to
            // is destroyed.
            platform::Graphics::CurrentScope scope(*graphics);
            scroll->drawHierarchy(*graphics, window);
        });
        state.SetIterationTime(drawn);
        chart += drawn;
    }
    // Requests still pending for the view are dropped while it exists, since the main run loop
    // outlives this function's view.
    platform::RunLoop::main().cancelPreviousPerformRequests(view.get());
    state.counters["rows"] = double(view->numberOfRows());
    state.counters["planning_ms"] = planning * 1000 / double(state.iterations());
    // Both sums cover the same iterations, so their quotient equals that of the means: 0.8 s of
    // chart over 0.5 s of planning gives 1.6.
    state.counters["ratio"] = planning > 0 ? chart / planning : 0;
    view->detachFromController();
}

} // namespace

BENCHMARK(BM_GanttChartAgainstPlanning)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
