// A map of a million branches exported as a PNG and as a PDF picture, as the export sheet and the command line run
// the export (`QXExportRun`): a picture too large for its format is scaled to fit or refused with its reason before
// it is drawn, the process never aborts, and no temporary file is left beside the target. The label says what
// became of the export; counters give the seconds of the export (layout and drawing) and the peak resident memory.

#include "BenchSupport.h"
#include "importexport/ExportOptions.h"
#include "importexport/QXExportTypes.h"
#include "exporting/QXExportRun.h"

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace {

double peakResidentMB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024;
}

// The files the export left in the folder besides the picture itself.
int strayFiles(const std::filesystem::path& folder, const std::filesystem::path& picture) {
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        count += entry.path() != picture;
    return count;
}

// Arg 2: PNG; arg 3: PDF (the picture formats' numbers in the option set).
void BM_MillionBranchPictureExport(benchmark::State& state) {
    const int format = int(state.range(0));
    auto document = bench::generatedMap(1'000'000, 20);
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("plexmora-hugemap-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::filesystem::path picture = folder / (format == 2 ? "map.png" : "map.pdf");
    std::string outcome;
    double exportSeconds = 0;
    for (auto _ : state) {
        QXExportRun::Request request;
        request.type = QXExportTypes::Picture;
        request.path = picture.string();
        request.options[kPictureExport_PictureFormat] = platform::PropertyValue(int64_t(format));
        const auto start = std::chrono::steady_clock::now();
        const auto result = QXExportRun::perform(*document, request);
        exportSeconds = bench::seconds(start);
        if (result.succeeded)
            outcome = "written" + (result.warnings.empty() ? std::string() : ": " + result.warnings.front());
        else if (!result.error.failureReason.empty())
            outcome = "refused: " + result.error.failureReason;
        else
            state.SkipWithError("the export failed without a reason");
    }
    if (strayFiles(folder, picture) > 0)
        state.SkipWithError("the export left a temporary file");
    state.SetLabel(outcome);
    state.counters["export_s"] = exportSeconds;
    state.counters["peak_rss_MB"] = peakResidentMB();
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_MillionBranchPictureExport)->Arg(2)->Arg(3)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
