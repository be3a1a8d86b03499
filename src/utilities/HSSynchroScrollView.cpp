#include "utilities/HSSynchroScrollView.h"

#include "platform/foundation/NotificationCenter.h"
#include "utilities/SyncScroll.h"

using namespace platform;

HSSynchroScrollView::~HSSynchroScrollView() {
    stopSynchronizing();
}

void HSSynchroScrollView::setSynchronizedScrollView(std::shared_ptr<ScrollView> scrollView) {
    stopSynchronizing();
    m_synchronizedScrollView = std::move(scrollView);
    if (!m_synchronizedScrollView)
        return;
    ClipView& clip = m_synchronizedScrollView->contentView();
    clip.setPostsBoundsChangedNotifications(true);
    NotificationCenter::defaultCenter().addObserver(
        this, ViewBoundsDidChangeNotification, &clip,
        [this, &clip](const Notification&) { synchronizedViewContentBoundsDidChange(clip); });
}

void HSSynchroScrollView::stopSynchronizing() {
    if (!m_synchronizedScrollView)
        return;
    NotificationCenter::defaultCenter().removeObserver(this, ViewBoundsDidChangeNotification,
                                                       &m_synchronizedScrollView->contentView());
    m_synchronizedScrollView.reset();
}

void HSSynchroScrollView::synchronizedViewContentBoundsDidChange(ClipView& changed) {
    ClipView& clip = contentView();
    Point origin{clip.bounds().origin.x,
                 changed.documentVisibleRect().origin.y + scrollCorrection(clip) - scrollCorrection(changed)};
    if (origin == clip.bounds().origin)
        return;
    clip.scrollToPoint(origin);
    reflectScrolledClipView(clip);
}
