// Scrolling the outline of a 100,000-branch map one line at a time, as the table scroll benchmark scrolls a plain
// table: the time per step for each visible row, as a ratio to drawing one row alone (the target is at most 2).
#include "BenchSupport.h"

#include "platform/foundation/RunLoop.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Window.h"
#include "project/QXProjectModelGlue.h"
#include "views/QXOutlineMapView.h"
#include "views/QXWindowControlling.h"

#include <benchmark/benchmark.h>

using namespace platform;

namespace {

// The outline's window: the document and the outline layout.
struct Window100k : QXWindowControlling {
    std::shared_ptr<QXDocumentNode> document;
    QXSelection::Ptr current = QXSelection::selection();
    QXDocumentNode* documentNode() const override { return document.get(); }
    int documentLayout() const override { return 3; }
    QXSelection::Ptr selection() override { return current; }
    void setSelection(QXSelection::Ptr selection) override { current = selection; }
    QXPrintingView* printingView() override { return nullptr; }
    QXDocumentPrintView* documentPrintView() override { return nullptr; }
};

void BM_OutlineScrollStep(benchmark::State& state) {
    QXProjectModelGlue::install();
    Window100k controller;
    controller.document = bench::generatedMap(100000);
    auto window = std::make_shared<Window>(Rect{0, 0, 800, 600}, Window::Titled);
    auto scroll = std::make_shared<ScrollView>(Rect{0, 0, 800, 600});
    scroll->setHasVerticalScroller(true);
    auto outline = std::make_shared<QXOutlineMapView>(Rect{0, 0, 800, 600});
    scroll->setDocumentView(outline);
    window->contentView()->addSubview(scroll);
    outline->attachToController(controller);
    RunLoop::main().runUntilIdle();
    window->display();
    const double pitch = outline->rowHeight() + outline->intercellSpacing().height;
    const double visibleRows = std::ceil(scroll->contentSize().height / pitch);
    const double end = outline->frame().height() - scroll->contentSize().height;

    // One row drawn alone: its rectangle marked and the window's pass run.
    const int64_t rounds = 200;
    double start = bench::threadSeconds();
    for (int64_t i = 0; i < rounds; ++i) {
        outline->setNeedsDisplayInRect(outline->rectOfRow(int64_t(i % 10)));
        window->displayIfNeeded();
    }
    const double oneRow = (bench::threadSeconds() - start) / double(rounds);

    double y = 0;
    int64_t steps = 0;
    start = bench::threadSeconds();
    for (auto _ : state) {
        y = y + pitch > end ? 0 : y + pitch;
        scroll->contentView().scrollToPoint({0, y});
        window->displayIfNeeded();
        ++steps;
    }
    const double perStep = (bench::threadSeconds() - start) / double(std::max<int64_t>(steps, 1));
    state.counters["rows"] = double(outline->numberOfRows());
    state.counters["visible_rows"] = visibleRows;
    state.counters["one_row_us"] = oneRow * 1e6;
    state.counters["per_visible_row_us"] = perStep / visibleRows * 1e6;
    state.counters["ratio_to_one_row"] = perStep / visibleRows / oneRow;
    outline->detachFromController();
}
BENCHMARK(BM_OutlineScrollStep)->Unit(benchmark::kMicrosecond)->Iterations(300);

} // namespace
