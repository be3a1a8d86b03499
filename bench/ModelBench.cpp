// Opening and saving a native document of 100,000 branches, each timed beside libxml2 merely parsing (its own
// defaults, no options but no network) or serialising the same "contents.xml" in the same iteration. Counters:
// the bare time, the ratio of the model's time to it (cpu_ratio from the processor time, steadier on a busy
// machine: the thread's for opening, every thread's for saving, which compresses on a second thread; target for
// opening: within 2; each timed region begins and ends by merging the blocks the allocator set aside when freed, so
// that each side pays for its own freeing and none of the other's), the time per branch and the peak resident memory of the process
// (target for opening: under 250 MB). With PLEXMORA_BENCH_MILLION set in the environment a document of 1,000,000
// branches is opened too, and its time per branch is given against the 100,000 one's (target: within 1.2), in
// wall-clock and processor time, beside the same growth of libxml2's bare parse. The first iteration at each size
// is given apart ("first_"): it touches memory the process never had, and on a virtual machine a page touched for
// the first time can cost tens of microseconds, more than the parse writes into it. The later iterations reuse the
// memory the first one got. Each figure compares the same kind of iteration at both sizes; the page faults per
// branch of opening show how much new memory each took.
//
// Moving a subtree of custom-styled branches from a main branch to a subbranch and back, so every branch moved
// changes level each time; the per-branch time must stay flat from 1,000 to 100,000 branches. Reading a
// document sheet whose styles belong to 1,000 or 10,000 of ten times as many branches, in time per style.

#include "BenchSupport.h"
#include "model/QXBranchNode.h"
#include "model/QXCommentNode.h"
#include "model/QXDocumentNode.h"
#include "model/QXLayoutNode.h"
#include "model/QXStyleNode.h"
#include "model/QXStyleSheetNode.h"
#include "platform/foundation/Data.h"
#include "platform/foundation/Error.h"
#include "platform/graphics/Color.h"
#include "platform/xml/XMLDocument.h"
#include "utilities/HSBroadcaster.h"
#include "utilities/HSZipArchive.h"

#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

using bench::processSeconds;
using bench::settleFreedBlocks;
using bench::seconds;
using bench::threadSeconds;
using bench::titled;

constexpr size_t kBranchCount = 100'000;
constexpr size_t kFirstLevel = 100;

// One root branch, 100 branches below it and the rest spread evenly below those; every tenth branch has a
// text note and a few branches have styles of their own.
std::shared_ptr<QXDocumentNode> generatedDocument(size_t branchCount = kBranchCount) {
    auto document = std::make_shared<QXDocumentNode>();
    auto root = titled("Generated map");
    document->addRootBranch(root);
    size_t made = 1;
    std::vector<std::shared_ptr<QXBranchNode>> firstLevel;
    for (size_t i = 0; i < kFirstLevel; ++i)
        firstLevel.push_back(titled("Area " + std::to_string(i)));
    root->setBranches(firstLevel);
    made += kFirstLevel;
    const size_t perArea = (branchCount - made) / kFirstLevel;
    for (size_t area = 0; area < kFirstLevel; ++area) {
        std::vector<std::shared_ptr<QXBranchNode>> children;
        const size_t count = area + 1 == kFirstLevel ? branchCount - made : perArea;
        for (size_t i = 0; i < count; ++i)
            children.push_back(titled("Topic " + std::to_string(area) + "." + std::to_string(i) +
                                      " with a title of some ordinary length"));
        firstLevel[area]->setBranches(children);
        made += count;
    }
    // Built without announcements, as a reading builds: every note observes the whole document, so announcing each
    // new note to the notes before it would cost time growing with the square of the map.
    HSBroadcaster::Silence silence(document->observers());
    size_t index = 0;
    for (const auto& branch : document->allBranches())
        if (index++ % 10 == 0)
            branch->addTextnote()->setTextString("A note on branch " + std::to_string(index) + ".");
    for (size_t area = 0; area < kFirstLevel; area += 20) {
        firstLevel[area]->style()->setBranchFrameFillColor(platform::Color::rgb(0.9, 0.8, area / 100.0));
        firstLevel[area]->style()->setBranchCollapsed(true);
    }
    return document;
}

// "contents.xml" of the package, inflated on each use: a copy kept beside the package would count towards the peak
// memory of opening.
platform::Data contentsOf(const platform::Data& package) {
    auto archive = HSZipArchive::withData(package);
    auto contents = archive ? archive->dataByPath("contents.xml") : std::nullopt;
    if (!contents)
        std::abort();
    return *contents;
}

// The package is generated in a child process, so that the peak memory of this process is that of opening and
// saving, not of building the generated document.
const platform::Data& fixture(size_t branchCount = kBranchCount) {
    static std::map<size_t, platform::Data> fixtures;
    auto& fixture = fixtures[branchCount];
    if (fixture.empty()) {
        char path[] = "/tmp/plexmora-bench-XXXXXX";
        const int file = mkstemp(path);
        if (file < 0)
            std::abort();
        close(file);
        if (const pid_t child = fork(); child == 0) {
            auto package = generatedDocument(branchCount)->zipData(nullptr);
            _exit(package && package->writeToFile(path) ? 0 : 1);
        } else if (int status = 0; child < 0 || waitpid(child, &status, 0) != child || status != 0) {
            std::abort();
        }
        fixture = platform::Data::contentsOfFile(path);
        unlink(path);
    }
    return fixture;
}

void reportCounters(benchmark::State& state, double bare, double model) {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["bare_ms"] = bare * 1000 / static_cast<double>(state.iterations());
    state.counters["ratio"] = model / bare;
    state.counters["peak_rss_MB"] = static_cast<double>(usage.ru_maxrss) / 1024;
}

// The microseconds per branch of opening 100,000 branches, for the larger document's comparison: over the
// first iteration, and over the others.
struct PerBranch {
    double wall = 0, cpu = 0, bareCPU = 0;
};

long pageFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt + usage.ru_majflt;
}
struct Openings {
    PerBranch first, later;
};
Openings openPer100k;

// The growth per branch of `figures` against those of 100,000 branches, as counters named with `prefix`.
void reportGrowth(benchmark::State& state, const std::string& prefix, const PerBranch& figures,
                  const PerBranch& per100k) {
    if (per100k.wall <= 0)
        return;
    state.counters[prefix + "per_branch_vs_100k"] = figures.wall / per100k.wall;
    state.counters[prefix + "cpu_per_branch_vs_100k"] = figures.cpu / per100k.cpu;
    state.counters[prefix + "bare_cpu_per_branch_vs_100k"] = figures.bareCPU / per100k.bareCPU;
}

void BM_OpenDocument(benchmark::State& state) {
    const auto branchCount = static_cast<size_t>(state.range(0));
    const auto& package = fixture(branchCount);
    double bare = 0, model = 0, bareCPU = 0, modelCPU = 0;
    double retained = 0;
    size_t contentsLength = 0;
    PerBranch first;
    long faults = 0, firstFaults = 0;
    const auto perBranch = [&](double seconds) { return seconds * 1e6 / static_cast<double>(branchCount); };
    bool isFirst = true;
    for (auto _ : state) {
        std::chrono::steady_clock::time_point start;
        {
            const platform::Data contents = contentsOf(package);
            contentsLength = contents.length();
            settleFreedBlocks();
            start = std::chrono::steady_clock::now();
            const double startCPU = threadSeconds();
            xmlDocPtr xml = xmlReadMemory(reinterpret_cast<const char*>(contents.bytes()),
                                          static_cast<int>(contents.length()), nullptr, nullptr, XML_PARSE_NONET);
            if (!xml)
                state.SkipWithError("libxml2 did not parse contents.xml");
            xmlFreeDoc(xml);
            settleFreedBlocks();
            bareCPU += threadSeconds() - startCPU;
            bare += seconds(start);
        }

        const size_t before = mallinfo2().uordblks;
        const long faultsBefore = pageFaults();
        settleFreedBlocks();
        start = std::chrono::steady_clock::now();
        const double startCPU = threadSeconds();
        auto document = QXDocumentNode::withZipData(package, nullptr);
        settleFreedBlocks();
        const double elapsed = seconds(start);
        modelCPU += threadSeconds() - startCPU;
        faults += pageFaults() - faultsBefore;
        retained = static_cast<double>(mallinfo2().uordblks - before);
        if (!document || document->countOfBranches() != static_cast<int64_t>(branchCount))
            state.SkipWithError("the generated document did not open whole");
        model += elapsed;
        state.SetIterationTime(elapsed);
        if (isFirst) {
            first = {perBranch(model), perBranch(modelCPU), perBranch(bareCPU)};
            firstFaults = faults;
        }
        isFirst = false;
    }
    reportCounters(state, bare, model);
    state.counters["cpu_ratio"] = modelCPU / bareCPU;
    const double laterRuns = static_cast<double>(state.iterations() - 1);
    state.counters["us_per_branch"] = perBranch(model) / static_cast<double>(state.iterations());
    state.counters["first_us_per_branch"] = first.wall;
    state.counters["first_cpu_ratio"] = first.cpu / first.bareCPU;
    state.counters["first_faults_per_branch"] = static_cast<double>(firstFaults) / static_cast<double>(branchCount);
    state.counters["faults_per_branch"] =
        static_cast<double>(faults - firstFaults) / static_cast<double>(branchCount) / laterRuns;
    // Per branch against the 100,000-branch document: wall-clock, processor time, and libxml2's own parse.
    const PerBranch later{(perBranch(model) - first.wall) / laterRuns, (perBranch(modelCPU) - first.cpu) / laterRuns,
                          (perBranch(bareCPU) - first.bareCPU) / laterRuns};
    if (branchCount == kBranchCount) {
        openPer100k = {first, later};
    } else {
        reportGrowth(state, "first_", first, openPer100k.first);
        reportGrowth(state, "", later, openPer100k.later);
    }
    state.counters["bytes_per_branch"] = retained / static_cast<double>(branchCount);
    state.counters["contents_MB"] = static_cast<double>(contentsLength) / (1024 * 1024);
}

// Both sides are run twice before the timed iterations: the first runs touch memory the process never had (the
// output buffers, the compressor's tables, the archive), and on a virtual machine a page touched for the first
// time can cost tens of microseconds; which side happened to touch it first would otherwise decide the ratio. The
// timed iterations compare like with like, each writing into memory the process has had before: the page faults
// of each side per iteration are given beside the times.
void BM_SaveDocument(benchmark::State& state) {
    const auto& package = fixture();
    auto xml = platform::XMLDocument::withData(contentsOf(package));
    auto document = QXDocumentNode::withZipData(package, nullptr);
    double bare = 0, model = 0, bareCPU = 0, modelCPU = 0;
    long bareFaults = 0, modelFaults = 0;
    for (int warmUp = 0; warmUp < 2; ++warmUp) {
        benchmark::DoNotOptimize(xml.XMLData());
        benchmark::DoNotOptimize(document->zipData(nullptr));
    }
    for (auto _ : state) {
        settleFreedBlocks();
        long faults = pageFaults();
        auto start = std::chrono::steady_clock::now();
        double startCPU = threadSeconds();
        {
            auto bytes = xml.XMLData();
            benchmark::DoNotOptimize(bytes);
        }
        settleFreedBlocks();
        bareCPU += threadSeconds() - startCPU;
        bare += seconds(start);
        bareFaults += pageFaults() - faults;

        faults = pageFaults();
        start = std::chrono::steady_clock::now();
        startCPU = processSeconds();
        auto package = document->zipData(nullptr);
        settleFreedBlocks();
        modelCPU += processSeconds() - startCPU;
        const double elapsed = seconds(start);
        modelFaults += pageFaults() - faults;
        if (!package)
            state.SkipWithError("the document did not save");
        model += elapsed;
        state.SetIterationTime(elapsed);
    }
    reportCounters(state, bare, model);
    state.counters["cpu_ratio"] = modelCPU / bareCPU;
    const auto iterations = static_cast<double>(state.iterations());
    // The processor times themselves: the bare side's varies between runs of the same build on a shared machine
    // (from 40 to 75 ms), and the ratio with it.
    state.counters["bare_cpu_ms"] = bareCPU * 1000 / iterations;
    state.counters["model_cpu_ms"] = modelCPU * 1000 / iterations;
    state.counters["bare_faults"] = static_cast<double>(bareFaults) / iterations;
    state.counters["model_faults"] = static_cast<double>(modelFaults) / iterations;
}

// A subtree of `count` branches, ten below each branch, each with a colour of its own in the document sheet
// and a collapsed state in the mind-map sheet.
std::shared_ptr<QXBranchNode> styledSubtree(QXDocumentNode& document, QXBranchNode& parent, size_t count) {
    auto top = titled("Moved");
    parent.insertBranchAtIndex(top, -1);
    std::vector<std::shared_ptr<QXBranchNode>> all{top};
    for (size_t next = 0; all.size() < count; ++next) {
        std::vector<std::shared_ptr<QXBranchNode>> children;
        for (size_t i = 0; i < 10 && all.size() + children.size() < count; ++i)
            children.push_back(titled("Styled " + std::to_string(all.size() + i)));
        all[next]->setBranches(children);
        all.insert(all.end(), children.begin(), children.end());
    }
    auto mindmap = document.layoutForName(QXLayoutMindMapName)->styleSheet();
    for (size_t i = 0; i < all.size(); ++i) {
        all[i]->style()->setBranchLineColor(platform::Color::rgb(0.1, 0.2, static_cast<double>(i % 100) / 100));
        mindmap->styleForNode(all[i].get())->setBranchCollapsed(i % 2 == 0);
    }
    return top;
}

void BM_MoveStyledSubtree(benchmark::State& state) {
    const auto count = static_cast<size_t>(state.range(0));
    auto document = std::make_shared<QXDocumentNode>();
    auto root = titled("Root");
    document->addRootBranch(root);
    auto low = titled("Main");
    auto high = titled("Other main");
    root->setBranches({low, high});
    auto deeper = titled("Sub");
    high->insertBranchAtIndex(deeper, -1);
    auto moved = styledSubtree(*document, *low, count);
    bool down = true;
    double elapsed = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        (down ? deeper : low)->insertBranchAtIndex(moved, -1);
        elapsed += seconds(start);
        down = !down;
    }
    if (moved->level() != (down ? 2 : 3) || document->countOfBranches() != static_cast<int64_t>(count) + 4)
        state.SkipWithError("the subtree did not move whole");
    state.counters["us_per_branch"] = elapsed * 1e6 / static_cast<double>(state.iterations() * count);
}

// Reading the document sheet of a package whose `count` branches each have a style of their own, in a document of
// ten times as many branches.
void BM_ReadCustomStyles(benchmark::State& state) {
    const auto count = static_cast<size_t>(state.range(0));
    auto document = std::make_shared<QXDocumentNode>();
    auto root = titled("Root");
    document->addRootBranch(root);
    std::vector<std::shared_ptr<QXBranchNode>> mains;
    for (size_t i = 0; i < count; ++i)
        mains.push_back(titled("Main " + std::to_string(i)));
    root->setBranches(mains);
    for (size_t i = 0; i < count; ++i) {
        std::vector<std::shared_ptr<QXBranchNode>> subs;
        for (size_t j = 0; j < 9; ++j)
            subs.push_back(titled("Sub"));
        mains[i]->setBranches(subs);
        mains[i]->style()->setBranchLineWidth(static_cast<float>(i % 7 + 10));
    }
    auto package = document->zipData(nullptr);
    if (!package)
        std::abort();
    std::shared_ptr<QXDocumentNode> reopened;
    double elapsed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        reopened = QXDocumentNode::withZipData(*package, nullptr);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(reopened->styleSheet());
        elapsed += seconds(start);
    }
    if (!reopened || reopened->styleSheet()->customStyles().size() != count)
        state.SkipWithError("the custom styles were not read");
    state.counters["us_per_style"] = elapsed * 1e6 / static_cast<double>(state.iterations() * count);
}

} // namespace

// Open and save first: the peak memory they report is the process's, and the later ones build larger models.
BENCHMARK(BM_OpenDocument)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10)->Arg(kBranchCount);
BENCHMARK(BM_SaveDocument)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
BENCHMARK(BM_MoveStyledSubtree)->Unit(benchmark::kMillisecond)->Arg(1'000)->Arg(10'000)->Arg(100'000);
BENCHMARK(BM_ReadCustomStyles)->Unit(benchmark::kMillisecond)->Arg(1'000)->Arg(10'000);
// Run only when asked: the 1,000,000-branch document takes minutes to build and open and raises the peak memory;
// it runs last, with a first iteration and three later ones.
[[maybe_unused]] const bool millionRegistered = std::getenv("PLEXMORA_BENCH_MILLION") &&
    benchmark::RegisterBenchmark("BM_OpenDocument", BM_OpenDocument)
        ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(4)->Arg(1'000'000);
