/*
 * Draws what belongs to a branch group itself: the underline of a frameless branch, the stem to
 * the collapse button, the lines to the sub-branches, and the button. It works in the group's
 * space, where lines start at the button's centre, or at the origin when there is no button. The
 * button is drawn last and so covers the line ends beneath it. Display skips the whole drawing
 * when none of these would appear, so its tests must follow the conditions in drawGroupCell.
 */
#include "canvas/QXBranchCell.h"
#include "canvas/QXBranchGroupCell.h"
#include "canvas/QXBranchLineDrawer.h"
#include "canvas/QXLayoutContext.h"
#include "canvas/QXShapeDrawer.h"
#include "canvas/QXShapeRenderer.h"
#include "model/QXBranchNode.h"
#include "model/QXStyleNode.h"
#include "model/QXStyleSheetNode.h"
#include "platform/graphics/Graphics.h"
#include "utilities/QXColorComparing.h"

#include <algorithm>
#include <cmath>
#include <optional>

using platform::BezierPath;
using platform::Color;
using platform::Point;
using platform::Rect;

namespace {

QXShapeRenderer& groupRenderer() {
    return QXShapeRenderer::current();
}

} // namespace

// The slanted ends take a quarter of the width each, so a rectangle 12 wide has flat edges 6 long.
// The flat edges lie 0.5 inside the rectangle.
BezierPath QXBranchGroupCell::pathHexagon(const Rect& r) {
    const double x = r.origin.x, y = r.origin.y, w = r.size.width, h = r.size.height;
    const float q = float(w * 0.25);
    BezierPath path;
    path.moveTo({x, y + h / 2});
    path.lineTo({x + q, y + h - 0.5});
    path.lineTo({x + w - q, y + h - 0.5});
    path.lineTo({x + w, y + h / 2});
    path.lineTo({x + w - q, y + 0.5});
    path.lineTo({x + q, y + 0.5});
    path.closePath();
    return path;
}

// The straight side is the left one for a layout to the right, the right one for a layout to the
// left, and the upper one for below and indented. The opposite corners are rounded with half the
// width as radius. Other layout types give an empty path.
BezierPath QXBranchGroupCell::pathRoundOut(const Rect& r, int32_t layoutType) {
    const double x = r.origin.x, y = r.origin.y, w = r.size.width, h = r.size.height;
    const float radius = float(w / 2);
    BezierPath path;
    // The straight side, then arcs through the two far corners back to its start.
    auto outline = [&](Point a, Point b, Point c, Point d) {
        path.moveTo(a);
        path.lineTo(b);
        path.appendArcFromPoint(c, d, radius);
        path.appendArcFromPoint(d, a, radius);
        path.lineTo(a);
        path.closePath();
    };
    switch (layoutType) {
    case QXBranchLayoutRight:
        outline({x, y}, {x, y + h}, {x + w, y + h}, {x + w, y});
        break;
    case QXBranchLayoutLeft:
        outline({x + w, y}, {x + w, y + h}, {x, y + h}, {x, y});
        break;
    case QXBranchLayoutBelow:
    case QXBranchLayoutIndented:
        outline({x, y + h}, {x + w, y + h}, {x + w, y}, {x, y});
        break;
    default:
        break;
    }
    return path;
}

// True only in the three named layouts, when the context asks for it and the pixel height lies
// strictly between 0.9 and 2.5. The result makes drawGroupCell stroke thin stems without
// antialiasing and is passed on to the line drawer.
bool QXBranchGroupCell::shouldFixAntialiasing() {
    auto* ctx = context();
    if (!ctx || !ctx->fixAntialiasing())
        return false;
    const double h = currentPixelSize().height;
    const std::string& name = ctx->layoutName();
    return h > 0.9 && h < 2.5 &&
           (name == QXLayoutMindMapName || name == QXLayoutTopDownName || name == QXLayoutLeftRightName);
}

void QXBranchGroupCell::display() {
    // Most groups of a large map draw nothing of their own (no placeholder, collapse button, lines to sub-branches,
    // nor the underline of a frameless branch): they set up no drawing state.
    if (m_phType == 0 && !m_collapseCell && std::none_of(cells().begin(), cells().end(), [](const auto& cell) {
            auto* sub = groupOf(cell.get());
            return sub && sub->branchCell();
        })) {
        // Only the underline is left to rule out here. It needs a level above 0 and a branch
        // without a frame, and drawGroupCell draws nothing without a node, a style or a branch
        // cell.
        auto* branch = branchNode();
        if (!branch || !style() || !m_branchCell || branch->level() == 0 || m_branchCell->isFramed())
            return;
    }
    QXLayoutCell::display();
}

void QXBranchGroupCell::draw() {
    drawGroupCell(true);
    if (m_phType != 0)
        drawPlaceholder();
}

void QXBranchGroupCell::drawGroupCell(bool drawLines) {
    auto own = style();
    auto* branch = branchNode();
    if (!drawLines || !own || !branch || !m_branchCell)
        return;
    // The layout type is looked up only where what is drawn depends on it: a framed branch with neither sub-branches
    // nor a collapse button needs none.
    std::optional<int32_t> knownType;
    const auto type = [&] {
        if (!knownType)
            knownType = layoutType();
        return *knownType;
    };
    const int64_t level = branch->level();
    // The root of a circular layout gets no button even if it has a collapse cell, and its lines
    // then start at the origin.
    const bool button = m_collapseCell && !(level == 0 && type() == QXBranchLayoutCircular);
    const bool aliased = shouldFixAntialiasing();

    Point start{0, 0};
    if (button) {
        Rect c = m_collapseCell->frame();
        // Half the size is rounded down, so a button 13 wide puts the start 6 from its left edge.
        start = {c.origin.x + std::floor(c.size.width / 2), c.origin.y + std::floor(c.size.height / 2)};
    }
    const Rect body = m_branchCell->bodyFrame();

    // The underline of a frameless branch and the stem to the collapse button, stroked once.
    BezierPath stem;
    // The origin is at the end of the branch where its lines leave, so the underline runs back
    // across the body: to negative x for a layout to the right, to positive x otherwise. Below and
    // indented layouts have none.
    if (own->branchFrameType() == 0 && level > 0 && type() != QXBranchLayoutBelow && type() != QXBranchLayoutIndented) {
        stem.moveTo({0, 0});
        stem.lineTo({type() == QXBranchLayoutRight ? -body.size.width : body.size.width, 0});
    }
    if (button) {
        stem.moveTo({0, type() == QXBranchLayoutBelow ? 2.0 : 0.0});
        stem.lineTo(start);
    }
    auto* graphics = platform::Graphics::current();
    // A stem too faint to show is skipped, but this can be asked only with a current graphics.
    // Without one the stem is stroked.
    if (!stem.isEmpty() && !(graphics && QXBranchLineDrawer::isUnseen(own.get(), *graphics))) {
        stem.closePath();
        stem.setLineWidth(own->branchLineWidth());
        stem.setLineCapStyle(BezierPath::LineCap::Square);
        groupRenderer().saveState();
        // With baseline 1 the stem is cut off at the body's rectangle. The body is in the branch
        // cell's space and has to be converted to the group's first.
        if (own->branchBaseline() == 1)
            groupRenderer().clipToPath(BezierPath::withRect(m_branchCell->convertRectToCell(body, this)));
        const bool thin = aliased && own->branchLineWidth() < 2;
        const bool previous = groupRenderer().shouldAntialias();
        if (thin)
            groupRenderer().setShouldAntialias(false);
        groupRenderer().strokePath(stem, own->branchLineColor().value_or(Color::blackColor()));
        if (thin)
            groupRenderer().setShouldAntialias(previous);
        groupRenderer().restoreState();
    }

    // A group without sub-branches has no lines to draw: no clip is set up for them.
    const bool hasLines = std::any_of(cells().begin(), cells().end(),
                                      [](const auto& cell) {
                                          auto* sub = groupOf(cell.get());
                                          return sub && sub->branchCell();
                                      }) &&
                          !isCollapsed();
    if (hasLines) {
        // Lines that stay outside what is being drawn are skipped: a branch with a thousand sub-branches costs only
        // the lines a small repaint meets.
        std::optional<Rect> visible;
        if (graphics)
            visible = graphics->clipBoundingBox();
        groupRenderer().saveState();
        // No line inside the branch's own shape.
        const Rect shape = m_branchCell->convertRectToCell(body, this);
        // The outer rectangle and the branch's shape form one path under the even-odd rule: a
        // point inside the shape is enclosed twice and falls out of the clip, while one around it
        // is enclosed once and stays. The outer edge is 15 beyond the bounds, to leave room for
        // lines that reach past them.
        BezierPath clip = BezierPath::withRect(bounds().insetBy(-15, -15));
        clip.appendPath(QXShapeDrawer::clipPathForFrameRect(shape, own.get()).value_or(BezierPath::withRect(shape)));
        clip.setWindingRule(BezierPath::WindingRule::EvenOdd);
        groupRenderer().clipToPath(clip);
        // Sub-branches mostly share their style: whether their lines can show is asked once for a run of them.
        const QXStyleNode* askedStyle = nullptr;
        bool askedUnseen = false;
        for (const auto& cell : cells()) {
            auto* sub = groupOf(cell.get());
            if (!sub || !sub->branchCell())
                continue;
            QXBranchCell* subBranch = sub->branchCell();
            auto subStyle = subBranch->style();
            if (!subStyle)
                continue;
            // The answer is kept per style pointer. It starts as null, so the first sub-branch
            // asks, and after that only a change of style does.
            if (graphics && subStyle.get() != askedStyle) {
                askedStyle = subStyle.get();
                askedUnseen = QXBranchLineDrawer::isUnseen(askedStyle, *graphics);
            }
            if (graphics && askedUnseen)
                continue;
            // The line runs from the start point to the sub-branch: the box must hold both (an empty rect would
            // leave the union unchanged).
            if (visible && !sub->frame().united(Rect{start.x, start.y, 1, 1}).insetBy(-20, -20).intersects(*visible))
                continue;
            const int32_t t = sub->layoutType();
            const Rect f = subBranch->frame();
            const Point anchor = sub->convertPointToCell({0, 0}, this);
            Point end;
            int32_t lineLayout = t;
            // When this group lays out below or indented, the end point depends on the
            // sub-branch's own layout and level. Otherwise the line goes sideways and ends at the
            // sub-branch's near edge.
            if (type() == QXBranchLayoutBelow || type() == QXBranchLayoutIndented) {
                const int64_t subLevel = sub->branchNode() ? sub->branchNode()->level() : 0;
                if (t == QXBranchLayoutIndented && subLevel > 1) {
                    // Deeper indented sub-branches are met at their left edge: at the bottom by
                    // default, at the top with baseline 2, or at the middle of the body when this
                    // group's own style has frame type 1. A frame at y 10, 60 high with a body of
                    // 40, gives 50, as the body is measured from the top.
                    double y = f.origin.y;
                    if (subStyle->branchBaseline() == 2)
                        y = f.origin.y + f.size.height;
                    else if (own->branchFrameType() == 1)
                        y = f.origin.y + f.size.height - subBranch->bodyFrame().size.height / 2;
                    end = sub->convertPointToCell({f.origin.x, y}, this);
                    lineLayout = QXBranchLayoutIndented;
                } else if (t == QXBranchLayoutIndented) {
                    // An indented sub-branch at level 1 is met at the middle of its top edge, so
                    // its line is drawn in the manner of a layout below.
                    end = sub->convertPointToCell(
                        {f.origin.x + std::ceil(f.size.width / 2), f.origin.y + f.size.height}, this);
                    lineLayout = QXBranchLayoutBelow;
                } else {
                    end = {anchor.x, anchor.y + f.size.height - 1};
                }
            } else {
                // The sub-group's origin is at the far end of its branch, so the branch's width is
                // taken back: an origin at 180 and a width of 80 give 100. The checks below keep
                // the line from turning back past its start: with the start at 110, the end
                // becomes 110.
                end = {t == QXBranchLayoutRight ? anchor.x - f.size.width : anchor.x + f.size.width, anchor.y};
                if (t == QXBranchLayoutRight && end.x < start.x)
                    end.x = start.x;
                if (t == QXBranchLayoutLeft && end.x > start.x)
                    end.x = start.x;
            }
            QXBranchLineDrawer::drawBranchLine(start, end, subStyle.get(), lineLayout, aliased);
        }
        groupRenderer().restoreState();
    }

    if (button) {
        const Rect r = m_collapseCell->frame().insetBy(0.5, 0.5);
        BezierPath shape;
        switch (own->branchCollapserType()) {
        case 1:
            shape = BezierPath::withOval(r);
            break;
        case 2:
            shape = BezierPath::withRoundedRect(r, 2, 2);
            break;
        case 3:
            shape = pathHexagon(r);
            break;
        case 4:
            shape = pathRoundOut(r, type());
            break;
        default:
            shape = BezierPath::withRect(r);
            break;
        }
        // Missing fill colours count as white, which gives a plain white button. Both colours are
        // blended when the target isn't the screen.
        Color from = own->branchCollapserFillColor().value_or(Color::whiteColor());
        Color to = own->branchCollapserFillAltColor().value_or(Color::whiteColor());
        if (!groupRenderer().isDrawingToScreen()) {
            from = blendedColor(from);
            to = blendedColor(to);
        }
        // A preview skips the gradient of a button too small to change any of its pixels (clipping to the button
        // and shading costs as much at any size).
        const bool unseen = context() && context()->shapeInk() && graphics &&
                            graphics->largestPixelCoverage(r.size) < platform::Graphics::UnseenCoverage;
        // Only the fill is left out for such a button; its sign and outline are still stroked.
        if (!unseen)
            groupRenderer().fillPathWithGradient(shape, from, to, 90);
        groupRenderer().saveState();
        // Each arm of the sign is about a third of the button's width, 3.96 for a width of 12. The
        // upright stroke turns the minus into a plus when the branch is collapsed.
        const float q = float(r.size.width * 0.33);
        const double cx = r.midX(), cy = r.midY();
        BezierPath sign;
        sign.moveTo({cx - q, cy});
        sign.lineTo({cx + q, cy});
        if (own->branchCollapsed()) {
            sign.moveTo({cx, cy - q});
            sign.lineTo({cx, cy + q});
        }
        groupRenderer().strokePath(sign, own->branchCollapserColor().value_or(Color::blackColor()));
        groupRenderer().strokePath(shape, own->branchCollapserLineColor().value_or(Color::blackColor()));
        groupRenderer().restoreState();
    }
}
