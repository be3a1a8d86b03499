#include "exporting/QXMapPreview.h"

#include "canvas/QXLayoutContext.h"
#include "canvas/QXMapPNGExport.h"
#include "exporting/QXGanttPrintChart.h"
#include "model/QXBranchNode.h"
#include "model/QXDocumentNode.h"
#include "model/QXLayoutNode.h"
#include "platform/graphics/BitmapImageRep.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Graphics.h"
#include "utilities/QuennixErrors.h"
#include "views/QXDocumentPrintView.h"
#include "views/QXPrintJob.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

// The picture of an empty map: a small page.
constexpr platform::Size EmptyPage{64, 48};

std::shared_ptr<QXLayoutContext> pictureContext(QXDocumentNode& node, const std::string& layoutName,
                                                int32_t drawMask, const std::string& rootBranchId) {
    std::string name = layoutName;
    if (name != "mindmap" && name != "topdown" && name != "topdownright" && name != "leftright" &&
        name != "rightleft" && name != "timeline")
        name = "mindmap";
    auto document = std::static_pointer_cast<QXDocumentNode>(node.shared_from_this());
    auto context = QXLayoutContext::create(document, document->layoutForName(name));
    if (!rootBranchId.empty())
        if (auto branch = document->branchForId(rootBranchId))
            context->setFocusedBranch(branch.get());
    context->setDrawMask(drawMask | QXDrawPageBackground);
    return context;
}

// The size scaled down, keeping its proportions, until a bitmap of it can be made; `warning` says when it was. None,
// with the reason in `warning`, when a side would come out below a pixel: the picture is refused before it is drawn.
std::optional<platform::Size> fitIntoBitmapLimits(platform::Size size, std::string* warning) {
    double scale = 1;
    scale = std::min(scale, double(platform::BitmapImageRep::MaximumSide) / std::max(size.width, 1.0));
    scale = std::min(scale, double(platform::BitmapImageRep::MaximumSide) / std::max(size.height, 1.0));
    const double pixels = std::ceil(size.width * scale) * std::ceil(size.height * scale);
    if (pixels > QXMapPreview::MaximumPixels)
        scale *= std::sqrt(QXMapPreview::MaximumPixels / pixels) * 0.999;
    if (scale >= 1)
        return size;
    const platform::Size limited{std::floor(size.width * scale), std::floor(size.height * scale)};
    const std::string points = std::to_string(int64_t(std::ceil(size.width))) + " by " +
                               std::to_string(int64_t(std::ceil(size.height))) + " points";
    if (limited.width < 1 || limited.height < 1) {
        if (warning)
            *warning = "The picture of " + points +
                       " is too large to be made: scaled down to the largest picture there can be, it would be less "
                       "than a pixel " + (limited.width < 1 ? "wide." : "high.");
        return std::nullopt;
    }
    if (warning)
        *warning = "The picture of " + points + " is larger than a picture can be; it was scaled down to " +
                   std::to_string(int64_t(std::ceil(limited.width))) + " by " +
                   std::to_string(int64_t(std::ceil(limited.height))) + " pixels.";
    return limited;
}

platform::Image imageOfBitmap(const std::shared_ptr<platform::BitmapImageRep>& bitmap) {
    platform::Image image(bitmap->size());
    image.addRepresentation(bitmap);
    return image;
}

} // namespace

platform::Size QXMapPreview::fitSize(platform::Size size, platform::Size maximum) {
    if (!(maximum.width > 0))
        return size;
    if (size.width > maximum.width) {
        size.height = size.height / float(size.width / maximum.width);
        size.width = maximum.width;
    }
    if (size.height > maximum.height) {
        size.width = size.width / float(size.height / maximum.height);
        size.height = maximum.height;
    }
    return size;
}

std::string QXMapPreview::pictureLayoutName(int64_t layout) {
    switch (layout) {
    case 1:
    case 2:
    case 4:
    case 5:
    case 6:
        return QXDocumentNode::layoutNameForLayout(layout);
    default:
        return "mindmap";
    }
}

namespace {

// What an export picture of the map draws: the context, the canvas rectangle of its cells (empty for an empty map)
// and the picture's pixel size.
struct ExportPictureFrame {
    std::shared_ptr<QXLayoutContext> context;
    platform::Rect cells;
    bool empty = true;
    // Too large to be made at any scale: nothing is drawn.
    bool refused = false;
    platform::Size fitted;
    int width = 1;
    int height = 1;
    platform::Color fill;
};

ExportPictureFrame exportPictureFrame(QXDocumentNode& node, const std::string& layoutName, int32_t drawMask,
                                      platform::Size maximum, const std::string& rootBranchId, std::string* warning) {
    ExportPictureFrame frame;
    frame.context = pictureContext(node, layoutName, drawMask, rootBranchId);
    frame.cells = frame.context->cellsBounds();
    frame.empty = frame.cells.isEmpty() || frame.cells.width() <= 0 || frame.cells.height() <= 0;
    const auto fitted =
        frame.empty ? std::optional(EmptyPage)
                    : fitIntoBitmapLimits(QXMapPreview::fitSize(frame.cells.size, maximum), warning);
    frame.refused = !fitted;
    frame.fitted = fitted.value_or(EmptyPage);
    frame.width = std::max(1, int(std::ceil(frame.fitted.width)));
    frame.height = std::max(1, int(std::ceil(frame.fitted.height)));
    frame.fill = frame.context->documentPageColor().value_or(platform::Color::whiteColor());
    return frame;
}

} // namespace

std::optional<platform::Image> QXMapPreview::exportPicture(QXDocumentNode& node, const std::string& layoutName,
                                                           int32_t drawMask, platform::Size maximum,
                                                           const std::string& rootBranchId,
                                                           std::string* warning) {
    const auto frame = exportPictureFrame(node, layoutName, drawMask, maximum, rootBranchId, warning);
    if (frame.refused) {
        frame.context->invalidate();
        return std::nullopt;
    }
    auto bitmap = platform::BitmapImageRep::make(frame.width, frame.height);
    {
        auto graphics = platform::Graphics::withBitmap(bitmap);
        graphics->setDrawingToScreen(false);
        platform::Graphics::CurrentScope scope(*graphics);
        graphics->setFillColor(frame.fill);
        graphics->fillRect({0, 0, double(frame.width), double(frame.height)});
        if (!frame.empty) {
            const double scale = frame.fitted.width / frame.cells.width();
            graphics->scale(scale, scale);
            graphics->translate(-frame.cells.minX(), -frame.cells.minY());
            frame.context->drawRect(frame.cells);
        }
    }
    frame.context->invalidate();
    return imageOfBitmap(bitmap);
}

platform::Data QXMapPreview::pngPicture(QXDocumentNode& node, const std::string& layoutName, int32_t drawMask,
                                        platform::Size maximum, const std::string& rootBranchId,
                                        std::string* warning) {
    return bandedPicture(node, layoutName, drawMask, maximum, platform::Image::FileType::PNG, 0, rootBranchId,
                         warning);
}

platform::Data QXMapPreview::bandedPicture(QXDocumentNode& node, const std::string& layoutName, int32_t drawMask,
                                           platform::Size maximum, platform::Image::FileType type,
                                           double jpegQuality, const std::string& rootBranchId,
                                           std::string* warning) {
    const auto frame = exportPictureFrame(node, layoutName, drawMask, maximum, rootBranchId, warning);
    if (frame.refused) {
        frame.context->invalidate();
        return {};
    }
    if (frame.empty) {
        auto page = platform::BitmapImageRep::make(frame.width, frame.height);
        {
            auto graphics = platform::Graphics::withBitmap(page);
            platform::Graphics::CurrentScope scope(*graphics);
            graphics->setFillColor(frame.fill);
            graphics->fillRect({0, 0, double(frame.width), double(frame.height)});
        }
        return platform::Image::encode(*page, type, jpegQuality);
    }
    const double scale = frame.fitted.width / frame.cells.width();
    platform::Data data =
        type == platform::Image::FileType::PNG
            ? QXMapPNGExport::pngOfCanvasRect(*frame.context, frame.cells, scale, frame.width, frame.height,
                                              frame.fill)
            : QXMapPNGExport::pictureOfCanvasRect(*frame.context, frame.cells, scale, frame.width, frame.height,
                                                  type == platform::Image::FileType::JPEG
                                                      ? platform::ImageRowWriter::Format::JPEG
                                                      : platform::ImageRowWriter::Format::TIFF,
                                                  jpegQuality, frame.fill);
    frame.context->invalidate();
    return data;
}

std::optional<platform::Image> QXMapPreview::printPicture(QXWindowControlling& window, platform::Size maximum,
                                                          std::string* warning) {
    auto* print = window.documentPrintView();
    if (!print)
        return std::nullopt;
    print->setNeededForPrinting(true);
    const platform::Rect frame = print->printFrame();
    const bool empty = !(frame.width() > 0) || !(frame.height() > 0);
    platform::Size fitted = EmptyPage;
    if (!empty) {
        fitted = fitSize(frame.size, maximum);
        const auto limited = fitIntoBitmapLimits({std::ceil(fitted.width), std::ceil(fitted.height)}, warning);
        if (!limited) {
            print->setNeededForPrinting(false);
            return std::nullopt;
        }
        fitted = *limited;
    }
    const int width = std::max(1, int(std::ceil(fitted.width)));
    const int height = std::max(1, int(std::ceil(fitted.height)));
    auto bitmap = platform::BitmapImageRep::make(width, height);
    {
        // The print picture is drawn top-down, as the print view lays it out.
        auto graphics = platform::Graphics::withBitmap(bitmap, true);
        graphics->setDrawingToScreen(false);
        platform::Graphics::CurrentScope scope(*graphics);
        graphics->setFillColor(platform::Color::whiteColor());
        graphics->fillRect({0, 0, double(width), double(height)});
        if (!empty) {
            graphics->scale(fitted.width / frame.width(), fitted.height / frame.height());
            print->drawPicture(frame);
        }
    }
    print->setNeededForPrinting(false);
    return imageOfBitmap(bitmap);
}

std::optional<platform::Image> QXMapPreview::printPicture(QXDocumentNode& node, int64_t layout, platform::Size maximum,
                                                          std::string* warning) {
    QXGanttPrintChart::registerWithPrintJobs();
    QXPrintJob job(std::static_pointer_cast<QXDocumentNode>(node.shared_from_this()), int(layout),
                   platform::PrintInfo::sharedPrintInfo());
    return printPicture(job, maximum, warning);
}

platform::Data QXMapPreview::pdfOfPicture(const platform::Image& picture) {
    const platform::Size page = picture.size();
    auto graphics = platform::Graphics::pdfWithData(page);
    graphics->setDrawingToScreen(false);
    {
        platform::Graphics::CurrentScope scope(*graphics);
        picture.drawInRect({{0, 0}, page});
    }
    return graphics->finish();
}

platform::Data QXMapPreview::jpegPreview(QXDocumentNode& node, const std::string& layoutName,
                                         platform::Size maximum) {
    auto picture = exportPicture(node, layoutName, AllIncluded, maximum);
    return picture ? picture->jpegRepresentation(0.8) : platform::Data();
}

platform::Data QXMapPreview::pngPreview(QXDocumentNode& node, const std::string& layoutName, platform::Size maximum) {
    return pngPicture(node, layoutName, AllIncluded, maximum);
}

void QXMapPreview::storePreviewImages(QXDocumentNode& node) {
    // The canvas lays out by recursion: a map nested deeper than any drawn map is saved without pictures.
    for (const auto& branch : node.allBranches())
        if (branch->level() > 1000)
            return;
    if (isPrintPictureLayout(node.documentLayout())) {
        if (auto preview = printPicture(node, node.documentLayout(), {PreviewSide, PreviewSide}))
            node.setDataNamed(preview->jpegRepresentation(0.8), "preview");
        if (auto thumbnail = printPicture(node, node.documentLayout(), {ThumbnailSide, ThumbnailSide}))
            node.setDataNamed(thumbnail->pngRepresentation(), "thumbnail");
        return;
    }
    const std::string name = pictureLayoutName(node.documentLayout());
    auto preview = jpegPreview(node, name);
    if (!preview.empty())
        node.setDataNamed(preview, "preview");
    auto thumbnail = pngPreview(node, name, {ThumbnailSide, ThumbnailSide});
    if (!thumbnail.empty())
        node.setDataNamed(thumbnail, "thumbnail");
}

namespace {

// The map drawn on one page of the vector output `open` makes for the page size, with its layout let go before the
// output is completed; null when no output was made.
std::unique_ptr<platform::Graphics>
drawnPDFPicture(QXDocumentNode& node, const std::string& layoutName, int32_t drawMask, const std::string& rootBranchId,
                const std::function<std::unique_ptr<platform::Graphics>(platform::Size)>& open,
                platform::Error* error) {
    auto context = pictureContext(node, layoutName, drawMask, rootBranchId);
    platform::Rect cells = context->cellsBounds();
    const bool empty = cells.isEmpty() || cells.width() <= 0 || cells.height() <= 0;
    const platform::Size page = empty ? EmptyPage : cells.size;
    // Refused before anything is drawn or written.
    if (std::max(page.width, page.height) > QXMapPreview::MaximumVectorSide) {
        platform::Error refusal = errorWithFailureReason(
            "The picture of " + std::to_string(int64_t(std::ceil(page.width))) + " by " +
            std::to_string(int64_t(std::ceil(page.height))) + " points is too large for a PDF page (at most " +
            std::to_string(int64_t(QXMapPreview::MaximumVectorSide)) + " points a side).");
        refusal.code = QXMapPreview::PictureTooLargeError;
        platform::setError(error, refusal);
        context->invalidate();
        return nullptr;
    }
    auto graphics = open(page);
    if (graphics) {
        graphics->setDrawingToScreen(false);
        platform::Graphics::CurrentScope scope(*graphics);
        graphics->setFillColor(context->documentPageColor().value_or(platform::Color::whiteColor()));
        graphics->fillRect({0, 0, page.width, page.height});
        if (!empty) {
            graphics->translate(-cells.minX(), -cells.minY());
            context->drawRect(cells);
        }
    }
    // The page holds everything drawn: the cells are not needed while it is written out.
    context->invalidate();
    return graphics;
}

} // namespace

platform::Data QXMapPreview::pdfPicture(QXDocumentNode& node, const std::string& layoutName, int32_t drawMask,
                                        const std::string& rootBranchId) {
    auto graphics = drawnPDFPicture(
        node, layoutName, drawMask, rootBranchId,
        [](platform::Size page) { return platform::Graphics::pdfWithData(page); }, nullptr);
    return graphics ? graphics->finish() : platform::Data();
}

bool QXMapPreview::writePDFPicture(QXDocumentNode& node, const std::string& layoutName, int32_t drawMask,
                                   const std::string& rootBranchId, const std::string& path, platform::Error* error) {
    auto graphics = drawnPDFPicture(
        node, layoutName, drawMask, rootBranchId,
        [&](platform::Size page) { return platform::Graphics::pdfWithFile(path, page, error); }, error);
    return graphics && !graphics->finish(error).empty();
}
