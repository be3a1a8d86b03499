/*
 * Sets the origins of a branch cell, its collapse cell and its sub-branch groups in the group's
 * own coordinates, where y grows upwards and the first sub-branch of a column is the top one. A
 * column beside the branch, a row under it and an indented column under it each have a method; the
 * circular layout first deals the main branches to two sides, then runs the column method once for
 * each side. The column and the row first gather offsets without gaps, drawing compact children
 * closer together, and add the gaps while placing. Child sizes must be final by then, and layout()
 * afterwards unites the placed frames into the group's bounds.
 */
#include "canvas/QXBranchCell.h"
#include "canvas/QXBranchGroupCell.h"
#include "canvas/QXCompactLayout.h"
#include "canvas/QXLayoutContext.h"
#include "model/QXBranchNode.h"
#include "model/QXStyleNode.h"

#include <algorithm>
#include <cmath>

using platform::Point;
using platform::Rect;
using platform::Size;

namespace {

using Cells = std::vector<std::shared_ptr<QXLayoutCell>>;

struct Gaps {
    float vertical = 24;
    float horizontal = 24;
};

// Whether a group honours its children's own offsets from their places: only the root of a custom layout does.
bool takesCustomOffsets(const QXStyleNode* groupStyle, const QXBranchNode* branch) {
    return groupStyle && branch->level() == 0 && groupStyle->documentLayoutCustom();
}

// A child's own offset from its place, where its group takes such offsets.
Point customOffset(bool takesOffsets, QXLayoutCell* child) {
    if (!takesOffsets)
        return {};
    const auto& childStyle = child->style();
    return childStyle ? childStyle->branchParentOffset() : Point{};
}

// The sum of the cells' frame widths or heights.
double totalOf(const Cells& cells, bool widths) {
    // Gaps are not counted: the row adds n - 1 of them to this sum, the indented column n.
    double total = 0;
    for (const auto& cell : cells)
        total += widths ? cell->frame().size.width : cell->frame().size.height;
    return total;
}

// Null makes the caller keep the cell's plain offset and leave the gathered contour as it was.
QXCompactLayout* compactOf(QXLayoutCell* cell) {
    auto* group = QXBranchGroupCell::groupOf(cell);
    return group ? group->compactLayout() : nullptr;
}

} // namespace

// The group's style is read through the reference its cell keeps: placing cells leaves it kept.
template <class List>
void QXBranchGroupCell::layoutSubcellsVertical(const List& cells, bool rightToLeft) {
    const auto& own = style();
    auto* branch = branchNode();
    QXBranchCell* bc = branchCell();
    if (!own || !bc)
        return;
    const float s = rightToLeft ? -1.0f : 1.0f;
    const size_t n = cells.size();
    const bool root = branch->level() == 0;
    const bool center = m_layoutType == QXBranchLayoutCircular && root;
    // Every group is placed, most of them without sub-branches: the branch cell's box is read once.
    const Size box = bc->boxFrame().size;
    const double w0 = root ? bc->frame().size.width : box.width;
    double a = 0;
    // The branch cell is lowered by a, so the group's y = 0, around which the children are
    // centred, falls on the chosen baseline: with bottom 10 and a box 40 high, a is 10, 30 or 50.
    const double bottom = bc->bounds().size.height - bc->bodyFrame().size.height;
    switch (own->branchBaseline()) {
    case 0:
        a = bottom;
        break;
    case 1:
        a = bottom + box.height / 2;
        break;
    case 2:
        a = bottom + box.height;
        break;
    default:
        a = 0;
    }
    if (auto* collapse = collapseCell()) {
        Size c = collapse->frame().size;
        collapse->setOrigin({float(7 * s - std::floor(c.width / 2)), -std::floor(c.height / 2)});
    }
    // In the circular layout the branch cell was placed by layoutSubcellsCircular, and this method
    // runs twice there, so it must not move it.
    if (!center)
        bc->setOrigin({s > 0 ? -w0 : 0, -a});
    if (n == 0)
        return;
    const bool offsets = takesCustomOffsets(own.get(), branch);
    const float gapV = own->documentGapVertical();
    const float gapH = own->documentGapHorizontal();

    std::vector<int32_t> off(n);
    HSRangedValue R;
    int32_t cur = 0;
    bool compacted = false;
    double heights = 0;
    // Each offset is a child's lower edge measured down from 0 without gaps: heights 30, 20 and 40
    // give -30, -50 and -90. The difference of two neighbours is then the step between them.
    for (size_t i = 0; i < n; ++i) {
        Rect f = cells[i]->frame();
        heights += f.size.height;
        off[i] = int32_t(cur - f.size.height);
        int32_t next = off[i];
        if (auto* C = compactOf(&*cells[i])) {
            Rect b = cells[i]->bounds();
            auto shift = int32_t(s < 0 ? (-b.origin.x - f.size.width) : -b.origin.x);
            const HSRangedValue& T = C->topValues();
            const HSRangedValue& B = C->bottomValues();
            if (i == 0) {
                R.setMinValues(B, shift, -B.minValue());
            } else {
                auto d = int32_t(T.calcNonOverlappingDistanceWithValuesAbove(&R, shift));
                auto inc = int32_t(b.origin.y + b.size.height - d);
                if (d > 0) {
                    off[i] += d;
                    // The next child hangs from the lower of the two edges. With cur -100, height
                    // 30 and d 50, this child rises from -130 to -80, but the next one still
                    // starts at -100, below the earlier, deeper child.
                    next = std::min(cur, off[i]);
                    compacted = true;
                }
                R.setMinValues(B, shift, float(-inc));
                R.increment(-R.minValue());
            }
        }
        cur = next;
    }
    const double H = heights + float(n - 1) * gapV;

    Rect b0 = cells.front()->bounds(), bL = cells.back()->bounds(), f0 = cells.front()->frame();
    double span, base;
    if (compacted) {
        span = (off[0] - b0.origin.y) - (off[n - 1] + bL.origin.y);
        base = 0;
    } else {
        // The span runs between the zero lines of the first and last child, not their outer edges.
        // For heights 30, 20 and 40 with zero lines in the middle and a gap of 24, H is 138, span
        // 138 - 15 - 20 = 103, base -20 and y -72; the outer zero lines land at 51 and -52, around
        // the branch's baseline.
        span = H - (b0.origin.y + f0.size.height) + bL.origin.y;
        base = bL.origin.y;
    }
    float xOff = gapH * s;
    if (center)
        xOff += s * std::ceil(w0 / 2);
    double y = base - std::ceil(span / 2);
    if (n == 1)
        y += std::floor(gapV / 2);
    // Runs from the last child up, because y is the lower edge of the bottom one and every step
    // adds a height and a gap.
    for (size_t k = n; k-- > 0;) {
        QXLayoutCell* child = &*cells[k];
        Point p = customOffset(offsets, child);
        double w = child->frame().size.width;
        double x = s > 0 ? p.x + std::max<double>(xOff, xOff + p.x) : p.x + std::min<double>(xOff + p.x - w, xOff - w);
        child->setOrigin({x, y + p.y});
        if (k > 0)
            y += (off[k - 1] - off[k]) + gapV;
    }
}

void QXBranchGroupCell::layoutSubcellsHorizontal(const Cells& cells) {
    const auto& own = style();
    auto* branch = branchNode();
    QXBranchCell* bc = branchCell();
    if (!own || !bc)
        return;
    const size_t n = cells.size();
    const float gapV = own->documentGapVertical();
    const float gapH = own->documentGapHorizontal();
    double W = totalOf(cells, true);
    if (n > 0)
        W += float(n - 1) * gapH;

    std::vector<int32_t> off(n);
    HSRangedValue R;
    int32_t cur = 0, maxRight = 0;
    bool compacted = false;
    for (size_t i = 0; i < n; ++i) {
        Rect f = cells[i]->frame();
        off[i] = cur;
        if (auto* C = compactOf(cells[i].get())) {
            Rect b = cells[i]->bounds();
            auto shift = int32_t(-f.size.height - b.origin.y);
            const HSRangedValue& Lc = C->leftValues();
            const HSRangedValue& Rc = C->rightValues();
            if (i == 0) {
                R.setMaxValues(Rc, shift, -Rc.minValue());
            } else {
                auto d = int32_t(R.calcNonOverlappingDistanceWithValuesAbove(&Lc, -shift));
                auto inc = int32_t(R.maxValue() - Lc.minValue() - d);
                if (d > 0) {
                    // Measured from the farthest right edge so far, not from the previous child's:
                    // with maxRight 200 and d 40 the child starts at 160. If it is 30 wide it ends
                    // at 190, and maxRight stays 200.
                    off[i] = maxRight - d;
                    compacted = true;
                }
                R.setMaxValues(Rc, shift, float(inc));
                R.increment(-R.minValue());
            }
        }
        cur = off[i] + int32_t(f.size.width);
        maxRight = std::max(maxRight, cur);
    }

    bc->setOrigin({-std::ceil(bc->frame().size.width / 2), 0});
    if (auto* collapse = collapseCell()) {
        Size c = collapse->frame().size;
        collapse->setOrigin({float(-std::floor(c.width / 2)), float(std::floor(c.height) * -1.5)});
    }
    if (n == 0)
        return;
    double x0;
    if (compacted) {
        double o0 = cells.front()->origin().x, oL = cells.back()->origin().x;
        x0 = o0 - std::ceil((o0 - oL + off[n - 1] - off[0]) / 2);
    } else {
        // Centres the row on x = 0: widths 100 and 60 with a gap of 24 make W 184, so the children
        // start at -92 and 32 and the row ends at 92.
        x0 = -std::ceil(W / 2);
    }
    double yOff = branch->level() == 0 ? -2.0 * gapV : -gapV;
    const bool offsets = takesCustomOffsets(own.get(), branch);
    double xPos = x0;
    for (size_t i = 0; i < n; ++i) {
        QXLayoutCell* child = cells[i].get();
        Point p = customOffset(offsets, child);
        double h = child->frame().size.height;
        // The child's own offset can lower it but not lift it into the gap under the branch: p.y
        // of 10 changes nothing, -10 lowers it by 10. xPos leaves p out, so the siblings keep
        // their places.
        child->setOrigin({xPos + p.x, std::min(yOff + p.y - h, yOff - h)});
        if (i + 1 < n)
            xPos += (off[i + 1] - off[i]) + gapH;
    }
}

void QXBranchGroupCell::layoutSubcellsBelow(const Cells& cells) {
    const auto& own = style();
    auto* branch = branchNode();
    QXBranchCell* bc = branchCell();
    if (!own || !bc)
        return;
    const size_t n = cells.size();
    const float gapV = own->documentGapVertical();
    const float gapH = own->documentGapHorizontal();
    const double H = totalOf(cells, false);
    if (auto* collapse = collapseCell()) {
        Size c = collapse->frame().size;
        double x = own->branchCollapserType() == 1 ? 7 - std::floor(c.width / 2) : -std::floor(c.width / 2);
        collapse->setOrigin({float(x), float(-4 - std::floor(c.height))});
    }
    bc->setOrigin({-1, 0});
    if (n == 0)
        return;
    // The lower edge of the last child. Heights 30 and 20 with a gap of 24 give -98 - 24 = -122;
    // the first child then lands at -78 and its top at -48, two gaps under the branch.
    double y = -std::ceil(H + float(n) * gapV) - gapV;
    const bool offsets = takesCustomOffsets(own.get(), branch);
    for (size_t k = n; k-- > 0;) {
        QXLayoutCell* child = cells[k].get();
        Point p = customOffset(offsets, child);
        child->setOrigin({std::max<double>(gapH, p.x + gapH), y + p.y});
        y += child->frame().size.height + gapV;
    }
}

void QXBranchGroupCell::layoutSubcellsCircular() {
    QXBranchCell* bc = branchCell();
    if (!bc)
        return;
    const auto& all = cells();
    const auto n = int64_t(all.size());
    auto group = [&](int64_t i) { return static_cast<QXBranchGroupCell*>(all[size_t(i)].get()); };
    // The sides the styles name, and those dealt here. Sides implied by the stored ones (every branch before the
    // last on the right goes right, every one from the first on the left goes left) are dealt, not stored; a
    // stored side that contradicts them is stored anew, and of the branches dealt by balance only the last on the
    // right and the first on the left store theirs, which deals the same sides again on the next layout.
    std::vector<int32_t> stored(static_cast<size_t>(n)), sides(static_cast<size_t>(n));
    for (int64_t i = 0; i < n; ++i) {
        // Many main branches are far from the processor's caches: the groups and styles ahead are fetched meanwhile.
        if (i + 16 < n)
            __builtin_prefetch(all[size_t(i + 16)].get());
        // The nearer distance lets the group fetched 16 ahead arrive before its style reference is
        // read here.
        if (i + 8 < n)
            __builtin_prefetch(group(i + 8)->style().get());
        const auto& own = group(i)->style();
        stored[size_t(i)] = sides[size_t(i)] = own ? own->branchLayoutType() : 0;
    }
    auto typeAt = [&](int64_t i) { return sides[size_t(i)]; };
    // A branch's group takes its side at once: the heights the dealing weighs are those of the groups laid out
    // on their sides.
    auto deal = [&](int64_t i, int32_t type) {
        sides[size_t(i)] = type;
        if (stored[size_t(i)] == QXBranchLayoutNone)
            group(i)->setDealtLayoutType(type);
        else if (stored[size_t(i)] != type)
            group(i)->setLayoutType(type);
    };

    // The right side wins a conflict, as the first left is sought only after this dealing. Stored
    // sides none, right, none, left, none leave just the third branch open; left, right turns the
    // first one to the right.
    int64_t lastRight = -1;
    for (int64_t i = 0; i < n; ++i)
        if (typeAt(i) == QXBranchLayoutRight)
            lastRight = i;
    for (int64_t i = 0; i <= lastRight; ++i)
        deal(i, QXBranchLayoutRight);
    int64_t firstLeft = -1;
    for (int64_t i = 0; i < n && firstLeft < 0; ++i)
        if (typeAt(i) == QXBranchLayoutLeft)
            firstLeft = i;
    if (firstLeft >= 0)
        for (int64_t i = firstLeft; i < n; ++i)
            deal(i, QXBranchLayoutLeft);

    std::vector<QXLayoutCell*> rightList, leftList;
    float right = 0, left = 0;
    // k walks from the front and fills the right, j walks from the back and fills the left, until
    // they meet. With no branches j is -1 and the loop must not run, since it reads side k at
    // once.
    int64_t k = 0, j = n - 1;
    int64_t lastDealtRight = -1, firstDealtLeft = -1;
    // Each side's next groups are fetched while one is laid out.
    auto fetchAhead = [&](int64_t i) {
        if (i >= 0 && i < n)
            __builtin_prefetch(all[size_t(i)].get());
    };
    while (n > 0) {
        fetchAhead(k + 2);
        if (typeAt(k) == QXBranchLayoutLeft) {
            // Stepping back lets the loop below take this branch as well: a single branch stored
            // on the left gives k = -1, and j = 0 then goes left.
            --k;
        } else {
            if (typeAt(k) == QXBranchLayoutNone) {
                deal(k, QXBranchLayoutRight);
                lastDealtRight = std::max(lastDealtRight, k);
            }
            rightList.push_back(all[size_t(k)].get());
            right += float(all[size_t(k)]->frame().size.height);
        }
        while (j > k) {
            fetchAhead(j - 2);
            int32_t type = typeAt(j);
            // A branch already on the left is listed whatever the balance. An open one goes left
            // only while the left is not the taller side, and not at all with fewer than three
            // branches. Four open branches 30 high end with 0 and 1 on the right, 3 and 2 on the
            // left.
            if (type == QXBranchLayoutLeft) {
            } else if (type == QXBranchLayoutNone && n >= 3 && !(left > right)) {
                deal(j, QXBranchLayoutLeft);
                firstDealtLeft = j;
            } else {
                break;
            }
            leftList.push_back(all[size_t(j)].get());
            left += float(all[size_t(j)]->frame().size.height);
            --j;
        }
        if (k < j)
            ++k;
        else
            break;
    }
    for (int64_t i = 0; i < n; ++i)
        if (stored[size_t(i)] != QXBranchLayoutNone || sides[size_t(i)] == QXBranchLayoutNone)
            group(i)->setDealtLayoutType(QXBranchLayoutNone);
    for (int64_t i : {lastDealtRight, firstDealtLeft})
        if (i >= 0) {
            // The side is stored before the dealt one is cleared, because layoutType() falls back
            // to the dealt side when none is stored; the other order would leave the group without
            // a side in between.
            group(i)->setLayoutType(sides[size_t(i)]);
            group(i)->setDealtLayoutType(QXBranchLayoutNone);
        }

    Rect body = bc->bodyFrame();
    float F = float(bc->frame().size.height - body.size.height);
    bc->setOrigin({-std::ceil(body.size.width / 2), -(F + std::ceil(body.size.height / 2))});
    // This list runs from the last branch backwards, so the last branch is at the top on the left,
    // as the first is on the right.
    layoutSubcellsVertical(leftList, true);
    // Both calls place the one collapse cell, so this later call decides that it sits right of the
    // centre.
    layoutSubcellsVertical(rightList, false);
}

// The body is defined in this file, so both list types are instantiated here: layout() passes the
// shared cells from another file, the circular layout bare pointers that cells() keeps alive.
template void QXBranchGroupCell::layoutSubcellsVertical(const Cells& cells, bool rightToLeft);
template void QXBranchGroupCell::layoutSubcellsVertical(const std::vector<QXLayoutCell*>& cells, bool rightToLeft);
