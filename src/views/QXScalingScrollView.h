#pragma once

#include "platform/ui/ScrollView.h"
#include "views/QXDocumentView.h"

#include <memory>
#include <optional>

class QXScaling;
class QXZoomViewController;

// Posted with the scroll view as object whenever its clip view scrolled.
inline constexpr const char QXScalingScrollViewReflectScrolledClipViewNotification[] =
    "QXScrollViewReflectScrolledClipView";

// A scroll view that zooms its document view: the scale factor (1.0 = 100 %) is handed to a document view that
// adopts QXScaling, which draws at that scale itself, so text stays sharp at every zoom. Zooming steps on a
// 10 % grid, fits the map to the window, follows Option with the scroll wheel, and shows a zoom strip under
// the horizontal scroller. It is also the window's document view of its layout (QXDocumentView).
// A clip view that keeps a document view smaller than itself centred.
class QXCenteredClipView : public platform::ClipView {
public:
    using ClipView::ClipView;
    platform::Point constrainScrollPoint(platform::Point proposed) const override;
    // Scrolls the middle of the document view to the middle of the clip view.
    void centerDocumentView();
};

class QXScalingScrollView : public platform::ScrollView, public QXDocumentView {
public:
    explicit QXScalingScrollView(platform::Rect frame = {});
    ~QXScalingScrollView() override;

    void setDocumentView(std::shared_ptr<platform::View> view) override;
    QXScaling* scalingView() const { return m_scalingView; }

    // QXDocumentView, forwarded to the document view for the context.
    QXLayoutContext* layoutContext() const override;
    void detachFromController() override;

    double scaleFactor() const override { return m_scale; }
    void setScaleFactor(double scale) override { setScaleFactor(scale, true); }
    void setScaleFactor(double scale, bool animated);
    // Zooms keeping the document-view point where it shows in the visible area (a pinch or Ctrl+wheel under
    // the pointer).
    void setScaleFactorCenteredAtPoint(double scale, platform::Point point, bool animated = true);
    // Centres the document view after a zero delay when the clip view is a QXCenteredClipView.
    void center();
    double maxMagnification() const { return m_maxMagnification; }
    double minMagnification() const { return m_minMagnification; }
    void setMagnificationLimits(double minimum, double maximum);
    // Zooms so that the rectangle (document-view coordinates) fills the visible area, centred.
    void scaleToRect(const platform::Rect& rect, bool animated = true);
    void zoomIn() override;
    void zoomOut() override;
    // Fits the scaling contents unless they already fill 96 to 100 % of the view.
    void scaleToFit() override;
    void fitToScreen() override { scaleToFit(); }
    void scaleToFitIfBig() override { scaleToFitIfBigAnimated(false); }
    void scaleToFitIfBigAnimated(bool animated);
    void actualSize() override { setScaleFactor(1.0, true); }
    // Whether the zoom commands would change anything (menu validation).
    bool canZoomIn() const;
    bool canZoomOut() const;
    // The zoom value typed as text (percent, rounded up); ignored outside the limits.
    void setZoomText(const std::string& text);

    bool isHiddenZoomControl() const { return m_hiddenZoomControl; }
    void setHiddenZoomControl(bool hidden);
    QXZoomViewController* zoomViewController() const { return m_zoomViewController.get(); }
    void updateZoomControl();

    void tile() override;
    void reflectScrolledClipView(platform::ClipView& clip) override;
    // With Option, a step of the 10 % grid up or down; with Ctrl (the command key), a step about the pointer (a
    // touchpad's fine deltas zoom in proportion).
    void scrollWheel(const platform::Event& event) override;
    // A pinch: the scale follows the gesture about its centre; the zoom control follows at its end.
    void magnifyWithEvent(const platform::Event& event) override;
    bool isAnimating() const { return m_animating; }
    bool validateUserInterfaceItem(const platform::UserInterfaceItem& item) override;

private:
    class StripDelegate;
    void stepZoom(int64_t step);
    // The next percentage of the 10 % grid in the step's direction; none beyond the limits.
    std::optional<int64_t> steppedPercent(int64_t step) const;
    QXScaling* m_scalingView = nullptr;
    double m_scale = 1.0;
    double m_maxMagnification = 4.0, m_minMagnification = 0.1;
    bool m_hiddenZoomControl = false;
    bool m_animating = false;
    platform::Point m_zoomRest;
    std::shared_ptr<QXZoomViewController> m_zoomViewController;
    std::unique_ptr<StripDelegate> m_stripDelegate;
};
