#pragma once

#include "platform/ui/View.h"

class QXGanttView;

// The time-scale strip above the chart's rows: the chart's tier holder draws the two tiers in it. Not flipped.
class QXGanttHeaderView : public platform::View {
public:
    explicit QXGanttHeaderView(platform::Rect frame = {}) : View(frame) {}

    QXGanttView* ganttView() const { return m_ganttView; }
    void setGanttView(QXGanttView* view) { m_ganttView = view; }
    bool neededForPrinting() const;

    bool isFlipped() const override { return m_flipped; }
    void setHeaderFlipped(bool flipped) { m_flipped = flipped; }
    void drawRect(const platform::Rect& dirtyRect) override;
    // A right click opens the chart's time-scale popover under the header.
    void rightMouseDown(const platform::Event& event) override;
    void viewDidMoveToSuperview() override;

private:
    QXGanttView* m_ganttView = nullptr;
    bool m_flipped = false;
};
