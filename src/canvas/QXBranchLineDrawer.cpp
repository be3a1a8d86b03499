/*
 * Draws the line between a branch and one of its sub-branches as a Bezier path, picking the
 * drawing function from a table by the style's line type. Most of these functions build a path and
 * leave stroking, colour and end cap to finishLine. The tapered line is filled instead and has no
 * cap, and the round elbow strokes its path in two pieces. Colour and antialiasing are state of
 * the current shape renderer, so the colour has to be set before a line or its cap is drawn.
 */
#include "canvas/QXBranchLineDrawer.h"

#include "canvas/QXShapeRenderer.h"
#include "model/QXStyleNode.h"
#include "platform/graphics/Graphics.h"
#include "utilities/BezierUtils.h"
#include "utilities/QXLineStyle.h"

#include <algorithm>
#include <cmath>
#include <limits>

using platform::BezierPath;
using platform::Color;
using platform::Point;

namespace {

QXShapeRenderer& lineRenderer() {
    return QXShapeRenderer::current();
}

Color lineColor(const QXStyleNode* style) {
    return style->branchLineColor().value_or(Color::blackColor());
}

// The elbow of line types 0 and 8: half the horizontal gap away from the start, towards the end.
double elbowX(Point from, Point to, const QXStyleNode* style) {
    // With a gap of 40, a line starting at x = 100 bends at 120 when it goes right and at 80 when
    // it goes left. The distance to the end plays no part, so lines with the same start, gap and
    // direction bend at the same x.
    float half = style->documentGapHorizontal() / 2.0f;
    return from.x <= to.x ? from.x + half : from.x - half;
}

// The point 10 units before the end on the side the line arrives from: left of it for layout 2,
// right for 3, above for 4. Other layouts get the end itself, which leaves a sloping line
// straight.
Point knee(Point to, int32_t layoutType) {
    switch (layoutType) {
    case 2:
        return {to.x - 10, to.y};
    case 3:
        return {to.x + 10, to.y};
    case 4:
        return {to.x, to.y + 10};
    default:
        return to;
    }
}

void prepareStroke(BezierPath& path, const QXStyleNode* style) {
    path.setLineWidth(style->branchLineWidth());
    path.setLineCapStyle(BezierPath::LineCap::Round);
    applyDashStyle(path, style->branchLineDash());
}

// Strokes the path, with antialiasing off when asked.
void strokeBranchLine(const BezierPath& path, bool aliased) {
    if (!aliased) {
        lineRenderer().strokePath(path, std::nullopt);
        return;
    }
    // The renderer outlives this line, so its previous setting is put back; otherwise later
    // drawing would be aliased too.
    bool previous = lineRenderer().shouldAntialias();
    lineRenderer().setShouldAntialias(false);
    lineRenderer().strokePath(path, std::nullopt);
    lineRenderer().setShouldAntialias(previous);
}

// The common stroke of every type but the tapered one, then the cap at `capPoint`.
void finishLine(BezierPath& path, const QXStyleNode* style, int32_t layoutType, Point capPoint, int32_t cap,
                bool aliased = false) {
    prepareStroke(path, style);
    // Neither the stroke nor the cap passes a colour, so this must come before both.
    lineRenderer().setColor(lineColor(style));
    strokeBranchLine(path, aliased);
    QXBranchLineDrawer::drawBranchConnectionCap(capPoint, path, cap, layoutType, style->branchLineWidth());
}

} // namespace

void QXBranchLineDrawer::drawBranchLine(Point from, Point to, const QXStyleNode* style, int32_t layoutType,
                                        bool manageAntialiasing) {
    using Draw = void (*)(Point, Point, const QXStyleNode*, int32_t, bool);
    // The position in the table is the line type, from 0 for the square elbow to 8 for the round
    // one, so the order must not change.
    static constexpr Draw kinds[] = {drawBranchLineSquare,       drawBranchLineDirect,   drawBranchLineSloping,
                                     drawBranchLineRoundSloping, drawBranchLineCurve,    drawBranchLineArrow,
                                     drawBranchLineSmallArrow,   drawBranchLineStandard, drawBranchLineRound};
    int32_t type = style->branchLineType();
    // The bound must match the table's length. An unknown type draws nothing, not even a cap.
    if (type >= 0 && type < 9)
        kinds[type](from, to, style, layoutType, manageAntialiasing);
}

bool QXBranchLineDrawer::isUnseen(const QXStyleNode* style, const platform::Graphics& graphics) {
    const double width = style->branchLineWidth();
    // The tapered line is 20 units wide where it starts; a cap stays within a box of eight line widths, or the
    // disc's 6 units. A line runs at most three pixels' length within any one pixel.
    const double body = style->branchLineType() == 7 ? std::max(20.0, width) : width;
    // Adding the two bounds covers whichever cap is larger: a width of 2 gives a box of 22 units.
    const double cap = 8 * width + 6;
    // Line and cap can fall on the same pixel, so their coverages are added before the comparison.
    // The cap is counted even for a style without one, which can only make the test stricter.
    return graphics.largestPixelCoverage({3 * body, std::numeric_limits<double>::infinity()}) +
               graphics.largestPixelCoverage({cap, cap}) <
           platform::Graphics::UnseenCoverage;
}

void QXBranchLineDrawer::drawBranchLineSquare(Point from, Point to, const QXStyleNode* style, int32_t layoutType,
                                              bool manageAntialiasing) {
    BezierPath path;
    path.moveTo(from);
    if (layoutType == 4) {
        path.lineTo({to.x, from.y});
    } else {
        double m = elbowX(from, to, style);
        path.lineTo({m, from.y});
        path.lineTo({m, to.y});
    }
    path.lineTo(to);
    // This path has just horizontal and vertical segments, so a thin one can be drawn aliased
    // without stair steps.
    finishLine(path, style, layoutType, to, style->branchConnectionCap(),
               manageAntialiasing && style->branchLineWidth() < 2);
}

void QXBranchLineDrawer::drawBranchLineDirect(Point from, Point to, const QXStyleNode* style, int32_t layoutType,
                                              bool) {
    BezierPath path;
    path.moveTo(from);
    path.lineTo(to);
    finishLine(path, style, layoutType, to, style->branchConnectionCap());
}

void QXBranchLineDrawer::drawBranchLineSloping(Point from, Point to, const QXStyleNode* style, int32_t layoutType,
                                               bool) {
    BezierPath path;
    path.moveTo(from);
    path.lineTo(knee(to, layoutType));
    path.lineTo(to);
    finishLine(path, style, layoutType, to, style->branchConnectionCap());
}

void QXBranchLineDrawer::drawBranchLineRoundSloping(Point from, Point to, const QXStyleNode* style, int32_t layoutType,
                                                    bool) {
    BezierPath path;
    path.moveTo(to);
    // The arc of radius 10 touches both legs of the corner. A turn of 60 degrees takes 10 *
    // tan(30) = 5.8 units of the 10-unit leg, and a right angle takes the whole leg.
    path.appendArcFromPoint(knee(to, layoutType), from, 10);
    path.lineTo(from);
    finishLine(path, style, layoutType, to, style->branchConnectionCap());
}

BezierPath QXBranchLineDrawer::curvePath(Point from, Point to, int32_t layoutType, bool arrowControls) {
    BezierPath path;
    path.moveTo(from);
    // The end's own coordinates are tested, not its distance from the start: an end at (80, 2)
    // gives a straight line even from (0, 40).
    if (std::fabs(to.x) < 3 || std::fabs(to.y) < 3) {
        path.lineTo(to);
        return path;
    }
    double dx = from.x - to.x, dy = from.y - to.y;
    Point c1, c2;
    if (layoutType == 5) {
        // The curve leaves the start vertically and, as the second control point shares the end's
        // y, arrives horizontally.
        c1 = {from.x, 0.2 * from.y};
        c2 = {from.x, to.y};
    } else if (layoutType == 4 && arrowControls) {
        // From (0, 0) to (100, -50) the controls are (70, -5) and (90, -10), so the curve descends
        // from the start.
        c1 = {from.x - std::ceil(0.7 * dx), from.y - std::ceil(0.1 * dy)};
        c2 = {from.x - std::ceil(0.9 * dx), from.y - std::ceil(0.2 * dy)};
    } else if (layoutType == 4) {
        // The same points give (70, 5) and (90, 10) here: the controls lie above the start, so the
        // curve rises before it falls.
        c1 = {from.x - std::ceil(0.7 * dx), from.y + std::ceil(0.1 * dy)};
        c2 = {from.x - std::ceil(0.9 * dx), from.y + std::ceil(0.2 * dy)};
    } else {
        // The same points give (20, -45) and (70, -50): most of the height is covered early, and
        // the line arrives horizontally, give or take the rounding.
        c1 = {from.x - std::ceil(0.2 * dx), from.y - std::ceil(0.9 * dy)};
        c2 = {from.x - std::ceil(0.7 * dx), from.y - std::ceil(dy)};
    }
    path.curveTo(to, c1, c2);
    return path;
}

void QXBranchLineDrawer::drawBranchLineCurve(Point from, Point to, const QXStyleNode* style, int32_t layoutType, bool) {
    BezierPath path = curvePath(from, to, layoutType, false);
    finishLine(path, style, layoutType, to, style->branchConnectionCap());
}

void QXBranchLineDrawer::drawBranchLineArrow(Point from, Point to, const QXStyleNode* style, int32_t layoutType, bool) {
    double f = from.x > to.x ? 3 : -3;
    // The curve stops 6 units short on the start's side: for a line from x = 0 to 100 it ends at
    // 94. The head is fixed, whatever cap the style names.
    BezierPath path = curvePath(from, {to.x + 2 * f, to.y}, layoutType, true);
    finishLine(path, style, layoutType, {to.x + f, to.y}, 2);
}

void QXBranchLineDrawer::drawBranchLineSmallArrow(Point from, Point to, const QXStyleNode* style, int32_t layoutType,
                                                  bool) {
    BezierPath path = curvePath(from, to, layoutType, true);
    finishLine(path, style, layoutType, to, 3);
}

void QXBranchLineDrawer::drawBranchLineStandard(Point from, Point to, const QXStyleNode* style, int32_t, bool) {
    float x0 = float(from.x), y0 = float(from.y), x1 = float(to.x), y1 = float(to.y);
    float dx = x0 - x1, dy = y0 - y1;
    float h = style->branchLineWidth() / 2.0f;
    // The sign of h pairs each edge with the base corner on its own side, so that the two edges do
    // not cross.
    if (y0 > y1)
        h = -h;
    // An exactly vertical line gets 0 instead of a right angle, which keeps its base horizontal,
    // across the line.
    float a = (dx == 0 || dy == 0) ? 0.0f : std::atan(std::fabs(dy) / std::fabs(dx));
    float rotation = x0 > x1 ? a * (y0 > y1 ? -1.0f : 1.0f) : a * (y0 > y1 ? 1.0f : -1.0f);
    // The base is 20 units long and centred on the start. From (0, 0) to (100, -100) the rotation
    // is 45 degrees, so its corners are near (7, 7) and (-7, -7).
    Point plus{x0 + 10 * std::cos(rotation), y0 + 10 * std::sin(rotation)};
    Point minus{x0 - 10 * std::cos(rotation), y0 - 10 * std::sin(rotation)};
    Point p1 = x0 > x1 ? plus : minus, p2 = x0 > x1 ? minus : plus;
    float c1 = x0 > x1 ? x1 + 20 : x1 - 20, c2 = x0 > x1 ? x1 + 17 : x1 - 17;
    BezierPath path;
    path.moveTo(p1);
    path.curveTo({x1, y1 + h}, {c1, y1 + h}, {c1, y1 + h});
    path.lineTo({x1, y1 - h});
    path.curveTo(p2, {c2, y1 - h}, {c2, y1 - h});
    path.lineTo(p1);
    path.closePath();
    lineRenderer().fillPath(path, lineColor(style));
}

void QXBranchLineDrawer::drawBranchLineRound(Point from, Point to, const QXStyleNode* style, int32_t layoutType,
                                             bool manageAntialiasing) {
    BezierPath path;
    path.moveTo(from);
    Point corner{from.x, to.y};
    if (layoutType != 4) {
        double m = elbowX(from, to, style);
        path.lineTo({m, from.y});
        corner.x = m;
    }
    // From (0, 0) to (100, -30) with a gap of 40, the corner is (20, -30) and the arc runs from
    // (20, -25) to (25, -30).
    path.appendArcFromPoint(corner, to, 5);
    prepareStroke(path, style);
    lineRenderer().setColor(lineColor(style));
    lineRenderer().strokePath(path, std::nullopt);
    // The arc is already stroked with the renderer's own antialiasing; the straight rest is
    // stroked apart so that it alone can be aliased. Its start must be read before the points are
    // removed, and the path's stroke settings are not made again.
    Point last = path.currentPoint();
    path.removeAllPoints();
    path.moveTo(last);
    path.lineTo(to);
    strokeBranchLine(path, manageAntialiasing && style->branchLineWidth() < 2);
    drawBranchConnectionCap(to, path, style->branchConnectionCap(), layoutType, style->branchLineWidth());
}

// The half disc is placed by the point and layout type, the arrow heads by the end of the path.
// The caller sets the colour beforehand.
void QXBranchLineDrawer::drawBranchConnectionCap(Point point, const BezierPath& path, int32_t capType,
                                                 int32_t layoutType, float width) {
    BezierPath head;
    switch (capType) {
    case 1: {
        if (layoutType < 2 || layoutType > 4)
            return;
        head.moveTo(point);
        // The half disc faces the incoming line: the upper half for layout 4, the left for 2 and,
        // with the sweep reversed, the right for 3.
        if (layoutType == 4)
            head.appendArc(point, 3, 0, 180);
        else
            head.appendArc(point, 3, 90, 270, layoutType == 3);
        head.closePath();
        lineRenderer().fillPath(head, std::nullopt);
        return;
    }
    case 2:
    case 3: {
        // Head lengths follow the line width: at a width of 2 the large head gets 11 and the small
        // one 8.
        head = capType == 2 ? bezierPathWithArrowHeadForEndOfLengthAngleShift(path, 5.5 * width, 17, 1)
                            : bezierPathWithArrowHeadForEndOfLengthAngleShift(path, float(4 * width), 15, 1);
        if (!isPathClosed(head))
            head.closePath();
        head.setLineCapStyle(BezierPath::LineCap::Round);
        head.setLineWidth(width);
        lineRenderer().fillPath(head, std::nullopt);
        lineRenderer().strokePath(head, std::nullopt);
        return;
    }
    case 4:
        head = bezierPathWithArrowHeadForEndOfLengthAngleShift(path, 7 * width, 30, 0);
        head.setLineCapStyle(BezierPath::LineCap::Round);
        head.setLineWidth(width);
        lineRenderer().strokePath(head, std::nullopt);
        return;
    default:
        return;
    }
}
