#include "platform/ui/ClipView.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/BezierPath.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/SystemColors.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// Whether a scroll may move the window's pixels: not when the clip view is hidden or scaled, or when a view lies
// over it (it would move with the content).
bool canCopyOnScroll(const ClipView& clip) {
    if (!clip.window() || !clip.copiesOnScroll() || !clip.superview() || clip.isHiddenOrHasHiddenAncestor())
        return false;
    const Size unit = clip.convertSizeToView({1, 1}, nullptr);
    if (std::abs(std::abs(unit.width) - 1) > 1e-9 || std::abs(std::abs(unit.height) - 1) > 1e-9)
        return false;
    const Rect inWindow = clip.convertRectToView(clip.visibleRect(), nullptr);
    for (const View* view = &clip; view->superview(); view = view->superview()) {
        const View* parent = view->superview();
        const auto& siblings = parent->subviews();
        auto self = std::find_if(siblings.begin(), siblings.end(), [&](const auto& v) { return v.get() == view; });
        for (auto it = self == siblings.end() ? self : self + 1; it != siblings.end(); ++it)
            if (!(*it)->isHidden() && parent->convertRectToView((*it)->frame(), nullptr).intersects(inWindow))
                return false;
    }
    return true;
}

} // namespace

ClipView::ClipView(Rect frame) : View(frame) {
    setAutoresizesSubviews(false);
}

ClipView::~ClipView() {
    // The document view may outlive this view, and its address be reused by another.
    NotificationCenter::defaultCenter().removeObserver(this);
}

void ClipView::setDocumentView(std::shared_ptr<View> view) {
    if (m_documentView) {
        NotificationCenter::defaultCenter().removeObserver(this);
        m_documentView->removeFromSuperview();
    }
    m_documentView = std::move(view);
    if (!m_documentView)
        return;
    addSubview(m_documentView);
    m_documentView->setPostsFrameChangedNotifications(true);
    NotificationCenter::defaultCenter().addObserver(this, ViewFrameDidChangeNotification, m_documentView.get(),
                                                    [this](const Notification&) { documentFrameDidChange(); });
    Rect doc = documentRect();
    setBoundsOrigin({doc.minX(), isFlipped() ? doc.minY() : doc.maxY() - bounds().height()});
    documentFrameDidChange();
}

Rect ClipView::documentRect() const {
    if (!m_documentView)
        return bounds();
    return m_documentView->frame().united({m_documentView->frame().origin, bounds().size});
}

Rect ClipView::documentVisibleRect() const {
    if (!m_documentView)
        return {};
    return convertRectToView(bounds(), m_documentView.get()).intersection(m_documentView->bounds());
}

Point ClipView::constrainScrollPoint(Point proposed) const {
    Rect doc = documentRect();
    Size size = bounds().size;
    return {std::clamp(proposed.x, doc.minX(), std::max(doc.minX(), doc.maxX() - size.width)),
            std::clamp(proposed.y, doc.minY(), std::max(doc.minY(), doc.maxY() - size.height))};
}

void ClipView::scrollToPoint(Point point) {
    Point origin = constrainScrollPoint(point);
    if (origin == bounds().origin)
        return;
    Window* w = canCopyOnScroll(*this) ? window() : nullptr;
    std::vector<Rect> pending = w ? w->dirtyRects() : std::vector<Rect>{};
    const Rect inWindow = w ? convertRectToView(visibleRect(), nullptr) : Rect{};
    // Where nothing shown was painted since the window last showed (a window not shown yet, a view marked whole),
    // there are no pixels worth moving.
    if (w && std::any_of(pending.begin(), pending.end(), [&](const Rect& r) { return r.contains(inWindow); }))
        w = nullptr;
    if (w) {
        // Where the new origin shows now to where the old one shows: signed, whatever the flipping (a converted
        // size is a bounding box and loses the direction).
        const Point from = convertPointToView(origin, nullptr), to = convertPointToView(bounds().origin, nullptr);
        // The bounds change marks the whole view; moving the pixels then leaves marked only what comes into view
        // (and what was marked before, where it moved to). Observers hear of the change last, so that what they
        // mark is painted.
        const bool posts = postsBoundsChangedNotifications();
        setPostsBoundsChangedNotifications(false);
        setBoundsOrigin(origin);
        setPostsBoundsChangedNotifications(posts);
        w->scrollRect(inWindow, {to.x - from.x, to.y - from.y}, pending);
        if (posts)
            NotificationCenter::defaultCenter().post(ViewBoundsDidChangeNotification, this);
    } else {
        setBoundsOrigin(origin);
    }
    if (auto* scroll = dynamic_cast<ScrollView*>(superview()))
        scroll->reflectScrolledClipView(*this);
}

bool ClipView::scrollRectToVisibleInDocument(const Rect& rect) {
    Rect visible = bounds();
    Point origin = visible.origin;
    if (rect.width() > visible.width() || rect.minX() < visible.minX())
        origin.x = rect.minX();
    else if (rect.maxX() > visible.maxX())
        origin.x = rect.maxX() - visible.width();
    if (rect.height() > visible.height())
        origin.y = isFlipped() ? rect.minY() : rect.maxY() - visible.height();
    else if (rect.minY() < visible.minY())
        origin.y = rect.minY();
    else if (rect.maxY() > visible.maxY())
        origin.y = rect.maxY() - visible.height();
    Point before = bounds().origin;
    scrollToPoint(origin);
    return bounds().origin != before;
}

void ClipView::drawRect(const Rect& dirtyRect) {
    if (!m_drawsBackground)
        return;
    backgroundColor().setFill();
    BezierPath::fillRect(dirtyRect);
}

Color ClipView::backgroundColor() const {
    return m_backgroundColor.value_or(systemColor::controlBackground());
}

void ClipView::setFrame(const Rect& frame) {
    View::setFrame(frame);
    documentFrameDidChange();
}

void ClipView::documentFrameDidChange() {
    Point origin = constrainScrollPoint(bounds().origin);
    if (origin != bounds().origin)
        setBoundsOrigin(origin);
    if (auto* scroll = dynamic_cast<ScrollView*>(superview()))
        scroll->reflectScrolledClipView(*this);
}

} // namespace platform
