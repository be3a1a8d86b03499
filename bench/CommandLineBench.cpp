// The command-line program run as a user runs it, each run timed by the processor time (user and system) of the
// child process, which a machine busy with other work disturbs less than the wall clock.
//
// Opening and laying out maps of 10,000, 100,000 and 1,000,000 branches (`plexmora MAP --layout-json`, the JSON
// written to /dev/null; one root, 100 main branches and the rest below them, every branch shown), beside the bare
// baseline: libxml2 parsing the same "contents.xml" in this process. Counters: the time per branch and its ratio
// to the 10,000-branch map's (target: within 1.3), the ratio to the bare parse, and the ratio to `xmllint --noout`
// of the same "contents.xml" run as a child in the same iteration, processor time of each process (target: within
// 5; `xmllint_ratio`, left out when xmllint is not installed). The 1,000,000-branch map is run
// only with PLEXMORA_BENCH_MILLION set in the environment (it takes minutes to build).
//
// Importing Project XML files of 10,000 and 100,000 tasks (`plexmora FILE.xml`, its outline to /dev/null, or with
// `--save-as`, which draws the preview too) beside the native open of the same document as the import saved it,
// with the same output, in the same iteration. Counter: the ratio of the import to the native open (target: within
// 3).
//
// Opening an OPML outline of 2,600,000 outlines, 99 MB (`plexmora FILE.opml`, its outline to /dev/null): one root,
// main outlines of 1,000 groups of 25 items. Counters: the processor seconds (target: within 60), the peak resident
// memory of the program (target: under 1.5 GB) and the microseconds per outline. Run only with
// PLEXMORA_BENCH_MILLION set in the environment.

#include "BenchSupport.h"
#include "utilities/HSZipArchive.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A private folder for the files, removed when the program ends.
struct WorkFolder {
    fs::path path = fs::temp_directory_path() / ("plexmora-clibench-" + std::to_string(getpid()));
    WorkFolder() { fs::create_directories(path); }
    ~WorkFolder() {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
};

const fs::path& workFolder() {
    static const WorkFolder folder;
    return folder.path;
}

// Runs the program with the arguments, its output to /dev/null, and answers the processor seconds it used, or a
// negative number when it failed; `used`, when given, receives the child's resource usage.
double runChild(std::string program, const std::vector<std::string>& arguments, rusage* used = nullptr) {
    std::vector<char*> argv;
    argv.push_back(program.data());
    std::vector<std::string> copies = arguments;
    for (auto& argument : copies)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (child < 0 || wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    if (used)
        *used = usage;
    auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double runProgram(const std::vector<std::string>& arguments, rusage* used = nullptr) {
    return runChild(PLEXMORA_PROGRAM, arguments, used);
}

// The map's package written by a child process, so that this process never holds the large document.
const fs::path& mapFile(size_t branchCount) {
    static std::map<size_t, fs::path> files;
    auto& file = files[branchCount];
    if (file.empty()) {
        const fs::path path = workFolder() / ("map-" + std::to_string(branchCount) + ".zvd");
        if (const pid_t child = fork(); child == 0) {
            auto package = bench::generatedMap(branchCount)->zipData(nullptr);
            _exit(package && package->writeToFile(path.string()) ? 0 : 1);
        } else if (int status = 0; child < 0 || waitpid(child, &status, 0) != child || status != 0) {
            std::abort();
        }
        file = path;
    }
    return file;
}

platform::Data contentsXml(const fs::path& package) {
    auto archive = HSZipArchive::withData(platform::Data::contentsOfFile(package.string()));
    auto contents = archive ? archive->dataByPath("contents.xml") : std::nullopt;
    if (!contents)
        std::abort();
    return *contents;
}

// The package's "contents.xml" written beside it, for xmllint.
fs::path extractedContents(const fs::path& package) {
    fs::path file = package;
    file.replace_extension(".contents.xml");
    if (!fs::exists(file)) {
        const auto contents = contentsXml(package);
        std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(contents.bytes()),
                                                    static_cast<std::streamsize>(contents.length()));
    }
    return file;
}

// libxml2's parse of the package's "contents.xml", in this thread's processor seconds.
double bareParseSeconds(const fs::path& package) {
    const auto contents = contentsXml(package);
    const double start = bench::threadSeconds();
    xmlDocPtr xml = xmlReadMemory(reinterpret_cast<const char*>(contents.bytes()), static_cast<int>(contents.length()),
                                  nullptr, nullptr, XML_PARSE_NONET);
    const double elapsed = bench::threadSeconds() - start;
    if (!xml)
        std::abort();
    xmlFreeDoc(xml);
    return elapsed;
}

double openAndLayOutPer10k = 0;

void BM_OpenAndLayOutOnCommandLine(benchmark::State& state) {
    const auto branchCount = static_cast<size_t>(state.range(0));
    const fs::path& file = mapFile(branchCount);
    const std::string contents = extractedContents(file).string();
    double program = 0, bare = 0, xmllint = 0;
    bool haveXmllint = true;
    for (auto _ : state) {
        const double seconds = runProgram({file.string(), "--layout-json"});
        if (seconds < 0)
            state.SkipWithError("the program failed");
        program += seconds;
        bare += bareParseSeconds(file);
        const double lint = haveXmllint ? runChild("xmllint", {"--noout", contents}) : -1;
        haveXmllint = lint >= 0;
        xmllint += lint;
        state.SetIterationTime(seconds);
    }
    const double perBranch = program * 1e6 / double(state.iterations() * branchCount);
    state.counters["us_per_branch"] = perBranch;
    state.counters["bare_ratio"] = program / bare;
    if (haveXmllint)
        state.counters["xmllint_ratio"] = program / xmllint;
    if (branchCount == 10'000)
        openAndLayOutPer10k = perBranch;
    else if (openAndLayOutPer10k > 0)
        state.counters["per_branch_vs_10k"] = perBranch / openAndLayOutPer10k;
}

// The Project XML file and the document its import saves.
struct Project {
    fs::path source;
    fs::path native;
};

const Project& projectFiles(size_t taskCount) {
    static std::map<size_t, Project> projects;
    auto& project = projects[taskCount];
    if (project.source.empty()) {
        const std::string stem = (workFolder() / ("project-" + std::to_string(taskCount))).string();
        project = {stem + ".xml", stem + ".zvd"};
        std::ofstream(project.source) << bench::generatedProject(taskCount);
        if (runProgram({project.source.string(), "--save-as", project.native.string()}) < 0)
            std::abort();
    }
    return project;
}

// Arg 0: the tasks; arg 1: 1 to save the document (with its preview) after opening it.
void BM_ImportProjectOnCommandLine(benchmark::State& state) {
    const auto& project = projectFiles(static_cast<size_t>(state.range(0)));
    const bool save = state.range(1) == 1;
    const std::string saved = (workFolder() / "saved.zvd").string();
    auto arguments = [&](const fs::path& file) {
        return save ? std::vector<std::string>{file.string(), "--save-as", saved} : std::vector<std::string>{file.string()};
    };
    double imported = 0, native = 0, nativeOpen = 0;
    for (auto _ : state) {
        const double opened = runProgram(arguments(project.native));
        const double seconds = runProgram(arguments(project.source));
        const double openOnly = save ? runProgram({project.native.string()}) : opened;
        if (opened < 0 || seconds < 0 || openOnly < 0)
            state.SkipWithError("the program failed");
        native += opened;
        nativeOpen += openOnly;
        imported += seconds;
        state.SetIterationTime(seconds);
    }
    state.counters["native_ms"] = native * 1000 / double(state.iterations());
    state.counters["ratio"] = imported / native;
    if (save)
        state.counters["ratio_to_open"] = imported / nativeOpen;
}

// libxml2 parsing the package's "contents.xml" and writing it out again, with zlib deflating what it wrote: the bare
// libraries' share of a save, in this thread's processor seconds.
double bareSaveSeconds(const fs::path& package) {
    const auto contents = contentsXml(package);
    const double start = bench::threadSeconds();
    xmlDocPtr xml = xmlReadMemory(reinterpret_cast<const char*>(contents.bytes()), static_cast<int>(contents.length()),
                                  nullptr, nullptr, XML_PARSE_NONET);
    if (!xml)
        std::abort();
    xmlChar* text = nullptr;
    int length = 0;
    xmlDocDumpMemory(xml, &text, &length);
    std::vector<Bytef> deflated(compressBound(uLong(length)));
    uLongf size = deflated.size();
    compress2(deflated.data(), &size, text, uLong(length), Z_DEFAULT_COMPRESSION);
    const double elapsed = bench::threadSeconds() - start;
    xmlFree(text);
    xmlFreeDoc(xml);
    return elapsed;
}

// Saving a map as a native document (`plexmora MAP --save-as COPY`, which draws its preview) beside
// opening it (`plexmora MAP`), each a child process timed by its processor time. Counters: the ratio of the save to
// the open (target: within 1.5), the save's peak resident memory (target: under 250 MB) and its ratio to the bare
// libraries' parse and write of the same contents.
void BM_SaveOnCommandLine(benchmark::State& state) {
    const fs::path& file = mapFile(static_cast<size_t>(state.range(0)));
    const std::string copy = (workFolder() / "copy.zvd").string();
    double opened = 0, saved = 0, bare = 0, peakMB = 0;
    for (auto _ : state) {
        rusage usage{};
        const double open = runProgram({file.string()});
        const double save = runProgram({file.string(), "--save-as", copy}, &usage);
        if (open < 0 || save < 0)
            state.SkipWithError("the program failed");
        opened += open;
        saved += save;
        bare += bareSaveSeconds(file);
        peakMB = std::max(peakMB, double(usage.ru_maxrss) / 1024);
        state.SetIterationTime(save);
    }
    state.counters["open_ms"] = opened * 1000 / double(state.iterations());
    state.counters["save_to_open"] = saved / opened;
    state.counters["peak_rss_MB"] = peakMB;
    state.counters["bare_ratio"] = saved / bare;
}

constexpr size_t kLargeOutlineCount = 2'600'000;

// The outline file, written once: below one root, main outlines each holding 1,000 groups of 25 items.
const fs::path& largeOutlineFile() {
    static const fs::path path = [] {
        const fs::path file = workFolder() / "large.opml";
        std::ofstream out(file, std::ios::binary);
        out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<opml version=\"2.0\"><head><title>Large</title></head>"
               "<body>\n<outline text=\"Root\">\n";
        size_t made = 1;
        for (size_t area = 0; made < kLargeOutlineCount; ++area) {
            out << "<outline text=\"Area " << area << "\">\n";
            ++made;
            for (size_t group = 0; group < 1000 && made < kLargeOutlineCount; ++group) {
                out << "<outline text=\"Group " << area << '.' << group << "\">";
                ++made;
                for (size_t item = 0; item < 25 && made < kLargeOutlineCount; ++item, ++made)
                    out << "<outline text=\"Item " << made << " of a list\"/>";
                out << "</outline>\n";
            }
            out << "</outline>\n";
        }
        out << "</outline>\n</body></opml>\n";
        if (!out)
            std::abort();
        return file;
    }();
    return path;
}

void BM_OpenLargeOutline(benchmark::State& state) {
    const fs::path& file = largeOutlineFile();
    double seconds = 0, peakMB = 0;
    for (auto _ : state) {
        rusage usage{};
        const double used = runProgram({file.string()}, &usage);
        if (used < 0)
            state.SkipWithError("the outline did not open");
        seconds += used;
        peakMB = std::max(peakMB, double(usage.ru_maxrss) / 1024);
        state.SetIterationTime(used);
    }
    const double iterations = double(state.iterations());
    state.counters["cpu_s"] = seconds / iterations;
    state.counters["peak_rss_MB"] = peakMB;
    state.counters["us_per_outline"] = seconds * 1e6 / iterations / double(kLargeOutlineCount);
    state.counters["file_MB"] = double(fs::file_size(file)) / 1e6;
}

} // namespace

BENCHMARK(BM_OpenAndLayOutOnCommandLine)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3)
    ->Arg(10'000)->Arg(100'000);
[[maybe_unused]] const bool millionRegistered = std::getenv("PLEXMORA_BENCH_MILLION") &&
    benchmark::RegisterBenchmark("BM_OpenAndLayOutOnCommandLine", BM_OpenAndLayOutOnCommandLine)
        ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Arg(1'000'000);
BENCHMARK(BM_SaveOnCommandLine)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3)->Arg(100'000);
BENCHMARK(BM_ImportProjectOnCommandLine)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3)
    ->ArgNames({"tasks", "save"})->Args({10'000, 0})->Args({10'000, 1})
    ->Args({100'000, 0})->Args({100'000, 1});
[[maybe_unused]] const bool largeOutlineRegistered = std::getenv("PLEXMORA_BENCH_MILLION") &&
    benchmark::RegisterBenchmark("BM_OpenLargeOutline", BM_OpenLargeOutline)
        ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
