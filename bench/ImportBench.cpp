// Importing a generated FreeMind map of 100,000 nodes through the importer registry, timed beside the native
// open of the same map (the imported document saved as a package) in the same iteration. Counters: the native
// time and the ratio of the import's time to it, and that ratio from the thread's CPU time (cpu_ratio), which a
// machine busy with other work disturbs less.
//
// Importing FreeMind maps and OPML outlines of 30,001 nodes in three shapes: balanced (100 nodes below the root, 300
// below each), wide (30,000 nodes below one) and deep (30 chains of 1,000 nested nodes below the root); in a FreeMind
// map every hundredth node sets its line's colour and width for the nodes below it, in an outline every hundredth
// node has a link. The wide or deep map and the balanced one of the same format are imported in the same iteration,
// beside the bare baseline: libxml2 parsing the wide or deep map and libxslt applying the importer's own style sheet
// to it. Counters: the time per node (target: wide and deep within 1.3 times the balanced map's) and the ratio of
// the import to the bare transformation.
//
// Importing a generated Project XML file of 10,000 and of 100,000 tasks the same way. Counters: the native time,
// the ratio of the import's time to it (target: within 3 at 10,000) and the import's time per task (target: at
// 100,000 within 1.3 times that at 10,000).

#include "BenchSupport.h"
#include "importexport/QXDocumentImporter.h"
#include "importexport/QXImporters.h"
#include "model/QXDocumentNode.h"
#include "platform/foundation/Data.h"
#include "platform/foundation/Error.h"

#include "platform/foundation/Bundle.h"

#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <libxslt/transform.h>
#include <libxslt/xsltInternals.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <map>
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

// The document the importer registered for the type makes of the data.
std::shared_ptr<QXDocumentNode> importAs(const platform::Data& data, const std::string& type) {
    registerImporters();
    auto importer = QXDocumentImporter::importerWithDocumentData(data, type, nullptr);
    return importer ? importer->generateDocumentNode() : nullptr;
}

std::shared_ptr<QXDocumentNode> importMap(const platform::Data& data) {
    return importAs(data, "FreeMind Document");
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

// The CPU time the calling thread has used, in seconds.
double threadSeconds() {
    timespec time{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &time);
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_nsec) / 1e9;
}

// Each iteration opens the fixture's package natively and imports its source with `import`, which must give
// `branchCount` branches; the import's time is the iteration's. Counters: the native time and the ratios.
// Answers the mean seconds of an import.
template <class Import>
double timeImport(benchmark::State& state, const Fixture& data, size_t branchCount, Import import) {
    double native = 0, imported = 0, nativeCPU = 0, importedCPU = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        double startCPU = threadSeconds();
        auto opened = QXDocumentNode::withZipData(data.package, nullptr);
        native += seconds(start);
        nativeCPU += threadSeconds() - startCPU;
        if (!opened)
            state.SkipWithError("the package did not open");

        start = std::chrono::steady_clock::now();
        startCPU = threadSeconds();
        auto document = import(data.map);
        const double elapsed = seconds(start);
        importedCPU += threadSeconds() - startCPU;
        if (!document || document->countOfBranches() != static_cast<int64_t>(branchCount))
            state.SkipWithError("the source did not import whole");
        imported += elapsed;
        state.SetIterationTime(elapsed);
    }
    state.counters["native_ms"] = native * 1000 / static_cast<double>(state.iterations());
    state.counters["ratio"] = imported / native;
    state.counters["cpu_ratio"] = importedCPU / nativeCPU;
    return imported / static_cast<double>(state.iterations());
}

void BM_ImportFreeMind(benchmark::State& state) {
    const auto& data = fixture();
    timeImport(state, data, kNodeCount, importMap);
    state.counters["map_MB"] = static_cast<double>(data.map.length()) / 1e6;
}

enum class Shape { Balanced, Wide, Deep };
enum class Format { FreeMind, OPML };

constexpr size_t kShapeNodeCount = 30'000;

// How one format writes a shaped map: its start and end, a node's start tag and contents, and its end tag.
struct ShapeFormat {
    const char* type;
    const char* styleSheet;
    const char* start;
    const char* end;
    std::string (*node)(size_t index);
    const char* close;
};

std::string freeMindNode(size_t index) {
    std::string node = "<node ID=\"n" + std::to_string(index) + "\" TEXT=\"Topic " + std::to_string(index) + "\">";
    if (index % 100 == 0)
        node += "<edge COLOR=\"#" + std::to_string(100000 + index % 900000) + "\" WIDTH=\"" +
                std::to_string(1 + index % 4) + "\"/>";
    return node;
}

std::string outlineNode(size_t index) {
    std::string node = "<outline text=\"Topic " + std::to_string(index) + "\"";
    if (index % 100 == 0)
        node += " url=\"https://example.com/" + std::to_string(index) + "\"";
    return node + ">";
}

const ShapeFormat& shapeFormat(Format format) {
    static const ShapeFormat freeMind{"FreeMind Document", "freemind",
                                      "<map version=\"1.0.1\"><node ID=\"root\" TEXT=\"Shaped map\">",
                                      "</node></map>", freeMindNode, "</node>"};
    static const ShapeFormat opml{"OPML Document", "opml_import",
                                  "<opml version=\"2.0\"><head/><body><outline text=\"Shaped map\">",
                                  "</outline></body></opml>", outlineNode, "</outline>"};
    return format == Format::FreeMind ? freeMind : opml;
}

// A root and 30,000 nodes below it in the shape.
std::string shapedMap(Shape shape, const ShapeFormat& format) {
    std::string map = format.start;
    size_t index = 0;
    switch (shape) {
    case Shape::Balanced:
        for (size_t area = 0; area < 100; ++area) {
            map += format.node(index++);
            for (size_t i = 1; i < kShapeNodeCount / 100; ++i)
                map += format.node(index++) + format.close;
            map += format.close;
        }
        break;
    case Shape::Wide:
        map += format.node(index++);
        while (index < kShapeNodeCount)
            map += format.node(index++) + format.close;
        map += format.close;
        break;
    case Shape::Deep:
        for (size_t chain = 0; chain < 30; ++chain) {
            for (size_t i = 0; i < kShapeNodeCount / 30; ++i)
                map += format.node(index++);
            for (size_t i = 0; i < kShapeNodeCount / 30; ++i)
                map += format.close;
        }
        break;
    }
    return map + format.end;
}

// The bare baseline: libxml2's parse of the map and libxslt's transformation by the importer's sheet.
void bareTransform(xsltStylesheetPtr sheet, const platform::Data& map) {
    xmlDocPtr source = xmlReadMemory(reinterpret_cast<const char*>(map.bytes()), static_cast<int>(map.length()),
                                     nullptr, nullptr, XML_PARSE_NONET | XML_PARSE_HUGE);
    xmlDocPtr result = source ? xsltApplyStylesheet(sheet, source, nullptr) : nullptr;
    if (!result)
        std::abort();
    xmlFreeDoc(result);
    xmlFreeDoc(source);
}

void BM_ImportShape(benchmark::State& state) {
    const auto& format = shapeFormat(static_cast<Format>(state.range(0)));
    const auto shape = static_cast<Shape>(state.range(1));
    const platform::Data balanced(shapedMap(Shape::Balanced, format));
    const platform::Data shaped(shapedMap(shape, format));
    const auto path = platform::Bundle::main().pathForResource(format.styleSheet, "xsl", "importers");
    xsltStylesheetPtr sheet = xsltParseStylesheetFile(reinterpret_cast<const xmlChar*>(path.c_str()));
    if (!sheet) {
        state.SkipWithError("the importer's style sheet did not read");
        return;
    }
    double shapedSeconds = 0, balancedSeconds = 0, bareSeconds = 0;
    for (auto _ : state) {
        double start = threadSeconds();
        bareTransform(sheet, shaped);
        bareSeconds += threadSeconds() - start;

        start = threadSeconds();
        auto document = importAs(balanced, format.type);
        balancedSeconds += threadSeconds() - start;
        if (!document || document->countOfBranches() != static_cast<int64_t>(kShapeNodeCount + 1))
            state.SkipWithError("the balanced map did not import whole");

        // The balanced map is let go before the clock starts, not inside the shaped map's time.
        document.reset();
        start = threadSeconds();
        document = importAs(shaped, format.type);
        const double elapsed = threadSeconds() - start;
        if (!document || document->countOfBranches() != static_cast<int64_t>(kShapeNodeCount + 1))
            state.SkipWithError("the map did not import whole");
        shapedSeconds += elapsed;
        state.SetIterationTime(elapsed);
    }
    xsltFreeStylesheet(sheet);
    const double iterations = static_cast<double>(state.iterations());
    state.counters["us_per_node"] = shapedSeconds * 1e6 / iterations / static_cast<double>(kShapeNodeCount + 1);
    state.counters["per_node_ratio"] = shapedSeconds / balancedSeconds;
    state.counters["bare_ratio"] = shapedSeconds / bareSeconds;
}

std::shared_ptr<QXDocumentNode> importProject(const platform::Data& data) {
    return importAs(data, QXFormatProjectXML);
}

const Fixture& projectFixture(size_t taskCount) {
    static std::map<size_t, Fixture> fixtures;
    auto& fixture = fixtures[taskCount];
    if (fixture.map.empty()) {
        platform::Data project(bench::generatedProject(taskCount));
        auto document = importProject(project);
        if (!document || document->countOfBranches() != static_cast<int64_t>(taskCount))
            std::abort();
        auto package = document->zipData(nullptr);
        if (!package)
            std::abort();
        fixture = Fixture{project, *package};
    }
    return fixture;
}

void BM_ImportProjectXML(benchmark::State& state) {
    const auto taskCount = static_cast<size_t>(state.range(0));
    const double seconds = timeImport(state, projectFixture(taskCount), taskCount, importProject);
    state.counters["us_per_task"] = seconds * 1e6 / static_cast<double>(taskCount);
}

} // namespace

BENCHMARK(BM_ImportProjectXML)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5)->Arg(10'000);
BENCHMARK(BM_ImportProjectXML)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2)->Arg(100'000);
BENCHMARK(BM_ImportFreeMind)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_ImportShape)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3)->ArgNames({"format", "shape"})
    ->ArgsProduct({{static_cast<int>(Format::FreeMind), static_cast<int>(Format::OPML)},
                   {static_cast<int>(Shape::Wide), static_cast<int>(Shape::Deep)}});
