#pragma once

#include "platform/graphics/GeometryTypes.h"

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

class QXLayoutCell;

// A grid over the canvas bounds of the first cells of a draw stack, so that drawing an area visits the cells that
// meet it rather than every cell of the map. It holds the cells' bounds as they were when it was made.
class QXCellIndex {
public:
    // Indexes stack[0, count).
    QXCellIndex(const std::vector<QXLayoutCell*>& stack, size_t count);
    // Whether it indexes the first `count` cells of this very stack.
    bool indexes(const std::vector<QXLayoutCell*>& stack, size_t count) const {
        return stack.data() == m_stack && count == m_count;
    }
    // The positions on the stack, ascending, of the indexed cells whose canvas bounds meet the canvas rect.
    std::vector<uint32_t> cellsMeeting(const platform::Rect& canvasRect) const;
    // The union of the indexed cells' canvas bounds, empty ones left out.
    const platform::Rect& cellsBounds() const { return m_cellsBounds; }

private:
    const void* m_stack = nullptr;
    size_t m_count = 0;
    std::vector<platform::Rect> m_rects;
    platform::Rect m_cellsBounds;
    std::unordered_map<int64_t, std::vector<uint32_t>> m_buckets;
};
