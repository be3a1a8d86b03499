#pragma once

#include "platform/foundation/Data.h"
#include "platform/foundation/Geometry.h"
#include "platform/graphics/Image.h"

#include <memory>
#include <optional>
#include <string>

class QXDocumentNode;
class QXLayoutContext;
class QXTextMeasurer;
class QXWindowControlling;

// Pictures of a document's map drawn with a private layout context, so that no window is disturbed: the export
// picture and the JPEG "preview" saved into the package. A window uses its own layout; a document saved without a
// window uses its stored one. The PNG "thumbnail" beside it is the application's picture of the layout.
class QXMapPreview {
public:
    static constexpr double PreviewSide = 2048;
    // Everything but the selection.
    static constexpr int32_t AllIncluded = 0x1 | 0x2 | 0x4 | 0x8 | 0x10 | 0x40;

    // The size fitted into the maximum, keeping the proportions; unchanged when the maximum's width is 0.
    static platform::Size fitSize(platform::Size size, platform::Size maximum);
    // The map of that layout ("outline" and unknown names draw as the mind map) fitted into the maximum; only
    // the branch with that identifier when one is given. An empty map gives a small picture of the empty page.
    // A picture larger than a bitmap can be is refused before it is drawn (none, with the reason in `warning`).
    static std::optional<platform::Image> exportPicture(QXDocumentNode& node, const std::string& layoutName,
                                                        int32_t drawMask, platform::Size maximum,
                                                        const std::string& rootBranchId = {},
                                                        std::string* warning = nullptr);
    // The same picture as PNG data, drawn and compressed a band of rows at a time: no bitmap of the whole picture is
    // made. Empty when it could not be made.
    static platform::Data pngPicture(QXDocumentNode& node, const std::string& layoutName, int32_t drawMask,
                                     platform::Size maximum, const std::string& rootBranchId = {},
                                     std::string* warning = nullptr);
    // The same picture as PNG, JPEG (at `jpegQuality` from 0 to 1) or TIFF data, drawn a band of rows at a time.
    static platform::Data bandedPicture(QXDocumentNode& node, const std::string& layoutName, int32_t drawMask,
                                        platform::Size maximum, platform::Image::FileType type, double jpegQuality,
                                        const std::string& rootBranchId = {}, std::string* warning = nullptr);
    // Pictures of the outline (3) and Gantt (7) layouts are the print pipeline's: the outline, or the task table with
    // the chart beside it, drawn whole.
    static bool isPrintPictureLayout(int64_t layout) { return layout == 3 || layout == 7; }
    // The print picture of the layout the window shows, on white, fitted into the maximum (sides rounded up; a width
    // of 0 keeps the natural size), refused as exportPicture refuses one. An empty layout gives a small empty page.
    static std::optional<platform::Image> printPicture(QXWindowControlling& window, platform::Size maximum,
                                                       std::string* warning = nullptr);
    // The same for a document without a window, in the layout given by number.
    static std::optional<platform::Image> printPicture(QXDocumentNode& node, int64_t layout, platform::Size maximum,
                                                       std::string* warning = nullptr);
    // One PDF page of the picture's size holding it.
    static platform::Data pdfOfPicture(const platform::Image& picture);
    // The map as vector PDF data at its natural size (one page); empty when it is too large.
    static platform::Data pdfPicture(QXDocumentNode& node, const std::string& layoutName, int32_t drawMask,
                                     const std::string& rootBranchId = {});
    // The same written to the file as it is made, never held whole; the file is replaced only once the picture is
    // complete. False, with the error, when it could not be written or is too large (PictureTooLargeError).
    static bool writePDFPicture(QXDocumentNode& node, const std::string& layoutName, int32_t drawMask,
                                const std::string& rootBranchId, const std::string& path,
                                platform::Error* error = nullptr);
    // The most pixels a picture drawn as one bitmap may hold (its sides are bounded by `BitmapImageRep::MaximumSide`).
    static constexpr double MaximumPixels = 120e6;
    // The most rows of a JPEG, which the format cannot exceed. Other pictures drawn in bands of rows (PNG and TIFF of
    // a map) hold up to `MaximumVectorSide` rows.
    static constexpr int64_t MaximumJPEGSide = 65'500;
    // How a raster picture is made: in bands of full rows, or as one bitmap.
    enum class Raster { Banded, Whole };
    struct PixelSize {
        int width = 0;
        int height = 0;
    };
    // The pixel size of a picture of `points` at `scale` pixels per point, as the format and the way it is made
    // allow, or none with the reason and what to do instead (the largest scale that fits, or PDF) in `refusal`. A
    // picture is made the size asked or not at all: never shrunk to fit. One rule for the window's export, the
    // command line and previews.
    static std::optional<PixelSize> rasterSize(platform::Size points, double scale, platform::Image::FileType type,
                                               Raster raster, std::string* refusal);
    // The longest side of a vector (PDF) picture in points, and the most rows of a banded picture: beyond it the
    // drawing library's fixed-point coordinates overflow. A larger map is refused before it is drawn.
    static constexpr double MaximumVectorSide = 8e6;
    // The error code of a picture refused for its size (in the application's error domain).
    static constexpr int64_t PictureTooLargeError = 2;
    static platform::Data jpegPreview(QXDocumentNode& node, const std::string& layoutName,
                                      platform::Size maximum = {PreviewSide, PreviewSide});
    static platform::Data pngPreview(QXDocumentNode& node, const std::string& layoutName, platform::Size maximum);
    // Stores "preview", drawn in the node's stored layout, and that layout's "thumbnail" into the node. With `kept`,
    // the layout the preview was drawn from is handed over whole rather than taken apart and its memory handed back
    // (for a run that ends soon after, where the exit returns it at once).
    static void storePreviewImages(QXDocumentNode& node, std::shared_ptr<QXLayoutContext>* kept = nullptr);
    // What the preview's first layout measures titles with: their characters' advances and pair kernings, each
    // measured once through the shared measurer, and no shaping.
    static std::shared_ptr<QXTextMeasurer> advanceMeasurer();
    // The PNG saved as "thumbnail" for a layout number: the application's image of the Gantt (7), timeline (4),
    // outline (3) or, for any other layout, mind map layout. Empty when the image is missing.
    static platform::Data layoutThumbnail(int64_t layout);
    // The layout name pictures of a layout number are drawn in.
    static std::string pictureLayoutName(int64_t layout);
};
