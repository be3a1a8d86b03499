#include "canvas/QXMapPNGExport.h"

#include "canvas/QXLayoutCell.h"
#include "canvas/QXLayoutContext.h"
#include "platform/graphics/BitmapImageRep.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/PNGWriter.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace {

// A band holds about this many pixels. A cell reaching across many bands (the root's lines) is drawn once per band,
// but a larger band costs more fresh memory than it saves.
constexpr int BandPixels = 1 << 20;
// How far drawing reaches past what a cell covers (line ends, shadows): cells this near a band are drawn into it.
constexpr double BandOverlap = 64;

using CellReaches = std::vector<std::pair<QXLayoutCell*, platform::Rect>>;

// What each cell covers on the canvas: its bounds and those of its subcells, which a group reaches with the lines to
// its sub-branches.
CellReaches cellReaches(QXLayoutContext& context) {
    CellReaches cells;
    for (auto* cell : context.drawStack()) {
        platform::Rect reach = cell->convertRectToCell(cell->bounds(), nullptr);
        for (const auto& sub : cell->subcells())
            reach = reach.united(sub->convertRectToCell(sub->bounds(), nullptr));
        cells.emplace_back(cell, reach);
    }
    return cells;
}

int bandRowsFor(int width, int height) {
    return std::min(height, std::max(16, BandPixels / width));
}

// Clears the band and draws into its top `rows` rows the picture's rows from `top` on.
void drawBand(QXLayoutContext& context, const CellReaches& cells, const platform::Rect& canvas, double scale,
              int width, int height, const std::optional<platform::Color>& fill,
              const std::shared_ptr<platform::BitmapImageRep>& band, int top, int rows) {
    const int bandRows = band->pixelsHigh();
    std::memset(band->bitmapData(), 0, size_t(band->bytesPerRow()) * size_t(bandRows));
    band->didChangeBitmapData();
    auto graphics = platform::Graphics::withBitmap(band);
    graphics->setDrawingToScreen(false);
    platform::Graphics::CurrentScope scope(*graphics);
    if (fill) {
        graphics->setFillColor(*fill);
        graphics->fillRect({0, 0, double(width), double(bandRows)});
    }
    // User space runs up from the picture's foot; the band shows its rows top to top + rows.
    graphics->translate(0, -double(height - top - bandRows));
    graphics->scale(scale, scale);
    graphics->translate(-canvas.origin.x, -canvas.origin.y);
    const double low = canvas.origin.y + double(height - top - rows) / scale;
    const double high = canvas.origin.y + double(height - top) / scale;
    const platform::Rect reach =
        platform::Rect{canvas.origin.x, low, canvas.size.width, high - low}.insetBy(0, -BandOverlap);
    context.drawBackgroundInRect(reach.intersection(canvas));
    for (const auto& [cell, covered] : cells)
        if (covered.intersects(reach))
            cell->display();
}

} // namespace

platform::Data QXMapPNGExport::pngOfCanvasRect(QXLayoutContext& context, const platform::Rect& canvas, double scale,
                                               int width, int height, const std::optional<platform::Color>& fill) {
    if (width < 1 || height < 1 || !(scale > 0))
        return {};
    const CellReaches cells = cellReaches(context);
    const int bandRows = bandRowsFor(width, height);
    // Two bands: one is drawn while the writer compresses the other where it lies.
    std::shared_ptr<platform::BitmapImageRep> bands[] = {platform::BitmapImageRep::make(width, bandRows), nullptr};
    for (const bool opaque : {true, false}) {
        platform::PNGWriter writer(width, height, opaque);
        bool written = true;
        for (int top = 0, index = 0; top < height && written; top += bandRows, index ^= 1) {
            const int rows = std::min(bandRows, height - top);
            auto& band = bands[index];
            if (!band)
                band = platform::BitmapImageRep::make(width, bandRows);
            writer.releaseBitmap(*band);
            drawBand(context, cells, canvas, scale, width, height, fill, band, top, rows);
            written = writer.appendBand(band, rows);
        }
        // An opaque writer may learn of a pixel that is not only as it finishes.
        if (platform::Data data = written ? writer.finish() : platform::Data(); !data.empty())
            return data;
    }
    return {};
}

platform::Data QXMapPNGExport::pictureOfCanvasRect(QXLayoutContext& context, const platform::Rect& canvas,
                                                   double scale, int width, int height,
                                                   platform::ImageRowWriter::Format format, double jpegQuality,
                                                   const std::optional<platform::Color>& fill) {
    if (width < 1 || height < 1 || !(scale > 0))
        return {};
    const CellReaches cells = cellReaches(context);
    const int bandRows = bandRowsFor(width, height);
    auto band = platform::BitmapImageRep::make(width, bandRows);
    platform::ImageRowWriter writer(width, height, format, jpegQuality);
    for (int top = 0; top < height; top += bandRows) {
        const int rows = std::min(bandRows, height - top);
        drawBand(context, cells, canvas, scale, width, height, fill, band, top, rows);
        if (!writer.appendRows(*band, 0, rows))
            return {};
    }
    return writer.finish();
}
