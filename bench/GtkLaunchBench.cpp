// A start with a generated map of 100,000 branches in the GTK window (on the X display in DISPLAY, under a window
// manager), against opening and laying out the same file headless, in one run:
//  - headless_open_layout_s: the file read into a document and its map laid out, as the command line's
//    --layout-json does before it writes;
//  - launch_to_first_frame_s: from the application controller's launch with the file, as the program starts with
//    it, to the first painted frame of the map's window with the map laid out;
//  - each is measured in a child process of its own, started cold: five launches alternate with six headless
//    openings, each launch held against the mean of the openings just before and after it (headless_before_s,
//    headless_after_s); "ratio" is the median of the five pairs' ratios (target: within 1.5), the other figures
//    are that pair's, and ratio_min and ratio_max tell how far the pairs lay apart on a machine whose load changed
//    (on a virtual machine whose processors run at different speeds, a process's time depends on where it runs);
//  - while the map opens, a second window is clicked through the X server's test extension again and again as a
//    user clicks:
//    "click_max_ms" is the longest wait of a click for the program to take it, "clicks" how many it took (the
//    fewest of a launch), and "longest_stall_ms" the longest time the main loop did not turn, over all launches;
//  - headless_cpu_s and launch_cpu_s: the processor time each side took (the launch's in all of its threads), which
//    tells the work from the share of a loaded machine's processors each side was given.
// The launch's process has GTK set up when the launch starts: the program's own start adds its loading and GTK's
// set-up, about a tenth of a second. Skipped without a display with the test extension.
// The process restarts itself first with its heap on large pages, as the program does when started with a large
// file (PLEXMORA_SMALL_PAGES=1 keeps the small pages); the measuring children inherit it.
// Run: xvfb-run -a -s "-screen 0 1280x1024x24" dbus-run-session -- sh tests/platform/with-wm.sh
//      build/bench/bench_GtkLaunchBench   (with PLEXMORA_WM=openbox and PLEXMORA_RESOURCES=resources)

#include "BenchSupport.h"
#include "LargePageHeap.h"
#include "canvas/QXLayoutContext.h"
#include "document/QXDocument.h"
#include "model/QXDocumentNode.h"
#include "model/QXLayoutNode.h"
#include "model/QXStyleSheetNode.h"
#include "platform/foundation/Data.h"
#include "platform/foundation/Error.h"
#include "platform/graphics/BezierPath.h"
#include "platform/graphics/Color.h"
#include "platform/ui/Application.h"
#include "platform/ui/DocumentController.h"
#include "platform/ui/Panel.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "platform/ui/gtk/GtkBackend.h"
#include "project/QXProjectModelGlue.h"
#include "shell/QXAppController.h"
#include "window/QXWindowController.h"
// After the program's headers: the X headers define names (None, Window) as macros and types.
#include "XTestConnection.h"

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using bench::seconds;
using Clock = std::chrono::steady_clock;

platform::GtkBackend* gtk() {
    // As the program's desktop start does (apps/plexmora/Desktop.cpp).
    static const bool oneArena = mallopt(M_ARENA_MAX, 1) == 1;
    (void)oneArena;
    static const bool installed = bench::xTestConnection() && platform::GtkBackend::installIfDisplayAvailable();
    return installed ? dynamic_cast<platform::GtkBackend*>(&platform::Application::shared().backend()) : nullptr;
}

// Counts the clicks it takes, in a window of its own; the clicking thread sleeps until the next one is taken.
class ClickedView : public platform::View {
public:
    using View::View;
    bool acceptsFirstMouse(const platform::Event&) const override { return true; }
    void mouseDown(const platform::Event&) override {
        {
            std::lock_guard lock(m_mutex);
            ++m_clicks;
        }
        m_changed.notify_all();
    }
    void drawRect(const platform::Rect&) override {
        platform::Color::blackColor().setFill();
        platform::BezierPath::fillRect(bounds());
    }
    uint64_t clicks() const {
        std::lock_guard lock(m_mutex);
        return m_clicks;
    }
    // Waits for a click beyond the `seen` first ones, or for `stop` (told with wake()); whether one came.
    bool waitBeyond(uint64_t seen, const std::atomic<bool>& stop) const {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_clicks != seen || stop; });
        return m_clicks != seen;
    }
    void wake() const {
        { std::lock_guard lock(m_mutex); }
        m_changed.notify_all();
    }

private:
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    uint64_t m_clicks = 0;
};

// Clicks the point on the screen until stopped, each click once the one before it was taken: the longest wait for
// a click to be taken, and how many were. The clicks come from this process (no program started for each, whose
// start would take processor time beside the opening it measures), and the thread sleeps while a click waits: a
// look every millisecond took a few hundredths of the launch's processor time, counted as the launch's.
class Clicker {
public:
    Clicker(const ClickedView& view, platform::Point screen) : m_view(view) {
        m_thread = std::thread([this, screen] {
            while (!m_stop) {
                const uint64_t before = m_view.clicks();
                const auto sent = Clock::now();
                click(int(screen.x), int(screen.y));
                // A click still waiting when the opening ends is left uncounted: its wait is in the stalls.
                if (!m_view.waitBeyond(before, m_stop))
                    return;
                m_longest = std::max(m_longest.load(), seconds(sent));
                ++m_taken;
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        });
    }
    ~Clicker() { stop(); }
    void stop() {
        m_stop = true;
        m_view.wake();
        if (m_thread.joinable())
            m_thread.join();
    }
    double longest() const { return m_longest; }
    uint64_t taken() const { return m_taken; }

private:
    // The pointer moved to the point and its first button pressed and released, through the connection used by
    // this thread only; the server has them on return.
    static void click(int x, int y) {
        Display* display = bench::xTestConnection();
        XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
        XTestFakeButtonEvent(display, 1, True, CurrentTime);
        XTestFakeButtonEvent(display, 1, False, CurrentTime);
        XSync(display, False);
    }

    const ClickedView& m_view;
    std::atomic<bool> m_stop{false};
    std::atomic<double> m_longest{0};
    std::atomic<uint64_t> m_taken{0};
    std::thread m_thread;
};

// The opened map's window once it has painted a frame with the map laid out. The document is looked up by its
// path (file system calls) only once there is one, and kept.
platform::Window* paintedMapWindow(const std::string& path, std::shared_ptr<platform::Document>& document) {
    auto& documents = platform::DocumentController::sharedDocumentController();
    if (!document && !documents.documents().empty())
        document = documents.documentForURL(path);
    auto* qx = dynamic_cast<QXDocument*>(document.get());
    if (!qx)
        return nullptr;
    for (const auto& each : qx->windowControllers()) {
        auto* controller = dynamic_cast<QXWindowController*>(each.get());
        auto window = controller ? controller->window() : nullptr;
        auto* context = controller ? controller->layoutContext() : nullptr;
        if (window && context && !context->needsLayout() && gtk()->paintedFrames(*window) > 0)
            return window.get();
    }
    return nullptr;
}

// Processor time this process has taken so far, in all its threads.
double processorSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

struct Timing {
    double elapsed = 0;
    double processor = 0;
};

Timing headlessOpenAndLayout(const std::string& path) {
    const double processor = processorSeconds();
    const auto started = Clock::now();
    platform::Error error;
    platform::Data data;
    if (!QXDocumentNode::readDocumentFile(path, data, &error))
        std::abort();
    auto node = QXDocumentNode::withZipData(data, &error);
    if (!node)
        std::abort();
    auto context = QXLayoutContext::create(node, node->layoutForName(QXLayoutMindMapName));
    context->performLayoutIfNeeded();
    benchmark::DoNotOptimize(context->canvasBounds());
    // Freeing the map is not part of opening it.
    const Timing timing{seconds(started), processorSeconds() - processor};
    context->invalidate();
    return timing;
}

// `measure` run in a child process of this one, its result handed back through a pipe; a default result when the
// child failed. This process starts no thread and no GTK of its own: each child starts as cold as the program does,
// and none is slowed by another's work.
template <typename Result, typename Measure>
Result measuredApart(Measure measure) {
    int result[2];
    if (::pipe(result) != 0)
        return {};
    const pid_t child = fork();
    if (child == 0) {
        ::close(result[0]);
        const Result measured = measure();
        const bool written = ::write(result[1], &measured, sizeof measured) == ssize_t(sizeof measured);
        _exit(written ? 0 : 1);
    }
    ::close(result[1]);
    Result measured{};
    if (child < 0 || ::read(result[0], &measured, sizeof measured) != ssize_t(sizeof measured))
        measured = {};
    ::close(result[0]);
    if (child > 0)
        waitpid(child, nullptr, 0);
    return measured;
}

// The generated map saved by a child process, the file removed when this process ends. Made here, the map's
// freed memory would stay in this process's heap, shared copy on write with the measuring children forked after
// it: the launch's worker, reusing that memory, would copy each page it touches, each copy stopping the process's
// other threads (GTK's) to flush their address translations, which a program that starts with the file never does.
const std::string& mapSavedApart(size_t count) {
    static struct File {
        std::string path;
        ~File() {
            if (!path.empty())
                std::filesystem::remove(path);
        }
    } file;
    file.path = (std::filesystem::temp_directory_path() /
                 ("plexmora-launch-" + std::to_string(::getpid()) + "-" + std::to_string(count) + ".zvd"))
                    .string();
    const pid_t child = fork();
    if (child == 0) {
        platform::Error error;
        auto zip = bench::generatedMap(count)->zipData(&error);
        _exit(zip && zip->writeToFile(file.path, true, &error) ? 0 : 1);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        file.path.clear();
    return file.path;
}

struct Launch {
    // Why there is no measure; none when there is one.
    const char* failure = "the launch's process failed";
    double window = 0;
    double processor = 0;
    double stall = 0;
    double clickMax = 0;
    uint64_t clicks = 0;
};

// The start with the file, in this process (one launch per process: the application controller launches once).
Launch launchToFirstFrame(const std::string& path) {
    Launch launch;
    if (!gtk()) {
        launch.failure = "no X display with the test extension";
        return launch;
    }
    // The second window, in the screen's bottom left corner, away from the windows of the start.
    auto probe = std::make_shared<platform::Panel>(platform::Rect{{16, 16}, {120, 80}},
                                                   platform::Window::Borderless | platform::Window::NonactivatingPanel);
    auto view = std::make_shared<ClickedView>(platform::Rect{{0, 0}, {120, 80}});
    probe->setContentView(view);
    probe->orderFront();
    if (!gtk()->runUntil([&] { return gtk()->paintedFrames(*probe) > 0; }, 10)) {
        launch.failure = "the second window did not show";
        return launch;
    }
    const auto screen = gtk()->screenPointOfWindowPoint(*probe, {60, 40});
    if (!screen) {
        launch.failure = "the second window has no place on the screen";
        return launch;
    }
    Clicker clicks(*view, *screen);
    const auto started = Clock::now();
    const double processorBefore = processorSeconds();
    auto turned = started;
    std::shared_ptr<platform::Document> opened;
    QXAppController::sharedController().launch({path});
    const bool shown = gtk()->runUntil(
        [&] {
            launch.stall = std::max(launch.stall, seconds(turned));
            turned = Clock::now();
            return paintedMapWindow(path, opened) != nullptr;
        },
        600);
    launch.window = seconds(started);
    launch.processor = processorSeconds() - processorBefore;
    clicks.stop();
    launch.clickMax = clicks.longest();
    launch.clicks = clicks.taken();
    if (!shown)
        launch.failure = "the map's window did not show the map";
    else if (launch.clicks == 0)
        launch.failure = "no click on the second window was taken while the map opened";
    else
        launch.failure = nullptr;
    return launch;
}

void BM_GtkLaunchToFirstFrame(benchmark::State& state) {
    QXProjectModelGlue::install();
    const std::string& path = mapSavedApart(size_t(state.range(0)));
    if (path.empty())
        return state.SkipWithError("the map could not be saved");
    // Launches alternate with headless openings, each in a process of its own: a launch is held against the mean of
    // the headless openings just before and just after it, so that a machine whose load changes weighs on both sides
    // alike, and the pair whose ratio is the median of the pairs' is reported.
    constexpr size_t Pairs = 5;
    std::vector<Timing> headless;
    std::vector<Launch> launches;
    const auto measureHeadless = [&] {
        headless.push_back(measuredApart<Timing>([&] { return headlessOpenAndLayout(path); }));
        return headless.back().elapsed > 0;
    };
    for (auto _ : state) {
        if (!measureHeadless())
            return state.SkipWithError("the headless opening failed");
        for (size_t i = 0; i < Pairs; ++i) {
            launches.push_back(measuredApart<Launch>([&] { return launchToFirstFrame(path); }));
            // A failure's text lies in this process too: the child's copy of the program is this one's.
            if (launches.back().failure)
                return state.SkipWithError(launches.back().failure);
            if (!measureHeadless())
                return state.SkipWithError("the headless opening failed");
        }
    }
    std::vector<size_t> byRatio(Pairs);
    std::vector<double> ratios(Pairs);
    for (size_t i = 0; i < Pairs; ++i) {
        byRatio[i] = i;
        ratios[i] = launches[i].window / ((headless[i].elapsed + headless[i + 1].elapsed) / 2);
    }
    std::sort(byRatio.begin(), byRatio.end(), [&](size_t a, size_t b) { return ratios[a] < ratios[b]; });
    const size_t median = byRatio[Pairs / 2];
    const Launch& launch = launches[median];
    const Timing& before = headless[median];
    const Timing& after = headless[median + 1];
    state.counters["headless_before_s"] = before.elapsed;
    state.counters["headless_after_s"] = after.elapsed;
    state.counters["headless_open_layout_s"] = (before.elapsed + after.elapsed) / 2;
    state.counters["launch_to_first_frame_s"] = launch.window;
    state.counters["ratio"] = ratios[median];
    state.counters["ratio_min"] = ratios[byRatio.front()];
    state.counters["ratio_max"] = ratios[byRatio.back()];
    state.counters["headless_cpu_s"] = (before.processor + after.processor) / 2;
    state.counters["launch_cpu_s"] = launch.processor;
    // The clicks' and the main loop's worst over all the launches.
    double clickMax = 0, stall = 0;
    uint64_t clicks = UINT64_MAX;
    for (const auto& each : launches) {
        clickMax = std::max(clickMax, each.clickMax);
        stall = std::max(stall, each.stall);
        clicks = std::min(clicks, each.clicks);
    }
    state.counters["click_max_ms"] = clickMax * 1000;
    state.counters["clicks"] = double(clicks);
    state.counters["longest_stall_ms"] = stall * 1000;
}

BENCHMARK(BM_GtkLaunchToFirstFrame)->Arg(100'000)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace

int main(int argc, char** argv) {
    // As the program starts with a large file (apps/plexmora/main.cpp): its heap on large pages, in the launch and
    // in the headless children forked from it alike.
    restartWithLargePageHeap(argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
