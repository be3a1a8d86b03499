// Feeds an empty input, then every file of the folders given on the command line, to the fuzz target once; a fault
// aborts as it would under the fuzzer. A missing folder holds nothing; no file at all fails. PLEXMORA_FUZZ_REPEAT=n runs them n times over, to
// measure the inputs handled per second.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

int main(int argc, char** argv) {
    const char* repeat = std::getenv("PLEXMORA_FUZZ_REPEAT");
    const long rounds = repeat ? std::max(1L, std::strtol(repeat, nullptr, 10)) : 1;
    size_t count = 0;
    std::vector<std::vector<uint8_t>> inputs; // kept only to run them again
    // libFuzzer starts with an empty input too, and never passes a null address.
    const uint8_t none = 0;
    std::fprintf(stderr, "(empty input)\n");
    LLVMFuzzerTestOneInput(&none, 0);
    for (int i = 1; i < argc; ++i) {
        std::error_code missing;
        std::vector<std::filesystem::path> files;
        for (const auto& entry : std::filesystem::directory_iterator(argv[i], missing))
            if (entry.is_regular_file())
                files.push_back(entry.path());
        std::sort(files.begin(), files.end());
        for (const auto& file : files) {
            std::ifstream in(file, std::ios::binary);
            std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            std::fprintf(stderr, "%s\n", file.c_str());
            LLVMFuzzerTestOneInput(bytes.empty() ? &none : bytes.data(), bytes.size());
            ++count;
            if (rounds > 1)
                inputs.push_back(std::move(bytes));
        }
    }
    const auto start = std::chrono::steady_clock::now();
    const std::clock_t cpuStart = std::clock();
    for (long round = 1; round < rounds; ++round)
        for (auto& bytes : inputs)
            LLVMFuzzerTestOneInput(bytes.empty() ? &none : bytes.data(), bytes.size());
    std::printf("%zu inputs run\n", count);
    if (rounds > 1 && !inputs.empty()) {
        const double runs = double(inputs.size()) * double(rounds - 1);
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const double cpu = double(std::clock() - cpuStart) / CLOCKS_PER_SEC;
        std::printf("%.0f runs: %.0f per second, %.0f per CPU-second\n", runs, runs / wall, runs / cpu);
    }
    return count > 0 ? 0 : 1;
}
