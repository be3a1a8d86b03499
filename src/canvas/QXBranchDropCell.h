#pragma once

#include "canvas/QXLayoutCell.h"
#include "platform/graphics/BezierPath.h"

#include <cstdint>

// The drop zones over one branch's body while content is dragged onto it, with the zone under the pointer
// highlighted. Zones: 1 picture above the title, 2 picture left of it, 3 picture right of it, 4 a floating
// object, 5 an attachment; 0 none.
class QXBranchDropCell : public QXLayoutCell {
public:
    using QXLayoutCell::QXLayoutCell;

    // A zone's rectangle within a frame; empty for zones other than 1 to 5.
    static platform::Rect frameForDropZone(const platform::Rect& frame, int32_t zone);
    void layout() override;
    // The outline of every zone.
    platform::BezierPath constructStrokePath();
    void draw() override;
    int32_t highlightedDropZone() const { return m_highlightedDropZone; }
    void setHighlightedDropZone(int32_t zone) { m_highlightedDropZone = zone; }
    // The first zone containing a point of the cell's space becomes the highlighted one and is returned; 0, and
    // the highlight kept, for a point in none.
    int32_t highlightDropZoneAtPoint(platform::Point point);

private:
    int32_t m_highlightedDropZone = 0;
};
