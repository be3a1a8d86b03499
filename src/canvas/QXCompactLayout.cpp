/*
 * Keeps the four contours of a branch group and merges those of its sub-groups into them. refresh
 * starts from nothing, shifts each child's contours into this group's space and then adds the
 * group's own branch and collapse cells. It reads the children's contours as they stand, so
 * sub-groups have to be refreshed before their parent.
 */
#include "canvas/QXCompactLayout.h"

#include "canvas/QXBranchCell.h"
#include "canvas/QXBranchGroupCell.h"

// Bands are whole units, truncated, while the values keep their fractions. A rect at (10.5, 20.7)
// sized 30 by 5.9 sets left 10.5 and right 40.5 over 5 units from y 20. A side shorter than 1
// gives no band and is skipped.
void QXCompactLayout::addRect(const platform::Rect& r) {
    auto y = int32_t(r.origin.y), h = int32_t(r.size.height);
    auto x = int32_t(r.origin.x), w = int32_t(r.size.width);
    if (h > 0) {
        m_left.setMinValue(float(r.origin.x), y, h);
        m_right.setMaxValue(float(r.origin.x + r.size.width), y, h);
    }
    if (w > 0) {
        m_top.setMaxValue(float(r.origin.y + r.size.height), x, w);
        m_bottom.setMinValue(float(r.origin.y), x, w);
    }
}

void QXCompactLayout::clear() {
    m_left.clean();
    m_right.clean();
    m_top.clean();
    m_bottom.clean();
}

void QXCompactLayout::refresh() {
    clear();
    for (const auto& cell : m_gcell->cells()) {
        auto* sub = dynamic_cast<QXBranchGroupCell*>(cell.get());
        if (!sub || !sub->compactLayout())
            continue;
        const QXCompactLayout& child = *sub->compactLayout();
        platform::Rect b = sub->bounds();
        platform::Point o = sub->origin();
        // Maps the child's bounds space to this one: origin (100, 40) with bounds starting at (-5,
        // 0) gives dx 105, dy 40. Left and right move their bands by dy and their values by dx;
        // top and bottom the other way round.
        double dx = o.x - b.origin.x, dy = o.y - b.origin.y;
        m_left.setMinValues(child.m_left, int32_t(dy), float(dx));
        m_right.setMaxValues(child.m_right, int32_t(dy), float(dx));
        m_top.setMaxValues(child.m_top, int32_t(dx), float(dy));
        m_bottom.setMinValues(child.m_bottom, int32_t(dx), float(dy));
    }
    // The negative inset leaves a margin of 2 on each side.
    if (auto* branch = m_gcell->branchCell())
        addRect(branch->frame().insetBy(-2, -2));
    if (auto* collapse = m_gcell->collapseCell())
        addRect(collapse->frame().insetBy(-2, -2));
}

void QXCompactLayout::drawLinesFromValues(const HSRangedValue& values, platform::BezierPath& path, bool vertical) {
    for (const auto& record : values.records()) {
        if (vertical) {
            path.moveTo({record.value, double(record.start)});
            path.lineTo({record.value, double(record.end)});
        } else {
            path.moveTo({double(record.start), record.value});
            path.lineTo({double(record.end), record.value});
        }
    }
}

void QXCompactLayout::drawLinesToPath(platform::BezierPath& path) const {
    drawLinesFromValues(m_left, path, true);
    drawLinesFromValues(m_right, path, true);
    drawLinesFromValues(m_top, path, false);
    drawLinesFromValues(m_bottom, path, false);
}
