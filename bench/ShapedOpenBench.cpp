// Opening and laying out the native copies of imported FreeMind maps of 30,001 nodes: a wide one (30,000 children
// of the root, alternately on the right and on the left) or a deep one (30 chains of 1,000 nested nodes on alternate
// sides), each beside a balanced one (100 main branches on alternate sides, 299 nodes below each). Each map is
// imported, laid out in the mind map and saved, as a user saving an imported map does; each iteration opens both
// copies and lays them out. Counters: the time per branch of the shaped map, its ratio to the balanced map's
// (target: within 1.3), both again in processor time, and the custom styles each copy's style sheets hold. Six
// iterations: on a virtual machine whose processors run at different speeds, an iteration's time depends on where
// it ran, and the sums of more of them lie closer.

#include "BenchSupport.h"
#include "canvas/QXLayoutContext.h"
#include "importexport/QXDocumentImporter.h"
#include "importexport/QXImporters.h"
#include "model/QXDocumentNode.h"
#include "platform/foundation/Data.h"
#include "platform/foundation/Error.h"
#include "utilities/HSZipArchive.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <string>

namespace {

constexpr size_t kNodeCount = 30'000;

std::string node(size_t index, const char* position) {
    std::string text = "<node ID=\"n" + std::to_string(index) + "\" TEXT=\"Topic " + std::to_string(index) + "\"";
    if (position)
        text += std::string(" POSITION=\"") + position + "\"";
    return text + ">";
}

const char* side(size_t index) {
    return index % 2 ? "left" : "right";
}

std::string wideMap() {
    std::string map = "<map version=\"1.0.1\"><node ID=\"root\" TEXT=\"Wide map\">";
    for (size_t i = 0; i < kNodeCount; ++i)
        map += node(i, side(i)) + "</node>";
    return map + "</node></map>";
}

std::string deepMap() {
    std::string map = "<map version=\"1.0.1\"><node ID=\"root\" TEXT=\"Deep map\">";
    size_t index = 0;
    for (size_t chain = 0; chain < 30; ++chain) {
        for (size_t i = 0; i < kNodeCount / 30; ++i, ++index)
            map += node(index, i == 0 ? side(chain) : nullptr);
        for (size_t i = 0; i < kNodeCount / 30; ++i)
            map += "</node>";
    }
    return map + "</node></map>";
}

std::string balancedMap() {
    std::string map = "<map version=\"1.0.1\"><node ID=\"root\" TEXT=\"Balanced map\">";
    size_t index = 0;
    for (size_t area = 0; area < 100; ++area) {
        map += node(index++, side(area));
        for (size_t i = 1; i < kNodeCount / 100; ++i)
            map += node(index++, nullptr) + "</node>";
        map += "</node>";
    }
    return map + "</node></map>";
}

// The map imported, laid out once and saved.
platform::Data savedCopy(const std::string& map) {
    registerImporters();
    auto importer = QXDocumentImporter::importerWithDocumentData(platform::Data(map), "FreeMind Document", nullptr);
    auto document = importer ? importer->generateDocumentNode() : nullptr;
    if (!document || document->countOfBranches() != static_cast<int64_t>(kNodeCount + 1))
        std::abort();
    auto context = QXLayoutContext::create(document, document->layoutForName("mindmap"));
    context->performLayoutIfNeeded();
    context->invalidate();
    auto zip = document->zipData(nullptr);
    if (!zip)
        std::abort();
    return *zip;
}

// The number of "style" elements in the package's style sheets.
double customStyles(const platform::Data& package) {
    auto archive = HSZipArchive::withData(package);
    size_t count = 0;
    for (const char* entry : {"document.styles.xml", "shared.styles.xml", "mindmap.styles.xml"}) {
        auto data = archive->dataByName(entry);
        if (!data)
            continue;
        const std::string text(reinterpret_cast<const char*>(data->bytes()), data->length());
        for (size_t at = text.find("<style "); at != std::string::npos; at = text.find("<style ", at + 1))
            ++count;
    }
    return double(count);
}

// Opens the package and lays it out in the mind map; adds the wall and processor seconds.
void openAndLayOut(const platform::Data& package, double& wall, double& cpu) {
    const auto started = std::chrono::steady_clock::now();
    const double startedCPU = bench::threadSeconds();
    platform::Error error;
    auto document = QXDocumentNode::withZipData(package, &error);
    if (!document)
        std::abort();
    auto context = QXLayoutContext::create(document, document->layoutForName("mindmap"));
    context->performLayoutIfNeeded();
    benchmark::DoNotOptimize(context->canvasBounds());
    wall += bench::seconds(started);
    cpu += bench::threadSeconds() - startedCPU;
    context->invalidate();
}

// Arg 0: the wide map; arg 1: the deep map.
void BM_OpenShapedAndBalanced(benchmark::State& state) {
    static const platform::Data balanced = savedCopy(balancedMap());
    const platform::Data shaped = savedCopy(state.range(0) == 0 ? wideMap() : deepMap());
    double shapedWall = 0, shapedCPU = 0, balancedWall = 0, balancedCPU = 0;
    for (auto _ : state) {
        openAndLayOut(balanced, balancedWall, balancedCPU);
        openAndLayOut(shaped, shapedWall, shapedCPU);
    }
    const double n = double(state.iterations());
    state.counters["us_per_branch"] = shapedWall * 1e6 / (n * double(kNodeCount + 1));
    state.counters["per_branch_ratio"] = shapedWall / balancedWall;
    state.counters["cpu_per_branch_ratio"] = shapedCPU / balancedCPU;
    state.counters["styles"] = customStyles(shaped);
    state.counters["balanced_styles"] = customStyles(balanced);
}

} // namespace

BENCHMARK(BM_OpenShapedAndBalanced)->Unit(benchmark::kMillisecond)->Iterations(6)->ArgName("deep")->Arg(0)->Arg(1);
