/*
 * Holds the zoom state of a scroll view and turns commands, wheel, pinch and strip input into one
 * scale. Changes of scale run through setScaleFactor, which clamps to the limits, tells the
 * QXScaling document view and then refreshes the zoom strip. Zooming about a point or to a
 * rectangle wraps that call: it measures first, lets the document view react, and scrolls
 * afterwards. The clip view class places documents smaller than the visible area, and tile makes
 * room for the strip. Without a QXScaling document view, tile brings the scale back to 1.0.
 */
#include "views/QXScalingScrollView.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Event.h"
#include "platform/ui/UserInterfaceItem.h"
#include "views/QXScaling.h"
#include "views/QXZoomViewController.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

// The scroll view as the zoom strip's delegate.
class QXScalingScrollView::StripDelegate : public QXZoomViewControllerDelegate {
public:
    explicit StripDelegate(QXScalingScrollView& view) : m_view(view) {}
    void zoomViewControllerValueDidChange(QXZoomViewController& controller) override {
        // Values that match the current scale are dropped, so an echo of it changes nothing. The
        // 1e-9 absorbs rounding: 0.55 * 100 gives 55.00000000000001, which ceil alone would turn
        // into 56.
        if (std::ceil(m_view.scaleFactor() * 100 - 1e-9) != controller.zoomValue())
            m_view.setScaleFactor(controller.zoomValue() / 100, true);
    }
    void scaleToFit() override { m_view.scaleToFit(); }
    void zoomIn() override { m_view.zoomIn(); }
    void zoomOut() override { m_view.zoomOut(); }

private:
    QXScalingScrollView& m_view;
};

namespace {

// The scale as whole percent, truncated; the tolerance keeps 0.29 at 29.
int64_t percent(double scale) {
    return int64_t(std::floor(scale * 100 + 1e-7));
}

} // namespace

platform::Point QXCenteredClipView::constrainScrollPoint(platform::Point proposed) const {
    const View* document = documentView();
    if (!document)
        return ClipView::constrainScrollPoint(proposed);
    const platform::Rect d = document->frame();
    const platform::Size c = bounds().size;
    const platform::Point constrained = ClipView::constrainScrollPoint(proposed);
    // A narrower (or lower) document sits in the middle, on whole points; a larger one scrolls within its edges as
    // the scroll view's wheel handling expects (it keeps the fractions itself).
    auto axis = [](double origin, double gap, double scrolled) {
        // A gap below zero is spare room in the clip view. A document 300 wide at 0 in a clip 501
        // wide has a gap of -201; half of it, -100.5, is floored to -101, so the document starts
        // 101 points in from the clip's edge.
        return gap < 0 ? std::floor(origin + gap / 2) : scrolled;
    };
    return {axis(d.minX(), d.width() - c.width, constrained.x), axis(d.minY(), d.height() - c.height, constrained.y)};
}

void QXCenteredClipView::centerDocumentView() {
    const View* document = documentView();
    if (!document)
        return;
    const platform::Rect d = document->frame();
    const platform::Size c = bounds().size;
    // Half the size difference brings the two middles together: a document 1000 wide in a clip 600
    // wide scrolls 200 past the document's edge, and a smaller document gets a negative offset.
    scrollToPoint({d.minX() + std::round((d.width() - c.width) / 2), d.minY() + std::round((d.height() - c.height) / 2)});
    if (auto* scroll = dynamic_cast<platform::ScrollView*>(superview()))
        scroll->tile();
}

QXScalingScrollView::QXScalingScrollView(platform::Rect frame) : ScrollView(frame) {
    setContentView(std::make_shared<QXCenteredClipView>(contentView().frame()));
    setHasHorizontalScroller(true);
    setHasVerticalScroller(true);
    m_zoomViewController = std::make_shared<QXZoomViewController>();
    // The limits go in before the delegate is set, so setting them cannot call back into this view
    // while it is still being built.
    m_zoomViewController->setMaxZoomValue(m_maxMagnification * 100);
    m_zoomViewController->setMinZoomValue(m_minMagnification * 100);
    m_stripDelegate = std::make_unique<StripDelegate>(*this);
    m_zoomViewController->setDelegate(m_stripDelegate.get());
    auto on = [this](const char* action, std::function<void()> handler) {
        setActionHandler(action, [handler = std::move(handler)](auto*) { handler(); });
    };
    on("zoomIn:", [this] { zoomIn(); });
    on("zoomOut:", [this] { zoomOut(); });
    on("scaleToFit:", [this] { scaleToFit(); });
    on("fitToScreen:", [this] { scaleToFit(); });
    on("actualSize:", [this] { actualSize(); });
    on("center:", [this] { center(); });
    tile();
}

QXScalingScrollView::~QXScalingScrollView() {
    // The controller is shared and may outlive this view, while the delegate refers to this view
    // and is destroyed with it; clearing the pointer prevents a call through a dead delegate.
    if (m_zoomViewController)
        m_zoomViewController->setDelegate(nullptr);
}

void QXScalingScrollView::setDocumentView(std::shared_ptr<platform::View> view) {
    ScrollView::setDocumentView(view);
    // Null when the new view is null or does not adopt QXScaling; the zoom code tests this pointer
    // to tell whether there is anything to scale.
    m_scalingView = dynamic_cast<QXScaling*>(view.get());
    if (m_scalingView) {
        // The limits come first because setScaleFactor clamps to them: a view whose largest factor
        // is 0.5 starts at 0.5 and not at 1.0.
        setMagnificationLimits(m_scalingView->scalingMinFactor(), m_scalingView->scalingMaxFactor());
        setScaleFactor(1.0, false);
    }
    tile();
}

// Null when there is no document view or it is not a QXDocumentView.
QXLayoutContext* QXScalingScrollView::layoutContext() const {
    auto* view = dynamic_cast<QXDocumentView*>(documentView());
    return view ? view->layoutContext() : nullptr;
}

void QXScalingScrollView::detachFromController() {
    if (auto* view = dynamic_cast<QXDocumentView*>(documentView()))
        view->detachFromController();
}

// The minimum must not exceed the maximum, since std::clamp in setScaleFactor is undefined
// otherwise. The current scale stays as it is until the next setScaleFactor call.
void QXScalingScrollView::setMagnificationLimits(double minimum, double maximum) {
    m_minMagnification = minimum;
    m_maxMagnification = maximum;
    m_zoomViewController->setMinZoomValue(minimum * 100);
    m_zoomViewController->setMaxZoomValue(maximum * 100);
}

void QXScalingScrollView::setScaleFactor(double scale, bool /*animated*/) {
    // Written as a negated comparison so that NaN is rejected along with zero and negative scales.
    if (!(scale > 0))
        return;
    scale = std::clamp(scale, m_minMagnification, m_maxMagnification);
    if (scale != m_scale) {
        // Stored before the document view is told, so that it reads the new factor when it asks
        // for it.
        m_scale = scale;
        if (m_scalingView)
            m_scalingView->reflectScalingFactor();
    }
    // Runs even when the scale did not change, so a strip value that was clamped away goes back to
    // the real one.
    updateZoomControl();
}

void QXScalingScrollView::setScaleFactorCenteredAtPoint(double scale, platform::Point point, bool animated) {
    // The visible area and what the point shows must be read before setScaleFactor, because the
    // document view may change its size and mapping in that call.
    const platform::Rect before = documentVisibleRect();
    const auto unscaled = m_scalingView ? m_scalingView->unscaledPointForPoint(point) : std::nullopt;
    const double old = m_scale;
    setScaleFactor(scale, animated);
    // At a limit the clamped scale can equal the old one; then nothing moved and nothing needs
    // scrolling.
    if (m_scale == old || before.isEmpty())
        return;
    // The point keeps its place in the visible area: where what it showed lies now, less that place. Without the
    // view's own terms: the view keeps the middle of the visible area, and what showed at the point moved away from
    // the middle in proportion to the zoom.
    const platform::Point origin = contentView().bounds().origin;
    platform::Point target;
    if (unscaled) {
        const platform::Point moved = m_scalingView->pointForUnscaledPoint(*unscaled);
        // With the visible area starting at 100 and the point at 150, its place is 50 in; if its
        // content now lies at 300, the area must start at 250.
        target = {moved.x - (point.x - before.minX()), moved.y - (point.y - before.minY())};
    } else {
        const double k = m_scale / old - 1;
        // A point 100 right of the middle lies 150 from it after zooming from 1.0 to 1.5, so k =
        // 0.5 scrolls 50 further right and puts it back.
        target = {origin.x + (point.x - before.midX()) * k, origin.y + (point.y - before.midY()) * k};
    }
    // During a pinch, what whole-pixel scrolling left over goes into the next step, so the map does not drift.
    const platform::Point rest = m_animating ? m_zoomRest : platform::Point{};
    const platform::Point wanted{target.x + rest.x, target.y + rest.y};
    contentView().scrollToPoint(wanted);
    const platform::Point now = contentView().bounds().origin;
    // If 250.4 was wanted and the clip view stopped at 250, the 0.4 is kept for the next pinch
    // step.
    m_zoomRest = {wanted.x - now.x, wanted.y - now.y};
}

void QXScalingScrollView::center() {
    auto* clip = dynamic_cast<QXCenteredClipView*>(&contentView());
    if (!clip)
        return;
    // The centring runs later from the run loop, when the clip view may be gone. The weak pointer
    // detects that without keeping the view alive.
    std::weak_ptr<platform::View> alive = std::static_pointer_cast<platform::View>(clip->shared_from_this());
    platform::RunLoop::main().performAfterDelay(this, [alive, clip] {
        if (alive.lock())
            clip->centerDocumentView();
    }, 0);
}

void QXScalingScrollView::scaleToRect(const platform::Rect& rect, bool animated) {
    if (!m_scalingView || rect.width() <= 0 || rect.height() <= 0)
        return;
    const platform::Rect visible = documentVisibleRect();
    if (visible.width() <= 0 || visible.height() <= 0)
        return;
    // The rectangle's middle, as a fraction of the document view, stays in the middle of the visible area.
    auto* document = documentView();
    const platform::Rect before = document->bounds();
    // Fractions survive the zoom where coordinates do not. The lower bound of 1.0 avoids dividing
    // by zero in an empty document view.
    const double fx = (rect.midX() - before.minX()) / std::max(1.0, before.width());
    const double fy = (rect.midY() - before.minY()) / std::max(1.0, before.height());
    // The smaller ratio lets the whole rectangle fit: 200 × 100 in a visible 800 × 600 gives
    // min(4, 6) = 4, so a scale of 0.5 becomes 2.0 if the limits allow it.
    const double q = std::min(visible.width() / rect.width(), visible.height() / rect.height());
    setScaleFactor(m_scale * q, animated);
    const platform::Rect after = document->bounds();
    const platform::Rect now = documentVisibleRect();
    // The sizes are read again because the clamp may have cut the zoom short. With fx = 0.25, a
    // document now 4000 wide and 800 visible, the left edge goes to 1000 - 400 = 600.
    contentView().scrollToPoint({after.minX() + fx * after.width() - now.width() / 2,
                                 after.minY() + fy * after.height() - now.height() / 2});
}

void QXScalingScrollView::zoomIn() {
    stepZoom(+10);
}

void QXScalingScrollView::zoomOut() {
    stepZoom(-10);
}

// Ten percent up or down from the truncated percentage, stopping at the first point of the 10 % grid (from the
// smallest scale) passed on the way; nothing beyond the limits.
std::optional<int64_t> QXScalingScrollView::steppedPercent(int64_t step) const {
    const int64_t c = percent(m_scale);
    int64_t n = c + step;
    const auto M = int64_t(std::llround(m_maxMagnification * 100));
    const auto m = int64_t(std::llround(m_minMagnification * 100));
    // A step that would cross a limit is refused whole and not shortened: from 395 with a maximum
    // of 400, +10 gives none.
    if (n > M || n < m)
        return std::nullopt;
    const int64_t low = std::min(c, n), high = std::max(c, n);
    for (int64_t g = m; g < M; g += 10) {
        // Both comparisons are strict, so a start already on the grid takes the full step. With a
        // minimum of 10, 45 goes up to 50 and down to 40, while 50 goes up to 60. The span is 10
        // wide, so at most one grid point lies inside.
        if (low < g && g < high) {
            n = g;
            break;
        }
    }
    return n;
}

void QXScalingScrollView::stepZoom(int64_t step) {
    if (auto n = steppedPercent(step))
        setScaleFactor(double(*n) / 100, true);
}

void QXScalingScrollView::scaleToFit() {
    if (!m_scalingView) {
        setScaleFactor(1.0, true);
        return;
    }
    const platform::Rect r = m_scalingView->scalingContentsRect();
    const platform::Rect v = documentVisibleRect();
    // Empty contents or an empty visible area leave the scale alone and would otherwise make the
    // ratios meaningless.
    if (r.width() <= 0 || r.height() <= 0 || v.width() <= 0 || v.height() <= 0)
        return;
    const double q = std::min(r.width() / v.width(), r.height() / v.height());
    if (q < 0.96 || q > 1.0)
        scaleToRect(r, true);
}

void QXScalingScrollView::scaleToFitIfBigAnimated(bool animated) {
    if (!m_scalingView) {
        setScaleFactor(1.0, animated);
        return;
    }
    const platform::Rect r = m_scalingView->scalingContentsRect();
    const platform::Rect v = documentVisibleRect();
    // Contents and visible area are both in document-view coordinates, so one ratio above 1 means
    // something sticks out. Contents 1600 × 300 in 800 × 600 give 2, and scaleToRect halves the
    // scale. An empty visible area falls through to 1.0.
    if (v.width() > 0 && v.height() > 0 && (r.width() / v.width() > 1 || r.height() / v.height() > 1))
        scaleToRect(r, animated);
    else
        setScaleFactor(1.0, animated);
}

bool QXScalingScrollView::canZoomIn() const {
    // Asks the document view for its limit directly, so the answer is false while there is no
    // scaling view.
    return m_scalingView && m_scale < m_scalingView->scalingMaxFactor();
}

bool QXScalingScrollView::canZoomOut() const {
    return m_scalingView && m_scale > m_scalingView->scalingMinFactor();
}

void QXScalingScrollView::setZoomText(const std::string& text) {
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // No number at the start of the text means nothing to apply. Text after the number is ignored:
    // "74.2 %" reads as 74.2 and becomes 75 percent, or 0.75.
    if (end == text.c_str())
        return;
    const double v = std::ceil(value) / 100;
    if (v >= m_minMagnification && v <= m_maxMagnification)
        setScaleFactor(v, true);
}

void QXScalingScrollView::setHiddenZoomControl(bool hidden) {
    if (hidden == m_hiddenZoomControl)
        return;
    m_hiddenZoomControl = hidden;
    updateZoomControl();
    tile();
}

void QXScalingScrollView::updateZoomControl() {
    // Skipped during a pinch, whose end in magnifyWithEvent calls this again. The strip gets the
    // truncated percentage, so 1.269 shows as 126.
    if (m_zoomViewController && !m_animating)
        m_zoomViewController->setZoomValue(double(percent(m_scale)));
}

void QXScalingScrollView::tile() {
    ScrollView::tile();
    // The constructor creates the controller after replacing the clip view, so a tile call before
    // that point ends with the base layout.
    if (!m_zoomViewController)
        return;
    if (!hasHorizontalScroller() || !m_scalingView) {
        // Without a horizontal scroller or a scaling view the scale is held at 1.0; the test
        // spares the call when it is there already.
        if (m_scale != 1.0)
            setScaleFactor(1.0, false);
    }
    const auto& strip = m_zoomViewController->view();
    if (m_hiddenZoomControl) {
        strip->removeFromSuperview();
        return;
    }
    // The strip lies along the bottom edge; the clip view (and the scrollers drawn beside it) give it room.
    const double z = QXZoomViewController::height();
    platform::Rect clip = contentView().frame();
    const platform::Rect b = bounds();
    // Has to follow the base layout above, whose clip frame it shortens. The lower bound keeps the
    // height from going negative in a view lower than the strip.
    clip.size.height = std::max(0.0, clip.height() - z);
    contentView().setFrame(clip);
    strip->setFrame({b.minX(), b.maxY() - z, clip.width(), z});
    // Layout runs repeatedly, so the strip is added just when it is not already a subview here,
    // such as after it was hidden.
    if (strip->superview() != this)
        addSubview(strip);
}

void QXScalingScrollView::reflectScrolledClipView(platform::ClipView& clip) {
    // Only the scrollers change; the clip view redraws what it shows itself.
    const platform::Rect c = contentView().frame();
    // The two rectangles are the bands right of and below the clip view, each one scroller wide.
    setNeedsDisplayInRect({c.maxX(), c.minY(), scrollerWidth(), c.height()});
    setNeedsDisplayInRect({c.minX(), c.maxY(), c.width(), scrollerWidth()});
    (void)clip;
    platform::NotificationCenter::defaultCenter().post(QXScalingScrollViewReflectScrolledClipViewNotification, this);
}

void QXScalingScrollView::scrollWheel(const platform::Event& event) {
    const uint64_t flags = event.modifierFlags();
    // Option is tested first and so wins over the command key. Both branches return without the
    // base class, so a zooming wheel does not scroll as well.
    if (flags & platform::AlternateKeyMask) {
        if (event.deltaY() > 0)
            zoomIn();
        else if (event.deltaY() < 0)
            zoomOut();
        return;
    }
    if ((flags & platform::CommandKeyMask) && m_scalingView) {
        auto* document = documentView();
        // A scaling view implies a document view, so the pointer needs no test. The event's window
        // position becomes a document-view point, as zooming about a point expects.
        const platform::Point at = document->convertPointFromView(event.locationInWindow(), nullptr);
        if (event.hasPreciseScrollingDeltas()) {
            // Whole percent, at least one in the delta's direction: the zoom strip keeps whole percent.
            const double wanted = m_scale * std::exp(event.deltaY() / 200) * 100;
            const int64_t c = percent(m_scale);
            // The exponential makes equal deltas multiply the scale equally. From 1.0, a delta of
            // 20 gives about 110.5 and rounds up to 111, while -20 gives about 90.5 and rounds
            // down to 90. Rounding away from the current value keeps small deltas from being lost.
            if (event.deltaY() > 0)
                setScaleFactorCenteredAtPoint(double(std::max<int64_t>(c + 1, int64_t(std::ceil(wanted)))) / 100, at, false);
            else if (event.deltaY() < 0)
                setScaleFactorCenteredAtPoint(double(std::min<int64_t>(c - 1, int64_t(std::floor(wanted)))) / 100, at, false);
        } else if (auto n = steppedPercent(event.deltaY() > 0 ? 10 : -10); n && event.deltaY() != 0) {
            setScaleFactorCenteredAtPoint(double(*n) / 100, at, true);
        }
        return;
    }
    ScrollView::scrollWheel(event);
}

void QXScalingScrollView::magnifyWithEvent(const platform::Event& event) {
    if (!m_scalingView)
        return;
    switch (event.phase()) {
    case platform::EventPhase::Began:
        // While this is set, the strip is left alone and the scroll remainder is carried between
        // steps; the remainder of an earlier gesture is cleared first.
        m_animating = true;
        m_zoomRest = {};
        break;
    case platform::EventPhase::Ended:
    case platform::EventPhase::Cancelled:
        // Must be cleared before updateZoomControl, which does nothing while it is set.
        m_animating = false;
        updateZoomControl();
        return;
    default:
        break;
    }
    if (event.magnification() == 0)
        return;
    auto* document = documentView();
    // The magnification is a relative change: 0.05 at a scale of 1.2 gives 1.26. A value of -1 or
    // less gives no positive scale, which setScaleFactor ignores.
    setScaleFactorCenteredAtPoint(m_scale * (1 + event.magnification()),
                                  document->convertPointFromView(event.locationInWindow(), nullptr), false);
}

bool QXScalingScrollView::validateUserInterfaceItem(const platform::UserInterfaceItem& item) {
    const std::string& action = item.action();
    if (action == "zoomIn:")
        return canZoomIn();
    if (action == "zoomOut:")
        return canZoomOut();
    if (action == "scaleToFit:" || action == "fitToScreen:" || action == "actualSize:")
        return m_scalingView != nullptr;
    return ScrollView::validateUserInterfaceItem(item);
}
