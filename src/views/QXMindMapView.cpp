/*
 * Shows a laid-out mind map inside a scaling scroll view and turns mouse, keyboard, menu and drag
 * input into selection changes, tools and host commands. Entering a window attaches a layout
 * context, which supplies the cells, the selection and the canvas size; leaving it releases the
 * context after a short delay, so that a quick move keeps the layout. The context reports layout,
 * selection and highlight changes back, and these discard the cell index, resize the page or
 * schedule a redraw. Page scale, canvas frame and page bounds together define the mapping between
 * map and view, while the saved map centre keeps the same spot in the middle across zooming,
 * resizing and reattaching.
 */
#include "views/QXMindMapView.h"
#include "utilities/QXQuickViewController.h"

#include "platform/ui/ControlDrawing.h"

#include "canvas/QXBranchCell.h"
#include "canvas/QXBranchGroupCell.h"
#include "canvas/QXLayoutContext.h"
#include "canvas/QXToolManager.h"
#include "model/QXBranchNode.h"
#include "model/QXCommentNode.h"
#include "model/QXPictureNode.h"
#include "model/QXDocumentNode.h"
#include "model/QXLayoutNode.h"
#include "model/QXStyleNode.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Exception.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/BezierPath.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/Image.h"
#include "platform/text/TextUtilities.h"
#include "platform/ui/Application.h"
#include "platform/ui/ClipView.h"
#include "platform/ui/ControlDrawing.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/Event.h"
#include "platform/ui/FontPanel.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/UserInterfaceItem.h"
#include "platform/ui/Window.h"
#include "views/QXDropDestination.h"
#include "views/QXMapViewHost.h"
#include "views/QXDropTool.h"
#include "views/QXScalingScrollView.h"

#include <algorithm>
#include <cmath>

using platform::Event;
using platform::EventType;
using platform::Point;
using platform::Rect;
using platform::Size;

namespace {

// Limits comparisons to the four modifiers that matter here, so that other bits in the event flags
// do not spoil an exact match such as "Control alone".
constexpr uint64_t ModifierMask =
    platform::ShiftKeyMask | platform::ControlKeyMask | platform::AlternateKeyMask | platform::CommandKeyMask;

// The first UTF-16 unit of the characters; 0 for none.
char16_t firstUnit(const std::string& characters) {
    const std::u16string units = platform::utf8ToUtf16(characters);
    return units.empty() ? 0 : units.front();
}

// The characters are tried first and the key code second, so an event that carries just one of the
// two is still recognised as an arrow. No value means that the key is not an arrow.
std::optional<QXMindMapView::Arrow> arrowForKey(const Event& event) {
    switch (firstUnit(event.characters())) {
    case platform::UpArrowFunctionKey:
        return QXMindMapView::Arrow::Up;
    case platform::DownArrowFunctionKey:
        return QXMindMapView::Arrow::Down;
    case platform::LeftArrowFunctionKey:
        return QXMindMapView::Arrow::Left;
    case platform::RightArrowFunctionKey:
        return QXMindMapView::Arrow::Right;
    default:
        break;
    }
    switch (event.keyCode()) {
    case platform::keycode::UpArrow:
        return QXMindMapView::Arrow::Up;
    case platform::keycode::DownArrow:
        return QXMindMapView::Arrow::Down;
    case platform::keycode::LeftArrow:
        return QXMindMapView::Arrow::Left;
    case platform::keycode::RightArrow:
        return QXMindMapView::Arrow::Right;
    default:
        return std::nullopt;
    }
}

// The function keys of presentation mode.
constexpr char16_t StopFunctionKey = 0xF734, NextFunctionKey = 0xF72E + 0x11, PrevFunctionKey = 0xF72E + 0x10;

} // namespace

// The host is kept as a plain pointer and not owned, so it has to outlive its use by the view. The
// 100 by 100 frame is a starting size, which adjustFrame replaces once the view has a superview.
QXMindMapView::QXMindMapView(QXMapViewHost* host) : View({0, 0, 100, 100}), m_host(host) {
    setActionHandler("selectAll:", [this](auto*) { selectAll(); });
    setActionHandler("autolayoutBranches:", [this](auto*) { autolayoutBranches(); });
    setActionHandler(platform::FontPanel::ChangeFontAction, [this](platform::UserInterfaceItem* sender) {
        if (auto* panel = dynamic_cast<platform::FontPanel*>(sender))
            changeFont(*panel);
    });
}

QXMindMapView::~QXMindMapView() {
    *m_alive = false;
    // This drops the requests registered under this view, such as the delayed detach. Requests
    // posted under another key or under null stay queued, which is why their closures test m_alive
    // before they touch the view.
    platform::RunLoop::main().cancelPreviousPerformRequests(this);
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    if (m_context)
        detachFromController();
}

// The name can be set once and must not be empty. It has to be set before the view enters a
// window, because attaching looks the document's layout up by this name and asserts that there is
// one.
void QXMindMapView::setLayoutName(const std::string& name) {
    PLATFORM_PARAMETER_ASSERT(m_layoutName.empty() && !name.empty());
    m_layoutName = name;
    ++m_changeCount;
}

QXScalingScrollView* QXMindMapView::scalingScrollView() const {
    return dynamic_cast<QXScalingScrollView*>(enclosingScrollView());
}

// Without a host or a document the answer is false, so the view behaves as an ordinary map. In a
// style template the view refuses drops and ignores the keys that add or delete branches.
bool QXMindMapView::isStyleTemplate() const {
    QXDocumentNode* node = m_host ? m_host->documentNode() : nullptr;
    return node && node->isStyleTemplate();
}

// --- Attaching

void QXMindMapView::attachToController() {
    // Runs when the view enters a window. If the context is still there, because the view came
    // back before the delayed detach ran, it is kept and just the zoom and centre are restored.
    // Otherwise a context is taken from the host or created, then observed, given a selection and
    // laid out, in that order.
    PLATFORM_PARAMETER_ASSERT(m_host);
    // Clearing the flag calls off a detach that was posted when the view left its previous window.
    m_detachPosted = false;
    QXScalingScrollView* scroll = scalingScrollView();
    if (m_context) {
        m_context->performLayoutIfNeeded();
        if (scroll && m_lastPageScale >= 0.01)
            scroll->setScaleFactor(m_lastPageScale, false);
        restoreSavedMapCenter();
        return;
    }
    QXDocumentNode* node = m_host->documentNode();
    if (!node)
        return;
    m_pageScale = 1.0;
    auto layout = node->layoutForName(m_layoutName);
    PLATFORM_PARAMETER_ASSERT(layout);
    auto document = std::static_pointer_cast<QXDocumentNode>(node->shared_from_this());
    // The host hands out a prepared context once, so it is moved straight into m_context and then
    // bound to this view. A later attach for the same layout creates its own.
    if (auto laidOut = m_host->takeLaidOutContext(m_layoutName)) {
        m_context = std::move(laidOut);
        m_context->adopt(this);
    } else {
        m_context = QXLayoutContext::create(document, layout, this);
    }
    // The observer pointer shares ownership with the view itself instead of creating a second
    // owner, so the view must already be held by a shared pointer when it is attached.
    m_context->addObserver(std::shared_ptr<QXLayoutContextObserver>(shared_from_this(), this));
    m_context->setFixAntialiasing(platform::UserDefaults::standardUserDefaults().boolForKey("QXMindMapAntialiasing"));
    m_context->setSelection(QXSelection::selectionWithNode(document));
    m_context->performLayoutIfNeeded();
    // The window hears the context from now on (not while the view is being made).
    if (auto observer = m_host->layoutContextObserver())
        m_context->addObserver(observer);
    // The canvas bounds are known once the layout has run, so the page is sized after it and
    // before any zooming or centring, both of which depend on the canvas frame.
    adjustCanvas();
    if (scroll && window()) {
        // A saved scale below 0.01 means that no zoom has been remembered yet: a large map is
        // scaled to fit and the result is stored. On later attaches the stored scale is applied
        // instead, so the user's zoom survives a detach.
        if (m_lastPageScale < 0.01) {
            scroll->scaleToFitIfBigAnimated(false);
            m_lastPageScale = scroll->scaleFactor();
            // A map shown for the first time has its branches in the middle of the view.
            const Rect cells = m_context->visibleCellsBounds();
            m_lastMapCenter = cells.isEmpty() ? Point{m_canvasFrame.midX(), m_canvasFrame.midY()}
                                              : Point{cells.midX(), cells.midY()};
            m_hasMapCenter = true;
            restoreSavedMapCenter();
        } else {
            scroll->setScaleFactor(m_lastPageScale, false);
            restoreSavedMapCenter();
        }
    }
}

// Each context is moved into a local variable first, so the member is already null while
// invalidate runs and anything called back from there finds the view detached. The observer is
// removed before invalidation for the same reason.
void QXMindMapView::detachFromController() {
    platform::RunLoop::main().cancelPreviousPerformRequests(this);
    m_detachPosted = false;
    if (auto context = std::move(m_context)) {
        context->removeObserver(this);
        context->invalidate();
    }
    if (auto overview = std::move(m_overviewContext))
        overview->invalidate();
}

// The flag is tested again because attaching clears it: a request that still fires after the view
// has found a new window then does nothing.
void QXMindMapView::delayedDetachFromController() {
    if (m_detachPosted)
        detachFromController();
    m_detachPosted = false;
}

// Only leaving a window matters here, not moving from one straight to another. Zoom and centre are
// saved now because the view is still inside its scroll view, and the 0.5 second delay lets a view
// that is taken out and put back keep its layout. The flag prevents a second request.
void QXMindMapView::viewWillMoveToWindow(platform::Window* newWindow) {
    if (window() && !newWindow) {
        if (auto* scroll = scalingScrollView())
            m_lastPageScale = scroll->scaleFactor();
        saveCurrentMapCenter();
        unregisterDraggedTypes();
        if (!m_detachPosted) {
            m_detachPosted = true;
            platform::RunLoop::main().performAfterDelay(this, [this] { delayedDetachFromController(); }, 0.5);
        }
    }
}

void QXMindMapView::viewDidMoveToWindow() {
    if (!window() || !m_host)
        return;
    // Cancels the pending detach before attaching; left in the queue, it would remain due for a
    // context that is in use again.
    platform::RunLoop::main().cancelPreviousPerformRequests(this);
    attachToController();
    if (!isStyleTemplate())
        registerForDraggedTypes(QXDropTool::draggedTypes());
    updateTrackingAreas();
}

void QXMindMapView::viewDidMoveToSuperview() {
    auto& center = platform::NotificationCenter::defaultCenter();
    // The old observers are removed whoever the sender was, since the previous clip view is no
    // longer known here. Without this a view moved between scroll views would go on reacting to
    // the old one.
    center.removeObserver(this, platform::ViewBoundsDidChangeNotification, nullptr);
    center.removeObserver(this, platform::ViewFrameDidChangeNotification, nullptr);
    if (auto* clip = superview()) {
        // Scrolled or resized (a sidebar shown, the window resized): the clip view's bounds move either way.
        clip->setPostsBoundsChangedNotifications(true);
        clip->setPostsFrameChangedNotifications(true);
        std::weak_ptr<bool> alive = m_alive;
        for (const auto* name : {platform::ViewBoundsDidChangeNotification, platform::ViewFrameDidChangeNotification})
            center.addObserver(this, name, clip, [this, alive](const platform::Notification&) {
                if (alive.lock())
                    reflectScrolledClipView();
            });
    }
    adjustFrame();
}

void QXMindMapView::resizeWithOldSuperviewSize(Size /*oldSize*/) {
    adjustFrame();
}

void QXMindMapView::updateTrackingAreas() {
    // Loops over a copy of the list, because removing an area changes the list being walked.
    for (auto area : std::vector(trackingAreas()))
        removeTrackingArea(area.get());
    addTrackingArea(std::make_shared<platform::TrackingArea>(
        bounds(), platform::TrackingArea::MouseMoved | platform::TrackingArea::ActiveInKeyWindow |
                      platform::TrackingArea::InVisibleRect,
        this));
}

// --- Page geometry and the map centre

platform::AffineTransform QXMindMapView::documentTransform() const {
    // Maps canvas coordinates to view coordinates: subtract the canvas origin, scale, then add the
    // page origin. With a canvas starting at (-100, -50), scale 2 and a page at (20, 20), canvas
    // point (0, 0) becomes (100, 50), then (200, 100), then (220, 120). scalingContentsRect does
    // the same arithmetic by hand, so the two must change together.
    platform::AffineTransform t;
    t.translate(m_pageBounds.minX(), m_pageBounds.minY());
    t.scale(m_pageScale, m_pageScale);
    t.translate(-m_canvasFrame.minX(), -m_canvasFrame.minY());
    return t;
}

// Takes the canvas size from the context after a layout and refits the page to it. While focus
// mode is scaling to a branch the old centre is not restored, since that would pull the view away
// from the branch.
void QXMindMapView::adjustCanvas() {
    if (!m_context)
        return;
    m_canvasFrame = m_context->canvasBounds();
    adjustFrame();
    if (scalingScrollView() && !m_focusModeScrolling)
        restoreSavedMapCenter();
}

// Makes the view at least as large as its superview and at least 40 larger than the scaled page
// each way, then centres the page. A 300 by 200 page in a 500 by 220 clip view gives a 500 by 240
// view with the page at (100, 20).
void QXMindMapView::adjustFrame() {
    const Size s = superview() ? superview()->bounds().size : bounds().size;
    const Size p{m_canvasFrame.width() * m_pageScale, m_canvasFrame.height() * m_pageScale};
    const Size size{std::max(s.width, p.width + 40), std::max(s.height, p.height + 40)};
    m_pageBounds = {std::ceil((size.width - p.width) / 2), std::ceil((size.height - p.height) / 2), p.width, p.height};
    // When the whole page fits with its margin there is nothing to scroll, so the remembered
    // centre goes back to the middle of the canvas.
    if (s.width >= p.width + 40 && s.height >= p.height + 40) {
        m_lastMapCenter = {m_canvasFrame.midX(), m_canvasFrame.midY()};
        m_hasMapCenter = true;
    }
    // The page bounds have just changed, and the context's conversions between cells and view
    // depend on them, so its transform is dropped before anyone converts again.
    if (m_context)
        m_context->invalidateTransform();
    // Resizing the view can move the clip view's bounds. The flag makes reflectScrolledClipView
    // ignore that, so it is not taken for the user scrolling and the saved centre stays.
    m_ignoreScrolling = true;
    if (frame().size != size)
        setFrameSize(size);
    m_ignoreScrolling = false;
    View::setNeedsDisplay(true);
}

// The area the visible cells cover, in view coordinates at the current scale, with a margin of 40
// on each side. Without a context it is the whole view.
Rect QXMindMapView::scalingContentsRect() {
    if (!m_context)
        return bounds();
    Rect cells = m_context->visibleCellsBounds();
    cells = cells.offsetBy(-m_canvasFrame.minX(), -m_canvasFrame.minY());
    cells = {cells.minX() * m_pageScale + m_pageBounds.minX(), cells.minY() * m_pageScale + m_pageBounds.minY(),
             cells.width() * m_pageScale, cells.height() * m_pageScale};
    return cells.insetBy(-40, -40);
}

void QXMindMapView::reflectScalingFactor() {
    auto* scroll = scalingScrollView();
    if (!scroll || scroll->scaleFactor() == m_pageScale)
        return;
    // The centre must be saved before m_pageScale changes, because the conversion from view to map
    // uses the old scale. It is restored after adjustFrame, when the page has its new size and
    // position.
    saveCurrentMapCenter();
    m_pageScale = scroll->scaleFactor();
    adjustFrame();
    restoreSavedMapCenter();
}

// The centre is stored in canvas coordinates, not view coordinates, so it still names the same
// spot of the map after the zoom or the page origin has changed.
void QXMindMapView::saveCurrentMapCenter() {
    auto* scroll = enclosingScrollView();
    if (!m_context || !scroll)
        return;
    const Rect visible = scroll->documentVisibleRect();
    m_lastMapCenter = m_context->convertPointToCell({visible.midX(), visible.midY()}, nullptr);
    m_hasMapCenter = true;
}

void QXMindMapView::restoreSavedMapCenter() {
    auto* scroll = scalingScrollView();
    if (!scroll || !m_context || !m_hasMapCenter)
        return;
    const Point p = documentTransform().transformPoint(m_lastMapCenter);
    const Size content = scroll->contentView().bounds().size;
    m_ignoreScrolling = true;
    // Places the clip view's origin half a view away from the saved point. If that point lies at
    // (500, 400) and the view shows 300 by 200, the origin becomes (350, 300).
    scroll->contentView().scrollToPoint({p.x - content.width / 2, p.y - content.height / 2});
    m_ignoreScrolling = false;
}

void QXMindMapView::reflectScrolledClipView() {
    auto* scroll = enclosingScrollView();
    const Size visible = scroll ? scroll->contentView().bounds().size : Size{};
    const bool resized = visible != m_lastVisibleSize;
    // The size is recorded even when the event is ignored below. Otherwise a resize during the
    // view's own scrolling would be noticed later and mistaken for a new one at the next plain
    // scroll.
    m_lastVisibleSize = visible;
    if (m_ignoreScrolling || m_focusModeScrolling)
        return;
    // A resized view keeps the map point in its middle; a scroll moves that point.
    if (resized && m_hasMapCenter)
        restoreSavedMapCenter();
    else
        saveCurrentMapCenter();
}

double QXMindMapView::scaleFactor() const {
    auto* scroll = scalingScrollView();
    return scroll ? scroll->scaleFactor() : m_pageScale;
}

void QXMindMapView::setScaleFactor(double scale) {
    if (auto* scroll = scalingScrollView())
        scroll->setScaleFactor(scale, true);
}

void QXMindMapView::fitToScreen() {
    if (auto* scroll = scalingScrollView())
        scroll->scaleToFit();
}

void QXMindMapView::scaleToFitIfBig() {
    if (auto* scroll = scalingScrollView())
        scroll->scaleToFitIfBig();
}

void QXMindMapView::zoomIn() {
    if (auto* scroll = scalingScrollView())
        scroll->zoomIn();
}

void QXMindMapView::zoomOut() {
    if (auto* scroll = scalingScrollView())
        scroll->zoomOut();
}

// --- Drawing

namespace {

// Whether the map gives its page a colour (other than the default white) or a pattern of its own.
bool hasOwnPageBackground(QXLayoutContext* context) {
    // A missing colour counts as white, and components above 0.999 count as full, so rounding in a
    // stored white does not turn it into a colour of its own. A non-empty tile counts as a
    // background whatever the colour is.
    if (!context || !context->documentNode())
        return false;
    auto style = context->documentNode()->style();
    auto colour = context->documentPageColor();
    auto tile = style ? style->documentPageTile() : std::nullopt;
    const bool white = !colour || (colour->redComponent() > 0.999 && colour->greenComponent() > 0.999 &&
                                   colour->blueComponent() > 0.999);
    return !white || (tile && !tile->empty());
}

} // namespace

// Paints the surroundings, the shadow, the page and then the cells. While it runs, m_drawing and
// m_drawingRect tell needsToDrawRect which area is being painted and make layout notifications
// postpone their redraw.
void QXMindMapView::drawRect(const Rect& dirtyRect) {
    auto* graphics = platform::Graphics::current();
    if (!graphics)
        return;
    m_drawing = true;
    m_drawingRect = dirtyRect;
    // The counter is read at the start and stored at the end, and just when the whole visible area
    // was drawn on screen. A selection made during the drawing therefore still counts as not
    // shown, and delayedSelectionChange asks for another pass.
    const uint64_t selectionChanges = m_selectionChanges;
    const bool showsAllVisible = graphics->isDrawingToScreen() && dirtyRect.contains(visibleRect());
    bool dark = false;
    {
        platform::Graphics::StateGuard guard(*graphics);
        // On a dark desktop the window shows a map without a background of its own on a dark page; prints,
        // exports and pictures keep the white one.
        dark = graphics->isDrawingToScreen() && platform::controlLook::appearance().dark &&
               !hasOwnPageBackground(m_context.get());
        graphics->setFillColor(dark ? platform::Color::gray(0.1) : platform::Color::gray(0.91));
        graphics->fillRect(dirtyRect);
        // A soft shadow under the page: a few widening bands of falling opacity.
        for (int i = 3; i >= 1; --i) {
            graphics->setFillColor(platform::Color::gray(dark ? 0 : 0.45, 0.09 * (4 - i)));
            graphics->fillRect(m_pageBounds.offsetBy(0, -1).insetBy(-i, -i));
        }
        graphics->setFillColor(dark ? platform::Color::gray(0.16) : platform::Color::whiteColor());
        graphics->fillRect(m_pageBounds);
    }
    if (m_context && m_context->layoutNode()) {
        // The layout has to be current before the dirty rectangle is converted, since a layout can
        // change the canvas frame and with it the mapping between view and map.
        m_context->performLayoutIfNeeded();
        const Rect canvasRect = m_context->convertRectToCell(dirtyRect, nullptr).standardized();
        // A dark page is chosen just for maps without a background of their own, so nothing is
        // lost by leaving out the context's background; drawing it would cover the dark page.
        if (!dark)
            m_context->drawBackgroundInRect(m_context->convertRectFromCell(m_context->canvasBounds(), nullptr));
        drawCellsInCanvasRect(canvasRect);
    }
    if (showsAllVisible)
        m_selectionChangesShown = selectionChanges;
    m_drawing = false;
}

void QXMindMapView::drawCellsInCanvasRect(const Rect& dirtyCanvasRect) {
    // Outlines and their antialiasing reach a little past a cell's bounds: a strip that starts just after a cell
    // still holds the edge of its outline.
    const Rect canvasRect = dirtyCanvasRect.insetBy(-CellInkMargin, -CellInkMargin);
    const auto& stack = m_context->drawStack();
    const size_t cells = m_context->drawStackCellCount();
    // The index is reused as long as it still describes this draw stack. Selection, highlight and
    // layout notifications reset it, so the first drawing after such a change builds it again or
    // takes the prepared one.
    if (!m_cellIndex || !m_cellIndex->indexes(stack, cells)) {
        // A map laid out on a worker comes with the index made there.
        auto prepared = m_context->takePreparedCellIndex();
        if (prepared && prepared->indexes(stack, cells))
            m_cellIndex = std::move(prepared);
        else
            m_cellIndex.emplace(stack, cells);
    }
    for (uint32_t i : m_cellIndex->cellsMeeting(canvasRect)) {
        // Displaying a cell may change the stack that this loop refers to, so an index past its
        // present end is skipped.
        if (i >= stack.size())
            continue;
        stack[i]->display();
        // A reset index means that displaying the cell caused a layout, selection or highlight
        // change, and the remaining positions no longer fit the stack. Drawing stops here; the
        // notification that reset the index sees to a later redraw.
        if (!m_cellIndex)
            return;
    }
    // The selection's cells, last on the stack and few, over the others.
    for (size_t i = cells; i < stack.size(); ++i) {
        if (!stack[i]->convertRectToCell(stack[i]->bounds(), nullptr).intersects(canvasRect))
            continue;
        stack[i]->display();
        if (!m_cellIndex)
            return;
    }
}

// Outside a drawing pass every rectangle is accepted. During one, the same ink margin is applied
// as in drawCellsInCanvasRect, so that a cell picked there for its outline is not turned down
// here.
bool QXMindMapView::needsToDrawRect(const Rect& rect) const {
    return !m_drawing || rect.intersects(m_drawingRect.insetBy(-CellInkMargin, -CellInkMargin));
}

// All three conditions are needed: a view can be first responder in a window that is not the key
// window, and then keys do not reach it.
bool QXMindMapView::hasKeyFocus() const {
    return window() && window()->isKeyWindow() && window()->firstResponder() == this;
}

bool QXMindMapView::becomeFirstResponder() {
    View::setNeedsDisplay(true);
    return true;
}

bool QXMindMapView::resignFirstResponder() {
    View::setNeedsDisplay(true);
    return true;
}

void QXMindMapView::makeFirstResponder() {
    if (window())
        window()->makeFirstResponder(this);
}

bool QXMindMapView::isPresentationMode() const {
    return m_host && m_host->isPresentationMode();
}

void QXMindMapView::addSubbranch() {
    if (m_host)
        m_host->addSubbranch();
}

void QXMindMapView::autoscroll(const Event& event) {
    const Point p = convertPointFromView(event.locationInWindow(), nullptr);
    // A 2 by 2 square around the pointer is enough to bring the spot into view while a drag goes
    // beyond the visible edge.
    scrollRectToVisible({p.x - 1, p.y - 1, 2, 2});
}

uint64_t QXMindMapView::dragPasteboard(platform::Pasteboard& pasteboard, const platform::Image& image, Point at,
                                       const Event& event) {
    return dragImage(image, at, {}, event, pasteboard, platform::DragOperationCopy | platform::DragOperationGeneric);
}

// Draws the map through a second context that has no view and uses the print mask, so the preview
// does not depend on this view's zoom or scrolling. That context is created on first use and kept
// until the view detaches.
platform::Image QXMindMapView::overviewPreviewOfSize(Size size) {
    if (!m_context || !m_context->layoutNode())
        return platform::Image::withSize(size, false, [](const Rect&) {});
    if (!m_overviewContext) {
        auto document = std::static_pointer_cast<QXDocumentNode>(m_context->documentNode()->shared_from_this());
        auto layout = std::static_pointer_cast<QXLayoutNode>(m_context->layoutNode()->shared_from_this());
        m_overviewContext = QXLayoutContext::create(document, layout);
        m_overviewContext->setDrawMask(QXDrawMaskPrint);
    }
    // The preview context has its own focus state, so the focused branch is copied over each time,
    // before the layout, to make both show the same part of the map.
    m_overviewContext->setFocusedBranch(m_context->focusedBranch());
    m_overviewContext->performLayoutIfNeeded();
    const Rect c = m_overviewContext->canvasBounds();
    return platform::Image::withSize(size, false, [&](const Rect& r) {
        auto* graphics = platform::Graphics::current();
        graphics->setFillColor(platform::Color::whiteColor());
        graphics->fillRect(r);
        // An empty canvas leaves a plain white image and avoids dividing by zero in the scale
        // below.
        if (c.width() <= 0 || c.height() <= 0)
            return;
        platform::Graphics::StateGuard guard(*graphics);
        // Width and height are scaled separately to fill the image: a 400 by 200 canvas in a 100
        // by 100 image gets factors 0.25 and 0.5. To keep the map's proportions, the caller has to
        // pass a size with the same ratio.
        graphics->scale(size.width / c.width(), size.height / c.height());
        graphics->translate(-c.minX(), -c.minY());
        m_overviewContext->drawRect(c);
    });
}

// --- Layout context messages

void QXMindMapView::notifiedOfLayoutContextDidInit(QXLayoutContext* context) {
    // Spell checking is on until the user has made a choice: a preference that was never stored
    // reads as false, so its absence is tested separately.
    auto& defaults = platform::UserDefaults::standardUserDefaults();
    context->setShowSpelling(defaults.objectForKey("QXDocumentContinuousSpellChecking").isNull() ||
                             defaults.boolForKey("QXDocumentContinuousSpellChecking"));
}

void QXMindMapView::notifiedOfLayoutContextWillInvalidate(QXLayoutContext* context) {
    // The comparison keeps the end of some other context from clearing the one in use.
    if (context == m_context.get())
        m_context.reset();
}

void QXMindMapView::notifiedOfLayoutContextDidChangeSelection(QXLayoutContext*, const QXSelection&) {
    // The selection's cells are part of the draw stack, so the index built for the old stack is
    // dropped at once, while scrolling and redrawing wait.
    m_cellIndex.reset();
    ++m_selectionChanges;
    // The address of m_changeCount serves as a separate key for this request. Cancelling under it
    // leaves a pending detach, filed under the view itself, alone. Each new change restarts the
    // 0.1 seconds, so a quick series of changes leads to one update.
    platform::RunLoop::main().cancelPreviousPerformRequests(&m_changeCount);
    std::weak_ptr<bool> alive = m_alive;
    platform::RunLoop::main().performAfterDelay(
        &m_changeCount,
        [this, alive] {
            if (alive.lock())
                delayedSelectionChange();
        },
        0.1);
}

void QXMindMapView::notifiedOfLayoutContextDidChangeHighlights(QXLayoutContext*, const QXSelection*) {
    m_cellIndex.reset();
    View::setNeedsDisplay(true);
}

void QXMindMapView::notifiedOfLayoutContextDidLayout(QXLayoutContext* context) {
    // Layouts of other contexts are ignored, and so is one that runs before m_context has been
    // assigned; attachToController adjusts the canvas itself afterwards.
    if (context != m_context.get())
        return;
    m_cellIndex.reset();
    if (context->canvasBounds() != m_canvasFrame)
        adjustCanvas();
    ++m_changeCount;
    // A layout can run from inside drawRect. The redraw is then asked for on a later turn of the
    // run loop rather than in the middle of the pass that is under way.
    if (!m_drawing) {
        View::setNeedsDisplay(true);
        return;
    }
    std::weak_ptr<bool> alive = m_alive;
    platform::RunLoop::main().performAfterDelay(
        nullptr,
        [this, alive] {
            if (alive.lock())
                View::setNeedsDisplay(true);
        },
        0);
}

// Runs once the selection has settled: redraws if the current selection has not been shown yet,
// then brings the last selected branch into view. In focus mode the view zooms to the branch;
// otherwise it scrolls as far as needed.
void QXMindMapView::delayedSelectionChange() {
    if (!m_context)
        return;
    const auto& selection = m_context->selection();
    if (!selection || selection->isEmpty())
        return;
    m_context->performLayoutIfNeeded();
    // A selection the screen shows already, drawn whole since it changed, needs no drawing again.
    if (m_selectionChangesShown != m_selectionChanges)
        View::setNeedsDisplay(true);
    // Only a branch is scrolled to: a selected map has no cell, and looking one up by identifier walks them all.
    auto node = selection->lastNode();
    QXLayoutCell* cell = node && node->isBranch() ? m_context->cellForNode(node.get()) : nullptr;
    if (!cell)
        return;
    auto* branch = static_cast<QXBranchNode*>(node.get());
    if (m_context->focusMode()) {
        auto* scroll = scalingScrollView();
        if (!scroll)
            return;
        // While the flag is set, neither the scroll notifications nor adjustCanvas touch the saved
        // centre, so they do not work against the zoom to the branch.
        m_focusModeScrolling = true;
        Rect r = m_context->convertRectFromCell(cell->bounds().insetBy(-10, -10), cell);
        const Rect visible = scroll->documentVisibleRect();
        const double m = std::min(visible.width() / r.width(), visible.height() / r.height());
        const double f = m_context->focusModeScale() / 100.0;
        // Limits the enlargement to the focus scale by growing the rectangle around its centre.
        // With 800 by 600 visible and a 200 by 100 target, m is 4; for a limit f of 2 the target
        // grows to 400 by 200, which fits twice instead of four times.
        if (f > 0 && m > f)
            r = r.insetBy(-((m * r.width() / f) - r.width()) / 2, -((m * r.height() / f) - r.height()) / 2);
        scroll->scaleToRect(r);
        m_focusModeScrolling = false;
        return;
    }
    QXLayoutCell* shown = cell;
    // For a branch at level 0 the group's inner branch cell is the target when there is one, not
    // the group as a whole.
    if (branch->level() == 0)
        if (auto* group = dynamic_cast<QXBranchGroupCell*>(cell); group && group->branchCell())
            shown = group->branchCell();
    // A view too small for the branch (one still being placed in its window) keeps its centre.
    const Rect target = m_context->convertRectFromCell(shown->bounds().insetBy(-10, -10), shown);
    const Rect visible = visibleRect();
    if (target.width() <= visible.width() && target.height() <= visible.height())
        scrollRectToVisible(target);
}

// --- Mouse

void QXMindMapView::mouseDown(const Event& event) {
    // The order of the tests decides who gets the click: presentation mode, the context menu, the
    // cells under the pointer, panning, the selection tool and last a new root branch. Moving one
    // of them changes what the later ones still see.
    if (!m_context)
        return;
    const uint64_t flags = event.modifierFlags();
    if (window())
        window()->makeFirstResponder(this);
    // While presenting, a click goes to the cells or, with Option held, pans the canvas.
    // Selection, menus and new branches stay out of reach.
    if (isPresentationMode()) {
        if (!m_context->trackMouse(event) && (flags & platform::AlternateKeyMask))
            panCanvasWithEvent(event);
        return;
    }
    m_context->setHighlights(nullptr);
    // Control must be the only one of the four modifiers held; Control with Shift, for example,
    // goes on as an ordinary click.
    if ((flags & ModifierMask) == platform::ControlKeyMask) {
        QXToolManager::sharedManager().activateToolNamed("QXContextMenuTool", m_context.get(), event);
        return;
    }
    if (m_context->trackMouse(event))
        return;
    if (flags & platform::AlternateKeyMask) {
        panCanvasWithEvent(event);
        return;
    }
    // Just an exact double click with the left button gets past this point. Single and triple
    // clicks start the selection tool.
    if (event.type() == EventType::RightMouseDown || event.clickCount() != 2) {
        QXToolManager::sharedManager().activateToolNamed(isStyleTemplate() ? "QXStyleSelectionTool" : "QXSelectionTool",
                                                         m_context.get(), event);
        return;
    }
    // A double click adds a root branch when no branch is selected. The point is rounded down to
    // whole canvas units, so (12.7, -3.2) becomes (12, -4).
    if (m_host && !m_host->selectedBranch()) {
        const Point p = convertPointFromView(event.locationInWindow(), nullptr);
        const Point canvas = m_context->convertPointToCell(p, nullptr);
        m_host->addRootBranch(Point{std::floor(canvas.x), std::floor(canvas.y)});
    }
}

void QXMindMapView::rightMouseDown(const Event& event) {
    if (!m_context || isPresentationMode())
        return;
    m_context->setHighlights(nullptr);
    QXToolManager::sharedManager().activateToolNamed("QXContextMenuTool", m_context.get(), event);
}

void QXMindMapView::otherMouseDown(const Event& event) {
    if ((event.modifierFlags() & platform::AlternateKeyMask) && event.buttonNumber() == 2)
        if (auto* scroll = scalingScrollView())
            scroll->scaleToFit();
}

void QXMindMapView::mouseMoved(const Event& event) {
    if (m_context)
        m_context->mouseMoved(event);
}

// Follows the drag in a loop of its own until the button is released, so other mouse handlers do
// not see these events. The arrow cursor is set again on the way out.
void QXMindMapView::panCanvasWithEvent(const Event& event) {
    auto* win = window();
    auto* scroll = enclosingScrollView();
    if (!win || !scroll)
        return;
    platform::Cursor::openHandCursor().set();
    Point last = event.locationInWindow();
    while (auto next = win->nextEventMatchingMask(platform::eventMaskFromType(EventType::LeftMouseUp) |
                                                  platform::eventMaskFromType(EventType::LeftMouseDragged))) {
        if (next->type() == EventType::LeftMouseUp)
            break;
        const Point p = next->locationInWindow();
        const Rect v = scroll->documentVisibleRect();
        // The movement is subtracted so that the map follows the hand: dragging 10 to the right
        // lowers the visible origin by 10. Each step starts from the rectangle visible now and the
        // previous pointer position, not from the start of the drag.
        scroll->contentView().scrollToPoint({v.minX() - (p.x - last.x), v.minY() - (p.y - last.y)});
        last = p;
    }
    platform::Cursor::arrowCursor().set();
}

// --- Keyboard

void QXMindMapView::announce(const std::string& key) {
    m_lastAnnouncement = platform::localizedString(key);
    platform::AccessibilityPostAnnouncement(window(), m_lastAnnouncement, platform::AccessibilityPriorityHigh);
}

// Handles the keys from the most specific case down to plain typing. The helpers called from here
// use m_context and m_host without testing them, so the check at the top has to stay ahead of
// them.
void QXMindMapView::keyDown(const Event& event) {
    if (!m_context || !m_host) {
        View::keyDown(event);
        return;
    }
    const char16_t c = firstUnit(event.characters());
    const uint16_t code = event.keyCode();
    const uint64_t flags = event.modifierFlags();
    const auto arrow = arrowForKey(event);
    const bool presenting = isPresentationMode();
    // While presenting, every key other than an arrow is consumed here, whether or not it does
    // something, so no key can edit the map. Arrows go on to move the selection.
    if (presenting && !arrow) {
        if (code == platform::keycode::Escape || c == StopFunctionKey) {
            QXMapViewHost* host = m_host;
            std::weak_ptr<bool> alive = m_alive;
            // The switch is posted so that this key handler finishes first. The closure holds the
            // host itself and uses the view's lifetime mark to decide whether it may still call
            // it.
            platform::RunLoop::main().performAfterDelay(
                nullptr,
                [host, alive] {
                    if (alive.lock())
                        host->togglePresentationMode();
                },
                0);
        } else if (code == platform::keycode::Space || c == NextFunctionKey) {
            m_host->presentationGoNext();
        } else if (c == PrevFunctionKey) {
            m_host->presentationGoPrev();
        }
        return;
    }
    const bool styleTemplate = isStyleTemplate();
    if (code == platform::keycode::Return || code == platform::keycode::KeypadEnter) {
        if (styleTemplate)
            return;
        // Option is tested first, so it wins over Command and Shift when several are held, and it
        // gives the same result as Return without modifiers.
        if (flags & platform::AlternateKeyMask)
            m_host->addBranch(0);
        else if (flags & platform::CommandKeyMask)
            m_host->addSubbranch();
        else if (flags & platform::ShiftKeyMask)
            m_host->addPrebranch();
        else
            m_host->addBranch(0);
        announce("New branch was added");
        return;
    }
    if (code == platform::keycode::Delete || code == platform::keycode::ForwardDelete) {
        if (styleTemplate)
            return;
        const auto selection = m_context->selection();
        // The counts are taken before the removal, because the wording of the announcement depends
        // on them. Branches take precedence: one branch deleted together with two pictures is
        // announced as a single branch. A selected document counts as no item, so Delete then does
        // nothing.
        const size_t b = selection ? selection->allBranches().size() : 0;
        const size_t n = selection && !selection->isDocument() ? selection->count() : 0;
        if (b == 0 && n == 0)
            return;
        m_host->removeSelectedNodes();
        announce(b == 1   ? "The selected branch was deleted"
                 : b > 1  ? "The selected branches were deleted"
                 : n == 1 ? "The selected item was deleted"
                          : "The selected items were deleted");
        return;
    }
    if (arrow) {
        // Without Option an arrow moves the selection, also while presenting. With Option it
        // changes the order of the branches, which is an edit and therefore left out of a
        // presentation.
        if (!(flags & platform::AlternateKeyMask))
            moveSelectionWithArrow(*arrow);
        else if (!presenting)
            reorderSelectedBranch(*arrow);
        return;
    }
    // Tab adds a sub-branch, as Insert > Sub-Branch shows; Shift+Tab walks the key-view loop.
    if (code == platform::keycode::Tab || c == u'\t' || c == 0x19) {
        if ((flags & ModifierMask) || c == 0x19) {
            View::keyDown(event);
            return;
        }
        if (!styleTemplate) {
            m_host->addSubbranch();
            announce("New branch was added");
        }
        return;
    }
    if (code == platform::keycode::F10 && (flags & ModifierMask) == platform::ShiftKeyMask) {
        showContextMenuFromKeyboard();
        return;
    }
    // Ordinary typing starts editing the selected title. Escape, Option and Command combinations
    // and events without characters are left to the base class, so shortcuts keep working.
    if (code != platform::keycode::Escape && !(flags & (platform::AlternateKeyMask | platform::CommandKeyMask)) &&
        !event.characters().empty()) {
        startTitleEditing(event);
        return;
    }
    View::keyDown(event);
}

// Shift+F10: the context menu of the selected branch, at the branch, as a right click on it shows it; without a
// selected branch, the map's own menu in the middle of the view.
void QXMindMapView::showContextMenuFromKeyboard() {
    if (!window() || isPresentationMode())
        return;
    Rect at = visibleRect();
    if (QXBranchNode* branch = m_host->selectedBranch())
        if (auto* cell = m_context->branchCellForNode(branch))
            at = m_context->convertRectFromCell(cell->bounds(), cell).standardized();
    // The menu tool expects a mouse event, so one is made up at the centre of the chosen
    // rectangle. Event positions are in window coordinates, hence the conversion to a null view.
    const Point location = convertPointToView({at.midX(), at.midY()}, nullptr);
    m_context->setHighlights(nullptr);
    QXToolManager::sharedManager().activateToolNamed(
        "QXContextMenuTool", m_context.get(), Event::mouseEvent(EventType::RightMouseDown, location, 0, 0, window()));
}

// The key event is passed on to the tool, so the tool has the keystroke that started the editing.
// A selected branch goes first; without one, the first floating comment of the selection is
// edited, and with neither the key has no effect.
void QXMindMapView::startTitleEditing(const Event& event) {
    if (QXBranchNode* branch = m_host->selectedBranch()) {
        QXToolManager::sharedManager().activateToolNamed("QXBranchTitleTool", branch->shared_from_this(),
                                                         m_context.get(), event);
        return;
    }
    const auto selection = m_context->selection();
    if (!selection)
        return;
    const auto comments = selection->allFloatingComments();
    if (!comments.empty())
        QXToolManager::sharedManager().activateToolNamed("QXCommentTitleTool", comments.front(), m_context.get(),
                                                         event);
}

// What an arrow does depends on the selection. From a branch it goes to the neighbour on that
// side, from nothing or the document it picks a starting branch, and a single other object is
// moved by one unit.
void QXMindMapView::moveSelectionWithArrow(Arrow arrow) {
    const auto selection = m_context->selection();
    // A missing neighbour, a hidden one or one outside the focused part of the map leaves the
    // selection as it is, so the arrow simply stops at the edge.
    auto selectAlone = [this](const std::shared_ptr<QXBranchNode>& branch) {
        auto* group = branch ? m_context->branchGroupCellForNode(branch.get()) : nullptr;
        if (group && group->isVisible() && m_context->inFocus(branch.get()))
            m_context->setSelection(QXSelection::selectionWithNode(branch));
    };
    // With several branches selected the move starts from the topmost one, and the result is a
    // selection of just the neighbour.
    if (auto top = selection ? selection->topmostBranchNode() : nullptr) {
        auto* group = m_context->branchGroupCellForNode(top.get());
        if (!group)
            return;
        std::shared_ptr<QXBranchNode> next;
        switch (arrow) {
        case Arrow::Up:
            next = group->branchAbove();
            break;
        case Arrow::Down:
            next = group->branchBelow();
            break;
        case Arrow::Left:
            next = group->branchOnLeft();
            break;
        case Arrow::Right:
            next = group->branchOnRight();
            break;
        }
        selectAlone(next);
        return;
    }
    QXDocumentNode* document = m_context->documentNode();
    if (!selection || selection->isEmpty() || selection->isDocument()) {
        std::shared_ptr<QXBranchNode> branch;
        // A focused branch is the starting point when there is one, because the other roots may
        // not be on show; otherwise the last root of the document is used.
        if (auto* focused = m_context->focusedBranch())
            branch = std::static_pointer_cast<QXBranchNode>(focused->shared_from_this());
        else if (document && !document->rootBranches().empty())
            branch = document->rootBranches().back();
        auto* group = branch ? m_context->branchGroupCellForNode(branch.get()) : nullptr;
        if (group && group->isVisible())
            m_context->setSelection(QXSelection::selectionWithNode(branch));
        return;
    }
    if (selection->count() != 1)
        return;
    auto style = m_context->styleForNode(selection->lastNode().get());
    if (!style)
        return;
    // The canvas's y axis points upwards, so Up adds to y and Down subtracts from it.
    Point offset = style->floatingTargetOffset();
    switch (arrow) {
    case Arrow::Up:
        offset.y += 1;
        break;
    case Arrow::Down:
        offset.y -= 1;
        break;
    case Arrow::Left:
        offset.x -= 1;
        break;
    case Arrow::Right:
        offset.x += 1;
        break;
    }
    style->setFloatingTargetOffset(offset);
}

// Returns the position a branch should take among its n siblings, or i when the arrow does not
// apply to its layout type. Types 2 and 3 react to Up and Down, type 4 to Left and Right, and type
// 5 follows the direction of its parent.
int64_t QXMindMapView::reorderIndex(int32_t type, int32_t parentType, Arrow arrow, int64_t i, int64_t n,
                                    const std::function<int32_t(int64_t)>& siblingType) {
    // The next position is held at the last index, so moving the last branch forward returns i and
    // changes nothing.
    const int64_t next = std::min(i + 1, n - 1), previous = i - 1;
    // An index outside the list gives type 0, which matches none of the types compared below, so
    // the branch stays where it is.
    auto typeAt = [&](int64_t index) { return index >= 0 && index < n ? siblingType(index) : 0; };
    switch (type) {
    case 2:
        if (arrow == Arrow::Up)
            return previous;
        if (arrow == Arrow::Down)
            return parentType != 1 || typeAt(next) == 2 ? next : i;
        return i;
    case 3:
        // Here the list runs against the arrows, so Up goes to the next index and Down to the
        // previous one. With sibling types 2, 2, 3, 3 the branch at index 2 moves to 3 on Up but
        // stays on Down, since index 1 has type 2.
        if (parentType == 1) {
            if (arrow == Arrow::Up)
                return next;
            if (arrow == Arrow::Down)
                return typeAt(previous) == 3 ? previous : i;
            return i;
        }
        if (arrow == Arrow::Up)
            return previous;
        if (arrow == Arrow::Down)
            return next;
        return i;
    case 4:
        if (arrow == Arrow::Left)
            return previous;
        if (arrow == Arrow::Right)
            return next;
        return i;
    case 5:
        if (parentType == 5 && arrow == Arrow::Up)
            return previous;
        if (parentType == 5 && arrow == Arrow::Down)
            return next;
        if (parentType == 4 && arrow == Arrow::Left)
            return previous;
        if (parentType == 4 && arrow == Arrow::Right)
            return next;
        return i;
    default:
        return i;
    }
}

void QXMindMapView::reorderSelectedBranch(Arrow arrow) {
    const auto selection = m_context->selection();
    const auto branches = selection ? selection->allBranches() : std::vector<std::shared_ptr<QXBranchNode>>();
    // Reordering needs exactly one branch, one with a parent, and cells for both; root branches
    // have no sibling order to change here.
    if (branches.size() != 1)
        return;
    auto branch = branches.front();
    QXBranchNode* parent = branch->parentBranch();
    auto* group = m_context->branchGroupCellForNode(branch.get());
    auto* parentGroup = parent ? m_context->branchGroupCellForNode(parent) : nullptr;
    if (!parent || !group || !parentGroup)
        return;
    const auto& siblings = parent->branches();
    const auto n = int64_t(siblings.size());
    const auto i = int64_t(std::find(siblings.begin(), siblings.end(), branch) - siblings.begin());
    const int64_t target =
        reorderIndex(group->layoutType(), parentGroup->layoutType(), arrow, i, n, [&](int64_t index) {
            auto* cell = m_context->branchGroupCellForNode(siblings[size_t(index)].get());
            return cell ? cell->layoutType() : 0;
        });
    if (target == i)
        return;
    auto keep = branch;
    // The target counts positions after the removal. Moving B forward in A, B, C, D gives target
    // 2: the list becomes A, C, D, and inserting at 2 gives A, C, B, D. The local shared pointer
    // keeps the branch alive in between.
    parent->removeBranch(branch);
    parent->insertBranchAtIndex(branch, target);
    // The branch is selected again through the host, because it was out of the tree for a moment.
    m_host->setSelection(QXSelection::selectionWithNode(branch));
}

// Collects all roots first, then the sub-branches that are not hidden, then pictures and comments,
// and selects them in one step.
void QXMindMapView::selectAll() {
    if (!m_context || !m_context->documentNode())
        return;
    QXDocumentNode* document = m_context->documentNode();
    QXSelection::Nodes nodes;
    // Sub-branches in breadth order per level below each branch; a collapsed branch hides its own.
    std::function<void(const QXBranchNode&)> subbranches = [&](const QXBranchNode& branch) {
        std::vector<const QXBranchNode*> shown;
        for (const auto& sub : branch.branches()) {
            nodes.push_back(sub);
            shown.push_back(sub.get());
        }
        // The direct children are all added before any of them is entered. If A and B lie below a
        // root, A1 below A and B1 below B, the order is A, B, A1, B1. A branch without a style
        // counts as expanded.
        for (const auto* sub : shown) {
            auto style = m_context->styleForNode(const_cast<QXBranchNode*>(sub));
            if (!style || !style->branchCollapsed())
                subbranches(*sub);
        }
    };
    for (const auto& root : document->rootBranches())
        nodes.push_back(root);
    for (const auto& root : document->rootBranches()) {
        auto style = m_context->styleForNode(root.get());
        if (!style || !style->branchCollapsed())
            subbranches(*root);
    }
    for (const auto& picture : document->pictures())
        nodes.push_back(picture);
    for (const auto& comment : document->comments())
        nodes.push_back(comment);
    m_context->setSelection(QXSelection::selectionWithArray(nodes));
}

void QXMindMapView::showQuickViewWithPath(const std::string& path, const platform::Rect& rect) {
    QXQuickViewController::sharedController().showWithPath(path, *this, rect);
}

void QXMindMapView::showQuickViewWithImage(const platform::Image& image, const platform::Rect& rect) {
    QXQuickViewController::sharedController().showWithImage(image, *this, rect);
}

void QXMindMapView::autolayoutBranches() {
    auto* document = m_context ? m_context->documentNode() : nullptr;
    auto style = document ? m_context->styleForNode(document) : nullptr;
    // Toggles between automatic and custom placement. The menu item shows the opposite value: it
    // is ticked while the layout is not custom.
    if (style)
        style->setDocumentLayoutCustom(!style->documentLayoutCustom());
}

void QXMindMapView::changeFont(const platform::FontPanel& panel) {
    // The font panel's action is ignored unless the map itself has the keyboard, so a change meant
    // for a text field or another window does not restyle the selected branches.
    if (!m_context || !window() || !window()->isKeyWindow() || window()->firstResponder() != this)
        return;
    // Each node's own font is converted rather than replaced by one common font, so whatever the
    // panel leaves unchanged can differ from node to node. Nodes without a style or a font are
    // skipped.
    for (const auto& node : m_context->selection()->nodes()) {
        auto style = m_context->styleForNode(node.get());
        if (!style)
            continue;
        if (node->isBranch()) {
            if (auto font = style->branchTextFont())
                style->setBranchTextFont(panel.convertFont(*font));
        } else if (node->isComment()) {
            if (auto font = style->floatingTextFont())
                style->setFloatingTextFont(panel.convertFont(*font));
        }
    }
}

bool QXMindMapView::validateMenuItem(platform::MenuItem& item) {
    if (item.action() != "autolayoutBranches:")
        return View::validateMenuItem(item);
    // The timeline layout has no custom placement to switch to, so the item is shown ticked and
    // disabled.
    if (m_layoutName == "timeline") {
        item.setState(platform::ControlStateValue::On);
        return false;
    }
    auto* document = m_context ? m_context->documentNode() : nullptr;
    auto style = document ? m_context->styleForNode(document) : nullptr;
    item.setState(style && !style->documentLayoutCustom() ? platform::ControlStateValue::On
                                                           : platform::ControlStateValue::Off);
    return true;
}

bool QXMindMapView::validateUserInterfaceItem(const platform::UserInterfaceItem& item) {
    const std::string& action = item.action();
    // Expanding and collapsing are turned off here by name, before the base class could enable
    // them.
    if (action == "expand:" || action == "collapse:")
        return false;
    return View::validateUserInterfaceItem(item);
}

// --- Drops

uint64_t QXMindMapView::draggingUpdated(platform::DraggingInfo& info) {
    // Dragged content is handled by whichever current tool accepts drops. If none does, the drop
    // tool is activated and the current tool is asked again, since activation may not have made it
    // current; in that case the drag is refused.
    if (!m_context || isStyleTemplate())
        return platform::DragOperationNone;
    auto& manager = QXToolManager::sharedManager();
    if (auto* tool = dynamic_cast<QXDropDestination*>(manager.currentTool()))
        return tool->draggingUpdated(info);
    manager.activateToolNamed("QXDropTool", m_context.get(), Event());
    if (auto* tool = dynamic_cast<QXDropDestination*>(manager.currentTool()))
        return tool->draggingUpdated(info);
    return platform::DragOperationNone;
}

bool QXMindMapView::performDragOperation(platform::DraggingInfo& info) {
    if (!m_context || isStyleTemplate())
        return false;
    auto& manager = QXToolManager::sharedManager();
    // A drop can arrive without a drop tool being current, so it is activated here as well. When
    // draggingUpdated has already started one, that tool is used and keeps what it has gathered
    // during the drag.
    if (!dynamic_cast<QXDropDestination*>(manager.currentTool()))
        manager.activateToolNamed("QXDropTool", m_context.get(), Event());
    if (auto* tool = dynamic_cast<QXDropDestination*>(manager.currentTool()))
        return tool->performDragOperation(info);
    return false;
}
