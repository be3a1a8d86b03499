#pragma once

#include "platform/foundation/Data.h"
#include "platform/foundation/Geometry.h"
#include "platform/graphics/Color.h"

#include <optional>

class QXLayoutContext;

// A laid-out map drawn as PNG a band of rows at a time into one reused bitmap, each band handed at once to the PNG
// writer (which compresses it on other threads while the next band is drawn): no surface of the whole picture is
// made. Each band draws the layout's background and the cells whose bounds or subcells' bounds come near it.
class QXMapPNGExport {
public:
    // The canvas rectangle at `scale` pixels per unit as a PNG of `width` by `height` pixels, drawn over `fill`
    // when given (else clear where the layout's background leaves nothing). The file is RGB unless a pixel proves
    // not opaque; then the map is drawn again as RGBA. Empty when the picture could not be made.
    static platform::Data pngOfCanvasRect(QXLayoutContext& context, const platform::Rect& canvas, double scale,
                                          int width, int height,
                                          const std::optional<platform::Color>& fill = std::nullopt);
};
