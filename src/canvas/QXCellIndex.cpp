/*
 * Files the stack positions of cells into 512-point grid squares once, then answers rectangle
 * queries from those squares. The constructor fills the buckets; cellsMeeting gathers from them,
 * drops repeats and tests the exact rectangles. A position is also an index into m_rects, so that
 * vector must stay in stack order.
 */
#include "canvas/QXCellIndex.h"

#include "canvas/QXLayoutCell.h"

#include <algorithm>
#include <climits>
#include <cmath>

using platform::Rect;

namespace {

constexpr double BucketSize = 512;

// Masking the row keeps a negative one from spreading its sign bits over the column half: column
// 1, row -1 gives 0x1ffffffff.
int64_t bucketKey(int64_t column, int64_t row) {
    return (column << 32) ^ (row & 0xffffffff);
}

// Very large cells (layers, the timeline) go into one list checked every time.
const int64_t LargeCellsKey = bucketKey(INT32_MAX, INT32_MAX);

// Floor rather than truncation: -1 falls into bucket -1, while 0 and 511 share bucket 0.
int64_t bucketOf(double coordinate) {
    return int64_t(std::floor(coordinate / BucketSize));
}

} // namespace

QXCellIndex::QXCellIndex(const std::vector<QXLayoutCell*>& stack, size_t count)
    : m_stack(stack.data()), m_count(std::min(count, stack.size())) {
    m_rects.reserve(m_count);
    for (uint32_t i = 0; i < m_count; ++i) {
        const Rect bounds = stack[i]->convertRectToCell(stack[i]->bounds(), nullptr);
        m_cellsBounds = m_cellsBounds.united(bounds);
        const Rect r = bounds.standardized();
        m_rects.push_back(r);
        const int64_t x0 = bucketOf(r.minX()), x1 = bucketOf(r.maxX());
        const int64_t y0 = bucketOf(r.minY()), y1 = bucketOf(r.maxY());
        // A 4096-point square at the origin spans buckets 0 to 8 both ways, 81 in all, so it goes
        // to the large list.
        if ((x1 - x0 + 1) * (y1 - y0 + 1) > 64) {
            m_buckets[LargeCellsKey].push_back(i);
            continue;
        }
        for (int64_t x = x0; x <= x1; ++x)
            for (int64_t y = y0; y <= y1; ++y)
                m_buckets[bucketKey(x, y)].push_back(i);
    }
}

std::vector<uint32_t> QXCellIndex::cellsMeeting(const Rect& canvasRect) const {
    std::vector<uint32_t> candidates;
    auto gather = [&](int64_t key) {
        auto it = m_buckets.find(key);
        if (it != m_buckets.end())
            candidates.insert(candidates.end(), it->second.begin(), it->second.end());
    };
    gather(LargeCellsKey);
    const int64_t x0 = bucketOf(canvasRect.minX()), x1 = bucketOf(canvasRect.maxX());
    const int64_t y0 = bucketOf(canvasRect.minY()), y1 = bucketOf(canvasRect.maxY());
    // Past 4096 buckets the walk gives way to all positions, which overwrite the large cells
    // gathered above.
    if ((x1 - x0 + 1) * (y1 - y0 + 1) > 4096) {
        candidates.resize(m_count);
        for (uint32_t i = 0; i < m_count; ++i)
            candidates[i] = i;
    } else {
        for (int64_t x = x0; x <= x1; ++x)
            for (int64_t y = y0; y <= y1; ++y)
                gather(bucketKey(x, y));
        // A cell spanning several buckets comes up once for each; unique needs equal positions
        // side by side.
        std::sort(candidates.begin(), candidates.end());
        candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
    }
    std::erase_if(candidates, [&](uint32_t i) { return !m_rects[i].intersects(canvasRect); });
    return candidates;
}
