// Drawing a laid-out 10,000-branch mind map into a bitmap at scale 1 (in tiles of 2048 pixels, one bitmap reused),
// timed beside its layout in the same iteration and beside bare cairo and pango drawing the same primitives (per
// branch a rounded rectangle filled and stroked, a curve to its parent and its title laid out and shown) into the
// same tiles; and writing the whole map as a PDF. Counters: the ratio of the drawing time to the layout time and
// to the bare drawing, and the seconds of the PDF export.
//
// Exporting pictures as the command line does (`exportPicture`): the welcome map and a 1,000-branch map as PNG at
// scale 1 beside the same map as PDF (target: the PNG within 2 times the PDF), and the 100,000-branch map as PDF
// with the peak resident memory of the export (target: under 500 MB) and as PNG (target: the PDF no slower), both at
// scale 0.4, over a million rows. Each PNG row gives its wall-clock and processor time (all threads) against the
// PDF's of the same map.

#include "BenchSupport.h"
#include "PictureExport.h"
#include "canvas/QXBranchCell.h"
#include "canvas/QXLayoutCell.h"
#include "canvas/QXLayoutContext.h"
#include "model/QXBranchNode.h"
#include "model/QXDocumentNode.h"
#include "model/QXLayoutNode.h"
#include "platform/graphics/BitmapImageRep.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/PNGWriter.h"

#include <benchmark/benchmark.h>
#include <cairo.h>
#include <pango/pangocairo.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

using bench::seconds;
using bench::titled;

constexpr size_t kBranchCount = 10'000;
constexpr size_t kFirstLevel = 100;
constexpr int kTile = 2048;

using Clock = std::chrono::steady_clock;

std::shared_ptr<QXDocumentNode> makeDocument(size_t branchCount = kBranchCount) {
    auto document = std::make_shared<QXDocumentNode>();
    auto root = titled("Generated map");
    document->addRootBranch(root);
    std::vector<std::shared_ptr<QXBranchNode>> mains;
    for (size_t i = 0; i < kFirstLevel; ++i)
        mains.push_back(titled("Area " + std::to_string(i)));
    root->setBranches(mains);
    const size_t perArea = (branchCount - 1 - kFirstLevel) / kFirstLevel;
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

// What the map draws, for the bare baseline: each branch's canvas rectangle, its parent's and its title.
struct BarePrimitive {
    platform::Rect frame;
    platform::Rect parent;
    std::string title;
};

std::vector<BarePrimitive> barePrimitives(QXLayoutContext& context) {
    std::vector<BarePrimitive> primitives;
    for (auto* cell : context.drawStack()) {
        auto* branch = dynamic_cast<QXBranchNode*>(cell->node());
        if (!branch)
            continue;
        BarePrimitive primitive{cell->convertRectToCell(cell->bounds(), nullptr), {}, branch->title()};
        primitive.parent = primitive.frame;
        if (auto* parent = branch->parentBranch())
            if (auto* parentCell = context.branchCellForNode(parent))
                primitive.parent = parentCell->convertRectToCell(parentCell->bounds(), nullptr);
        primitives.push_back(std::move(primitive));
    }
    return primitives;
}

// The same primitives through cairo and pango alone, those that meet the tile, into the bitmap.
void drawBare(cairo_t* cr, const std::vector<BarePrimitive>& primitives, PangoFontDescription* font,
              const platform::Rect& tile) {
    for (const auto& p : primitives) {
        if (!p.frame.united(p.parent).intersects(tile))
            continue;
        const double x = p.frame.origin.x, y = p.frame.origin.y, w = p.frame.size.width, h = p.frame.size.height;
        const double r = std::min(6.0, std::min(w, h) / 2);
        cairo_new_path(cr);
        cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
        cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
        cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
        cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
        cairo_close_path(cr);
        cairo_set_source_rgb(cr, 0.9, 0.93, 1);
        cairo_fill_preserve(cr);
        cairo_set_source_rgb(cr, 0.3, 0.4, 0.7);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
        const double px = p.parent.origin.x + p.parent.size.width / 2, py = p.parent.origin.y + p.parent.size.height / 2;
        cairo_move_to(cr, px, py);
        cairo_curve_to(cr, (px + x) / 2, py, (px + x) / 2, y + h / 2, x, y + h / 2);
        cairo_stroke(cr);
        PangoLayout* layout = pango_cairo_create_layout(cr);
        pango_layout_set_font_description(layout, font);
        pango_layout_set_text(layout, p.title.c_str(), int(p.title.size()));
        cairo_move_to(cr, x + 4, y + 2);
        cairo_set_source_rgb(cr, 0, 0, 0);
        pango_cairo_show_layout(cr, layout);
        g_object_unref(layout);
    }
}

void BM_DrawMapIntoBitmap(benchmark::State& state) {
    auto document = makeDocument();
    auto bitmap = platform::BitmapImageRep::make(kTile, kTile);
    PangoFontDescription* font = pango_font_description_from_string("Liberation Sans 12");
    double layout = 0, draw = 0, bare = 0;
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

        const auto primitives = barePrimitives(*context);
        started = Clock::now();
        for (double y = canvas.minY(); y < canvas.maxY(); y += kTile)
            for (double x = canvas.minX(); x < canvas.maxX(); x += kTile) {
                cairo_t* cr = cairo_create(bitmap->surface());
                cairo_translate(cr, -x, -y);
                cairo_rectangle(cr, x, y, kTile, kTile);
                cairo_clip(cr);
                drawBare(cr, primitives, font, {x, y, double(kTile), double(kTile)});
                cairo_destroy(cr);
            }
        bare += seconds(started);
        context->invalidate();
    }
    pango_font_description_free(font);
    state.counters["draw_to_layout"] = layout > 0 ? draw / layout : 0;
    state.counters["draw_to_bare"] = bare > 0 ? draw / bare : 0;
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

// A figure of /proc/self/status in bytes: "VmHWM:" the peak resident memory since the last reset, "VmRSS:" the
// resident memory now.
double residentBytes(const std::string& field) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(field, 0) == 0)
            return std::atof(line.c_str() + field.size()) * 1024;
    return 0;
}

// The processor seconds of every thread of the process so far: an export compresses on several threads.
double processSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The page faults the process has taken so far that needed no reading from disk: first touches of fresh memory.
double minorFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_minflt);
}

void resetResidentPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

std::shared_ptr<QXDocumentNode> welcomeDocument() {
    return QXDocumentNode::withFilePath(PLEXMORA_EXAMPLES "/welcome.zvd", nullptr);
}

std::string exportPath(const char* extension) {
    return "/tmp/plexmora-drawbench-" + std::to_string(getpid()) + extension;
}

// Exports of one map as PNG (arg 1) or as PDF (arg 0) at the scale in percent (arg 2): the welcome map (range 0) or
// a generated map of that many branches. Counters: the bytes written, the peak resident memory of the process during
// the export, how far that peak rose above the memory resident when the export began and the page faults on fresh
// memory per export.
void BM_ExportPicture(benchmark::State& state) {
    const bool png = state.range(1) == 1;
    auto document = state.range(0) == 0 ? welcomeDocument() : makeDocument(size_t(state.range(0)));
    if (!document) {
        state.SkipWithError("the document did not open");
        return;
    }
    const std::string path = exportPath(png ? ".png" : ".pdf");
    double peak = 0, rise = 0, wall = 0, cpu = 0, faults = 0;
    for (auto _ : state) {
        resetResidentPeak();
        const double before = residentBytes("VmRSS:");
        const auto started = Clock::now();
        const double startCPU = processSeconds();
        const double startFaults = minorFaults();
        platform::Error error;
        if (!exportPicture(document, path, std::nullopt, double(state.range(2)) / 100, &error))
            state.SkipWithError(error.failureReason.c_str());
        wall += seconds(started);
        cpu += processSeconds() - startCPU;
        faults += minorFaults() - startFaults;
        const double reached = residentBytes("VmHWM:");
        peak = std::max(peak, reached);
        rise = std::max(rise, reached - before);
    }
    std::ifstream written(path, std::ios::binary | std::ios::ate);
    state.counters["bytes"] = double(written.tellg());
    state.counters["peak_rss_MB"] = peak / (1024 * 1024);
    state.counters["export_MB"] = rise / (1024 * 1024);
    state.counters["cpu_s"] = cpu / double(state.iterations());
    state.counters["faults"] = faults / double(state.iterations());
    // The PDF of the same map ran just before: the PNG's times against it.
    static std::map<int64_t, std::pair<double, double>> pdfTimes;
    if (!png)
        pdfTimes[state.range(0)] = {wall, cpu};
    else if (auto pdf = pdfTimes.find(state.range(0)); pdf != pdfTimes.end()) {
        state.counters["png_to_pdf"] = wall / pdf->second.first;
        state.counters["cpu_png_to_pdf"] = cpu / pdf->second.second;
    }
    std::remove(path.c_str());
}
BENCHMARK(BM_ExportPicture)
    ->Unit(benchmark::kMillisecond)
    ->ArgNames({"branches", "png", "scale_pct"})
    ->Args({0, 0, 100})
    ->Args({0, 1, 100})
    ->Args({1'000, 0, 100})
    ->Args({1'000, 1, 100})
    ->Args({100'000, 0, 40})
    ->Args({100'000, 1, 40})
    ->Iterations(3);

// Writing the drawn 1,000-branch map (714 by 26,221 pixels) as PNG: by the writer the exports use, with its
// compression threads (arg 0) or as one stream in the calling thread (arg 2), or by cairo's own PNG writer (arg 1),
// which compresses harder. Counter: the bytes written.
void BM_EncodeMapAsPNG(benchmark::State& state) {
    auto document = makeDocument(1'000);
    auto context = QXLayoutContext::create(document, document->layoutForName("mindmap"));
    context->performLayoutIfNeeded();
    const platform::Rect canvas = drawnBounds(*context);
    auto bitmap = platform::BitmapImageRep::make(int(canvas.size.width), int(canvas.size.height));
    {
        auto graphics = platform::Graphics::withBitmap(bitmap);
        platform::Graphics::CurrentScope scope(*graphics);
        graphics->translate(-canvas.origin.x, -canvas.origin.y);
        context->drawRect(canvas);
    }
    context->invalidate();
    size_t bytes = 0;
    for (auto _ : state) {
        if (state.range(0) != 1) {
            bytes = platform::PNGWriter::encode(*bitmap, state.range(0) == 0 ? platform::PNGWriter::automaticThreads() : 0)
                        .size();
        } else {
            std::vector<uint8_t> out;
            cairo_surface_write_to_png_stream(
                bitmap->surface(),
                [](void* closure, const unsigned char* data, unsigned int length) {
                    auto* v = static_cast<std::vector<uint8_t>*>(closure);
                    v->insert(v->end(), data, data + length);
                    return CAIRO_STATUS_SUCCESS;
                },
                &out);
            bytes = out.size();
        }
    }
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_EncodeMapAsPNG)->Unit(benchmark::kMillisecond)->ArgName("writer")->Arg(0)->Arg(2)->Arg(1)->Iterations(3);

} // namespace
