/*
 * Draws the whole laid-out map, or a project's Gantt chart, into one PNG, PDF or SVG picture. The
 * layout name picks what is drawn and gives its canvas rectangle; the path's extension picks the
 * format, and the rectangle times the scale gives the picture's size. After the first choice just
 * one of `gantt` and `context` is set, and the later steps test which of them to draw with. PNG
 * bytes are made in memory and written at the end, while PDF and SVG go to the file through their
 * graphics object.
 */
#include "PictureExport.h"

#include "LayoutJSON.h"
#include "canvas/QXLayoutCell.h"
#include "canvas/QXLayoutContext.h"
#include "canvas/QXMapPNGExport.h"
#include "exporting/QXMapPreview.h"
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

namespace {

// Room around the map.
constexpr double Margin = 20;

// "Maps/Trip.PNG" gives "png"; "v1.2/map" gives an empty text, because its last dot stands before
// the last slash and belongs to a folder.
std::string extension(const std::string& path) {
    auto dot = path.find_last_of('.');
    auto slash = path.find_last_of('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {};
    std::string ext = path.substr(dot + 1);
    // tolower is defined only for unsigned char values, so the character is taken as one before
    // the call.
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
    // A map with nothing drawn gets a unit square, so the picture still has a size.
    if (all.isEmpty())
        all = {0, 0, 1, 1};
    // A negative inset grows the rectangle: the unit square at 0, 0 becomes 41 by 41 at -20, -20.
    return all.insetBy(-Margin, -Margin).integral();
}

} // namespace

// These are the types exportPicture can write; a type added here needs its own case there, or it
// ends in the unknown type failure.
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
    // The negated comparison also refuses NaN, which no comparison accepts; infinity passes it and
    // is stopped by isfinite.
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
    // Pixels for PNG, points for PDF and SVG: a canvas 800 wide at scale 2 makes a picture 1600
    // wide.
    const platform::Size size{canvas.size.width * scale, canvas.size.height * scale};
    const std::string ext = extension(path);

    platform::Data data;
    if (ext == "png") {
        // A map is drawn in bands of full rows; a Gantt chart as one bitmap.
        std::string refusal;
        // The size is settled before any bitmap is made. The way of drawing is passed along
        // because a map needs only bands while a chart needs the whole bitmap.
        const auto pixels =
            QXMapPreview::rasterSize(canvas.size, scale, platform::Image::FileType::PNG,
                                     context ? QXMapPreview::Raster::Banded : QXMapPreview::Raster::Whole, &refusal);
        if (!pixels) {
            if (context)
                context->invalidate();
            return fail(refusal);
        }
        const int width = pixels->width, height = pixels->height;
        if (context) {
            data = QXMapPNGExport::pngOfCanvasRect(*context, canvas, scale, width, height);
        } else {
            auto bitmap = platform::BitmapImageRep::make(width, height);
            {
                // The block ends the drawing scope before the bitmap is encoded.
                auto graphics = platform::Graphics::withBitmap(bitmap);
                graphics->setDrawingToScreen(false);
                platform::Graphics::CurrentScope scope(*graphics);
                graphics->scale(scale, scale);
                // Set after the scale, so the shift counts in canvas units: a corner at -20, -20
                // lands on the picture's 0, 0 at any scale.
                graphics->translate(-canvas.origin.x, -canvas.origin.y);
                gantt->draw(*graphics);
            }
            data = platform::PNGWriter::encode(*bitmap);
        }
    } else if (ext == "pdf" || ext == "svg") {
        // Tested before the graphics opens the path, so a refused picture leaves the file alone.
        // The message rounds up, so a side over the limit by a fraction does not read as equal to
        // it.
        if (std::max(size.width, size.height) > QXMapPreview::MaximumVectorSide) {
            if (context)
                context->invalidate();
            return fail("the picture would be " + std::to_string(int64_t(std::ceil(size.width))) + " by " +
                        std::to_string(int64_t(std::ceil(size.height))) + " points, more than a page can have (" +
                        std::to_string(int64_t(QXMapPreview::MaximumVectorSide)) +
                        " points a side); give a smaller --scale");
        }
        // Written to the file as it is made: the picture is never held whole.
        auto graphics = ext == "pdf" ? platform::Graphics::pdfWithFile(path, size, error)
                                     : platform::Graphics::svgWithFile(path, size, error);
        if (!graphics) {
            if (context)
                context->invalidate();
            return false;
        }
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
        // The page holds everything drawn: the cells are let go before it is written out.
        if (context)
            context->invalidate();
        context.reset();
        const bool written = !graphics->finish(error).empty();
        // A reason that finish gave is kept; the general one is used only when there is none.
        if (!written)
            return error && !error->failureReason.empty() ? false : fail("the picture could not be made");
        return true;
    } else {
        return fail("unknown picture type (use .png, .pdf or .svg)");
    }
    // Only the PNG case comes this far, and its bytes no longer need the layout.
    if (context)
        context->invalidate();
    if (data.empty())
        return error && !error->failureReason.empty() ? false : fail("the picture could not be made");
    return data.writeToFile(path, true, error);
}
