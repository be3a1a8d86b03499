#pragma once

#include "platform/foundation/Data.h"
#include "platform/foundation/Geometry.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/ImageRowWriter.h"

#include <optional>

class QXLayoutContext;

// A laid-out map drawn as PNG, JPEG or TIFF a band of rows at a time into a reused bitmap, each band handed at once
// to the encoder (the PNG writer compresses it on other threads while the next band is drawn): no surface of the
// whole picture is made. Each band draws the layout's background and the cells whose bounds or subcells' bounds come
// near it.
class QXMapPNGExport {
public:
    // The canvas rectangle at `scale` pixels per unit as a PNG of `width` by `height` pixels, drawn over `fill`
    // when given (else clear where the layout's background leaves nothing). The file is RGB unless a pixel proves
    // not opaque; then the map is drawn again as RGBA. Empty when the picture could not be made.
    static platform::Data pngOfCanvasRect(QXLayoutContext& context, const platform::Rect& canvas, double scale,
                                          int width, int height,
                                          const std::optional<platform::Color>& fill = std::nullopt);
    // The same picture as a JPEG (over white, at `jpegQuality` from 0 to 1) or a TIFF, drawn a band at a time into
    // one bitmap whose rows go to the encoder as each band is done. Empty when the picture could not be made.
    static platform::Data pictureOfCanvasRect(QXLayoutContext& context, const platform::Rect& canvas, double scale,
                                              int width, int height, platform::ImageRowWriter::Format format,
                                              double jpegQuality, const std::optional<platform::Color>& fill);
};
