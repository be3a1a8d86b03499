// The portable core library on inputs whose cost once grew with the square of their size: a text
// property list of dictionaries nested as keys, a byte buffer grown by many small appends, and many files
// added to one folder of a file wrapper (as export packaging does), also when they share one name, and removed.

#include "core/CLAutoreleasePool.h"
#include "core/CLFileWrapper.h"
#include "core/CLMutableData.h"
#include "core/CLPropertyListSerialization.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// About 16 KB: each level a dictionary whose one key is the next level's dictionary.
std::string nestedKeys(int depth) {
    std::string text = "x";
    for (int i = 0; i < depth; ++i)
        text = "{" + text + " = v;}";
    return text;
}

void BM_TextPlistDictionariesAsKeys(benchmark::State& state) {
    std::string text = nestedKeys(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        CLAutoreleasePool* pool = CLAutoreleasePool::alloc()->init();
        CLData* data = CLData::dataWithBytesLength(text.data(), text.size());
        benchmark::DoNotOptimize(
            CLPropertyListSerialization::propertyListFromDataMutabilityOptionFormatErrorDescription(data, 0, nullptr,
                                                                                                    nullptr));
        pool->release();
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_TextPlistDictionariesAsKeys)->Arg(64)->Arg(256)->Arg(500)->Complexity();

void BM_DataAppendByteByByte(benchmark::State& state) {
    for (auto _ : state) {
        CLMutableData* data = CLMutableData::alloc()->init();
        for (int64_t i = 0; i < state.range(0); ++i) {
            uint8_t byte = static_cast<uint8_t>(i);
            data->appendBytesLength(&byte, 1);
        }
        data->release();
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_DataAppendByteByByte)->Arg(1 << 12)->Arg(1 << 16)->Arg(1 << 20)->Complexity();

} // namespace

// Files added by path to one folder; the time per file is reported, so 10,000 and 100,000 compare directly.
void BM_FileWrapperAddFilesToOneFolder(benchmark::State& state) {
    const int64_t count = state.range(0);
    for (auto _ : state) {
        CLAutoreleasePool* pool = CLAutoreleasePool::alloc()->init();
        CLFileWrapper* root = CLFileWrapper::alloc()->initDirectoryWithFileWrappers(nullptr)->autorelease();
        char path[64];
        // The temporary strings of each thousand adds go with their own pool, as a packaging loop drains them.
        for (int64_t done = 0; done < count;) {
            CLAutoreleasePool* batch = CLAutoreleasePool::alloc()->init();
            for (const int64_t end = std::min<int64_t>(count, done + 1000); done < end; ++done) {
                std::snprintf(path, sizeof path, "Resources/file%lld.png", static_cast<long long>(done));
                benchmark::DoNotOptimize(root->addFileWrapperAtPath(path));
            }
            batch->release();
        }
        pool->release();
    }
    state.counters["per_file"] = benchmark::Counter(static_cast<double>(count) * static_cast<double>(state.iterations()),
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetComplexityN(count);
}
// Both sizes are timed after a warm-up: the first 100,000 adds of a process also pay the kernel for the heap's
// fresh pages, which the smaller size, run many times, pays only once.
BENCHMARK(BM_FileWrapperAddFilesToOneFolder)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->MinWarmUpTime(1.0)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

// Files of one preferred name added to one folder, each given the next numbered key ("image1.png", ...).
void BM_FileWrapperAddFilesOfOneName(benchmark::State& state) {
    const int64_t count = state.range(0);
    for (auto _ : state) {
        CLAutoreleasePool* pool = CLAutoreleasePool::alloc()->init();
        CLFileWrapper* root = CLFileWrapper::alloc()->initDirectoryWithFileWrappers(nullptr)->autorelease();
        CLData* contents = CLData::dataWithBytesLength("x", 1);
        for (int64_t done = 0; done < count;) {
            CLAutoreleasePool* batch = CLAutoreleasePool::alloc()->init();
            for (const int64_t end = std::min<int64_t>(count, done + 1000); done < end; ++done)
                benchmark::DoNotOptimize(root->addRegularFileWithContentsPreferredFilename(contents, "image.png"));
            batch->release();
        }
        pool->release();
    }
    state.counters["per_file"] = benchmark::Counter(static_cast<double>(count) * static_cast<double>(state.iterations()),
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetComplexityN(count);
}
BENCHMARK(BM_FileWrapperAddFilesOfOneName)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity();

// Files of one preferred name removed from one folder in the order they were added, then as many added again
// (each taking the lowest key freed); the adds that fill the folder first are not timed.
void BM_FileWrapperRemoveFilesOfOneName(benchmark::State& state) {
    const int64_t count = state.range(0);
    for (auto _ : state) {
        state.PauseTiming();
        CLAutoreleasePool* pool = CLAutoreleasePool::alloc()->init();
        CLFileWrapper* root = CLFileWrapper::alloc()->initDirectoryWithFileWrappers(nullptr)->autorelease();
        CLData* contents = CLData::dataWithBytesLength("x", 1);
        std::vector<CLFileWrapper*> members;
        for (int64_t done = 0; done < count; ++done) {
            CLFileWrapper* child = CLFileWrapper::alloc()->initRegularFileWithContents(contents);
            child->setPreferredFilename("image.png");
            root->addFileWrapper(child);
            members.push_back(child);
        }
        state.ResumeTiming();
        for (CLFileWrapper* child : members)
            root->removeFileWrapper(child);
        for (int64_t done = 0; done < count;) {
            CLAutoreleasePool* batch = CLAutoreleasePool::alloc()->init();
            for (const int64_t end = std::min<int64_t>(count, done + 1000); done < end; ++done)
                benchmark::DoNotOptimize(root->addRegularFileWithContentsPreferredFilename(contents, "image.png"));
            batch->release();
        }
        state.PauseTiming();
        for (CLFileWrapper* child : members)
            child->release();
        pool->release();
        state.ResumeTiming();
    }
    state.counters["per_file"] =
        benchmark::Counter(static_cast<double>(count) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetComplexityN(count);
}
BENCHMARK(BM_FileWrapperRemoveFilesOfOneName)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity();
