// Opening archives of 1,000, 10,000 and 100,000 entries in one folder with both zip layers. Each run
// reports the time per entry and the heap bytes per entry that the opened archive holds; both stay flat
// as the archive grows when opening is linear.

#include "core/CLAutoreleasePool.h"
#include "core/CLData.h"
#include "core/CLMutableDictionary.h"
#include "core/CLZipFileWrapper.h"
#include "utilities/HSZipArchive.h"

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <map>
#include <string>

using platform::Data;

namespace {

const Data& archiveOf(int64_t entries) {
    static std::map<int64_t, Data> archives;
    auto& archive = archives[entries];
    if (archive.empty()) {
        HSZipArchive writer;
        for (int64_t i = 0; i < entries; ++i)
            writer.setDataForFilePath(Data(std::string_view("entry " + std::to_string(i))),
                                      "items/" + std::to_string(i) + ".txt");
        archive = writer.getZipData().take();
    }
    return archive;
}

size_t heapInUse() {
    return mallinfo2().uordblks;
}

void report(benchmark::State& state, int64_t entries, size_t heldBytes) {
    state.counters["time_per_entry"] = benchmark::Counter(
        static_cast<double>(entries), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["bytes_per_entry"] = static_cast<double>(heldBytes) / static_cast<double>(entries);
}

void BM_HSZipArchiveOpen(benchmark::State& state) {
    const Data& bytes = archiveOf(state.range(0));
    size_t held = 0;
    for (auto _ : state) {
        const size_t before = heapInUse();
        auto archive = HSZipArchive::withData(bytes);
        // The first lookup builds the name index.
        benchmark::DoNotOptimize(archive->itemByFilePath("items/0.txt"));
        held = heapInUse() - before;
    }
    report(state, state.range(0), held);
}

void BM_CLZipFileWrapperOpen(benchmark::State& state) {
    const Data& bytes = archiveOf(state.range(0));
    size_t held = 0;
    for (auto _ : state) {
        CLAutoreleasePool* pool = CLAutoreleasePool::alloc()->init();
        const size_t before = heapInUse();
        CLZipFileWrapper* root =
            CLZipFileWrapper::alloc()->initWithData(CLData::dataWithBytesLength(bytes.bytes(), bytes.length()));
        benchmark::DoNotOptimize(root->lookupFilename("items"));
        held = heapInUse() - before;
        root->release();
        pool->release();
    }
    report(state, state.range(0), held);
}

} // namespace

BENCHMARK(BM_HSZipArchiveOpen)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CLZipFileWrapperOpen)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
