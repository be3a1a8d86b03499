#include "PictureExport.h"
#include "canvas/QXLayoutCell.h"
#include "canvas/QXLayoutContext.h"
#include "model/QXDocumentNode.h"
#include "platform/foundation/Error.h"
#include "platform/graphics/BitmapImageRep.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/Image.h"
#include "support/GeneratedMaps.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

// A PNG export draws the map a band of rows at a time; the file must show what drawing the whole map into one
// bitmap shows, with no seam, gap or shifted band, and with every line that crosses a band without starting or
// ending in it.

namespace {

// The map drawn whole into one bitmap with the export's 20-unit margin.
std::shared_ptr<platform::BitmapImageRep> drawnWhole(const std::shared_ptr<QXDocumentNode>& document, double scale) {
    auto context = QXLayoutContext::create(document, document->layoutForName("mindmap"));
    context->performLayoutIfNeeded();
    platform::Rect canvas;
    for (auto* cell : context->drawStack())
        canvas = canvas.united(cell->convertRectToCell(cell->bounds(), nullptr));
    canvas = canvas.insetBy(-20, -20).integral();
    auto bitmap = platform::BitmapImageRep::make(int(std::ceil(canvas.size.width * scale)),
                                                 int(std::ceil(canvas.size.height * scale)));
    {
        auto graphics = platform::Graphics::withBitmap(bitmap);
        graphics->setDrawingToScreen(false);
        platform::Graphics::CurrentScope scope(*graphics);
        graphics->scale(scale, scale);
        graphics->translate(-canvas.origin.x, -canvas.origin.y);
        context->drawRect(canvas);
    }
    context->invalidate();
    return bitmap;
}

TEST(PictureExportBands, ATallMapInBandsShowsWhatTheWholeDrawingShows) {
    testsupport::TemporaryFolder folder;
    auto document = testsupport::tallMap(6, 60);
    // A whole scale, one where bands fall between map units, and a picture of fewer rows than a band.
    for (double scale : {1.0, 0.73, 0.001}) {
        const std::string path = folder.file("tall.png");
        platform::Error error;
        ASSERT_TRUE(exportPicture(document, path, std::string("mindmap"), scale, &error)) << error.failureReason;
        auto image = platform::Image::withContentsOfFile(path);
        ASSERT_TRUE(image && !image->representations().empty());
        auto exported = image->representations().front();
        auto whole = drawnWhole(document, scale);
        ASSERT_EQ(exported->pixelsWide(), whole->pixelsWide()) << scale;
        ASSERT_EQ(exported->pixelsHigh(), whole->pixelsHigh()) << scale;
        if (scale > 0.5) {
            ASSERT_GT(exported->pixelsWide() * exported->pixelsHigh(), 3 << 20) << "several bands";
        }
        int64_t differing = 0;
        for (int y = 0; y < whole->pixelsHigh(); ++y)
            for (int x = 0; x < whole->pixelsWide(); ++x) {
                const uint32_t a = exported->pixelValue(x, y), b = whole->pixelValue(x, y);
                for (int shift = 0; shift < 32; shift += 8)
                    if (std::abs(int(a >> shift & 0xff) - int(b >> shift & 0xff)) > 8) {
                        ++differing;
                        break;
                    }
            }
        EXPECT_EQ(differing, 0) << scale;
    }
}

} // namespace
