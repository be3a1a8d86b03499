// Planning a generated project of 10,000 tasks (100 chains of a summary and 99 subtasks, finish-to-start
// links along each chain and cross links between neighbouring chains, 15,000 links in all) on the standard
// week. Each planning run is timed beside a bare Boost Graph topological sort with forward and backward
// longest-path passes over the same network in the same iteration. Counters: the bare time, the ratio of the
// engine's time to it, and the peak resident memory of the process.

#include "model/QXBranchNode.h"
#include "model/QXDocumentNode.h"
#include "platform/foundation/RunLoop.h"
#include "project/QXCalendarNode.h"
#include "project/QXPMEngine.h"
#include "project/QXProjectModelGlue.h"
#include "project/QXProjectNode.h"
#include "project/QXTaskNode.h"
#include "project/QXTaskRelationNode.h"
#include "project/engine/CQxBaseDocument.h"
#include "utilities/HSBroadcaster.h"

#include <benchmark/benchmark.h>
// GCC 12 warns falsely about the graph's vertex storage when the bare pass is inlined.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wfree-nonheap-object"
#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/topological_sort.hpp>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

const size_t kChains = std::getenv("SCHEDULE_CHAINS") ? std::stoul(std::getenv("SCHEDULE_CHAINS")) : 100;
constexpr size_t kPerChain = 99;
constexpr size_t kCrossPerPair = 52;
constexpr double kDay = 8 * 3600;

struct Network {
    std::vector<double> durations;
    std::vector<std::pair<size_t, size_t>> edges;
};

struct Generated {
    std::shared_ptr<QXDocumentNode> document;
    std::vector<std::shared_ptr<QXTaskNode>> leaves;
    Network network;
};

void link(const std::shared_ptr<QXTaskNode>& predecessor, const std::shared_ptr<QXTaskNode>& successor) {
    auto relation = std::make_shared<QXTaskRelationNode>();
    relation->uniqueId();
    relation->setLinkType(1);
    relation->setDurationFormat(21);
    relation->linkTask(successor, predecessor);
}

Generated generate() {
    QXProjectModelGlue::install();
    const auto began = std::chrono::steady_clock::now();
    auto lap = [&](const char* what) {
        std::fprintf(stderr, "%s %.2f s\n", what,
                     std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count());
    };
    Generated made;
    made.document = std::make_shared<QXDocumentNode>();
    auto& document = *made.document;
    document.setTimeScaleTypeWithoutCreatingPMEngine(QXDocumentNode::ProjectManagementTimeScale);
    auto project = std::static_pointer_cast<QXProjectNode>(document.project());
    std::vector<std::shared_ptr<QXWeekDayNode>> week;
    for (int32_t type = 0; type < 7; ++type)
        week.push_back(QXCalendarNode::initializeWeekDay(std::make_shared<QXWeekDayNode>(type)));
    project->setDefaultDays(week);
    project->setDays({});
    project->setWorkingTimePerDay(480);
    project->setProjectStartDate(HSDateTime::withYearsMonthDayHoursMinutesSeconds(2026, 3, 2, 8, 0, 0));
    // Nobody listens yet: building the map announces nothing.
    document.observers()->setDisabled(true);
    for (size_t chain = 0; chain < kChains; ++chain) {
        auto summary = std::make_shared<QXBranchNode>();
        summary->setTitle("Chain " + std::to_string(chain));
        document.addRootBranch(summary);
        for (size_t i = 0; i < kPerChain; ++i) {
            auto branch = std::make_shared<QXBranchNode>();
            branch->setTitle("Task " + std::to_string(chain) + "." + std::to_string(i));
            summary->insertBranchAtIndex(branch, -1);
            auto task = std::static_pointer_cast<QXTaskNode>(branch->task());
            const double duration = static_cast<double>(1 + (chain + i) % 3) * kDay;
            task->setDurationFormat(7);
            task->setDuration(HSTimeSpanTask(duration), false);
            made.leaves.push_back(task);
            made.network.durations.push_back(duration);
        }
    }
    lap("tasks");
    auto leaf = [&](size_t chain, size_t i) { return chain * kPerChain + i; };
    auto add = [&](size_t from, size_t to) {
        link(made.leaves[from], made.leaves[to]);
        made.network.edges.emplace_back(from, to);
    };
    for (size_t chain = 0; chain < kChains; ++chain)
        for (size_t i = 0; i + 1 < kPerChain; ++i)
            add(leaf(chain, i), leaf(chain, i + 1));
    for (size_t chain = 0; chain + 1 < kChains; ++chain)
        for (size_t i = 0; i < kCrossPerPair; ++i)
            add(leaf(chain, i), leaf(chain + 1, i + 1));
    if (kChains > 2)
        for (size_t i = 0; i < kCrossPerPair; ++i)
            add(leaf(0, i + 40), leaf(2, i + 41));
    lap("links");
    document.observers()->setDisabled(false);
    return made;
}

// A topological sort and the forward and backward longest paths with slack over the bare network.
double bareCriticalPath(const Network& network) {
    using Graph = boost::adjacency_list<boost::vecS, boost::vecS, boost::directedS>;
    Graph graph(network.durations.size());
    for (const auto& [from, to] : network.edges)
        boost::add_edge(from, to, graph);
    std::vector<size_t> finished;
    boost::topological_sort(graph, std::back_inserter(finished));
    const size_t count = network.durations.size();
    std::vector<double> earlyStart(count, 0), lateFinish(count, 0);
    double projectFinish = 0;
    for (auto it = finished.rbegin(); it != finished.rend(); ++it) {
        const double finish = earlyStart[*it] + network.durations[*it];
        projectFinish = std::max(projectFinish, finish);
        for (auto [edge, end] = boost::out_edges(*it, graph); edge != end; ++edge) {
            const size_t next = boost::target(*edge, graph);
            earlyStart[next] = std::max(earlyStart[next], finish);
        }
    }
    std::fill(lateFinish.begin(), lateFinish.end(), projectFinish);
    double slack = 0;
    for (size_t vertex : finished) {
        for (auto [edge, end] = boost::out_edges(vertex, graph); edge != end; ++edge) {
            const size_t next = boost::target(*edge, graph);
            lateFinish[vertex] = std::min(lateFinish[vertex], lateFinish[next] - network.durations[next]);
        }
        slack += lateFinish[vertex] - earlyStart[vertex] - network.durations[vertex];
    }
    return slack;
}

#pragma GCC diagnostic pop

template <class Work> double seconds(Work&& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The bare pass per iteration, the ratio of the engine's time to the bare time and the peak resident memory.
void reportCounters(benchmark::State& state, double bare, double engine) {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["bare_ms"] = bare * 1000 / static_cast<double>(state.iterations());
    state.counters["ratio"] = bare > 0 ? engine / bare : 0;
    state.counters["peak_rss_MB"] = static_cast<double>(usage.ru_maxrss) / 1024;
}

// Kept to the end of the process: the document is not torn down at exit.
Generated& generated() {
    static Generated& made = *new Generated([] {
        Generated result = generate();
        auto engine = result.document->pmEngine();
        engine->dispatchAsyncUpdateTaskDependenciesWait();
        platform::RunLoop::main().runUntilIdle();
        return result;
    }());
    return made;
}

// A full run : the order is built and the links are checked afresh.
double fullRun(QXPMEngine& engine) {
    return seconds([&] {
        engine.baseDocument()->ForgetExecutionOrder();
        engine.dispatchAsyncUpdateTaskDependenciesWait();
    });
}

void BM_FullPlanningRun(benchmark::State& state) {
    Generated& made = generated();
    auto engine = made.document->pmEngine();
    double bare = 0, total = 0;
    for (auto _ : state) {
        const double engineTime = fullRun(*engine);
        const double bareTime = seconds([&] { benchmark::DoNotOptimize(bareCriticalPath(made.network)); });
        state.SetIterationTime(engineTime);
        bare += bareTime;
        total += engineTime;
    }
    reportCounters(state, bare, total);
}

// One duration changes, then the coalesced run the change asks for. Beside the common counters: the ratio of
// the replanning time to one full run (target: under 0.2).
void BM_ReplanAfterOneChange(benchmark::State& state) {
    Generated& made = generated();
    auto engine = made.document->pmEngine();
    const double full = fullRun(*engine);
    auto& task = *made.leaves[made.leaves.size() / 2];
    double bare = 0, total = 0;
    size_t round = 0;
    for (auto _ : state) {
        const double engineTime = seconds([&] {
            task.setDuration(HSTimeSpanTask(static_cast<double>(1 + round++ % 2) * kDay), false);
            platform::RunLoop::main().runUntilIdle();
        });
        const double bareTime = seconds([&] { benchmark::DoNotOptimize(bareCriticalPath(made.network)); });
        state.SetIterationTime(engineTime);
        bare += bareTime;
        total += engineTime;
    }
    reportCounters(state, bare, total);
    state.counters["replan_to_full"] = total / (full * static_cast<double>(state.iterations()));
}

} // namespace

BENCHMARK(BM_FullPlanningRun)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_ReplanAfterOneChange)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
