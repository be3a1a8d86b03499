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
    ~QXGanttScrollView() override;

    platform::ClipView* headerGanttClipView() const { return m_headerGanttClipView.get(); }
    platform::View* headerGanttView() const;
    bool isHeaderInstalled() const;

    // The scroll view that follows this one vertically (the task outline's, which this one follows in turn).
    void setFollowingScrollView(std::shared_ptr<platform::ScrollView> scrollView);
    const std::shared_ptr<platform::ScrollView>& followingScrollView() const { return m_following; }

    void setDocumentView(std::shared_ptr<platform::View> view) override;
    void tile() override;
    void viewDidMoveToWindow() override;

private:
    void installHeaderIfNeeded();

    void contentBoundsDidChange();

    std::shared_ptr<platform::ClipView> m_headerGanttClipView;
    std::shared_ptr<platform::ScrollView> m_following;
    bool m_tiling = false;
};
