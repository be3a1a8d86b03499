#pragma once

#include "platform/ui/ClipView.h"
#include "utilities/SyncScroll.h"

class QXGanttView;

// The clip view of the chart's scroll view: finds the chart among its subviews, shifts the position the task
// outline follows by the header's height, and makes the chart reload when it grows wider than the chart.
class QXGanttClipView : public platform::ClipView, public SyncScrollCorrecting {
public:
    using ClipView::ClipView;

    QXGanttView* ganttView() const;
    double scrollCorrection() const override;
    void setFrame(const platform::Rect& frame) override;
};
