/*
 * Works out and draws the marker that shows where a branch would be inserted into this group.
 * placeholder() turns the insertion index and the kind of drop into a line start, a drop point and
 * a bar, taking its bearings from a neighbouring sub-branch, or from the group's bounds when there
 * is none. drawPlaceholder() strokes these in the selection colour, with a branch line styled
 * after the same neighbour and kept off the branch's own body.
 */
#include "canvas/QXBranchCell.h"
#include "canvas/QXBranchGroupCell.h"
#include "canvas/QXBranchLineDrawer.h"
#include "canvas/QXSelectionCell.h"
#include "canvas/QXShapeDrawer.h"
#include "canvas/QXShapeRenderer.h"
#include "model/QXStyleNode.h"

#include <algorithm>
#include <cmath>

using platform::BezierPath;
using platform::Color;
using platform::Point;
using platform::Rect;

QXBranchGroupCell::Placeholder QXBranchGroupCell::placeholder() {
    Placeholder result;
    auto own = style();
    if (!own)
        return result;
    std::vector<QXBranchGroupCell*> subs;
    for (const auto& cell : cells())
        if (auto* sub = dynamic_cast<QXBranchGroupCell*>(cell.get()))
            subs.push_back(sub);
    if (m_collapseCell) {
        const Rect c = m_collapseCell->frame();
        result.start = {c.midX(), c.midY()};
    }
    const Point S = result.start;
    const uint64_t n = subs.size();
    uint64_t i = m_phIndex;
    // An index past the end, such as the largest uint64_t, means after the last sub-branch.
    if (int64_t(i) < 0 || i > n)
        i = n;
    QXBranchGroupCell* prev = i >= 1 ? subs[i - 1] : nullptr;
    QXBranchGroupCell* next = i < n ? subs[i] : nullptr;
    // The sub-branch before the gap is preferred; the one after it serves only at index 0. Without
    // sub-branches ref is null, and the cases below must allow for that.
    QXBranchGroupCell* ref = prev ? prev : next;
    result.reference = ref;
    const int32_t T = layoutType();
    result.lineType = ref ? ref->layoutType() : T;
    const float gapV = own->documentGapVertical(), gapH = own->documentGapHorizontal();
    const float halfV = gapV / 2, halfH = gapH / 2;
    const double L = std::max(own->documentBranchMinLength(), 20.0f);
    const Rect r = ref ? ref->convertRectToCell(ref->bounds(), this) : Rect();
    const Rect b = bounds();

    if (T == QXBranchLayoutBelow) {
        // The bar hangs down here and is a quarter as long, but at least 20: L of 120 gives 30, L
        // of 60 gives 20 rather than 15.
        const double L4 = std::max(L / 4, 20.0);
        Point A = ref ? Point{prev ? r.maxX() + halfH : r.origin.x - halfH, std::min(r.maxY(), S.y) - gapV}
                      : Point{b.origin.x + b.size.width / 2, b.origin.y - gapV};
        result.drop = A;
        result.barFrom = {A.x, A.y - 10};
        result.barTo = {A.x, A.y - 10 - L4};
        return result;
    }
    const bool right = T == QXBranchLayoutCircular ? (ref && ref->layoutType() == QXBranchLayoutRight)
                                                   : (T == QXBranchLayoutRight || T == QXBranchLayoutIndented);
    std::optional<Point> A;
    double sign = 1;
    if (ref && T == QXBranchLayoutCircular && m_phType == 2 && right) {
        // The place is between the last right branch and the first left one. Left branches run
        // upwards by index, so going before next means going under it.
        if (next && next->layoutType() == QXBranchLayoutLeft) {
            const Rect nb = next->convertRectToCell(next->bounds(), this);
            A = Point{nb.maxX(), nb.origin.y - halfV};
        } else if (!next) {
            A = Point{b.origin.x - gapH, b.origin.y + b.size.height / 2 - halfV};
        }
        if (A) {
            sign = -1;
            result.lineType = QXBranchLayoutLeft;
        }
    }
    // Sides are dealt as a run of right branches followed by left ones, so a first branch on the
    // left means the right side is still empty.
    if (!A && ref && T == QXBranchLayoutCircular && n > 0 && m_phType == 3 && !right &&
        subs.front()->layoutType() == QXBranchLayoutLeft) {
        A = Point{b.maxX() + gapH, b.origin.y + b.size.height / 2 + halfV};
        sign = 1;
        result.lineType = QXBranchLayoutRight;
    }
    if (!A && ref) {
        // The edge facing the parent is used. A place after prev lies under it, except on the
        // circular left side, where later branches stand higher.
        A = Point{right ? r.origin.x : r.maxX(),
                  prev && (T != QXBranchLayoutCircular || right) ? r.origin.y - halfV : r.maxY() + halfV};
        sign = right ? 1 : -1;
    }
    // Reached only without sub-branches, since a reference has always given a point by now.
    if (!A) {
        const bool toRight = T == QXBranchLayoutCircular ? m_phType != 2 : right;
        A = Point{toRight ? b.maxX() + gapH : b.origin.x - gapH, b.origin.y + b.size.height / 2 + halfV};
        sign = toRight ? 1 : -1;
    }
    result.drop = *A;
    result.barFrom = *A;
    result.barTo = {A->x + L * sign, A->y};
    return result;
}

void QXBranchGroupCell::drawPlaceholder() {
    auto own = style();
    if (!own || !m_branchCell)
        return;
    const Placeholder p = placeholder();
    auto source = p.reference && p.reference->branchCell() ? p.reference->branchCell()->style() : own;
    if (!source)
        return;
    // The changes go to a copy, so the neighbour's own style keeps its colour and width.
    auto temporary = std::static_pointer_cast<QXStyleNode>(source->copy());
    temporary->setBranchLineColor(QXSelectionCell::alternateSelectedControlColor());
    temporary->setBranchLineType(source->branchLineType());
    temporary->setBranchLineWidth(1);

    auto& renderer = QXShapeRenderer::current();
    renderer.saveState();
    const Rect shape = m_branchCell->convertRectToCell(m_branchCell->bodyFrame(), this);
    BezierPath clip = BezierPath::withRect(bounds().insetBy(-150, -150));
    clip.appendPath(QXShapeDrawer::clipPathForFrameRect(shape, own.get()).value_or(BezierPath::withRect(shape)));
    // Under the even-odd rule the body, lying inside the widened bounds, is cut out of the clip,
    // so the line does not run across the branch. The 150 on every side leaves room for a marker
    // outside the bounds.
    clip.setWindingRule(BezierPath::WindingRule::EvenOdd);
    renderer.clipToPath(clip);
    QXBranchLineDrawer::drawBranchLine(p.start, p.drop, temporary.get(), p.lineType, false);
    // Only the layout with sub-branches in a row sets the bar 10 below the drop point; elsewhere
    // the two points are equal.
    if (p.barFrom != p.drop) {
        BezierPath drop;
        drop.moveTo(p.drop);
        drop.lineTo(p.barFrom);
        drop.setLineWidth(1);
        renderer.strokePath(drop, QXSelectionCell::alternateSelectedControlColor());
    }
    BezierPath bar;
    bar.moveTo(p.barFrom);
    bar.lineTo(p.barTo);
    bar.setLineWidth(10);
    // The round caps add half the width at each end, so a bar of length 20 shows as 30.
    bar.setLineCapStyle(BezierPath::LineCap::Round);
    renderer.strokePath(bar, QXSelectionCell::alternateSelectedControlColor());
    // Must match saveState(), or the clip would stay in force for what is drawn next.
    renderer.restoreState();
}
