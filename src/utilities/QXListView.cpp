#include "utilities/QXListView.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "utilities/HSAdditions.h"

using namespace platform;

QXListView::~QXListView() {
    NotificationCenter::defaultCenter().removeObserver(this);
    RunLoop::main().cancelPreviousPerformRequests(this);
}

void QXListView::tile() {
    m_needsTile = true;
    m_tiling = true;
    double y = 0, width = 0;
    for (const auto& subview : subviews()) {
        subview->setFrameOrigin({0, y});
        y += subview->frame().height();
        width = std::max(width, subview->frame().width());
    }
    for (const auto& subview : subviews())
        if (subview->autoresizingMask() & View::WidthSizable)
            subview->setFrameSize({width, subview->frame().height()});
    setFrameSize({width, y});
    m_tiling = false;
    if (superview())
        superview()->setNeedsDisplay(true);
    m_needsTile = false;
}

void QXListView::needsTile() {
    if (m_needsTile)
        return;
    m_needsTile = true;
    RunLoop::main().performAfterDelay(
        this, [this] { delayedTile(); }, 0);
}

void QXListView::delayedTile() {
    if (m_needsTile)
        tile();
}

void QXListView::didAddSubview(View* subview) {
    subview->setPostsFrameChangedNotifications(true);
    NotificationCenter::defaultCenter().addObserver(this, ViewFrameDidChangeNotification, subview,
                                                    [this](const Notification&) { needsTile(); });
    needsTile();
}

void QXListView::willRemoveSubview(View* subview) {
    NotificationCenter::defaultCenter().removeObserver(this, ViewFrameDidChangeNotification, subview);
    needsTile();
}

void QXListView::resizeSubviewsWithOldSize(Size) {
    // Tiling sets the widths itself: only width-sizable subviews follow the widest one.
    if (m_tiling)
        return;
    for (const auto& subview : subviews())
        subview->setFrameSize({double(float(frame().width())), subview->frame().height()});
}

void QXListView::removeAllSubviews() {
    ::removeAllSubviews(*this);
    needsTile();
}
