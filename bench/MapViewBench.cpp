// A generated 100,000-branch map in the window's map view (a map view in a scaling scroll view, in a 1000×700
// headless window at 100 %): the time from a key press in the title editor to the repainted frame, and from a
// scroll step to the repainted frame, each beside a full repaint of the visible area. Counters: "ratio" (targets:
// under 1/4 for typing, under 1/2 for scrolling) and "frame_ms" (the budget is 16 ms).

#include "BenchSupport.h"
#include "canvas/QXBranchCell.h"
#include "canvas/QXLayoutContext.h"
#include "canvas/QXToolManager.h"
#include "model/QXBranchNode.h"
#include "model/QXDocumentNode.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/Event.h"
#include "platform/ui/Window.h"
#include "views/QXMapViewHost.h"
#include "views/QXMindMapView.h"
#include "views/QXScalingScrollView.h"
#include "views/QXViewsTools.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// Answers the map view's questions about the document and the selection. The selection is kept in
// the view's layout context, so selectedBranch and setSelection both go through view without
// checking it. Scene sets document before it makes the view, and view straight after, so neither
// method may be called earlier than that.
struct Host : QXMapViewHost {
    std::shared_ptr<QXDocumentNode> document;
    QXMindMapView* view = nullptr;
    QXDocumentNode* documentNode() const override { return document.get(); }
    QXBranchNode* selectedBranch() override {
        auto top = view->layoutContext()->selection()->topmostBranchNode();
        return top.get();
    }
    void setSelection(QXSelection::Ptr selection) override { view->layoutContext()->setSelection(selection); }
};

// The view is given the address of host, so a Scene must stay where it was built and not be copied
// or moved. host is declared first and so is destroyed last, after the other members have let go
// of the view.
struct Scene {
    Host host;
    std::shared_ptr<platform::Window> window;
    std::shared_ptr<QXScalingScrollView> scroll;
    std::shared_ptr<QXMindMapView> view;
    std::shared_ptr<QXBranchNode> edited;

    Scene() {
        QXRegisterViewTools();
        host.document = bench::generatedMap(100'000);
        window = std::make_shared<platform::Window>(platform::Rect{0, 0, 1000, 700}, platform::Window::Titled);
        scroll = std::make_shared<QXScalingScrollView>(platform::Rect{0, 0, 1000, 700});
        view = std::make_shared<QXMindMapView>(&host);
        host.view = view.get();
        view->setLayoutName("mindmap");
        scroll->setDocumentView(view);
        window->setContentView(scroll);
        window->makeKeyAndOrderFront();
        window->makeFirstResponder(view.get());
        platform::RunLoop::main().runUntilIdle();
        scroll->setScaleFactor(1.0, false);
        // Show the first main branch and its topics.
        auto& context = *view->layoutContext();
        // Takes the first topic below the first main branch of the first root. Each front() needs
        // a list that is not empty, which the generated map has to provide.
        edited = host.document->rootBranches().front()->branches().front()->branches().front();
        QXBranchCell* cell = context.branchCellForNode(edited.get());
        const platform::Rect r = context.convertRectFromCell(cell->bounds(), cell);
        // Puts the middle of the cell in the middle of the 1000×700 window: a cell centred at
        // (3000, 2000) gives the origin (2500, 1650). The halves 500 and 350 are right at scale
        // 1.0 alone, so the scale is set before this.
        scroll->contentView().scrollToPoint({r.midX() - 500, r.midY() - 350});
        // Lets the scroll settle and paints it here, so that the first timed frame does not pay
        // for it.
        platform::RunLoop::main().runUntilIdle();
        window->displayIfNeeded();
    }
    // Paints everything the window shows.
    double fullRepaint() {
        const auto start = std::chrono::steady_clock::now();
        window->display();
        return bench::seconds(start);
    }
    // Goes through the application, not straight to the view, so the timed path includes the
    // dispatch. The window's first responder decides who gets the key.
    void keyDown(const std::string& characters, uint16_t code) {
        platform::Application::shared().sendEvent(platform::Event::keyEvent(
            platform::EventType::KeyDown, {}, 0, 0, window.get(), characters, characters, false, code));
    }
};

// Built on the first call and then shared by the three benchmarks, so the map is generated once.
// Scroll position, selection and an open editor carry over from one benchmark to the next.
Scene& scene() {
    static Scene s;
    return s;
}

// Sorts 15 repaints and takes the one at index 7, which a few slow frames cannot shift. It is
// measured once, at the first report, so every ratio in a run has the same divisor.
double fullRepaintSeconds() {
    static const double median = [] {
        std::vector<double> times;
        for (int i = 0; i < 15; ++i)
            times.push_back(scene().fullRepaint());
        std::sort(times.begin(), times.end());
        return times[times.size() / 2];
    }();
    return median;
}

// Divides by at least one frame, so an empty run gives 0. With 4 ms a frame beside a 20 ms full
// repaint the ratio is 0.2.
void report(benchmark::State& state, double total, int64_t frames) {
    const double each = total / double(std::max<int64_t>(frames, 1));
    state.counters["frame_ms"] = each * 1000;
    state.counters["full_repaint_ms"] = fullRepaintSeconds() * 1000;
    state.counters["ratio"] = each / fullRepaintSeconds();
}

// Its ratio should be close to 1, since it divides full repaints by their own median; the distance
// from 1 shows how noisy the machine is. The library may call a benchmark several times with more
// iterations, so the totals are locals that start again at zero.
void BM_FullRepaintOfTheVisibleArea(benchmark::State& state) {
    Scene& s = scene();
    double total = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        total += s.fullRepaint();
        ++frames;
    }
    report(state, total, frames);
}
BENCHMARK(BM_FullRepaintOfTheVisibleArea)->Unit(benchmark::kMillisecond);

void BM_KeyPressInTheTitleEditor(benchmark::State& state) {
    Scene& s = scene();
    s.view->layoutContext()->setSelection(QXSelection::selectionWithNode(s.edited));
    platform::RunLoop::main().runUntilIdle();
    s.window->displayIfNeeded();
    s.window->makeFirstResponder(s.view.get());
    // This first key is meant to open the editor on the selected branch, outside the timed loop.
    // Without an open tool the loop would time something other than typing, hence the check below.
    s.keyDown("x", platform::keycode::X);
    platform::RunLoop::main().runUntilIdle();
    s.window->displayIfNeeded();
    if (!QXToolManager::sharedManager().currentTool()) {
        state.SkipWithError("the title editor did not open");
        return;
    }
    double total = 0;
    int64_t frames = 0;
    bool type = true;
    // Prints which rectangles one key press repaints. Its extra letter stays in the title, and
    // type is still true, so the loop starts by adding a letter as usual.
    if (std::getenv("MAPVIEW_BENCH_DEBUG")) {
        s.keyDown("a", platform::keycode::A);
        platform::RunLoop::main().runUntilIdle();
        s.window->displayIfNeeded();
        for (const auto& r : s.window->lastPaintedRects())
            std::fprintf(stderr, "painted %g %g %g %g\n", r.minX(), r.minY(), r.width(), r.height());
    }
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        // Adds a letter and removes it in turn, so the title is at most one character longer
        // however many iterations run, and late frames cost the same as early ones.
        type ? s.keyDown("a", platform::keycode::A) : s.keyDown("\x7f", platform::keycode::Delete);
        // Work the key press left on the run loop belongs to the frame, so it runs before
        // painting. displayIfNeeded then paints what was marked as changed, where fullRepaint
        // calls display for everything.
        platform::RunLoop::main().runUntilIdle();
        s.window->displayIfNeeded();
        total += bench::seconds(start);
        ++frames;
        type = !type;
    }
    // Asks the editor to close, outside the timed part, because the next benchmark uses the same
    // scene.
    s.keyDown("\x1b", platform::keycode::Escape);
    platform::RunLoop::main().runUntilIdle();
    report(state, total, frames);
}
BENCHMARK(BM_KeyPressInTheTitleEditor)->Unit(benchmark::kMillisecond);

void BM_ScrollStep(benchmark::State& state) {
    Scene& s = scene();
    const platform::Point middle = s.scroll->convertPointToView({500, 350}, nullptr);
    double total = 0;
    int64_t frames = 0;
    // Alternates one step each way, so the view swings between two positions and does not drift to
    // the edge of the map, where a step would leave nothing to repaint.
    double direction = 1;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        platform::Application::shared().sendEvent(
            platform::Event::scrollEvent(middle, 0, direction, 0, s.window.get()));
        platform::RunLoop::main().runUntilIdle();
        s.window->displayIfNeeded();
        total += bench::seconds(start);
        ++frames;
        direction = -direction;
    }
    report(state, total, frames);
}
BENCHMARK(BM_ScrollStep)->Unit(benchmark::kMillisecond);

} // namespace
