/*
 * Keeps the chart level with a second scroll view and makes room for the time-scale header above
 * the rows. A change of this content view's bounds is passed on by contentBoundsDidChange as a new
 * vertical position of the follower. The header comes from the chart itself, so it is installed
 * when a chart becomes the document view, and checked again on entering a window and on tiling.
 * tile then divides the content area between the header's clip view and the chart's.
 */
#include "gantt/QXGanttScrollView.h"

#include "gantt/QXGanttClipView.h"
#include "gantt/QXGanttHeaderView.h"
#include "gantt/QXGanttView.h"
#include "platform/foundation/NotificationCenter.h"
#include "utilities/SyncScroll.h"

using platform::Rect;

QXGanttScrollView::QXGanttScrollView(Rect frame) : HSSynchroScrollView(frame) {
    setContentView(std::make_shared<QXGanttClipView>());
}

QXGanttScrollView::~QXGanttScrollView() {
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

// The old observation is removed first, so setting a follower twice does not register twice, and
// null simply ends the following.
void QXGanttScrollView::setFollowingScrollView(std::shared_ptr<platform::ScrollView> scrollView) {
    auto& center = platform::NotificationCenter::defaultCenter();
    center.removeObserver(this, platform::ViewBoundsDidChangeNotification, &contentView());
    m_following = std::move(scrollView);
    if (!m_following)
        return;
    contentView().setPostsBoundsChangedNotifications(true);
    center.addObserver(this, platform::ViewBoundsDidChangeNotification, &contentView(),
                       [this](const platform::Notification&) { contentBoundsDidChange(); });
}

// The follower's rows stay level with the chart's: the same change of position the follower makes to follow
// this view, the other way round.
void QXGanttScrollView::contentBoundsDidChange() {
    if (!m_following)
        return;
    platform::ClipView& clip = m_following->contentView();
    // The follower keeps its own x. Its y is the chart's visible top, adjusted by the difference
    // between the two views' scroll corrections.
    const platform::Point origin{clip.bounds().origin.x, contentView().documentVisibleRect().origin.y +
                                                             scrollCorrection(clip) - scrollCorrection(contentView())};
    // The follower is itself followed by this view, so stopping at an equal position keeps the two
    // from answering each other endlessly.
    if (origin == clip.bounds().origin)
        return;
    clip.scrollToPoint(origin);
    m_following->reflectScrolledClipView(clip);
}

platform::View* QXGanttScrollView::headerGanttView() const {
    return m_headerGanttClipView ? m_headerGanttClipView->documentView() : nullptr;
}

bool QXGanttScrollView::isHeaderInstalled() const {
    auto* gantt = dynamic_cast<QXGanttView*>(documentView());
    return gantt && m_headerGanttClipView && headerGanttView() == gantt->headerView() &&
           m_headerGanttClipView->superview() == this;
}

void QXGanttScrollView::installHeaderIfNeeded() {
    auto* gantt = dynamic_cast<QXGanttView*>(documentView());
    if (!gantt || isHeaderInstalled())
        return;
    // This reference keeps the header alive while it is taken out of its former superview.
    auto header = std::static_pointer_cast<QXGanttHeaderView>(gantt->headerView()->shared_from_this());
    header->removeFromSuperview();
    // Created once; a later chart puts its header into the same clip view.
    if (!m_headerGanttClipView) {
        m_headerGanttClipView = std::make_shared<platform::ClipView>(Rect{{0, 0}, header->frame().size});
        addSubview(m_headerGanttClipView);
    }
    m_headerGanttClipView->setDocumentView(header);
}

void QXGanttScrollView::setDocumentView(std::shared_ptr<platform::View> view) {
    if (view.get() == documentView())
        return;
    HSSynchroScrollView::setDocumentView(view);
    if (dynamic_cast<QXGanttView*>(view.get())) {
        installHeaderIfNeeded();
        tile();
    }
}

void QXGanttScrollView::viewDidMoveToWindow() {
    HSSynchroScrollView::viewDidMoveToWindow();
    if (window())
        installHeaderIfNeeded();
}

// The header's clip view on top, as high as the header, and the chart's clip view under it in the rest of the
// content area.
void QXGanttScrollView::tile() {
    // Installing the header and setting frames can lead back here, and the flag ends such a nested
    // call at once.
    if (m_tiling)
        return;
    m_tiling = true;
    installHeaderIfNeeded();
    // The base class has to lay out first, because the full content frame it sets is what gets
    // divided below. With a content height of 400 and a header of 40, the rows begin 40 lower and
    // are 360 high; a header taller than the content leaves them height 0.
    HSSynchroScrollView::tile();
    if (m_headerGanttClipView && isHeaderInstalled()) {
        const Rect content = contentView().frame();
        const double height = headerGanttView()->frame().size.height;
        const Rect header{content.minX(), content.minY(), content.width(), height};
        if (m_headerGanttClipView->frame() != header)
            m_headerGanttClipView->setFrame(header);
        const Rect rows{content.minX(), content.minY() + height, content.width(),
                        std::max(0.0, content.height() - height)};
        if (contentView().frame() != rows)
            contentView().setFrame(rows);
    }
    m_tiling = false;
}
