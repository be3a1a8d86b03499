// Generated maps of 1,000 and 100,000 branches opened in a document window (the headless backend's window, which
// draws the pixels a GTK window shows, 1200×800 with the editor's main menu): the time from a typed character in the
// title editor to the repainted frame, and from Ctrl+0 (Actual Size, after a zoom step that is not timed) to the
// repainted frame. The 100,000-branch run reports each as a ratio to the 1,000-branch run ("typing_ratio",
// "actual_size_ratio"; target: within 3). Baseline: the same window-sized frame drawn by bare cairo and pango (a
// page fill and the visible branches' titles, "cairo_pango_frame_ms"), the least any repaint of the window costs.

#include "EditFrameScene.h"
#include "canvas/QXToolManager.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/Event.h"
#include "platform/ui/KeyCodes.h"
#include "platform/ui/Window.h"
#include "views/QXDocumentView.h"
#include "window/QXWindowController.h"

#include <benchmark/benchmark.h>
#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace {

using bench::seconds;
using Clock = std::chrono::steady_clock;

struct Scene : bench::EditFrameScene {
    explicit Scene(size_t count) {
        open(count, [this] { frame(); });
    }
    void frame() {
        platform::RunLoop::main().runUntilIdle();
        window->displayIfNeeded();
    }
    void key(const std::string& characters, uint16_t code, uint64_t flags = 0) {
        platform::Application::shared().sendEvent(platform::Event::keyEvent(
            platform::EventType::KeyDown, {}, flags, 0, window, characters, characters, false, code));
    }
    // Seconds from the key to the repainted frame.
    double timedKey(const std::string& characters, uint16_t code, uint64_t flags = 0) {
        const auto start = Clock::now();
        key(characters, code, flags);
        frame();
        return seconds(start);
    }
};

Scene& scene(size_t count) {
    return bench::sceneOf<Scene>(count);
}

double median(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// Typing into the title editor: a character, then Delete, each a timed frame; none when the editor did not open.
double typingSeconds(Scene& s, int frames) {
    s.focusMap();
    s.key("x", platform::keycode::X); // the first key opens the editor
    s.frame();
    if (!QXToolManager::sharedManager().currentTool())
        return 0;
    std::vector<double> times;
    for (int i = 0; i < frames; ++i)
        times.push_back(i % 2 ? s.timedKey("\x7f", platform::keycode::Delete) : s.timedKey("a", platform::keycode::A));
    s.key("\x1b", platform::keycode::Escape);
    s.frame();
    return median(times);
}

// Ctrl+0 after an untimed zoom step (Ctrl+=); none when the keys do not change the zoom.
double actualSizeSeconds(Scene& s, int frames) {
    std::vector<double> times;
    auto* view = s.controller->documentViewInterface();
    s.focusMap();
    for (int i = 0; i < frames; ++i) {
        // A zoom step that lands on 100 % is followed by another.
        for (int step = 0; step < 2 && (step == 0 || view->scaleFactor() == 1); ++step) {
            s.key("=", platform::keycode::Equal, platform::CommandKeyMask);
            s.frame();
        }
        if (view->scaleFactor() == 1)
            return 0;
        times.push_back(s.timedKey("0", platform::keycode::Zero, platform::CommandKeyMask));
        if (view->scaleFactor() != 1)
            return 0;
    }
    return median(times);
}

// The bare libraries' frame: the page filled and `titles` lines of text laid out and drawn.
double cairoPangoFrameSeconds(int titles) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1200, 800);
    PangoFontDescription* font = pango_font_description_from_string("Helvetica 12");
    std::vector<double> times;
    for (int run = 0; run < 9; ++run) {
        const auto start = Clock::now();
        cairo_t* cr = cairo_create(surface);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        cairo_set_source_rgb(cr, 0, 0, 0);
        for (int i = 0; i < titles; ++i) {
            PangoLayout* layout = pango_cairo_create_layout(cr);
            pango_layout_set_font_description(layout, font);
            const std::string text = "Topic 0." + std::to_string(i) + " with a title of some ordinary length";
            pango_layout_set_text(layout, text.c_str(), -1);
            cairo_move_to(cr, 40 + (i % 3) * 380, 20 + (i / 3) * 30);
            pango_cairo_show_layout(cr, layout);
            g_object_unref(layout);
        }
        cairo_destroy(cr);
        cairo_surface_flush(surface);
        times.push_back(seconds(start));
    }
    pango_font_description_free(font);
    cairo_surface_destroy(surface);
    return median(times);
}

constexpr size_t Small = 1'000, Large = 100'000;

// Times `measure` on the map of the state's branch count; the 100,000-branch run adds its ratio to the 1,000-branch
// run as `ratio`.
void timeFrames(benchmark::State& state, double (*measure)(Scene&), const char* failure, const char* ratio) {
    const size_t count = size_t(state.range(0));
    double each = 0;
    for (auto _ : state)
        each = measure(scene(count));
    if (each == 0) {
        state.SkipWithError(failure);
        return;
    }
    state.counters["frame_ms"] = each * 1000;
    state.counters["cairo_pango_frame_ms"] = cairoPangoFrameSeconds(60) * 1000;
    if (count == Large)
        state.counters[ratio] = each / measure(scene(Small));
}

void BM_TypedCharacterToFrame(benchmark::State& state) {
    timeFrames(
        state, [](Scene& s) { return typingSeconds(s, 20); }, "the title editor did not open", "typing_ratio");
}
BENCHMARK(BM_TypedCharacterToFrame)->Arg(Small)->Arg(Large)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ActualSizeToFrame(benchmark::State& state) {
    timeFrames(
        state, [](Scene& s) { return actualSizeSeconds(s, 5); }, "Ctrl+= and Ctrl+0 did not change the zoom",
        "actual_size_ratio");
}
BENCHMARK(BM_ActualSizeToFrame)->Arg(Small)->Arg(Large)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
