#include "PictureExport.h"

#include "LayoutJSON.h"
#include "canvas/QXLayoutCell.h"
#include "canvas/QXLayoutContext.h"
#include "gantt/QXGanttPicture.h"
#include "model/QXDocumentNode.h"
#include "model/QXLayoutNode.h"
#include "model/QXStyleSheetNode.h"
#include "platform/foundation/Error.h"
#include "platform/graphics/BitmapImageRep.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/PNGWriter.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

namespace {

// Room around the map.
constexpr double Margin = 20;
// Larger pictures are refused.
constexpr double MaximumPixels = 400e6;
// A PNG is drawn a band of rows at a time into one bitmap of about this many pixels, small enough to stay in the
// processor's cache while its rows are compressed.
constexpr int BandPixels = 1 << 20;
// How far drawing reaches past what a cell covers (line ends, shadows): cells this near a band are drawn into it.
constexpr double BandOverlap = 64;

std::string extension(const std::string& path) {
    auto dot = path.find_last_of('.');
    auto slash = path.find_last_of('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {};
    std::string ext = path.substr(dot + 1);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return ext;
}

platform::Error failure(const std::string& reason) {
    platform::Error error;
    error.failureReason = reason;
    return error;
}

// The canvas rectangle holding everything drawn.
platform::Rect drawnBounds(QXLayoutContext& context) {
    platform::Rect all;
    for (auto* cell : context.drawStack())
        all = all.united(cell->convertRectToCell(cell->bounds(), nullptr));
    if (all.isEmpty())
        all = {0, 0, 1, 1};
    return all.insetBy(-Margin, -Margin).integral();
}

// The map as a PNG of `width` by `height` pixels, drawn band by band into one reused bitmap whose rows go to the
// file at once. The file is RGB unless a pixel proves not opaque; then it is drawn again as RGBA.
platform::Data mapAsPNG(QXLayoutContext& context, const platform::Rect& canvas, double scale, int width, int height) {
    // What each cell covers on the canvas: its bounds and those of its subcells, which a group reaches with the
    // lines to its sub-branches.
    std::vector<std::pair<QXLayoutCell*, platform::Rect>> cells;
    for (auto* cell : context.drawStack()) {
        platform::Rect reach = cell->convertRectToCell(cell->bounds(), nullptr);
        for (const auto& sub : cell->subcells())
            reach = reach.united(sub->convertRectToCell(sub->bounds(), nullptr));
        cells.emplace_back(cell, reach);
    }
    const int bandRows = std::min(height, std::max(16, BandPixels / width));
    auto band = platform::BitmapImageRep::make(width, bandRows);
    for (const bool opaque : {true, false}) {
        platform::PNGWriter writer(width, height, opaque);
        bool written = true;
        for (int top = 0; top < height && written; top += bandRows) {
            const int rows = std::min(bandRows, height - top);
            std::memset(band->bitmapData(), 0, size_t(band->bytesPerRow()) * size_t(bandRows));
            band->didChangeBitmapData();
            {
                auto graphics = platform::Graphics::withBitmap(band);
                graphics->setDrawingToScreen(false);
                platform::Graphics::CurrentScope scope(*graphics);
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
            written = writer.appendRows(*band, 0, rows);
        }
        if (written)
            return writer.finish();
    }
    return {};
}

} // namespace

bool isPictureExportPath(const std::string& path) {
    const std::string ext = extension(path);
    return ext == "png" || ext == "pdf" || ext == "svg";
}

bool exportPicture(const std::shared_ptr<QXDocumentNode>& document, const std::string& path,
                   const std::optional<std::string>& layoutName, double scale, platform::Error* error) {
    auto fail = [&](const std::string& reason) {
        if (error)
            *error = failure(reason);
        return false;
    };
    if (!(scale > 0) || !std::isfinite(scale))
        return fail("the scale must be a positive number");
    std::string name = layoutName.value_or(QXDocumentNode::layoutNameForLayout(document->documentLayout()));
    std::unique_ptr<QXGanttPicture> gantt;
    std::shared_ptr<QXLayoutContext> context;
    platform::Rect canvas;
    if (name == QXLayoutGanttName) {
        // The caller has planned the project, so the chart shows the planned dates.
        gantt = QXGanttPicture::withDocument(document, error);
        if (!gantt)
            return false;
        canvas = {{0, 0}, gantt->size()};
    } else {
        if (!isMapLayoutName(name))
            name = QXLayoutMindMapName;
        context = QXLayoutContext::create(document, document->layoutForName(name));
        context->performLayoutIfNeeded();
        canvas = drawnBounds(*context);
    }
    const platform::Size size{canvas.size.width * scale, canvas.size.height * scale};
    const std::string ext = extension(path);

    platform::Data data;
    if (ext == "png") {
        const double width = std::ceil(size.width), height = std::ceil(size.height);
        if (width * height > MaximumPixels)
            return fail("the picture would be " + std::to_string(int64_t(width)) + " by " +
                        std::to_string(int64_t(height)) + " pixels; give a smaller --scale");
        if (context) {
            data = mapAsPNG(*context, canvas, scale, int(width), int(height));
        } else {
            auto bitmap = platform::BitmapImageRep::make(int(width), int(height));
            {
                auto graphics = platform::Graphics::withBitmap(bitmap);
                graphics->setDrawingToScreen(false);
                platform::Graphics::CurrentScope scope(*graphics);
                graphics->scale(scale, scale);
                graphics->translate(-canvas.origin.x, -canvas.origin.y);
                gantt->draw(*graphics);
            }
            data = platform::PNGWriter::encode(*bitmap);
        }
    } else if (ext == "pdf" || ext == "svg") {
        auto graphics = ext == "pdf" ? platform::Graphics::pdfWithData(size) : platform::Graphics::svgWithData(size);
        graphics->setDrawingToScreen(false);
        {
            platform::Graphics::CurrentScope scope(*graphics);
            graphics->scale(scale, scale);
            graphics->translate(-canvas.origin.x, -canvas.origin.y);
            if (gantt)
                gantt->draw(*graphics);
            else
                context->drawRect(canvas);
        }
        data = graphics->finish(error);
    } else {
        return fail("unknown picture type (use .png, .pdf or .svg)");
    }
    if (context)
        context->invalidate();
    if (data.empty())
        return error && !error->failureReason.empty() ? false : fail("the picture could not be made");
    return data.writeToFile(path, true, error);
}
