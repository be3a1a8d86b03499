#pragma once

#include "platform/graphics/CairoSupport.h"
#include "platform/graphics/Color.h"

#include <cairo.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace platform {

// The coverage of shapes (and the pixels of small pictures) that a bitmap output draws more than once at the same
// place. The first drawing is only noted (by a digest of its key); the second is rasterised into a layer of its
// device box (an alpha mask for a shape), and that drawing and every later one composites the layer: a shape drawn
// again costs a blend of its box rather than a rasterisation. Compositing a layer may differ from drawing directly by
// a level or two of 255 where a pixel is partly covered.
class CoverageCache {
public:
    // What decides a shape's coverage, compared whole: its kind and settings, its outline in device space and the
    // outline of the clip it is drawn in.
    using Key = std::vector<double>;

    // Draws what `paint` draws into the context as it is set up (a shape filled or stroked in opaque black, to be
    // blended in `color`; or, without a colour, a picture, to be composited as it came out) when its key has been
    // drawn before; false, having drawn nothing, when the caller is to draw it. `extents` sets the user-space box
    // that the drawing stays within. The context draws antialiased, normally composited, without shadow or layer.
    bool draw(cairo_t* cr, const Key& key, const std::function<void(cairo_t*, double box[4])>& extents,
              const std::function<void(cairo_t*)>& paint, const std::optional<Color>& color);

    // The shapes noted and the bytes kept (layers and their keys) are bounded: past these, drawings are rasterised
    // each time.
    static constexpr size_t MaximumNoted = size_t(1) << 16;
    static constexpr size_t MaximumMaskBytes = size_t(32) << 20;

private:
    struct Mask {
        Key key;
        cairo_support::PatternPtr pattern; // in device space: alpha for a shape
    };

    std::unordered_set<uint64_t> m_noted;
    std::unordered_map<uint64_t, Mask> m_masks;
    size_t m_maskBytes = 0;
};

} // namespace platform
