/*
 * Shows the poster's sheets on a desk and lets the mouse or the arrow keys shift the picture
 * across them. Attaching connects the view to the controller's printing view, which supplies page
 * geometry, style and page contents; its print info listener calls adjustFrame, so the bounds
 * follow each reported change. Moves write rounded offsets into the style and draw nothing
 * themselves. The view detaches when it leaves its window and attaches again on entering one,
 * provided the controller still has a document.
 */
#include "views/QXPrintLayoutView.h"

#include "canvas/QXLayoutContext.h"
#include "model/QXBranchNode.h"
#include "model/QXDocumentNode.h"
#include "model/QXFilterNode.h"
#include "model/QXStyleNode.h"
#include "platform/foundation/Exception.h"
#include "platform/graphics/Graphics.h"
#include "platform/ui/Application.h"
#include "platform/ui/ControlDrawing.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/Event.h"
#include "platform/ui/KeyCodes.h"
#include "views/QXDocumentPrintView.h"
#include "views/QXPrintingView.h"
#include "views/QXWindowControlling.h"

#include <algorithm>
#include <cmath>

using platform::Rect;
using platform::Size;

QXPrintLayoutView::QXPrintLayoutView(QXWindowControlling* controller, Rect frame)
    : platform::View(frame), m_controller(controller) {
    setAutoresizingMask(WidthSizable | HeightSizable);
}

QXPrintLayoutView::~QXPrintLayoutView() {
    detachFromController();
}

// Needs a controller with a document and a view that has no context yet; a second attach without a
// detach in between fails the assertion. The document must be owned by a shared pointer, since
// shared_from_this is called on it.
void QXPrintLayoutView::attachToController(QXWindowControlling& controller) {
    auto* node = controller.documentNode();
    PLATFORM_PARAMETER_ASSERT(node);
    if (m_context)
        platform::assertionFailure("Cannot switch layout contexts");
    m_controller = &controller;
    m_context = QXLayoutContext::create(std::static_pointer_cast<QXDocumentNode>(node->shared_from_this()), nullptr);
    auto* printing = controller.printingView();
    m_printingView = printing ? std::static_pointer_cast<QXPrintingView>(printing->shared_from_this()) : nullptr;
    if (m_printingView) {
        if (!node->legend().empty())
            if (auto legend = controller.legendPrintImage())
                m_printingView->setLegendImage(legend);
        // The listener captures this view and is keyed by its address, so detachFromController has
        // to remove it before the view goes away.
        m_printingView->addPrintInfoListener(this, [this] { adjustFrame(); });
    }
    adjustFrame();
}

void QXPrintLayoutView::detachFromController() {
    if (m_printingView)
        m_printingView->removePrintInfoListener(this);
    m_printingView.reset();
    // The context is moved out of the member before it is invalidated, so a nested or repeated
    // detach, such as the destructor's after a window change, finds nothing left to do.
    if (auto context = std::move(m_context))
        context->invalidate();
}

void QXPrintLayoutView::viewWillMoveToWindow(platform::Window* newWindow) {
    // Entering a first window must not detach, so this acts only when there is a current window
    // and the new one differs from it.
    if (window() && newWindow != window())
        detachFromController();
}

void QXPrintLayoutView::viewDidMoveToWindow() {
    if (window() && m_controller && !m_context && m_controller->documentNode())
        attachToController(*m_controller);
}

int QXPrintLayoutView::printingArea() const {
    if (!printingAreaEnabled() || !m_controller)
        return 0;
    // The printed map is limited when the document keeps its focused branch or the picture its filter.
    auto* node = m_controller->documentNode();
    auto* print = m_controller->documentPrintView();
    return (node && node->focusedBranch()) || (print && print->filter()) ? 1 : 0;
}

// An area of 0 prints the whole map and any other value the limited part. The chosen branch and
// filter stay in this view when the limit is lifted, so switching it on again restores them.
void QXPrintLayoutView::setPrintingArea(int area) {
    if (!printingAreaEnabled() || !m_controller)
        return;
    auto* node = m_controller->documentNode();
    if (auto* print = m_controller->documentPrintView())
        print->setFilter(area ? m_filter : nullptr);
    // The focused branch is the document's: the whole map is printed with none.
    QXNode* focus = area ? m_focusedBranch.get() : nullptr;
    if (node && node->focusedBranch() != focus)
        node->setFocusedBranch(focus);
    if (m_printingView) {
        // The filter and the focus are already in place here, because reloadPrintInfo measures the
        // picture again and scaleToFitPages works from that measurement.
        m_printingView->reloadPrintInfo();
        m_printingView->scaleToFitPages();
    }
    setNeedsDisplay(true);
}

void QXPrintLayoutView::adjustFrame() {
    if (!m_printingView)
        return;
    auto* style = m_printingView->style();
    const double h = style ? style->printPageSpreadHorizontal() : 1;
    const double v = style ? style->printPageSpreadVertical() : 1;
    Size paper = m_printingView->printInfo().paperSize();
    // A sheet takes up its paper plus 8 points. With paper of 595 × 842 and a 2 × 1 spread the
    // poster is 1206 × 850, and 1286 × 930 with the margin of 40 on each side.
    Rect B = Rect{0, 0, h * (paper.width + 8), v * (paper.height + 8)}.insetBy(-40, -40);
    if (auto* parent = superview()) {
        Size S = parent->bounds().size;
        if (S.width > 0 && S.height > 0) {
            // The larger ratio wins, so both directions fit. For those bounds in a 643 × 665
            // superview k is 2, the spare height gives my = 100, and the bounds grow by 200 at the
            // top and bottom to 1286 × 1330, exactly twice the view in both directions.
            const double k = double(std::max(float(B.width() / S.width), float(B.height() / S.height)));
            const double mx = std::max(0.0, std::floor((S.width - B.width() / k) * 0.5));
            const double my = std::max(0.0, std::floor((S.height - B.height() / k) * 0.5));
            B = B.insetBy(-mx * k, -my * k);
            setFrameSize(S);
        }
    } else {
        setFrameSize(B.size);
    }
    setBounds(B);
    setNeedsDisplay(true);
}

void QXPrintLayoutView::resizeWithOldSuperviewSize(Size oldSize) {
    platform::View::resizeWithOldSuperviewSize(oldSize);
    adjustFrame();
}

void QXPrintLayoutView::drawRect(const Rect& dirtyRect) {
    auto* graphics = platform::Graphics::current();
    if (!graphics || !m_printingView)
        return;
    // The desk the sheets lie on; the sheets stay white paper in either look.
    graphics->setFillColor(platform::controlLook::windowBackground());
    graphics->fillRect(dirtyRect);
    auto* style = m_printingView->style();
    const int64_t h = style ? style->printPageSpreadHorizontal() : 1;
    const int64_t v = style ? style->printPageSpreadVertical() : 1;
    const auto& info = m_printingView->printInfo();
    Size paper = info.paperSize();
    const double l = info.leftMargin(), r = info.rightMargin(), t = info.topMargin(), b = info.bottomMargin();
    auto range = m_printingView->knowsPageRange();
    platform::Shadow shadow;
    shadow.setShadowOffset({0, -1});
    shadow.setShadowBlurRadius(3);
    shadow.setShadowColor(platform::Color::gray(0, 0.5));
    for (int64_t y = 0; y < v; ++y)
        for (int64_t x = 0; x < h; ++x) {
            // Pages count from 1 along each row, as rectForPage numbers them: with h = 3, the
            // first sheet of the second row is page 4.
            const int64_t n = y * h + x + 1;
            Rect cell{double(x) * (paper.width + 8), double(y) * (paper.height + 8), paper.width + 8, paper.height + 8};
            Rect sheet = cell.insetBy(4, 4);
            if (!sheet.intersects(dirtyRect))
                continue;
            {
                // The guard confines the shadow to this one fill; without it the tint and the page
                // contents would cast shadows too.
                platform::Graphics::StateGuard guard(*graphics);
                graphics->setShadow(shadow);
                graphics->setFillColor(platform::Color::whiteColor());
                graphics->fillRect(sheet);
            }
            // The tint covers the whole sheet and the printable area is then painted white again,
            // which leaves just the margins shaded.
            graphics->setFillColor(platform::Color::gray(0, 0.05));
            graphics->fillRect(sheet);
            Rect area{sheet.minX() + l, sheet.minY() + t, double(float(paper.width - l - r)),
                      double(float(paper.height - t - b))};
            graphics->setFillColor(platform::Color::whiteColor());
            graphics->fillRect(area);
            if (range && n >= range->first && n <= range->second) {
                platform::Graphics::StateGuard guard(*graphics);
                Rect page = m_printingView->rectForPage(n);
                // The clip is set while coordinates are still the view's own. The translation then
                // puts the page's corner on the area's corner: a page starting at x = 523 and an
                // area starting at x = 643 shift the contents by 120.
                graphics->clipToRect(area);
                graphics->translate(area.minX() - page.minX(), area.minY() - page.minY());
                m_printingView->drawContents(*graphics, page);
            }
        }
}

void QXPrintLayoutView::mouseDown(const platform::Event& event) {
    auto* style = m_printingView ? m_printingView->style() : nullptr;
    if (!style)
        return;
    // Each move is measured from the starting point and the starting offsets, not from the
    // previous event, so rounding errors don't add up. A drag from x = 100 to x = 130.4 with an
    // offset of 20 gives 50.4, stored as 50.
    const platform::Point p0 = convertPointFromView(event.locationInWindow(), nullptr);
    const double ox0 = style->printMapOffsetX(), oy0 = style->printMapOffsetY();
    platform::Cursor::closedHandCursor().set();
    auto mask = platform::eventMaskFromType(platform::EventType::LeftMouseDragged) |
                platform::eventMaskFromType(platform::EventType::LeftMouseUp);
    // This loop takes the drag events itself until the button is released, so the whole gesture is
    // handled within mouseDown.
    while (auto next = platform::Application::shared().nextEventMatchingMask(mask)) {
        if (next->type() == platform::EventType::LeftMouseUp)
            break;
        platform::Point p = convertPointFromView(next->locationInWindow(), nullptr);
        if (p.x == p0.x && p.y == p0.y)
            continue;
        style->setPrintMapOffsetX(float(std::round(ox0 - (p0.x - p.x))));
        style->setPrintMapOffsetY(float(std::round(oy0 - (p0.y - p.y))));
    }
    platform::Cursor::arrowCursor().set();
}

void QXPrintLayoutView::keyDown(const platform::Event& event) {
    auto* style = m_printingView ? m_printingView->style() : nullptr;
    if (!style) {
        platform::View::keyDown(event);
        return;
    }
    // Offsets are in the poster's own units, so a step moves the picture equally far on paper
    // whatever the size of the view.
    const float step = (event.modifierFlags() & platform::AlternateKeyMask) ? 10.0f : 1.0f;
    switch (event.keyCode()) {
    case platform::keycode::UpArrow:
        style->setPrintMapOffsetY(style->printMapOffsetY() + step);
        break;
    case platform::keycode::DownArrow:
        style->setPrintMapOffsetY(style->printMapOffsetY() - step);
        break;
    case platform::keycode::LeftArrow:
        style->setPrintMapOffsetX(style->printMapOffsetX() - step);
        break;
    case platform::keycode::RightArrow:
        style->setPrintMapOffsetX(style->printMapOffsetX() + step);
        break;
    default:
        break;
    }
}
