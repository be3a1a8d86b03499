#include "platform/ui/ClipView.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/BezierPath.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Window.h"

#include <algorithm>

namespace platform {

ClipView::ClipView(Rect frame) : View(frame) {
    setAutoresizesSubviews(false);
    // Off until the moved pixels match a full repaint in every case.
    m_copiesOnScroll = false;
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
    // What the window shows already moves on the bitmap; only what comes into view is painted. Not when a sibling
    // lies over the clip view (it would move with the content) or the clip view is scaled or hidden.
    Window* w = window();
    bool copy = w && m_copiesOnScroll && !isHiddenOrHasHiddenAncestor() && superview();
    if (copy) {
        const Size unit = convertSizeToView({1, 1}, nullptr);
        copy = std::abs(std::abs(unit.width) - 1) < 1e-9 && std::abs(std::abs(unit.height) - 1) < 1e-9;
        const auto& siblings = superview()->subviews();
        auto self = std::find_if(siblings.begin(), siblings.end(), [&](const auto& v) { return v.get() == this; });
        for (auto it = self == siblings.end() ? self : self + 1; copy && it != siblings.end(); ++it)
            copy = (*it)->isHidden() || !(*it)->frame().intersects(frame());
    }
    std::vector<Rect> pending;
    Rect inWindow;
    Size delta;
    if (copy) {
        pending = w->dirtyRects();
        inWindow = convertRectToView(visibleRect(), nullptr);
        // Where the new origin shows now to where the old one shows: signed, whatever the flipping (a converted
        // size is a bounding box and loses the direction).
        const Point from = convertPointToView(origin, nullptr), to = convertPointToView(bounds().origin, nullptr);
        delta = {to.x - from.x, to.y - from.y};
    }
    // The pixels move first: what the new bounds invalidate is then painted in its new place rather than taken
    // for something the move carried.
    if (copy)
        w->scrollRect(inWindow, delta, pending);
    setBoundsOrigin(origin);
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
    m_backgroundColor.setFill();
    BezierPath::fillRect(dirtyRect);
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
