/*
 * Paints the frame shapes of branches and answers the geometry questions that go with them. One
 * numeric frame type selects the case in drawShape, shapeMargins and clipPath alike, so a change
 * to a shape's body usually has to be carried through all three. Drawing takes colours and widths
 * from the style, lets the passed attributes replace some of them for certain types, builds a path
 * and lays the shadow down before fill and outline, through the current renderer. Sizing adds the
 * type's margins to get from content to frame and subtracts them to get back.
 */
#include "canvas/QXShapeDrawer.h"

#include "canvas/QXShapeRenderer.h"
#include "model/QXStyleNode.h"
#include "utilities/Hatch.h"
#include "utilities/QXColorComparing.h"

#include <cmath>
#include <numbers>

using platform::AffineTransform;
using platform::BezierPath;
using platform::Color;
using platform::Point;
using platform::Rect;

namespace {

using Path = BezierPath;

// The rectangle's edges and centre.
struct Box {
    // The constructor computes x1 to cy from x0, y0, w and h, and members are initialised in
    // declaration order, so those four must stay declared first. The y axis points up here: y1 is
    // the top edge.
    double x0, y0, w, h, x1, y1, cx, cy;
    explicit Box(const Rect& r)
        : x0(r.origin.x), y0(r.origin.y), w(r.size.width), h(r.size.height), x1(x0 + w), y1(y0 + h), cx(x0 + w / 2),
          cy(y0 + h / 2) {}
};

Path polygon(std::initializer_list<Point> points) {
    Path path;
    bool first = true;
    for (Point p : points) {
        if (first)
            path.moveTo(p);
        else
            path.lineTo(p);
        first = false;
    }
    path.closePath();
    return path;
}

// A path of the 100 by 100 unit box mapped into the rectangle.
Path mapped(Path path, const Rect& r) {
    // Points are scaled first and moved afterwards: (50, 50) in a rectangle at (10, 20) of size
    // 200 by 40 lands on (110, 40).
    AffineTransform t;
    t.translate(r.origin.x, r.origin.y);
    t.scale(r.size.width / 100, r.size.height / 100);
    path.transform(t);
    return path;
}

// A working copy of the style's colours and line width, which a case of drawShape may change
// before painting without touching the style. An absent colour means the style gave none.
struct Colors {
    std::optional<Color> fill, alt, line;
    float lineWidth = 1;
};

Colors styleColors(const QXStyleNode* style) {
    return {style->branchFrameFillColor(), style->branchFrameFillAltColor(), style->branchFrameLineColor(),
            style->branchFrameLineWidth()};
}

// Looked up at each use and not kept, so painting follows whichever renderer is current at that
// moment.
QXShapeRenderer& R() {
    return QXShapeRenderer::current();
}

void drawFill(const Path& path, const QXStyleNode* style, const std::optional<Color>& c1,
              const std::optional<Color>& c2) {
    QXShapeDrawer::fillPath(path, style->branchFillType(), style->branchFillPattern(), c1, c2);
}

} // namespace

// Type 1 is a plain fill with c1, type 2 a gradient from c1 to c2, and type 3 a hatch of both. For
// the last two, pattern picks the direction or the hatch. An unknown type paints nothing.
void QXShapeDrawer::fillPath(const Path& path, int32_t fillType, int32_t pattern, const std::optional<Color>& c1,
                             const std::optional<Color>& c2) {
    switch (fillType) {
    case 1:
        R().fillPath(path, c1);
        break;
    case 2: {
        int32_t mode = pattern;
        // Patterns 1, 2 and 3 run at 270, 315 and 225 degrees; other values give 0.
        double angle = mode == 1 ? 270 : mode == 2 ? 315 : mode == 3 ? 225 : 0;
        Color from = c1.value_or(Color::clearColor()), to = c2.value_or(Color::clearColor());
        // Off screen, both ends of the gradient go through blendedColor before painting; the plain
        // and hatched fills pass their colours on unchanged.
        if (!R().isDrawingToScreen()) {
            from = blendedColor(from);
            to = blendedColor(to);
        }
        R().fillPathWithGradient(path, from, to, angle);
        break;
    }
    case 3: {
        int32_t id = pattern;
        // Hatch numbers above 52 leave the path unfilled.
        if (id > 52)
            break;
        R().fillPath(path, colorWithHatchForeColorBackColor(id, c1.value_or(Color::clearColor()),
                                                            c2.value_or(Color::clearColor())));
        break;
    }
    default:
        break;
    }
}

namespace {

std::optional<Color> shapeShadowColor(const QXStyleNode* style) {
    return style->branchFrameShadowColor();
}

void drawShapeShadow(const Path& path, const Rect& spotRect, const QXStyleNode* style) {
    int32_t type = style->branchShadowType();
    Color color = shapeShadowColor(style).value_or(Color::gray(0.5, 0.8));
    float angle = style->branchFrameShadowAngle();
    float distance = style->branchFrameShadowOffset();
    float width = style->branchFrameShadowWidth();
    // These types blur a copy of the shape itself, moved against the direction of the angle, which
    // is in radians. An angle of pi/2 and a distance of 4 move it 4 down.
    if (type == 1 || type == 3 || type == 4) {
        Path copy = path;
        copy.transform(AffineTransform::translation(-distance * std::cos(angle), -distance * std::sin(angle)));
        R().drawBlur(copy, color, width);
    } else if (type == 2) {
        // Type 2 puts a flat oval as wide as the frame below it. With an angle of pi/2, a distance
        // of 4 and a width of 6 the oval spans 10 to 4 below the bottom edge. Here the width is
        // the oval's height, and the blur is fixed at 3.
        float x = float(spotRect.origin.x) - distance * std::cos(angle);
        float y = float(spotRect.origin.y) - width - distance * std::sin(angle);
        R().drawBlur(Path::withOval({x, y, float(spotRect.size.width), width}), color, 3);
    }
}

// Shadow, then in a saved state the fill and the outline.
void drawCommon(Path path, const Rect& spotRect, const QXStyleNode* style, const Colors& colors,
                const std::vector<Path>& extraStrokes = {}) {
    // The path is taken by value so that its line width can be set here. The extra strokes come
    // after the fill and the outline, as inner lines painted earlier would be covered by the fill.
    path.setLineWidth(colors.lineWidth);
    drawShapeShadow(path, spotRect, style);
    R().saveState();
    drawFill(path, style, colors.fill, colors.alt);
    R().strokePath(path, colors.line);
    for (Path extra : extraStrokes) {
        extra.setLineWidth(colors.lineWidth);
        R().strokePath(extra, colors.line);
    }
    R().restoreState();
}

// A one-unit line centred on a half coordinate covers one whole unit instead of half of two
// neighbours.
Rect offsetFrame(const Rect& r) {
    return r.offsetBy(0.5, 0.5);
}

// A folder with a tab that spans 10 to 50 from the left edge whatever the frame's width, and a
// front that narrows by 5 on each side towards the bottom. The arcs round the outer corners; the
// lineTo calls run on to the inner corners, which stay sharp.
Path standardPath(const Rect& rect) {
    Box b(rect);
    Path p;
    p.moveTo({b.cx, b.y0});
    p.appendArcFromPoint({b.x1 - 5, b.y0}, {b.x1, b.y1 - 10}, 3);
    p.appendArcFromPoint({b.x1, b.y1 - 10}, {b.x1 - 5, b.y1 - 10}, 3);
    p.lineTo({b.x1 - 5, b.y1 - 10});
    p.appendArcFromPoint({b.x1 - 5, b.y1 - 5}, {b.x0 + 50, b.y1 - 5}, 3);
    p.lineTo({b.x0 + 50, b.y1 - 5});
    p.appendArcFromPoint({b.x0 + 50, b.y1}, {b.x0 + 10, b.y1}, 3);
    p.appendArcFromPoint({b.x0 + 10, b.y1}, {b.x0 + 10, b.y1 - 5}, 3);
    p.lineTo({b.x0 + 10, b.y1 - 5});
    p.appendArcFromPoint({b.x0 + 5, b.y1 - 5}, {b.x0 + 5, b.y1 - 10}, 3);
    p.lineTo({b.x0 + 5, b.y1 - 10});
    p.appendArcFromPoint({b.x0, b.y1 - 10}, {b.x0 + 5, b.y0}, 3);
    p.appendArcFromPoint({b.x0 + 5, b.y0}, {b.cx, b.y0}, 3);
    p.closePath();
    return p;
}

Path squareCutPath(const Rect& rect) {
    Box b(rect);
    return polygon({{b.x0, b.y0 + 6},
                    {b.x0, b.y1 - 6},
                    {b.x0 + 6, b.y1},
                    {b.x1 - 6, b.y1},
                    {b.x1, b.y1 - 6},
                    {b.x1, b.y0 + 6},
                    {b.x1 - 6, b.y0},
                    {b.x0 + 6, b.y0}});
}

Path hexagonPath(const Rect& rect) {
    Box b(rect);
    return polygon(
        {{b.x0, b.cy}, {b.x0 + 10, b.y1}, {b.x1 - 10, b.y1}, {b.x1, b.cy}, {b.x1 - 10, b.y0}, {b.x0 + 10, b.y0}});
}

// The top right corner is cut by 10 on both edges. The fold drawn for type 17 uses the same 10 and
// must change with it.
Path stickyPath(const Rect& rect) {
    Box b(rect);
    return polygon({{b.x1 - 10, b.y1}, {b.x1, b.y1 - 10}, {b.x1, b.y0}, {b.x0, b.y0}, {b.x0, b.y1}});
}

Path bubblePath(const Rect& rect) {
    Path p;
    // The arc from 310 to 290 degrees leaves a gap of 20 at the lower right. The two curves fill
    // it with a tail whose tip is the corner (100, 0), so the tail stretches with the frame.
    p.appendArc({50, 50}, 50, 310, 290);
    p.curveTo({100, 0}, {85, 0}, {85, 0});
    p.curveTo({80, 10}, {85, 5}, {85, 6});
    p.closePath();
    return mapped(p, rect);
}

Path folderPath(const Rect& rect) {
    Box b(rect);
    Path p;
    // Starting in the middle of the bottom edge lets both bottom corners be rounded by arcs. The
    // tab takes the left half and slopes down by 5 between cx - 5 and cx.
    p.moveTo({b.cx, b.y0});
    p.appendArcFromPoint({b.x1, b.y0}, {b.x1, b.y1 - 5}, 4);
    p.appendArcFromPoint({b.x1, b.y1 - 5}, {b.cx, b.y1 - 5}, 4);
    p.appendArcFromPoint({b.cx, b.y1 - 5}, {b.cx - 2.5, b.y1 - 2.5}, 2.5);
    p.appendArcFromPoint({b.cx - 2.5, b.y1 - 2.5}, {b.cx - 5, b.y1}, 2.5);
    p.appendArcFromPoint({b.cx - 5, b.y1}, {b.x0, b.y1}, 4);
    p.appendArcFromPoint({b.x0, b.y1}, {b.x0, b.y0}, 4);
    p.appendArcFromPoint({b.x0, b.y0}, {b.cx, b.y0}, 4);
    p.closePath();
    return p;
}

Path coverPath(const Rect& rect) {
    Box b(rect);
    double q1 = b.x0 + b.w / 4, q3 = b.x0 + 3 * b.w / 4;
    Path p;
    p.moveTo({b.cx, b.y1});
    p.appendArcFromPoint({b.x0, b.y1}, {b.x0, b.y0}, 3);
    p.appendArcFromPoint({b.x0, b.y0}, {q1, b.y0}, 3);
    p.lineTo({q1, b.y0});
    // The notch in the bottom edge is 5 deep and spans the middle half. At width 100 it runs from
    // 25 to 75 with its flat part from 30 to 70. At a width of 20 or less the slopes would meet or
    // cross, so a single peak at the centre replaces the flat part.
    if (q3 - 5 > q1 + 5) {
        p.lineTo({q1 + 5, b.y0 + 5});
        p.lineTo({q3 - 5, b.y0 + 5});
        p.lineTo({q3, b.y0});
    } else {
        p.lineTo({b.cx, b.y0 + 5});
        p.lineTo({q3, b.y0});
    }
    p.appendArcFromPoint({b.x1, b.y0}, {b.x1, b.y1}, 3);
    p.appendArcFromPoint({b.x1, b.y1}, {b.x0, b.y1}, 3);
    p.closePath();
    p.setLineJoinStyle(BezierPath::LineJoin::Round);
    return p;
}

Path clipboardClip(const Rect& rect) {
    Box b(rect);
    Path p = Path::withRoundedRect({b.x0, b.y0, b.w, b.h - 10}, 3, 3);
    Path half;
    half.appendArc({b.x0 + b.w / 2 - 5, b.y1 - 10}, 10, 180, 0, true);
    p.appendPath(half);
    return p;
}

// The bar is 14 tall, and its upper corners have the radius 5 that type 22 gives the whole window.
Path windowTitleBar(const Rect& rect) {
    Box b(rect);
    Path p;
    p.moveTo({b.x0, b.y1 - 14});
    p.lineTo({b.x1, b.y1 - 14});
    p.appendArcFromPoint({b.x1, b.y1}, {b.cx, b.y1}, 5);
    p.appendArcFromPoint({b.x0, b.y1}, {b.x0, b.y1 - 14}, 5);
    p.closePath();
    return p;
}

// Notebook binding rings: along y (binding on the left) or along x (binding on top).
Path notebookStrip(const Rect& rect, bool left) {
    Box b(rect);
    // The strip keeps 2 away from the frame's outer edge because the half rings, of radius 2,
    // bulge out to that edge.
    Path strip = left ? Path::withRect({b.x0 + 2, b.y0, 15, b.h}) : Path::withRect({b.x0, b.y1 - 17, b.w, 15});
    double length = left ? b.h : b.w;
    // Rings sit 8 apart and are centred as a group. A length of 100 gives 11 rings, the first at 6
    // + 4 = 10 and the last at 90. A length under 18 gives none.
    auto n = int(std::floor((length - 10) / 8));
    for (int k = 0; k < n; ++k) {
        double at = (left ? b.y0 : b.x0) + std::floor((length - 8.0 * n) / 2) + 4 + 8 * k;
        Path ring;
        if (left) {
            // Each ring is a hole of diameter 4, a line from its centre to the strip's outer edge,
            // and a half circle beyond that edge.
            ring.appendOval({b.x0 + 10 - 2, at - 2, 4, 4});
            ring.moveTo({b.x0 + 10, at});
            ring.lineTo({b.x0 + 2, at});
            Path half;
            half.appendArc({b.x0 + 2, at + 2}, 2, 90, 270);
            ring.appendPath(half);
        } else {
            ring.appendOval({at - 2, b.y1 - 10 - 2, 4, 4});
            ring.moveTo({at, b.y1 - 10});
            ring.lineTo({at, b.y1 - 2});
            Path half;
            half.appendArc({at + 2, b.y1 - 2}, 2, 180, 0, true);
            ring.appendPath(half);
        }
        strip.appendPath(ring);
    }
    strip.setLineCapStyle(BezierPath::LineCap::Round);
    return strip;
}

Path handDrawnRing(const Rect& rect) {
    Path ring = Path::withOval({0, 0, 100, 95});
    // The inner oval is shrunk by 2 and then shifted, so the band is 1 thick at the left and top
    // and 3 at the right and bottom. The even-odd rule turns the inner oval into a hole, so
    // filling the path paints the band only.
    ring.appendOval(Rect(0, 0, 100, 95).insetBy(2, 2).offsetBy(-1, 1));
    ring.setWindingRule(BezierPath::WindingRule::EvenOdd);
    return mapped(ring, rect);
}

Path handDrawnStroke(const Rect& rect) {
    Path p;
    // A thin sliver that is filled, not stroked. It climbs from the left to the full height of
    // 100, above the ring, which ends at 95.
    p.moveTo({0, 50});
    p.curveTo({53, 100}, {2.5, 87}, {32, 97});
    p.lineTo({53, 96});
    p.curveTo({0, 50}, {32, 94}, {6.5, 85});
    p.closePath();
    return mapped(p, rect);
}

std::optional<Color> attributeOr(const std::optional<Color>& attribute, const std::optional<Color>& own) {
    return attribute ? attribute : own;
}

// The clip path of type 12 comes from the same cloudPath call, so the painted cloud and its clip
// have one outline.
void drawCloud(const Rect& frame, const QXStyleNode* style) {
    drawCommon(QXShapeDrawer::cloudPath(frame), frame, style, styleColors(style));
}

} // namespace

Path QXShapeDrawer::cloudPath(const Rect& rect) {
    // Too small for bumps, so a plain oval stands in.
    if (rect.size.width < 24 || rect.size.height < 24)
        return Path::withOval(rect);
    Rect inset = rect.insetBy(4.8, 4.8);
    float a = float(inset.size.width / 2), b = float(inset.size.height / 2);
    // About one step per 24 units of outline, taking pi * (a + b) as its length. A frame of 100 by
    // 60 has a = 45.2 and b = 25.2, which gives 9.2 and so 9 steps.
    long n = std::lrint((a + b) * 3.141592 / 24);
    Path p;
    p.moveTo({a, 0});
    if (n > 1) {
        const double full = 6.283184;
        double step = full / double(n);
        // Added shares of a step that make the bumps uneven. They are fixed, so the same rectangle
        // gives the same cloud each time it is built.
        static const double J[10] = {0.2, 0.05, 0.1, 0.2, 0, 0.3, 0, 0, 0.12, 0.08};
        double previous = 0, end = 1.2 * step;
        for (int k = 2;; ++k) {
            bool last = false;
            double c1 = previous;
            // The bump that would end within one step of the full turn is stretched to close it
            // exactly. For n = 9 the bumps end at 1.2, 2.3, 3.5, 4.5, 5.8, 6.8 and 7.8 steps; the
            // next would end at 8.92, past 8, so it ends at 9 and is the last.
            if (end > full - step) {
                c1 = end - step;
                end = full;
                last = true;
            }
            // Both control points lie 16.8 outside the oval, at the two ends of the bump, which
            // makes the curve swell outwards between points on the oval.
            p.curveTo({a * std::cos(end), b * std::sin(end)}, {(a + 16.8) * std::cos(c1), (b + 16.8) * std::sin(c1)},
                      {(a + 16.8) * std::cos(end), (b + 16.8) * std::sin(end)});
            if (last)
                break;
            previous = end;
            end += (1 + J[k % 10]) * step;
        }
    }
    p.closePath();
    // The outline was built around the origin, so it is moved to the frame's centre only now.
    p.transform(AffineTransform::translation(inset.midX(), inset.midY()));
    return p;
}

void QXShapeDrawer::drawShapeWithFrame(const Rect& frame, const QXStyleNode* style,
                                       const QXShapeAttributes& attributes) {
    if (style)
        drawShape(style->branchFrameType(), frame, style, attributes);
}

void QXShapeDrawer::drawShape(int32_t type, const Rect& frame, const QXStyleNode* style,
                              const QXShapeAttributes& attributes) {
    if (!style)
        return;
    Box b(frame);
    Colors colors = styleColors(style);
    switch (type) {
    case 0:
        // A branch without a frame gets at most a background: no shadow and no outline, and
        // nothing for an almost transparent fill.
        if (colors.fill && colors.fill->alphaComponent() > 0.01)
            R().fillPath(Path::withRect(frame.insetBy(1, 1)), colors.fill);
        break;
    case 1: {
        Path outline = Path::withRect(frame.insetBy(0.5, 0.5));
        int32_t count = style->branchFrameFillColorCount();
        int64_t level = attributes.level.value_or(0);
        // Colours by level apply only from level 1 on and only while neither background colour is
        // set explicitly. With 3 colours, level 4 takes index 1 and level 3 wraps to index 0.
        // Setting both colours alike keeps a gradient or hatch from mixing in the style's second
        // colour.
        if (count >= 1 && !style->_attribute("branch.frame.fill.bgcolor1") &&
            !style->_attribute("branch.frame.fill.bgcolor2") && level >= 1) {
            auto stop = style->branchFrameFillColorAtIndex(int32_t(level % count));
            colors.fill = colors.alt = stop;
        }
        outline.setLineWidth(colors.lineWidth);
        drawShapeShadow(outline, frame, style);
        R().saveState();
        drawFill(outline, style, colors.fill, colors.alt);
        float innerWidth = style->branchFrameInnerWidth();
        if (auto inner = style->branchFrameInnerColor(); inner && innerWidth > 0) {
            // A stroke is centred on its path, so insetting by half the width keeps the border
            // inside the frame: a width of 4 covers 0 to 4. The outline is stroked later and lies
            // on top.
            Path border = Path::withRect(frame.insetBy(innerWidth / 2, innerWidth / 2));
            border.setLineWidth(innerWidth);
            R().strokePath(border, inner);
        }
        R().strokePath(outline, colors.line);
        R().restoreState();
        break;
    }
    case 2:
        // The faint white under the oval shows only through a fill that lets it: an opaque plain fill hides it.
        if (style->branchFillType() != 1 || !colors.fill || colors.fill->patternImage() ||
            colors.fill->alphaComponent() < 1)
            R().fillPath(Path::withOval(frame), Color::gray(1, 0.1));
        drawCommon(Path::withOval(frame), frame, style, colors);
        break;
    case 3:
    case 13: {
        bool fromAttributes = attributes.fill || attributes.altfill;
        colors.fill = attributeOr(attributes.fill, colors.fill);
        // A fill passed without an alternate clears the alternate, so the style's second colour
        // never mixes with a colour from the attributes.
        colors.alt = attributes.altfill ? attributes.altfill : (fromAttributes ? std::nullopt : colors.alt);
        // Type 13 rounds by half the height, which makes its ends half circles. Only type 3 takes
        // its line width and colour from the attributes.
        double radius = type == 3 ? style->branchFrameLineRoundness() : b.h / 2;
        if (type == 3) {
            if (attributes.lineWidth)
                colors.lineWidth = *attributes.lineWidth;
            colors.line = attributeOr(attributes.linecolor, colors.line);
        }
        drawCommon(Path::withRoundedRect(frame.insetBy(0.5, 0.5), radius, radius), frame, style, colors);
        break;
    }
    case 4: {
        if (b.h < 5)
            break;
        Rect r = offsetFrame(frame);
        Box o(r);
        Path line;
        line.moveTo({o.x0 + 5, o.y1 - 10});
        line.lineTo({o.x1 - 5, o.y1 - 10});
        drawCommon(standardPath(r), r, style, colors, {line});
        break;
    }
    case 5:
        drawCommon(bubblePath(frame), frame, style, colors);
        break;
    case 6:
        drawCommon(squareCutPath(offsetFrame(frame)), offsetFrame(frame), style, colors);
        break;
    case 7:
    case 8: {
        bool left = type == 7;
        if ((left ? b.w : b.h) < 17)
            break;
        Rect r = offsetFrame(frame);
        Box o(r);
        Path page =
            left ? Path::withRect({o.x0 + 17, o.y0, o.w - 17, o.h}) : Path::withRect({o.x0, o.y0, o.w, o.h - 17});
        Path strip = notebookStrip(r, left);
        page.setLineWidth(colors.lineWidth);
        strip.setLineWidth(colors.lineWidth);
        // The shadow is cast once by page and strip together, so neither throws one on the other.
        Path both = page;
        both.appendPath(strip);
        drawShapeShadow(both, r, style);
        R().saveState();
        drawFill(page, style, colors.fill, colors.alt);
        // The strip is filled through a plain rectangle, as its own path also holds the rings. It
        // gets the first colour even where the page has a gradient or hatch.
        R().fillPath(left ? Path::withRect({o.x0 + 2, o.y0, 15, o.h}) : Path::withRect({o.x0, o.y1 - 17, o.w, 15}),
                     colors.fill);
        R().strokePath(strip, colors.line);
        R().strokePath(page, colors.line);
        R().restoreState();
        break;
    }
    case 9: {
        if (b.h < 17)
            break;
        Rect r = offsetFrame(frame);
        Box o(r);
        Path board = Path::withRoundedRect({o.x0, o.y0, o.w, o.h - 10}, 3, 3);
        // The paper's top edge is 20 below the frame's top, exactly where the strip of height 5
        // begins.
        Rect paperRect = Rect(o.x0, o.y0, o.w, o.h - 10).insetBy(5, 10);
        Path paper = Path::withRect(paperRect);
        Path strip = Path::withRect({o.x0 + 5, o.y1 - 20, o.w - 10, 5});
        Path clip;
        // The clip is a half disc of radius 10 that flares through two quarter arcs into a base 30
        // wide. The base rests on the strip's upper edge, 15 below the top.
        clip.appendArc({o.cx - 15, o.y1 - 10}, 5, 270, 0);
        clip.appendArc({o.cx, o.y1 - 10}, 10, 180, 0, true);
        clip.appendArc({o.cx + 15, o.y1 - 10}, 5, 180, 270);
        clip.lineTo({o.cx - 15, o.y1 - 15});
        clip.closePath();
        clip.appendOval({o.cx - 2, o.y1 - 8 - 2, 4, 4});
        for (Path* path : {&board, &paper, &strip, &clip})
            path->setLineWidth(colors.lineWidth);
        drawShapeShadow(board, r, style);
        R().saveState();
        if (colors.fill) {
            R().fillPath(board, colors.alt);
            R().fillPath(clip, colors.fill);
        }
        // The inner saved state confines the shadow to this one stroke; otherwise the fills and
        // lines that follow would cast it too.
        R().saveState();
        R().setShadow({0, -1}, 3, Color::gray(0, 0.7));
        R().strokePath(paper, Color::gray(0.33));
        R().restoreState();
        R().fillPath(paper, colors.fill);
        if (colors.fill)
            R().fillPathWithGradient(strip, Color::whiteColor(), Color::gray(0.5), 90);
        R().strokePath(board, colors.line);
        R().strokePath(paper, colors.line);
        R().strokePath(strip, colors.line);
        // The clip is painted after the other parts because it lies over the board's upper edge.
        R().fillPath(clip, Color::gray(0.83));
        R().strokePath(clip, colors.line);
        R().restoreState();
        break;
    }
    case 10: {
        Path ring = handDrawnRing(frame);
        Path stroke = handDrawnStroke(frame);
        Path both = ring;
        both.appendPath(stroke);
        drawShapeShadow(both, frame, style);
        R().saveState();
        // The same oval as the hole in handDrawnRing, so the fill ends where the band begins. The
        // style's fill type is not consulted: a fill colour always gives a gradient to the
        // alternate, or to clear.
        Path inner = mapped(Path::withOval(Rect(0, 0, 100, 95).insetBy(2, 2).offsetBy(-1, 1)), frame);
        if (colors.fill)
            R().fillPathWithGradient(inner, *colors.fill, colors.alt.value_or(Color::clearColor()),
                                     style->branchFrameFillAngle());
        else
            R().fillPath(inner, Color::clearColor());
        R().fillPath(ring, colors.line);
        R().fillPath(stroke, colors.line);
        R().restoreState();
        break;
    }
    case 11: {
        if (b.h < 5)
            break;
        Rect r = offsetFrame(frame);
        Box o(r);
        // The front pocket is an open line that ends at (cx, y1 - 5), where the tab's slope meets
        // the body. It is added only when there is a line colour.
        Path pocket;
        pocket.moveTo({o.x0 + 4, o.y0});
        pocket.appendArcFromPoint({o.x0 + 4, o.y1 - 10}, {o.cx - 5, o.y1 - 10}, 4);
        pocket.appendArcFromPoint({o.cx - 5, o.y1 - 10}, {o.cx, o.y1 - 5}, 2.5);
        pocket.lineTo({o.cx, o.y1 - 5});
        std::vector<Path> extra;
        if (colors.line)
            extra.push_back(pocket);
        drawCommon(folderPath(r), r, style, colors, extra);
        break;
    }
    case 12:
        drawCloud(frame, style);
        break;
    case 14:
        if (b.h >= 5)
            drawCommon(coverPath(offsetFrame(frame)), offsetFrame(frame), style, colors);
        break;
    case 16:
        drawCommon(hexagonPath(offsetFrame(frame)), offsetFrame(frame), style, colors);
        break;
    case 17: {
        Rect r = frame.insetBy(0.5, 0.5);
        Box o(r);
        drawCommon(stickyPath(r), r, style, colors);
        R().saveState();
        // The fold casts its own small shadow on the sheet. The state saved just before keeps that
        // shadow from later drawing.
        if (style->branchShadowType() != 0)
            R().setShadow({0, -2}, 2, shapeShadowColor(style).value_or(Color::gray(0.5, 0.8)));
        Color fold = colors.fill ? colors.fill->withAlpha(0.8) : Color::clearColor();
        R().fillPath(polygon({{o.x1 - 10, o.y1}, {o.x1 - 10, o.y1 - 10}, {o.x1, o.y1 - 10}}), fold);
        R().restoreState();
        break;
    }
    case 18: {
        float roundness = style->branchFrameLineRoundness();
        Path outline = Path::withRoundedRect(frame.insetBy(0.5, 0.5), roundness, roundness);
        outline.setLineWidth(colors.lineWidth);
        drawShapeShadow(outline, frame, style);
        R().saveState();
        R().fillPath(outline, attributeOr(attributes.fill, colors.fill));
        R().saveState();
        // The alternate colour reaches only a band at the top, as high as the corner roundness.
        // The inner saved state ends the clip before the outline is stroked, so the line is drawn
        // all round.
        R().clipToPath(Path::withRect({b.x0, b.y1 - roundness, b.w, roundness}));
        R().fillPath(outline, attributeOr(attributes.altfill, colors.alt));
        R().restoreState();
        R().strokePath(outline, colors.line);
        R().restoreState();
        break;
    }
    case 22: {
        Path outline = Path::withRoundedRect(frame.insetBy(0.5, 0.5), 5, 5);
        outline.setLineWidth(colors.lineWidth);
        Path bar = windowTitleBar(frame);
        Path separator;
        separator.moveTo({b.x0, b.y1 - 14});
        separator.lineTo({b.x1, b.y1 - 14});
        separator.setLineWidth(colors.lineWidth);
        // Two buttons of diameter 6, with 4 left above and below them in the bar of 14.
        Path buttons = Path::withOval({b.x0 + 8, b.y1 - 10, 6, 6});
        buttons.appendOval({b.x0 + 18, b.y1 - 10, 6, 6});
        drawShapeShadow(outline, frame, style);
        R().saveState();
        R().fillPath(outline, colors.fill);
        R().fillPath(bar, colors.alt);
        R().strokePath(outline, colors.line);
        R().strokePath(separator, colors.line);
        R().fillPath(buttons, colors.line);
        R().restoreState();
        break;
    }
    default:
        break;
    }
}

namespace {

// The margins of a frame of the type and size; none for a type without any. Sizing a framed branch's box asks
// for them at every layout: they are found inline there.
[[gnu::always_inline]] inline std::optional<QXShapeMargins> shapeMargins(int32_t type, double w, double h) {
    switch (type) {
    case 1:
    case 3:
    case 6:
    case 17:
    case 18:
        // The order is left, top, right, bottom, as the binding at the left in type 7 and at the
        // top in type 8 show.
        return QXShapeMargins{1, 1, 1, 1};
    case 2:
    case 5:
    case 12:
        // A rectangle inside an oval can take about 70 percent of each side, which leaves 15
        // percent at each edge.
        return QXShapeMargins{float(0.15 * w), float(0.15 * h), float(0.15 * w), float(0.15 * h)};
    case 4:
        return QXShapeMargins{5, 10, 5, 1};
    case 7:
        return QXShapeMargins{18, 1, 1, 1};
    case 8:
        return QXShapeMargins{1, 18, 1, 1};
    case 9:
        return QXShapeMargins{6, 22, 6, 12};
    case 10:
        return QXShapeMargins{float(0.16 * w), float(0.18 * h), float(0.18 * w), float(0.15 * h)};
    case 11:
        return QXShapeMargins{1, 6, 1, 1};
    case 13:
        // The half-circle ends take half the height at each side, so these margins depend on the
        // height and not on the width.
        return QXShapeMargins{float(h / 2), 1, float(h / 2), 1};
    case 14:
        return QXShapeMargins{1, 1, 1, 6};
    case 16:
        return QXShapeMargins{10, 1, 10, 1};
    case 22:
        return QXShapeMargins{1, 16, 1, 1};
    default:
        return std::nullopt;
    }
}

// The margins around content of the size: the round shapes take their share of the frame they make.
[[gnu::always_inline]] inline std::optional<QXShapeMargins> contentMargins(int32_t type, double w, double h) {
    switch (type) {
    case 2:
    case 5:
    case 12:
        // Margins are shares of the frame, so the frame's size is worked out first: content 70
        // wide means a frame of 100, margins of 15 each, and 70 + 30 = 100 again.
        return shapeMargins(type, w * 100 / 70, h * 100 / 70);
    case 10:
        // The drawn ring is less even: content 62 wide is measured as 100, gets 16 + 18, and ends
        // in a frame of 96.
        return shapeMargins(type, w * 100 / 62, h * 100 / 62);
    default:
        return shapeMargins(type, w, h);
    }
}

} // namespace

std::optional<QXShapeMargins> QXShapeDrawer::marginsForFrameRect(int32_t type, const Rect& frame) {
    return shapeMargins(type, frame.size.width, frame.size.height);
}

std::optional<QXShapeMargins> QXShapeDrawer::marginsForContentRect(int32_t type, const Rect& content) {
    return contentMargins(type, content.size.width, content.size.height);
}

Rect QXShapeDrawer::frameRectForContentRect(const Rect& content, const QXStyleNode* style) {
    return style ? frameRectForContentRect(content, style->branchFrameType()) : content;
}

Rect QXShapeDrawer::frameRectForContentRect(const Rect& content, int32_t frameType) {
    auto m = contentMargins(frameType, content.size.width, content.size.height);
    if (!m)
        return content;
    // The origin moves by the bottom margin because y points up. For type 4, content of 100 by 20
    // at (0, 0) gives a frame of 110 by 31 at (-5, -1).
    return {content.origin.x - m->left, content.origin.y - m->bottom, content.size.width + m->left + m->right,
            content.size.height + m->top + m->bottom};
}

Rect QXShapeDrawer::contentRectForFrameRect(const Rect& frame, const QXStyleNode* style) {
    // Without a style, or for a type without margins, the frame is itself the content area.
    auto m = style ? marginsForFrameRect(style->branchFrameType(), frame) : std::nullopt;
    if (!m)
        return frame;
    return {frame.origin.x + m->left, frame.origin.y + m->bottom, frame.size.width - m->left - m->right,
            frame.size.height - m->top - m->bottom};
}

std::optional<Path> QXShapeDrawer::clipPathForFrameRect(const Rect& frame, const QXStyleNode* style) {
    // A missing style counts as type 0, which has no clip path.
    return clipPath(style ? style->branchFrameType() : 0, frame, style);
}

std::optional<Path> QXShapeDrawer::clipPath(int32_t type, const Rect& frame, const QXStyleNode* style) {
    Box b(frame);
    float roundness = style ? style->branchFrameLineRoundness() : 0;
    switch (type) {
    case 0:
        return std::nullopt;
    case 1:
        return Path::withRect(frame.insetBy(0.5, 0.5));
    case 2:
    case 5:
        // The tail of type 5 is left out: only its round body clips.
        return Path::withOval(frame);
    case 3:
    case 18:
        return Path::withRoundedRect(frame.insetBy(0.5, 0.5), roundness, roundness);
    case 4:
        return standardPath(frame);
    case 6:
        return squareCutPath(frame);
    case 7:
        return Path::withRect({b.x0 + 2, b.y0, b.w - 2, b.h});
    case 8:
        return Path::withRect({b.x0, b.y0, b.w, b.h - 2});
    case 9:
        return clipboardClip(frame);
    case 10:
        // The clip stops at 88, short of the ring's upper edge and the stroke above it.
        return mapped(Path::withOval({0, 0, 100, 88}), frame);
    case 11:
        return Path::withRect({b.x0, b.y0, b.w, b.h - 5});
    case 12:
        return cloudPath(frame);
    case 13:
        return Path::withRoundedRect(frame.insetBy(0.5, 0.5), b.h / 2, b.h / 2);
    case 14:
        // The lowest 5, which hold the notch, are left out of the clip.
        return Path::withRect({b.x0, b.y0 + 5, b.w, b.h - 5});
    case 16:
        return hexagonPath(frame);
    case 17:
        return stickyPath(frame);
    case 22:
        return Path::withRoundedRect(frame.insetBy(0.5, 0.5), 5, 5);
    default:
        // A type that drawShape does not know still clips to its whole frame.
        return Path::withRect(frame);
    }
}
