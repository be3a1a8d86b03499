#pragma once

#include "utilities/HSSynchroScrollView.h"

#include <memory>

namespace platform {
class ClipView;
}

// The chart's scroll view: follows the task outline's scroll view vertically and shows, above the chart's clip
// view, a clip view holding the chart's time-scale header, which scrolls sideways with the chart and never
// vertically. Its content view is a QXGanttClipView.
class QXGanttScrollView : public HSSynchroScrollView {
public:
    explicit QXGanttScrollView(platform::Rect frame = {});

    platform::ClipView* headerGanttClipView() const { return m_headerGanttClipView.get(); }
    platform::View* headerGanttView() const;
    bool isHeaderInstalled() const;

    void setDocumentView(std::shared_ptr<platform::View> view) override;
    void tile() override;
    void viewDidMoveToWindow() override;

private:
    void installHeaderIfNeeded();

    std::shared_ptr<platform::ClipView> m_headerGanttClipView;
    bool m_tiling = false;
};
