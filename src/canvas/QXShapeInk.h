#pragma once

#include "canvas/QXShapeDrawer.h"
#include "platform/graphics/AffineTransform.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/GeometryTypes.h"

#include <map>
#include <optional>
#include <span>
#include <tuple>
#include <vector>

class QXStyleNode;

// Branch shapes whose ink falls within a pixel of a bitmap, drawn as their mean colour: such a shape changes its
// pixel by the ink it holds, whatever its outline, fill and stroke look like inside. Each shape of a style, size and
// set of attributes is drawn once into a small bitmap of its own and averaged there. Made for one drawing pass:
// the styles it knows may change after it.
class QXShapeInk {
public:
    // The largest side, in device pixels, of the box holding a shape's ink that is drawn as its mean colour.
    static constexpr double LargestSide = 1;

    // Draws the shape of `frame` as its mean colour over the box its ink takes when that box spans at most
    // LargestSide pixels of the current bitmap output (nothing when that ink covers under UnseenCoverage of the
    // pixel); false, with nothing drawn, otherwise (larger shapes, vector outputs, a renderer installed in place of
    // the graphics).
    bool drawAveraged(const platform::Rect& frame, const QXStyleNode* style, const QXShapeAttributes& attributes);
    // The same in the space `transforms` make of the current one, concatenated in turn, without saving or changing
    // the drawing state; false, with nothing drawn, where the shape is to be drawn under those transforms as usual
    // (which may still average it).
    bool drawAveraged(const platform::Rect& frame, const QXStyleNode* style, const QXShapeAttributes& attributes,
                      std::span<const platform::AffineTransform> transforms);

    // The mean of the shape's ink over its frame widened by `margin` on each side, as a colour with the mean
    // coverage as alpha (clear when it draws nothing).
    static platform::Color meanInk(const platform::Rect& frame, double margin, const QXStyleNode* style,
                                   const QXShapeAttributes& attributes);

private:
    // The mean colour the shape is drawn as at `pixels` device pixels a unit; null where its ink's box spans more
    // than LargestSide pixels.
    const platform::Color* averagedInk(const platform::Rect& frame, const QXStyleNode* style,
                                       const QXShapeAttributes& attributes, double pixels);
    // Whether ink of that colour over the shape's box changes its pixel.
    static bool isSeen(const platform::Rect& frame, const platform::Color& ink, double pixels);

    struct Known {
        std::optional<platform::Color> fill, altfill, linecolor;
        platform::Color ink;
    };
    using Key = std::tuple<const QXStyleNode*, double, double, std::optional<float>, std::optional<int64_t>>;
    std::map<Key, std::vector<Known>> m_known;
    // The shape asked last: a large map asks for few, one after another.
    Key m_lastKey;
    const Known* m_last = nullptr;
};
