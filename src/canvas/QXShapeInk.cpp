/*
 * Replaces a shape smaller than a device pixel with one rectangle of its mean colour. Both drawing
 * entry points first make sure that output goes to real graphics, then ask a cache for the colour
 * at the current scale. On a miss, the shape is rendered once into a private bitmap and averaged.
 * The result is false when the caller still has to draw the shape itself, and true when it is
 * dealt with, even if it was too faint to paint.
 */
#include "canvas/QXShapeInk.h"

#include "canvas/QXShapeRenderer.h"
#include "canvas/QXUnseenInk.h"
#include "platform/graphics/BitmapImageRep.h"
#include "platform/graphics/Graphics.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// The averaging bitmap: its longest side in pixels, and at most this many pixels a unit.
constexpr double ProbeSide = 256;
constexpr double ProbeScale = 4;

} // namespace

// The shape goes through the ordinary drawing code into a bitmap made current for that call, so
// the mean follows whatever that code paints. The negated comparisons below also turn away NaN
// sizes, which would otherwise reach the bitmap's dimensions.
platform::Color QXShapeInk::meanInk(const platform::Rect& frame, double margin, const QXStyleNode* style,
                                    const QXShapeAttributes& attributes) {
    const platform::Rect box = frame.insetBy(-margin, -margin);
    const double longest = std::max(box.width(), box.height());
    if (!(longest > 0) || !(std::min(box.width(), box.height()) > 0))
        return platform::Color::clearColor();
    // For a box of 100 by 20 units the scale is min(4, 256 / 100) = 2.56, giving 256 by 52 pixels,
    // the height being 51.2 rounded up. Very small boxes stop at 4 pixels a unit.
    const double scale = std::min(ProbeScale, ProbeSide / longest);
    const int width = std::max(1, int(std::ceil(box.width() * scale)));
    const int height = std::max(1, int(std::ceil(box.height() * scale)));
    auto bitmap = platform::BitmapImageRep::make(width, height);
    {
        // The outer graphics must be read before the scope below replaces it as current. Its
        // screen and antialiasing settings are carried over because drawing can depend on them.
        const auto* outer = platform::Graphics::current();
        auto graphics = platform::Graphics::withBitmap(bitmap);
        graphics->setDrawingToScreen(outer && outer->isDrawingToScreen());
        graphics->setShouldAntialias(!outer || outer->shouldAntialias());
        platform::Graphics::CurrentScope scope(*graphics);
        // Scaling comes first so that the translation is in the shape's own units and puts the
        // box's minimum corner at the bitmap's origin.
        graphics->scale(scale, scale);
        graphics->translate(-box.minX(), -box.minY());
        QXShapeDrawer::drawShapeWithFrame(frame, style, attributes);
    }
    // Premultiplied sums, spread over the box (the bitmap's last row and column may reach past it).
    double sums[4] = {};
    const uint8_t* data = bitmap->bitmapData();
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = data + size_t(y) * size_t(bitmap->bytesPerRow());
        for (int x = 0; x < width; ++x) {
            // Each pixel is read as a 32-bit value with alpha in the top byte, then red, green and
            // blue, so sums[0] is the alpha total.
            uint32_t pixel;
            std::memcpy(&pixel, row + size_t(x) * 4, 4);
            for (int channel = 0; channel < 4; ++channel)
                sums[channel] += double((pixel >> (24 - 8 * channel)) & 0xff);
        }
    }
    // Uses the unrounded size, 256 by 51.2 in the example above rather than 52 rows, so that the
    // partly covered last row does not dilute the alpha.
    const double area = box.width() * scale * box.height() * scale * 255;
    const double alpha = std::min(1.0, sums[0] / area);
    if (!(sums[0] > 0))
        return platform::Color::clearColor();
    // Dividing a premultiplied sum by the alpha sum gives the plain colour, weighted by coverage.
    // The check above keeps the divisor from being zero.
    auto channel = [&](int index) { return std::min(1.0, sums[index] / sums[0]); };
    return platform::Color::rgb(channel(1), channel(2), channel(3), alpha);
}

bool QXShapeInk::drawAveraged(const platform::Rect& frame, const QXStyleNode* style,
                              const QXShapeAttributes& attributes) {
    auto* graphics = platform::Graphics::current();
    // An installed renderer has to receive the shape's real drawing calls, so averaging is refused
    // while there is one.
    if (!graphics || !style || QXShapeRenderer::isInstalled())
        return false;
    const double pixels = graphics->pixelsPerUnit();
    const platform::Color* ink = averagedInk(frame, style, attributes, pixels);
    if (!ink)
        return false;
    if (isSeen(frame, *ink, pixels)) {
        graphics->setFillColor(*ink);
        graphics->fillTinyRect(frame.insetBy(-QXCellInkMargin, -QXCellInkMargin));
    }
    return true;
}

bool QXShapeInk::drawAveraged(const platform::Rect& frame, const QXStyleNode* style,
                              const QXShapeAttributes& attributes,
                              std::span<const platform::AffineTransform> transforms) {
    auto* graphics = platform::Graphics::current();
    if (!graphics || !style || QXShapeRenderer::isInstalled())
        return false;
    const auto space = graphics->concatenated(transforms);
    if (!space)
        return false;
    const double pixels = space->pixelsPerUnit();
    const platform::Color* ink = averagedInk(frame, style, attributes, pixels);
    if (!ink)
        return false;
    // Ink too faint to see counts as drawn without touching the bitmap; otherwise the blend itself
    // decides whether the caller must fall back.
    return !isSeen(frame, *ink, pixels) ||
           graphics->blendTinyRect(frame.insetBy(-QXCellInkMargin, -QXCellInkMargin), *ink, *space);
}

bool QXShapeInk::isSeen(const platform::Rect& frame, const platform::Color& ink, double pixels) {
    // Ink that covers under a 255th of its pixel changes none, as for a whole cell.
    const platform::Rect box = frame.insetBy(-QXCellInkMargin, -QXCellInkMargin);
    return platform::Graphics::pixelCoverage(box.size, pixels) * ink.alphaComponent() >=
           platform::Graphics::UnseenCoverage;
}

// The pointer returned refers to an entry in a cached vector, so it must be used before another
// call, whose insertion may move the entries.
const platform::Color* QXShapeInk::averagedInk(const platform::Rect& frame, const QXStyleNode* style,
                                               const QXShapeAttributes& attributes, double pixels) {
    const platform::Rect box = frame.insetBy(-QXCellInkMargin, -QXCellInkMargin);
    // A box 40 units wide spans 0.8 pixels at 0.02 pixels a unit and is averaged; at 0.03 it spans
    // 1.2 and is refused.
    if (!(pixels > 0) || box.width() * pixels > LargestSide || box.height() * pixels > LargestSide)
        return nullptr;
    // The frame's position is left out, so equal shapes in different places share an entry.
    // Colours are compared separately by `same`, within the list kept for each key.
    Key key{style, frame.width(), frame.height(), attributes.lineWidth, attributes.level};
    const auto same = [&](const Known& entry) {
        return entry.fill == attributes.fill && entry.altfill == attributes.altfill &&
               entry.linecolor == attributes.linecolor;
    };
    const Known* found = m_last;
    if (!found || key != m_lastKey || !same(*found)) {
        auto& known = m_known[key];
        auto at = std::find_if(known.begin(), known.end(), same);
        if (at == known.end())
            at = known.insert(known.end(), {attributes.fill, attributes.altfill, attributes.linecolor,
                                            meanInk(frame, QXCellInkMargin, style, attributes)});
        found = &*at;
        // Set after every lookup that goes to the map, since an insertion above may have moved the
        // entry it pointed to.
        m_last = found;
        m_lastKey = std::move(key);
    }
    return &found->ink;
}
