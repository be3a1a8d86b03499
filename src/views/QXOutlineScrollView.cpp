/*
 * Stacks a column header over a scrolling outline and ties the outline's attachment to the window.
 * The constructor creates the three views and points the header at the outline; tile then divides
 * the bounds between them after each frame change or window move.
 */
#include "views/QXOutlineScrollView.h"

#include "platform/foundation/RunLoop.h"
#include "platform/ui/Window.h"
#include "utilities/HSTableHeaderView.h"
#include "views/QXOutlineMapView.h"
#include "views/QXWindowControlling.h"

using platform::Rect;

QXOutlineScrollView::QXOutlineScrollView(QXWindowControlling& controller, const std::string& layoutName)
    : platform::View(Rect{0, 0, 100, 100}), m_controller(&controller) {
    setAutoresizingMask(WidthSizable | HeightSizable);
    m_outline = std::make_shared<QXOutlineMapView>();
    m_outline->setLayoutName(layoutName);
    m_scroll = std::make_shared<platform::ScrollView>(Rect{0, 28, 100, 72});
    m_scroll->setHasVerticalScroller(true);
    m_scroll->setHasHorizontalScroller(true);
    m_scroll->setAutohidesScrollers(true);
    m_scroll->setDocumentView(m_outline);
    m_header = std::make_shared<HSTableHeaderView>(Rect{0, 0, 100, 28});
    m_header->setTableView(m_outline.get());
    addSubview(m_header);
    addSubview(m_scroll);
    tile();
}

QXOutlineScrollView::~QXOutlineScrollView() {
    // The delayed focus request is registered under this view, so it is cancelled with it.
    platform::RunLoop::main().cancelPreviousPerformRequests(this);
    // The header was given a bare pointer; clearing it keeps a header still held elsewhere from
    // pointing at a destroyed outline.
    m_header->setTableView(nullptr);
}

QXLayoutContext* QXOutlineScrollView::layoutContext() const {
    return m_outline->layoutContext();
}

void QXOutlineScrollView::detachFromController() {
    m_outline->detachFromController();
}

void QXOutlineScrollView::tile() {
    const Rect area = bounds();
    // A header height of 0 counts as unset and gives 28, leaving 72 of a view 100 high for the
    // rows.
    double height = m_outline->headerHeight() > 0 ? m_outline->headerHeight() : 28;
    m_header->setFrame({area.minX(), area.minY(), area.width(), height});
    m_scroll->setFrame({area.minX(), area.minY() + height, area.width(), std::max(0.0, area.height() - height)});
    m_outline->tile();
}

void QXOutlineScrollView::setFrame(const Rect& frame) {
    // The base call comes first because tile reads the bounds it sets.
    platform::View::setFrame(frame);
    tile();
}

void QXOutlineScrollView::viewWillMoveToWindow(platform::Window* window) {
    // The move has not happened yet, so window() is still the one being left; a first entry or a
    // move within the same window detaches nothing.
    if (this->window() && window != this->window() && !m_outline->neededForPrinting())
        m_outline->detachFromController();
}

void QXOutlineScrollView::viewDidMoveToWindow() {
    if (window() && m_controller->documentNode()) {
        m_outline->attachToController(*m_controller);
        // The outline takes the keys when its layout is shown, once the window has settled its views.
        std::weak_ptr<QXOutlineMapView> weak = m_outline;
        // The block runs later, when the outline may be gone or out of its window, hence the weak
        // pointer and the second window test.
        platform::RunLoop::main().performAfterDelay(
            this,
            [weak] {
                if (auto outline = weak.lock(); outline && outline->window())
                    outline->window()->makeFirstResponder(outline.get());
            },
            0);
    }
    tile();
}
