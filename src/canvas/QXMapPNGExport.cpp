#include "canvas/QXMapPNGExport.h"

#include "canvas/QXLayoutCell.h"
#include "canvas/QXLayoutContext.h"
#include "platform/graphics/BitmapImageRep.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/PNGWriter.h"

#include <algorithm>
#include <cstring>
#include <functional>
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

// The picture cut into bands, each drawn on the calling thread into one of two bitmaps taken in turn and handed on
// at once. Only this thread draws: the text of a band is shown with scaled fonts that this thread's text layout
// keeps making, measuring with and letting go, and cairo's scaled fonts are not safe to rasterise on one thread while
// another drops them (an export that replayed recorded bands on worker threads aborted in
// cairo_scaled_font_destroy). The encoder compresses on threads of its own, which touch only the bitmaps.
class BandDrawing {
public:
    struct Picture {
        QXLayoutContext& context;
        const CellReaches& cells;
        const platform::Rect& canvas;
        double scale;
        int width;
        int height;
        const std::optional<platform::Color>& fill;
    };
    using Bitmap = std::shared_ptr<platform::BitmapImageRep>;

    explicit BandDrawing(const Picture& picture) : m_picture(picture) {
        m_bandRows = bandRowsFor(picture.width, picture.height);
        const int bands = (picture.height + m_bandRows - 1) / m_bandRows;
        m_bitmaps.resize(size_t(std::min(bands, 2)));
    }

    // Draws every band, calling `reuse` before a bitmap is drawn into again and `take` with each band and its rows
    // of the picture, top down; false as soon as `take` refuses one.
    bool draw(const std::function<void(const platform::BitmapImageRep&)>& reuse,
              const std::function<bool(const Bitmap&, int)>& take) {
        for (int top = 0, index = 0; top < m_picture.height; top += m_bandRows, ++index) {
            const int rows = std::min(m_bandRows, m_picture.height - top);
            Bitmap& bitmap = m_bitmaps[size_t(index) % m_bitmaps.size()];
            if (!bitmap)
                bitmap = platform::BitmapImageRep::make(m_picture.width, m_bandRows);
            reuse(*bitmap);
            std::memset(bitmap->bitmapData(), 0, size_t(bitmap->bytesPerRow()) * size_t(m_bandRows));
            bitmap->didChangeBitmapData();
            drawBand(*platform::Graphics::withBitmap(bitmap), top, rows);
            if (!take(bitmap, rows))
                return false;
        }
        return true;
    }

private:
    // Draws as the top of a band the picture's rows from `top` on, `rows` of them: the layout's background and the
    // cells near.
    void drawBand(platform::Graphics& graphics, int top, int rows) const {
        const auto& [context, cells, canvas, scale, width, height, fill] = m_picture;
        graphics.setDrawingToScreen(false);
        platform::Graphics::CurrentScope scope(graphics);
        if (fill) {
            graphics.setFillColor(*fill);
            graphics.fillRect({0, 0, double(width), double(m_bandRows)});
        }
        // User space runs up from the picture's foot; the band shows its rows top to top + rows.
        graphics.translate(0, -double(height - top - m_bandRows));
        graphics.scale(scale, scale);
        graphics.translate(-canvas.origin.x, -canvas.origin.y);
        const double low = canvas.origin.y + double(height - top - rows) / scale;
        const double high = canvas.origin.y + double(height - top) / scale;
        const platform::Rect reach =
            platform::Rect{canvas.origin.x, low, canvas.size.width, high - low}.insetBy(0, -BandOverlap);
        context.drawBackgroundInRect(reach.intersection(canvas));
        for (const auto& [cell, covered] : cells)
            if (covered.intersects(reach))
                cell->display();
    }

    Picture m_picture;
    int m_bandRows = 1;
    std::vector<Bitmap> m_bitmaps;
};

} // namespace

platform::Data QXMapPNGExport::pngOfCanvasRect(QXLayoutContext& context, const platform::Rect& canvas, double scale,
                                               int width, int height, const std::optional<platform::Color>& fill) {
    // Each band is a bitmap as wide as the picture.
    if (width < 1 || height < 1 || width > platform::BitmapImageRep::MaximumSide || !(scale > 0))
        return {};
    const CellReaches cells = cellReaches(context);
    // Drawn on this thread while the writer compresses on its own.
    BandDrawing bands({context, cells, canvas, scale, width, height, fill});
    for (const bool opaque : {true, false}) {
        platform::PNGWriter writer(width, height, opaque);
        const bool written = bands.draw([&](const platform::BitmapImageRep& bitmap) { writer.releaseBitmap(bitmap); },
                                        [&](const BandDrawing::Bitmap& band, int rows) {
                                            return writer.appendBand(band, rows);
                                        });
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
    if (width < 1 || height < 1 || width > platform::BitmapImageRep::MaximumSide || !(scale > 0))
        return {};
    const CellReaches cells = cellReaches(context);
    BandDrawing bands({context, cells, canvas, scale, width, height, fill});
    platform::ImageRowWriter writer(width, height, format, jpegQuality);
    if (!bands.draw([](const platform::BitmapImageRep&) {},
                    [&](const BandDrawing::Bitmap& band, int rows) { return writer.appendRows(*band, 0, rows); }))
        return {};
    return writer.finish();
}
