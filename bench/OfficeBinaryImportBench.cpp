// Importing older Word documents (.doc) one after the other, as a user opening them in a session does: each goes
// through the type by content, the importer registry and LibreOffice's conversion. The cache folder starts empty
// and no LibreOffice is kept running, so the first import makes the profile and starts the kept LibreOffice.
// Counters: the first import's wall and processor seconds, and the medians of the nine after it (target: at most
// 3 s of wall time and 2 s of processor time of this program and its children on an idle machine); then the
// first import of a later run, with the profile kept but LibreOffice started again. Processor time
// counts this process, its children that ended and every process still running below it (the kept LibreOffice).
// Run alone: LibreOffice takes whole cores.
//
// Refusing a password-protected .doc: the type by content and the importer's check of the compound file, with no
// program started (target: well under 1 s).

#include "BenchSupport.h"
#include "document/QXDocument.h"
#include "importexport/QXDocumentImporter.h"
#include "officexml/LibreOfficeProgram.h"
#include "officexml/LibreOfficeSession.h"
#include "officexml/QXOfficeBinaryDocumentImporter.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <dirent.h>
#include <map>
#include <unistd.h>

namespace {

// The shared samples: PLEXMORA_SHARED_DATA when set, else "shared/data" beside the checkout.
const std::string kSamples =
    std::string(std::getenv("PLEXMORA_SHARED_DATA") ? std::getenv("PLEXMORA_SHARED_DATA") : PLEXMORA_SHARED_DATA) +
    "/doc/tika/";

// Processor seconds of the processes below this one that still run, with those of their children that ended.
double runningDescendantsSeconds() {
    std::map<long, long> parents;
    std::map<long, double> seconds;
    const double tick = double(sysconf(_SC_CLK_TCK));
    if (DIR* proc = opendir("/proc")) {
        while (dirent* entry = readdir(proc)) {
            const long pid = std::atol(entry->d_name);
            if (pid <= 0)
                continue;
            const auto values = officexml::libreoffice::processStatus(pid_t(pid));
            if (values.size() < 15)
                continue;
            // State, parent, ..., then user, system, children's user and system time at 11-14.
            parents[pid] = std::atol(values[1].c_str());
            seconds[pid] = (std::atof(values[11].c_str()) + std::atof(values[12].c_str()) +
                            std::atof(values[13].c_str()) + std::atof(values[14].c_str())) / tick;
        }
        closedir(proc);
    }
    double total = 0;
    for (const auto& [pid, parent] : parents) {
        for (long above = parent; above > 1; above = parents.count(above) ? parents[above] : 0) {
            if (above == getpid()) {
                total += seconds[pid];
                break;
            }
        }
    }
    return total;
}

// Processor seconds of this process, of its children that ended and of those still running below it.
double processAndChildrenSeconds() {
    double total = runningDescendantsSeconds();
    for (int who : {RUSAGE_SELF, RUSAGE_CHILDREN}) {
        rusage usage{};
        getrusage(who, &usage);
        total += double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                 double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    }
    return total;
}

std::shared_ptr<QXDocumentNode> importByContent(const platform::Data& data, platform::Error* error) {
    registerOfficeImporters();
    auto importer = QXDocumentImporter::importerWithDocumentData(data, QXDocument::typeForContents(data), error);
    return importer ? importer->generateDocumentNode() : nullptr;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

void BM_TenWordDocumentsInARow(benchmark::State& state) {
    const std::vector<std::string> names = {"testWORD.doc",          "testWORD6.doc",
                                            "testWORD_various.doc",  "testWORD_features.doc",
                                            "testWORD_numbered_list.doc", "testComment.doc",
                                            "testWORD_header_hyperlink.doc", "testWORD_1img.doc",
                                            "testWORD_tabular_symbol.doc", "testWORD.doc"};
    for (auto _ : state) {
        char pattern[] = "/tmp/plexmora-bench-cache-XXXXXX";
        if (!mkdtemp(pattern)) {
            state.SkipWithError("no cache folder");
            return;
        }
        setenv("XDG_CACHE_HOME", pattern, 1);
        officexml::LibreOfficeSession::shared().stop();
        std::vector<double> wall, cpu;
        for (const auto& name : names) {
            const platform::Data data = platform::Data::contentsOfFile(kSamples + name);
            const auto start = std::chrono::steady_clock::now();
            const double startCPU = processAndChildrenSeconds();
            platform::Error error;
            if (!importByContent(data, &error)) {
                state.SkipWithError((name + ": " + error.failureReason).c_str());
                return;
            }
            wall.push_back(bench::seconds(start));
            cpu.push_back(processAndChildrenSeconds() - startCPU);
        }
        // The first import of a later run: the profile is kept, LibreOffice starts again.
        officexml::LibreOfficeSession::shared().stop();
        const platform::Data data = platform::Data::contentsOfFile(kSamples + names.front());
        const auto start = std::chrono::steady_clock::now();
        const double startCPU = processAndChildrenSeconds();
        platform::Error error;
        if (!importByContent(data, &error)) {
            state.SkipWithError((names.front() + ": " + error.failureReason).c_str());
            return;
        }
        state.counters["later_run_first_wall_s"] = bench::seconds(start);
        state.counters["later_run_first_cpu_s"] = processAndChildrenSeconds() - startCPU;
        officexml::LibreOfficeSession::shared().stop();
        std::filesystem::remove_all(pattern);
        state.counters["first_wall_s"] = wall.front();
        state.counters["first_cpu_s"] = cpu.front();
        state.counters["median_wall_s"] = median({wall.begin() + 1, wall.end()});
        state.counters["median_cpu_s"] = median({cpu.begin() + 1, cpu.end()});
    }
}
BENCHMARK(BM_TenWordDocumentsInARow)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

void BM_EncryptedWordDocumentRefused(benchmark::State& state) {
    const platform::Data data = platform::Data::contentsOfFile(kSamples + "testWORD_protected_passtika.doc");
    for (auto _ : state) {
        platform::Error error;
        registerOfficeImporters();
        auto importer = QXDocumentImporter::importerWithDocumentData(data, QXDocument::typeForContents(data), &error);
        if (importer || error.failureReason.find("protected by a password") == std::string::npos) {
            state.SkipWithError("the encrypted document was not refused");
            return;
        }
        benchmark::DoNotOptimize(error);
    }
}
BENCHMARK(BM_EncryptedWordDocumentRefused)->Unit(benchmark::kMicrosecond);

} // namespace
