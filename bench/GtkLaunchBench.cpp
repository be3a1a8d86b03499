// A start with a generated map of 100,000 branches in the GTK window (on the X display in DISPLAY, under a window
// manager), against opening and laying out the same file headless, in one run:
//  - headless_open_layout_s: the file read into a document and its map laid out, as the command line's
//    --layout-json does before it writes, in child processes forked first (each side starts cold): the mean of one
//    measured before the launch and one after it (headless_before_s, headless_after_s);
//  - launch_to_first_frame_s: from the application controller's launch with the file, as the program starts with
//    it, to the first painted frame of the map's window with the map laid out; "ratio" is the two's ratio
//    (target: within 1.5);
//  - while the map opens, a second window is clicked through the X server's test extension again and again as a
//    user clicks:
//    "click_max_ms" is the longest wait of a click for the program to take it, "clicks" how many it took, and
//    "longest_stall_ms" the longest time the main loop did not turn;
//  - headless_cpu_s and launch_cpu_s: the processor time each side took (the launch's in all of its threads), which
//    tells the work from the share of a loaded machine's processors each side was given.
// The process is already running with GTK set up when the launch starts: the program's own start adds its
// loading and GTK's set-up, about a tenth of a second. Skipped without a display with the test extension.
// The process restarts itself first with its heap on large pages, as the program does when started with a large
// file (PLEXMORA_SMALL_PAGES=1 keeps the small pages).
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

// headlessOpenAndLayout in a child process of this one, forked before any other thread starts: as cold as the
// program's start (nothing measured or laid out before), and not slowed by the window's work. The child waits to be
// told to begin, so that one forked at the start can measure after the launch, on the machine as loaded then.
class HeadlessApart {
public:
    explicit HeadlessApart(const std::string& path) {
        int go[2], result[2];
        if (::pipe(go) != 0)
            return;
        if (::pipe(result) != 0) {
            ::close(go[0]);
            ::close(go[1]);
            return;
        }
        m_child = fork();
        if (m_child == 0) {
            ::close(go[1]);
            ::close(result[0]);
            char begin = 0;
            if (::read(go[0], &begin, 1) != 1)
                _exit(1);
            const Timing timing = headlessOpenAndLayout(path);
            const bool written = ::write(result[1], &timing, sizeof timing) == ssize_t(sizeof timing);
            _exit(written ? 0 : 1);
        }
        ::close(go[0]);
        ::close(result[1]);
        m_go = go[1];
        m_result = result[0];
    }
    ~HeadlessApart() {
        if (m_go >= 0)
            ::close(m_go);
        if (m_result >= 0)
            ::close(m_result);
        if (m_child > 0)
            waitpid(m_child, nullptr, 0);
    }
    // Runs the measure and waits for it; none when it failed.
    Timing measure() {
        Timing timing;
        const char begin = 1;
        if (m_child < 0 || m_go < 0 || ::write(m_go, &begin, 1) != 1 ||
            ::read(m_result, &timing, sizeof timing) != ssize_t(sizeof timing))
            timing = {};
        return timing;
    }

private:
    pid_t m_child = -1;
    int m_go = -1;
    int m_result = -1;
};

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

void BM_GtkLaunchToFirstFrame(benchmark::State& state) {
    QXProjectModelGlue::install();
    const std::string& path = mapSavedApart(size_t(state.range(0)));
    if (path.empty())
        return state.SkipWithError("the map could not be saved");
    // Both forked before GTK starts its threads: the headless opening is measured before the launch and after it,
    // and the launch is held against the two's mean, so a machine whose load changes during the run weighs on both
    // sides alike.
    HeadlessApart before(path), after(path);
    const Timing headlessBefore = before.measure();
    if (!gtk()) {
        state.SkipWithError("no X display with the test extension");
        return;
    }
    if (headlessBefore.elapsed <= 0) {
        state.SkipWithError("the headless opening failed");
        return;
    }
    double window = 0, stall = 0, processor = 0;
    for (auto _ : state) {
        // The second window, in the screen's bottom left corner, away from the windows of the start.
        auto probe = std::make_shared<platform::Panel>(platform::Rect{{16, 16}, {120, 80}},
                                                       platform::Window::Borderless |
                                                           platform::Window::NonactivatingPanel);
        auto view = std::make_shared<ClickedView>(platform::Rect{{0, 0}, {120, 80}});
        probe->setContentView(view);
        probe->orderFront();
        if (!gtk()->runUntil([&] { return gtk()->paintedFrames(*probe) > 0; }, 10))
            return state.SkipWithError("the second window did not show");
        const auto screen = gtk()->screenPointOfWindowPoint(*probe, {60, 40});
        if (!screen)
            return state.SkipWithError("the second window has no place on the screen");

        Clicker clicks(*view, *screen);
        const auto started = Clock::now();
        const double processorBefore = processorSeconds();
        auto turned = started;
        std::shared_ptr<platform::Document> opened;
        QXAppController::sharedController().launch({path});
        const bool shown = gtk()->runUntil(
            [&] {
                stall = std::max(stall, seconds(turned));
                turned = Clock::now();
                return paintedMapWindow(path, opened) != nullptr;
            },
            600);
        window = seconds(started);
        processor = processorSeconds() - processorBefore;
        clicks.stop();
        if (!shown)
            return state.SkipWithError("the map's window did not show the map");
        probe->orderOut();
        state.counters["click_max_ms"] = clicks.longest() * 1000;
        state.counters["clicks"] = double(clicks.taken());
        if (clicks.taken() == 0)
            return state.SkipWithError("no click on the second window was taken while the map opened");
    }
    const Timing headlessAfter = after.measure();
    if (headlessAfter.elapsed <= 0)
        return state.SkipWithError("the headless opening after the launch failed");
    const double headless = (headlessBefore.elapsed + headlessAfter.elapsed) / 2;
    state.counters["headless_before_s"] = headlessBefore.elapsed;
    state.counters["headless_after_s"] = headlessAfter.elapsed;
    state.counters["headless_open_layout_s"] = headless;
    state.counters["launch_to_first_frame_s"] = window;
    state.counters["ratio"] = window / headless;
    state.counters["headless_cpu_s"] = (headlessBefore.processor + headlessAfter.processor) / 2;
    state.counters["launch_cpu_s"] = processor;
    state.counters["longest_stall_ms"] = stall * 1000;
}

// One launch per process: the application controller launches once.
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
