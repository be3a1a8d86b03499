#pragma once

#include "platform/graphics/BezierPath.h"
#include "utilities/HSRangedValue.h"

class QXBranchGroupCell;

// The outline of a branch group in its own space, as four step contours: per horizontal band the leftmost
// and rightmost x, per vertical band the topmost and lowest y. Siblings are packed along these.
class QXCompactLayout {
public:
    explicit QXCompactLayout(QXBranchGroupCell* cell) : m_gcell(cell) {}

    const HSRangedValue& leftValues() const { return m_left; }
    const HSRangedValue& rightValues() const { return m_right; }
    const HSRangedValue& topValues() const { return m_top; }
    const HSRangedValue& bottomValues() const { return m_bottom; }
    void addRect(const platform::Rect& rect);
    void clear();
    // Rebuilds the outline from the sub-groups, the branch cell and the collapse cell.
    void refresh();
    static void drawLinesFromValues(const HSRangedValue& values, platform::BezierPath& path, bool vertical);
    void drawLinesToPath(platform::BezierPath& path) const;

private:
    QXBranchGroupCell* m_gcell;
    HSRangedValue m_left;
    HSRangedValue m_right;
    HSRangedValue m_top;
    HSRangedValue m_bottom;
};
