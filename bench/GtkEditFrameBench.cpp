// The GTK window's path of EditFrameBench: generated maps of 1,000 and 100,000 branches opened in a document window
// shown through the GTK backend (on the X display in DISPLAY, under a window manager), keys pressed through the X
// server's test extension as a keyboard presses them, from a connection opened once so that no program's start is
// timed. Timed: from the key to the window's next painted frame once the key has taken effect (a typed character in
// the title editor; Ctrl+0 after an untimed Ctrl+=), and the main thread's processor time the key costs until the
// window is idle again (its accessibility mirror refreshed), "settled_cpu_ms". The 100,000-branch run reports each
// as a ratio to the 1,000-branch run ("typing_ratio", "actual_size_ratio", "..._cpu_ratio"; target: within 1.5).
// Skipped without a display that has the test extension.
// Run: xvfb-run -a -s "-screen 0 1280x1024x24" dbus-run-session -- sh tests/platform/with-wm.sh
//      build/bench/bench_GtkEditFrameBench   (with PLEXMORA_WM=openbox and PLEXMORA_RESOURCES=resources)

#include "EditFrameScene.h"
#include "canvas/QXToolManager.h"
#include "platform/ui/Application.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Window.h"
#include "platform/ui/gtk/GtkBackend.h"
#include "views/QXDocumentView.h"
#include "window/QXWindowController.h"
// After the program's headers: the X headers define names (None, Window) as macros and types.
#include "XTestConnection.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using bench::seconds;
using bench::threadSeconds;
using Clock = std::chrono::steady_clock;

platform::GtkBackend* gtk() {
    static const bool installed = bench::xTestConnection() && platform::GtkBackend::installIfDisplayAvailable();
    return installed ? dynamic_cast<platform::GtkBackend*>(&platform::Application::shared().backend()) : nullptr;
}

// Presses and releases keys given as X key names, "+" joining a chord whose last key is the one pressed with the
// others held ("ctrl+equal", "BackSpace"); the server has them when this returns. False for a name the keyboard
// map lacks.
bool pressKeys(const std::string& chord) {
    Display* display = bench::xTestConnection();
    std::vector<KeyCode> codes;
    std::istringstream names(chord);
    for (std::string name; std::getline(names, name, '+');) {
        if (name == "ctrl" || name == "shift" || name == "alt")
            name = name == "ctrl" ? "Control_L" : name == "shift" ? "Shift_L" : "Alt_L";
        const KeySym sym = XStringToKeysym(name.c_str());
        const KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(display, sym);
        if (code == 0)
            return false;
        codes.push_back(code);
    }
    for (KeyCode code : codes)
        XTestFakeKeyEvent(display, code, True, CurrentTime);
    for (auto code = codes.rbegin(); code != codes.rend(); ++code)
        XTestFakeKeyEvent(display, *code, False, CurrentTime);
    XSync(display, False);
    return true;
}

struct Times {
    double frame = 0; // seconds from the key to the painted frame
    double cpu = 0;   // the main thread's processor seconds until the window is idle again
};

struct Scene : bench::EditFrameScene {
    explicit Scene(size_t count) {
        open(count, [this] { settle(); });
    }
    // The window shown, painted and its mirror refreshed: the main loop runs until nothing has happened for a while.
    void settle() {
        const uint64_t start = gtk()->paintedFrames(*window);
        gtk()->runUntil([&] { return gtk()->paintedFrames(*window) > start; }, 5);
        gtk()->runUntil([] { return false; }, 0.4);
    }
    void focusMap() {
        EditFrameScene::focusMap();
        settle();
    }
    // Presses the keys; the key has taken effect when `done` holds, and the frame after it is timed.
    Times timedKey(const std::string& keys, const std::function<bool()>& done) {
        Times times;
        const double cpu = threadSeconds();
        const auto start = Clock::now();
        if (!pressKeys(keys))
            return {};
        // The first frame painted after the last look that found the key without effect: a wait paints the window
        // between its looks, so that frame may come in the same turn as the key.
        uint64_t painted = gtk()->paintedFrames(*window);
        const bool shown = gtk()->runUntil(
            [&] {
                if (!done()) {
                    painted = gtk()->paintedFrames(*window);
                    return false;
                }
                return gtk()->paintedFrames(*window) > painted;
            },
            10);
        if (!shown)
            return {};
        times.frame = seconds(start);
        gtk()->runUntil([] { return false; }, 0.4);
        times.cpu = threadSeconds() - cpu;
        return times;
    }
};

Scene& scene(size_t count) {
    return bench::sceneOf<Scene>(count);
}

Times median(std::vector<Times> all) {
    if (all.empty())
        return {};
    auto middle = [&](double Times::*part) {
        std::vector<double> values;
        for (const auto& each : all)
            values.push_back(each.*part);
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    };
    return {middle(&Times::frame), middle(&Times::cpu)};
}

// Typing into the title editor: a character, then BackSpace, each timed; none when the editor did not open.
Times typing(Scene& s, int frames) {
    s.focusMap();
    pressKeys("x"); // the first key opens the editor
    s.settle();
    auto* editor = dynamic_cast<platform::TextView*>(s.window->firstResponder());
    if (!editor || !QXToolManager::sharedManager().currentTool())
        return {};
    std::vector<Times> all;
    for (int i = 0; i < frames; ++i) {
        const std::string before = editor->string();
        Times each = s.timedKey(i % 2 ? "BackSpace" : "a", [&] { return editor->string() != before; });
        if (each.frame == 0)
            return {};
        all.push_back(each);
    }
    pressKeys("Escape");
    s.settle();
    return median(all);
}

// Ctrl+0 after an untimed zoom step (Ctrl+=); none when the keys do not change the zoom.
Times actualSize(Scene& s, int frames) {
    auto* view = s.controller->documentViewInterface();
    s.focusMap();
    std::vector<Times> all;
    for (int i = 0; i < frames; ++i) {
        pressKeys("ctrl+equal");
        s.settle();
        if (view->scaleFactor() == 1) {
            pressKeys("ctrl+equal");
            s.settle();
        }
        if (view->scaleFactor() == 1)
            return {};
        Times each = s.timedKey("ctrl+0", [&] { return view->scaleFactor() == 1; });
        if (each.frame == 0)
            return {};
        all.push_back(each);
    }
    return median(all);
}

constexpr size_t Small = 1'000, Large = 100'000;

// Times `measure` on the map of the state's branch count; the 100,000-branch run adds its ratios to the
// 1,000-branch run as `ratio` and `ratio`_cpu.
void timeFrames(benchmark::State& state, Times (*measure)(Scene&), const char* failure, const char* ratio) {
    if (!gtk()) {
        state.SkipWithError("no X display with the test extension");
        return;
    }
    const size_t count = size_t(state.range(0));
    Times each;
    for (auto _ : state)
        each = measure(scene(count));
    if (each.frame == 0) {
        state.SkipWithError(failure);
        return;
    }
    state.counters["frame_ms"] = each.frame * 1000;
    state.counters["settled_cpu_ms"] = each.cpu * 1000;
    if (count != Large)
        return;
    const Times base = measure(scene(Small));
    if (base.frame > 0 && base.cpu > 0) {
        state.counters[ratio] = each.frame / base.frame;
        state.counters[std::string(ratio) + "_cpu"] = each.cpu / base.cpu;
    }
}

void BM_GtkTypedCharacterToFrame(benchmark::State& state) {
    timeFrames(
        state, [](Scene& s) { return typing(s, 10); }, "the title editor did not open or the typing did not show",
        "typing_ratio");
}
BENCHMARK(BM_GtkTypedCharacterToFrame)->Arg(Small)->Arg(Large)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_GtkActualSizeToFrame(benchmark::State& state) {
    timeFrames(
        state, [](Scene& s) { return actualSize(s, 5); }, "Ctrl+= and Ctrl+0 did not change the zoom",
        "actual_size_ratio");
}
BENCHMARK(BM_GtkActualSizeToFrame)->Arg(Small)->Arg(Large)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
