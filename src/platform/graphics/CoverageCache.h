#pragma once

#include "platform/graphics/CairoSupport.h"
#include "platform/graphics/Color.h"

#include <cairo.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace platform {

// The coverage of shapes that a bitmap output draws more than once at the same place. The first drawing of a shape
// is only noted (by a digest of its key); the second rasterises the shape into an alpha mask within its device box,
// and that drawing and every later one blends the paint through the mask: a shape drawn again costs a blend of its
// box rather than a rasterisation. Blending through a mask may differ from rasterising by a level or two of 255 where
// a pixel is partly covered.
class CoverageCache {
public:
    // What decides a shape's coverage, compared whole: its kind and settings, its outline in device space and the
    // outline of the clip it is drawn in.
    using Key = std::vector<double>;

    // Draws the shape that `shape` sets as the context's path (with its stroke settings when `fill` is false) in
    // `color` when its key has been drawn before; false, having drawn nothing, when the caller is to rasterise it.
    // The context's transform is the shape's; it draws antialiased, normally composited, without shadow or layer.
    bool draw(cairo_t* cr, const Key& key, bool fill, const std::function<void(cairo_t*)>& shape,
              const Color& color);

    // The shapes noted and the bytes of the masks kept are bounded: past these, shapes are rasterised each time.
    static constexpr size_t MaximumNoted = size_t(1) << 16;
    static constexpr size_t MaximumMaskBytes = size_t(32) << 20;

private:
    struct Mask {
        Key key;
        cairo_support::PatternPtr pattern; // alpha, in device space
    };

    std::unordered_set<uint64_t> m_noted;
    std::unordered_map<uint64_t, Mask> m_masks;
    size_t m_maskBytes = 0;
};

} // namespace platform
