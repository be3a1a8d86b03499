// Launch to the first painted frame of a document window for generated maps of 10,000 and 100,000 branches:
// opening the file through the document class, making the window controller with its views and drawing the
// window's first frame, against opening the same package and laying it out headless in the same iteration.
// Counters: the ratio of the two (target: within 1.5) and the peak resident memory (target: under 1 GB with
// the 100,000-branch map). The window is the headless backend's, which draws the pixels a GTK window shows.

#include "BenchSupport.h"
#include "canvas/QXLayoutContext.h"
#include "document/QXDocument.h"
#include "model/QXBranchNode.h"
#include "model/QXDocumentNode.h"
#include "platform/foundation/Data.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Window.h"
#include "project/QXProjectModelGlue.h"
#include "window/QXWindowController.h"

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

using bench::seconds;
using Clock = std::chrono::steady_clock;

double peakResidentBytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) * 1024;
}

void BM_LaunchToFirstFrame(benchmark::State& state) {
    QXProjectModelGlue::install();
    const std::string& path = bench::savedMap(size_t(state.range(0)));
    double headless = 0, window = 0;
    for (auto _ : state) {
        platform::Error error;
        auto started = Clock::now();
        {
            platform::Data data;
            if (!QXDocumentNode::readDocumentFile(path, data, &error))
                std::abort();
            auto node = QXDocumentNode::withZipData(data, &error);
            auto context = QXLayoutContext::create(node, node->layoutForName("mindmap"));
            context->performLayoutIfNeeded();
            benchmark::DoNotOptimize(context->canvasBounds());
            // Freeing the map is not part of opening it, as closing the window is not timed below.
            headless += seconds(started);
            context->invalidate();
        }

        started = Clock::now();
        auto document = QXDocument::withContentsOfFile(path, &error);
        if (!document)
            std::abort();
        auto controller = std::make_shared<QXWindowController>();
        document->addWindowController(controller);
        controller->setQXDocument(document);
        controller->window()->setFrame({0, 0, 1200, 800});
        controller->showWindow();
        controller->window()->displayIfNeeded();
        window += seconds(started);
        benchmark::DoNotOptimize(controller->window()->backingBitmap());

        controller->window()->close();
        controller->setQXDocument(nullptr);
        document->close();
        platform::RunLoop::main().runUntilIdle();
    }
    const double n = double(state.iterations());
    state.counters["headless_open_layout_s"] = headless / n;
    state.counters["launch_to_first_frame_s"] = window / n;
    state.counters["ratio"] = window / headless;
    state.counters["peak_rss_MB"] = peakResidentBytes() / (1024 * 1024);
}

BENCHMARK(BM_LaunchToFirstFrame)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace
