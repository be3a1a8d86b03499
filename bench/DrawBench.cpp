// Drawing a laid-out 10,000-branch mind map into a bitmap at scale 1 (in tiles of 2048 pixels, one bitmap reused),
// timed beside its layout in the same iteration; and writing the whole map as a PDF. Counters: the ratio of the
// drawing time to the layout time and the seconds of the PDF export.

#include "BenchSupport.h"
#include "canvas/QXLayoutCell.h"
#include "canvas/QXLayoutContext.h"
#include "model/QXBranchNode.h"
#include "model/QXDocumentNode.h"
#include "model/QXLayoutNode.h"
#include "platform/graphics/BitmapImageRep.h"
#include "platform/graphics/Graphics.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

using bench::seconds;
using bench::titled;

constexpr size_t kBranchCount = 10'000;
constexpr size_t kFirstLevel = 100;
constexpr int kTile = 2048;

using Clock = std::chrono::steady_clock;

std::shared_ptr<QXDocumentNode> makeDocument() {
    auto document = std::make_shared<QXDocumentNode>();
    auto root = titled("Generated map");
    document->addRootBranch(root);
    std::vector<std::shared_ptr<QXBranchNode>> mains;
    for (size_t i = 0; i < kFirstLevel; ++i)
        mains.push_back(titled("Area " + std::to_string(i)));
    root->setBranches(mains);
    const size_t perArea = (kBranchCount - 1 - kFirstLevel) / kFirstLevel;
    for (size_t area = 0; area < kFirstLevel; ++area) {
        std::vector<std::shared_ptr<QXBranchNode>> children;
        for (size_t i = 0; i < perArea; ++i)
            children.push_back(titled("Topic " + std::to_string(area) + "." + std::to_string(i)));
        mains[area]->setBranches(children);
    }
    return document;
}

platform::Rect drawnBounds(QXLayoutContext& context) {
    platform::Rect all;
    for (auto* cell : context.drawStack())
        all = all.united(cell->convertRectToCell(cell->bounds(), nullptr));
    return all.integral();
}

void BM_DrawMapIntoBitmap(benchmark::State& state) {
    auto document = makeDocument();
    auto bitmap = platform::BitmapImageRep::make(kTile, kTile);
    double layout = 0, draw = 0;
    for (auto _ : state) {
        auto started = Clock::now();
        auto context = QXLayoutContext::create(document, document->layoutForName("mindmap"));
        context->performLayoutIfNeeded();
        const platform::Rect canvas = drawnBounds(*context);
        layout += seconds(started);
        started = Clock::now();
        for (double y = canvas.minY(); y < canvas.maxY(); y += kTile)
            for (double x = canvas.minX(); x < canvas.maxX(); x += kTile) {
                auto graphics = platform::Graphics::withBitmap(bitmap);
                platform::Graphics::CurrentScope scope(*graphics);
                graphics->translate(-x, -y);
                context->drawRect({x, y, double(kTile), double(kTile)});
            }
        draw += seconds(started);
        context->invalidate();
    }
    state.counters["draw_to_layout"] = layout > 0 ? draw / layout : 0;
}
BENCHMARK(BM_DrawMapIntoBitmap)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ExportMapAsPDF(benchmark::State& state) {
    auto document = makeDocument();
    auto context = QXLayoutContext::create(document, document->layoutForName("mindmap"));
    context->performLayoutIfNeeded();
    const platform::Rect canvas = drawnBounds(*context);
    size_t bytes = 0;
    for (auto _ : state) {
        auto graphics = platform::Graphics::pdfWithData(canvas.size);
        graphics->setDrawingToScreen(false);
        {
            platform::Graphics::CurrentScope scope(*graphics);
            graphics->translate(-canvas.origin.x, -canvas.origin.y);
            context->drawRect(canvas);
        }
        bytes = graphics->finish().size();
    }
    state.counters["pdf_bytes"] = double(bytes);
    context->invalidate();
}
BENCHMARK(BM_ExportMapAsPDF)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace
