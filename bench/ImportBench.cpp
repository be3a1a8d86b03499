// Importing a generated FreeMind map of 100,000 nodes through the importer registry, timed beside the native
// open of the same map (the imported document saved as a package) in the same iteration. Counters: the native
// time and the ratio of the import's time to it.

#include "importexport/QXDocumentImporter.h"
#include "importexport/QXImporters.h"
#include "model/QXDocumentNode.h"
#include "platform/foundation/Data.h"
#include "platform/foundation/Error.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <string>

namespace {

constexpr size_t kNodeCount = 100'000;
constexpr size_t kFirstLevel = 100;

// One root, 100 nodes below it and the rest spread evenly below those; every tenth node has an HTML note, every
// hundredth an icon and an arrow link to the root.
std::string generatedMap() {
    std::string map = "<map version=\"1.0.1\"><node ID=\"root\" TEXT=\"Generated map\">";
    size_t made = 1 + kFirstLevel;
    const size_t perArea = (kNodeCount - made) / kFirstLevel;
    for (size_t area = 0; area < kFirstLevel; ++area) {
        map += "<node TEXT=\"Area " + std::to_string(area) + "\" FOLDED=\"true\">";
        const size_t count = area + 1 == kFirstLevel ? kNodeCount - made : perArea;
        for (size_t i = 0; i < count; ++i) {
            map += "<node TEXT=\"Topic " + std::to_string(area) + "." + std::to_string(i) + " of the map\">";
            if (i % 10 == 0)
                map += "<richcontent TYPE=\"NOTE\"><html><body><p>Note " + std::to_string(i) +
                       "</p></body></html></richcontent>";
            if (i % 100 == 0)
                map += "<icon BUILTIN=\"idea\"/><arrowlink DESTINATION=\"root\"/>";
            map += "</node>";
        }
        made += count;
        map += "</node>";
    }
    return map + "</node></map>";
}

std::shared_ptr<QXDocumentNode> importMap(const platform::Data& data) {
    registerImporters();
    auto importer = QXDocumentImporter::importerWithDocumentData(data, "FreeMind Document", nullptr);
    return importer ? importer->generateDocumentNode() : nullptr;
}

struct Fixture {
    platform::Data map;
    platform::Data package;
};

const Fixture& fixture() {
    static const Fixture fixture = [] {
        platform::Data map(generatedMap());
        auto document = importMap(map);
        if (!document || document->countOfBranches() != static_cast<int64_t>(kNodeCount))
            std::abort();
        auto package = document->zipData(nullptr);
        if (!package)
            std::abort();
        return Fixture{map, *package};
    }();
    return fixture;
}

double seconds(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_ImportFreeMind(benchmark::State& state) {
    const auto& data = fixture();
    double native = 0, imported = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        auto opened = QXDocumentNode::withZipData(data.package, nullptr);
        native += seconds(start);
        if (!opened)
            state.SkipWithError("the package did not open");

        start = std::chrono::steady_clock::now();
        auto document = importMap(data.map);
        const double elapsed = seconds(start);
        if (!document || document->countOfBranches() != static_cast<int64_t>(kNodeCount))
            state.SkipWithError("the map did not import whole");
        imported += elapsed;
        state.SetIterationTime(elapsed);
    }
    state.counters["native_ms"] = native * 1000 / static_cast<double>(state.iterations());
    state.counters["ratio"] = imported / native;
    state.counters["map_MB"] = static_cast<double>(data.map.length()) / 1e6;
}

} // namespace

BENCHMARK(BM_ImportFreeMind)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
