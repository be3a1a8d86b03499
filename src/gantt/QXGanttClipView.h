#pragma once

#include "platform/ui/ClipView.h"

class QXGanttView;

// The clip view of the chart's scroll view: finds the chart among its subviews and makes the chart reload when
// it grows wider than the chart. The header has a clip view of its own above this one, as the task outline's
// header stands above its rows, so the two follow each other's positions unchanged and their rows stay level.
class QXGanttClipView : public platform::ClipView {
public:
    using ClipView::ClipView;

    QXGanttView* ganttView() const;
    void setFrame(const platform::Rect& frame) override;
};
