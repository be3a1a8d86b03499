// Laying out a 100,000-branch mind map from its opened model, with every title measured, timed beside opening
// the same document in the same iteration; then laying it out again after one title edit. Counters: the ratio
// of the layout time to the open time (target: within 5), the ratio of the relayout time to the full layout
// (target: under 0.05) and the peak resident memory of the process (target: under 1.5 GB).

#include "BenchSupport.h"
#include "canvas/QXLayoutContext.h"
#include "model/QXBranchNode.h"
#include "model/QXCommentNode.h"
#include "model/QXDocumentNode.h"
#include "model/QXLayoutNode.h"
#include "model/QXStyleNode.h"
#include "platform/foundation/Data.h"
#include "platform/foundation/Error.h"

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using bench::seconds;
using bench::titled;

constexpr size_t kBranchCount = 100'000;
constexpr size_t kFirstLevel = 100;

using Clock = std::chrono::steady_clock;

// One root, 100 main branches and the rest spread evenly below them, every title of ordinary length. The map is
// laid out once before it is saved, so that it keeps the sides of its main branches as every saved map does.
const platform::Data& package() {
    static const platform::Data data = [] {
        auto document = std::make_shared<QXDocumentNode>();
        auto root = titled("Generated map");
        document->addRootBranch(root);
        std::vector<std::shared_ptr<QXBranchNode>> mains;
        for (size_t i = 0; i < kFirstLevel; ++i)
            mains.push_back(titled("Area " + std::to_string(i)));
        root->setBranches(mains);
        const size_t perArea = (kBranchCount - 1 - kFirstLevel) / kFirstLevel;
        for (size_t area = 0; area < kFirstLevel; ++area) {
            std::vector<std::shared_ptr<QXBranchNode>> children;
            for (size_t i = 0; i < perArea; ++i)
                children.push_back(titled("Topic " + std::to_string(area) + "." + std::to_string(i) +
                                          " with a title of some ordinary length"));
            mains[area]->setBranches(children);
        }
        auto context = QXLayoutContext::create(document, document->layoutForName("mindmap"));
        context->performLayoutIfNeeded();
        context->invalidate();
        platform::Error error;
        auto zip = document->zipData(&error);
        if (!zip)
            std::abort();
        return *zip;
    }();
    return data;
}

double peakResidentBytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) * 1024;
}

struct Opened {
    std::shared_ptr<QXDocumentNode> document;
    std::shared_ptr<QXLayoutContext> context;
};

// Opens the package and lays it out in the mind map, adding the seconds of each step to `open` and `layout`,
// and the processor seconds to `openCPU` and `layoutCPU` when given.
Opened openAndLayOut(const platform::Data& data, double& open, double& layout, double* openCPU = nullptr,
                     double* layoutCPU = nullptr) {
    platform::Error error;
    auto started = Clock::now();
    double cpu = bench::threadSeconds();
    auto document = QXDocumentNode::withZipData(data, &error);
    open += seconds(started);
    if (openCPU)
        *openCPU += bench::threadSeconds() - cpu;
    if (!document)
        std::abort();
    started = Clock::now();
    cpu = bench::threadSeconds();
    auto context = QXLayoutContext::create(document, document->layoutForName("mindmap"));
    context->performLayoutIfNeeded();
    layout += seconds(started);
    if (layoutCPU)
        *layoutCPU += bench::threadSeconds() - cpu;
    return {document, context};
}

void BM_LayoutOfOpenedMap(benchmark::State& state) {
    const platform::Data& data = package();
    double open = 0, layout = 0, relayout = 0;
    for (auto _ : state) {
        auto [document, context] = openAndLayOut(data, open, layout);
        auto leaf = document->rootBranches().front()->branches()[42]->branches()[500];
        leaf->setTitle("A title edited to something a good deal longer than it was");
        const auto started = Clock::now();
        context->performLayoutIfNeeded();
        relayout += seconds(started);
        benchmark::DoNotOptimize(context->canvasBounds());
        context->invalidate();
    }
    const double n = double(state.iterations());
    state.counters["open_s"] = open / n;
    state.counters["layout_s"] = layout / n;
    state.counters["layout_to_open"] = layout / open;
    state.counters["relayout_s"] = relayout / n;
    state.counters["relayout_to_layout"] = relayout / layout;
    state.counters["peak_rss_MB"] = peakResidentBytes() / (1024 * 1024);
}

BENCHMARK(BM_LayoutOfOpenedMap)->Unit(benchmark::kMillisecond)->Iterations(3);

// The first layout of a map shaped as imports make them (a root, 100 main branches and the rest below them, a
// note on every tenth branch, every tenth main branch folded, never laid out before it was saved) at 10,000,
// 100,000 and 1,000,000 branches, timed beside its open. Counters: the ratio of the layout time to the open time
// (target: within 3 at 100,000), the layout time per branch (target: at 100,000 within 1.3 times that at 10,000),
// both again in processor time, and the peak resident memory of the process (the largest map runs last).

void BM_FirstLayoutOfImportedMap(benchmark::State& state) {
    const auto branchCount = static_cast<size_t>(state.range(0));
    const platform::Data data = bench::importedPackage(branchCount);
    double open = 0, layout = 0, openCPU = 0, layoutCPU = 0;
    for (auto _ : state) {
        auto [document, context] = openAndLayOut(data, open, layout, &openCPU, &layoutCPU);
        benchmark::DoNotOptimize(context->canvasBounds());
        context->invalidate();
    }
    const double n = double(state.iterations());
    state.counters["open_s"] = open / n;
    state.counters["layout_s"] = layout / n;
    state.counters["layout_to_open"] = layout / open;
    state.counters["layout_us_per_branch"] = layout * 1e6 / (n * double(branchCount));
    state.counters["cpu_layout_to_open"] = layoutCPU / openCPU;
    state.counters["cpu_layout_us_per_branch"] = layoutCPU * 1e6 / (n * double(branchCount));
    state.counters["peak_rss_MB"] = peakResidentBytes() / (1024 * 1024);
}

BENCHMARK(BM_FirstLayoutOfImportedMap)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Arg(1'000'000);

} // namespace
