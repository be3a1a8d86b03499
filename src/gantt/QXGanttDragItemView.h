#pragma once

#include "platform/ui/View.h"

// The overlay the Gantt drag tool moves over the chart while the mouse is dragged: a dashed link line, the
// outline of the moved or stretched item, or the deadline mark. Its coordinates are its own (flipped, like the
// chart).
class QXGanttDragItemView : public platform::View {
public:
    enum Type { None = 0, Link = 1, Frame = 2, Deadline = 3 };

    explicit QXGanttDragItemView(platform::Rect frame = {}) : View(frame) {}

    void setLinkPoint1Point2(platform::Point p1, platform::Point p2);
    void setObjectFrame(const platform::Rect& frame);
    int type() const { return m_type; }
    void setType(int type) { m_type = type; }
    platform::Point linkPoint1() const { return m_linkPoint1; }
    platform::Point linkPoint2() const { return m_linkPoint2; }
    const platform::Rect& itemFrame() const { return m_itemFrame; }

    bool isFlipped() const override { return true; }
    void drawRect(const platform::Rect& dirtyRect) override;
    // The overlay never takes the mouse.
    platform::View* hitTest(platform::Point) override { return nullptr; }

private:
    platform::Point m_linkPoint1;
    platform::Point m_linkPoint2;
    platform::Rect m_itemFrame;
    int m_type = None;
};
