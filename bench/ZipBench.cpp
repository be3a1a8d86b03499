// Deflating and inflating one 20 MB entry through HSZipArchive (libdeflate deflates at zlib's default level),
// against zlib's own stream made directly (raw deflate, default level, memory level 9, CRC-32 of the contents).

#include "utilities/HSZipArchive.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <string>
#include <vector>

using platform::Data;

namespace {

// The size fits zlib's 32-bit uInt, so a whole buffer goes through in one call; an entry of 4 GB
// or more would need a loop.
constexpr size_t kEntrySize = 20 * 1024 * 1024;

// Compressible but not trivial: words in a pseudo-random order with varied separators.
const Data& entryBytes() {
    // Made on first use and kept; the benchmarks fetch it before their loops, so making the text
    // is not timed. The fixed seed gives the same bytes in each run.
    static const Data bytes = [] {
        static const char* words[] = {"branch", "topic",   "idea",  "relation", "boundary", "note",   "task",
                                      "style",  "picture", "map",   "outline",  "legend",   "filter", "resource",
                                      "gantt",  "summary", "start", "finish",   "priority", "owner"};
        std::string text;
        // The last pass adds at most 14 characters (a word of 8, a separator, 5 digits) to a text
        // at least one short of the limit, so it ends at most 13 over and fits the reserve.
        text.reserve(kEntrySize + 16);
        uint32_t state = 2024;
        while (text.size() < kEntrySize) {
            // A 32-bit linear congruential step that wraps. Its low five bits repeat every 32
            // steps, so one word in 32 is followed by a number; the word and the separator come
            // from higher bits, which repeat later.
            state = state * 1664525 + 1013904223;
            text += words[(state >> 16) % 20];
            text += " ,.\n"[(state >> 8) & 3];
            if ((state & 0x1F) == 0)
                text += std::to_string(state % 100000);
        }
        text.resize(kEntrySize);
        return Data(std::string_view(text));
    }();
    return bytes;
}

uLong crcOf(const uint8_t* bytes, size_t length) {
    return crc32_z(crc32_z(0, Z_NULL, 0), bytes, length);
}

std::vector<uint8_t> zlibDeflate(const Data& input) {
    // For the 20 MB entry this is 23,068,686 bytes, room for the single Z_FINISH call to write the
    // whole stream.
    std::vector<uint8_t> output(static_cast<size_t>(static_cast<double>(input.length()) * 1.1 + 14));
    z_stream stream{};
    // Negative window bits mean raw deflate without zlib's header and trailer, as in a zip entry;
    // inflating needs the same negative value.
    deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY);
    stream.next_in = const_cast<Bytef*>(input.bytes());
    stream.avail_in = static_cast<uInt>(input.length());
    stream.next_out = output.data();
    stream.avail_out = static_cast<uInt>(output.size());
    deflate(&stream, Z_FINISH);
    deflateEnd(&stream);
    output.resize(stream.total_out);
    return output;
}

void setBytes(benchmark::State& state) {
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kEntrySize));
}

void BM_ZlibDeflate(benchmark::State& state) {
    const Data& input = entryBytes();
    for (auto _ : state) {
        auto output = zlibDeflate(input);
        // A zip writer stores a CRC-32 with the entry, so zlib's side is charged for one too.
        benchmark::DoNotOptimize(crcOf(input.bytes(), input.length()));
        benchmark::DoNotOptimize(output.data());
    }
    setBytes(state);
}

void BM_HSZipArchiveDeflate(benchmark::State& state) {
    const Data& input = entryBytes();
    for (auto _ : state) {
        HSZipArchive archive;
        archive.setDataForFilePath(input, "contents.xml");
        auto zip = archive.getZipData();
        benchmark::DoNotOptimize(zip.bytes());
    }
    setBytes(state);
}

void BM_ZlibInflate(benchmark::State& state) {
    const Data& input = entryBytes();
    const std::vector<uint8_t> compressed = zlibDeflate(input);
    for (auto _ : state) {
        std::vector<uint8_t> output(input.length());
        z_stream stream{};
        inflateInit2(&stream, -MAX_WBITS);
        stream.next_in = const_cast<Bytef*>(compressed.data());
        stream.avail_in = static_cast<uInt>(compressed.size());
        stream.next_out = output.data();
        stream.avail_out = static_cast<uInt>(output.size());
        // SkipWithError does not leave the loop body, so inflateEnd still frees the stream.
        if (inflate(&stream, Z_FINISH) != Z_STREAM_END)
            state.SkipWithError("inflate failed");
        inflateEnd(&stream);
        benchmark::DoNotOptimize(crcOf(output.data(), output.size()));
    }
    setBytes(state);
}

void BM_HSZipArchiveInflate(benchmark::State& state) {
    HSZipArchive writer;
    writer.setDataForFilePath(entryBytes(), "contents.xml");
    // The archive is written once before the loop, which leaves opening and reading to be timed.
    const Data zip = writer.getZipData().take();
    for (auto _ : state) {
        auto archive = HSZipArchive::withData(zip);
        auto contents = archive->dataByPath("contents.xml");
        if (!contents || contents->length() != kEntrySize)
            state.SkipWithError("inflate failed");
        benchmark::DoNotOptimize(contents);
    }
    setBytes(state);
}

} // namespace

BENCHMARK(BM_ZlibDeflate)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_HSZipArchiveDeflate)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_ZlibInflate)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_HSZipArchiveInflate)->Unit(benchmark::kMillisecond)->MinTime(2);
