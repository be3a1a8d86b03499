// The portable core library on inputs whose cost once grew with the square of their size: a text
// property list of dictionaries nested as keys, and a byte buffer grown by many small appends.

#include "core/CLAutoreleasePool.h"
#include "core/CLMutableData.h"
#include "core/CLPropertyListSerialization.h"

#include <benchmark/benchmark.h>

#include <string>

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
