/*
 * Arranges one layout's picture on a poster of h × v pages and draws it with the document line,
 * legend and logo, on screen or on paper. It needs a controller first and a layout second:
 * choosing the layout fetches its style, starts observing the document, measures the canvas and
 * fits the picture if it was never arranged. The style keeps spread, scale and offsets, while the
 * print info is a cached copy that is dropped when the style changes and rebuilt on demand. Such
 * changes are passed on to the registered listeners.
 */
#include "views/QXPrintingView.h"

#include "model/QXDocumentNode.h"
#include "model/QXLayoutNode.h"
#include "model/QXStyleNode.h"
#include "platform/foundation/Exception.h"
#include "platform/foundation/UndoManager.h"
#include "platform/graphics/AttributedStringDrawing.h"
#include "platform/graphics/BezierPath.h"
#include "platform/graphics/Graphics.h"
#include "views/QXDocumentPrintView.h"
#include "views/QXWindowControlling.h"

#include <cmath>
#include <ctime>

using platform::Point;
using platform::Rect;
using platform::Size;

// The tens digit places the box horizontally and the units digit vertically: 1 centres, 2 goes to
// the far edge, and anything else stays at 0. Code 21 puts a 100 × 50 box in a 500 × 400 area at x
// = 400, y = 175.
platform::Point QXAlignedOrigin(int32_t code, Size box, Size area) {
    const int32_t horizontal = code / 10, vertical = code % 10;
    double x = horizontal == 1 ? (area.width - box.width) / 2 : horizontal == 2 ? area.width - box.width : 0;
    double y = vertical == 1 ? (area.height - box.height) / 2 : vertical == 2 ? area.height - box.height : 0;
    return {x, y};
}

QXPrintingView::QXPrintingView() : platform::View(Rect{0, 0, 100, 100}) {}

QXPrintingView::~QXPrintingView() {
    detachFromLayout();
}

void QXPrintingView::setController(QXWindowControlling* controller) {
    // A controller can be replaced only by passing null first, which also drops the layout taken
    // from the old one.
    if (controller) {
        if (m_controller)
            platform::assertionFailure("Invalid parameter not satisfying: !_context && !_controller");
        m_controller = controller;
        return;
    }
    detachFromLayout();
    m_controller = nullptr;
}

void QXPrintingView::detachFromLayout() {
    if (m_observed)
        m_observed->removeFromObservers(this);
    m_observed = nullptr;
    m_layoutNode.reset();
    m_style.reset();
    m_printInfo.reset();
}

std::optional<platform::Image> QXPrintingView::logoImage() const {
    return m_controller ? m_controller->printLogoImage() : std::nullopt;
}

// ---- Geometry

const platform::PrintInfo& QXPrintingView::printInfo() {
    if (!m_printInfo) {
        // This is a private copy, so the settings below don't reach the controller's print info.
        // It stays until m_printInfo is reset, and a change of paper or orientation shows only
        // after that.
        m_printInfo = m_controller ? m_controller->documentPrintInfo() : platform::PrintInfo::sharedPrintInfo();
        // Pages are the view's own: the operation prints them at their size.
        m_printInfo->setScalingFactor(1);
        m_printInfo->setHorizontalPagination(platform::PrintInfo::Pagination::Clip);
        m_printInfo->setVerticalPagination(platform::PrintInfo::Pagination::Clip);
        if (m_style)
            m_printInfo->setOrientation(m_style->printPageOrientation() ? platform::PrintInfo::Orientation::Landscape
                                                                        : platform::PrintInfo::Orientation::Portrait);
    }
    return *m_printInfo;
}

Size QXPrintingView::pageSize() {
    const auto& info = printInfo();
    // Paper of 595 × 842 with margins of 36 leaves a page of 523 × 770. The result is narrowed to
    // float, as the print layout view does for its printable area, so the two sizes agree.
    Size paper = info.paperSize();
    return {double(float(paper.width - info.leftMargin() - info.rightMargin())),
            double(float(paper.height - info.topMargin() - info.bottomMargin()))};
}

Size QXPrintingView::printSize() {
    Size page = pageSize();
    // Without a style the poster is a single page. A 2 × 1 spread of 523 × 770 pages makes 1046 ×
    // 770.
    const int32_t h = m_style ? m_style->printPageSpreadHorizontal() : 1;
    const int32_t v = m_style ? m_style->printPageSpreadVertical() : 1;
    return {double(float(h) * float(page.width)), double(float(v) * float(page.height))};
}

std::optional<std::pair<int64_t, int64_t>> QXPrintingView::knowsPageRange() const {
    const int64_t h = m_style ? m_style->printPageSpreadHorizontal() : 1;
    const int64_t v = m_style ? m_style->printPageSpreadVertical() : 1;
    return std::make_pair(int64_t(1), h * v);
}

Rect QXPrintingView::rectForPage(int64_t page) const {
    const int64_t h = m_style ? m_style->printPageSpreadHorizontal() : 1;
    const int64_t v = m_style ? m_style->printPageSpreadVertical() : 1;
    // Page numbers outside the poster give an empty rectangle, and the check on h keeps the
    // division below from dividing by zero.
    if (page < 1 || page > h * v || h < 1)
        return {};
    // pageSize may have to fill the print info cache, which is why this const method casts its
    // constness away.
    auto* self = const_cast<QXPrintingView*>(this);
    Size size = self->pageSize();
    // Pages run along each row from the top: with h = 3, page 5 is row 1, column 1, so it starts
    // one page width across and one page height down.
    const int64_t row = (page - 1) / h, column = (page - 1) % h;
    return {double(column) * size.width, double(row) * size.height, size.width, size.height};
}

Point QXPrintingView::locationOfPrintRect() {
    const auto& info = printInfo();
    return {info.leftMargin(), info.bottomMargin()};
}

// Refreshes both sizes that scaleToFitPages compares, the poster's and the picture's, so it has to
// run before a refit.
void QXPrintingView::adjustCanvas() {
    setFrameSize(printSize());
    QXDocumentPrintView* print = m_controller ? m_controller->documentPrintView() : nullptr;
    m_drawBounds = print ? print->printFrame() : Rect{};
}

void QXPrintingView::scaleToFitPages() {
    if (!m_style)
        return;
    Size poster = printSize();
    const float W = float(poster.width), H = float(poster.height);
    const float w = float(m_drawBounds.width()), h = float(m_drawBounds.height());
    // An empty side counts as a ratio of 1 instead of dividing by zero. A 2092 × 770 picture on a
    // 1046 × 770 poster gives ratios 0.5 and 1, so the scale is 0.5; the offsets that centre it
    // are 0 and 192.5, rounded to 193.
    const float sx = w > 0 ? W / w : 1.0f, sy = h > 0 ? H / h : 1.0f;
    const float s = std::min(sx, sy);
    m_style->setPrintMapScale(s);
    m_style->setPrintMapOffsetX(std::round((W - w * s) * 0.5f));
    m_style->setPrintMapOffsetY(std::round((H - h * s) * 0.5f));
}

void QXPrintingView::actualSize() {
    if (m_style)
        m_style->setPrintMapScale(1.0f);
}

void QXPrintingView::reloadPrintInfo() {
    // Dropping the copy first makes adjustCanvas measure with fresh paper and margins, and the
    // listeners run once the new sizes are in place.
    m_printInfo.reset();
    adjustCanvas();
    printInfoDidChange();
}

void QXPrintingView::printInfoDidChange() {
    // The loop runs over a copy, so a listener may add or remove registrations without
    // invalidating the iteration.
    auto listeners = m_listeners;
    for (const auto& [owner, listener] : listeners)
        listener();
    setNeedsDisplay(true);
}

void QXPrintingView::addPrintInfoListener(const void* owner, std::function<void()> listener) {
    // Each owner has one listener; registering again replaces the earlier one.
    m_listeners[owner] = std::move(listener);
}

void QXPrintingView::removePrintInfoListener(const void* owner) {
    m_listeners.erase(owner);
}

// ---- The printed layout

int QXPrintingView::documentLayout() const {
    if (!m_layoutNode)
        return 0;
    const std::string& name = m_layoutNode->layoutName();
    if (name == "topdown")
        return 1;
    if (name == "topdownright")
        return 5;
    // A left-to-right layout whose style has its orientation set reports the same number as
    // "rightleft". Names not listed here give 0, as does having no layout.
    if (name == "leftright")
        return m_layoutNode->style() && m_layoutNode->style()->documentLayoutOrientation() ? 6 : 2;
    if (name == "rightleft")
        return 6;
    if (name == "outline")
        return 3;
    if (name == "timeline")
        return 4;
    if (name == "gantt")
        return 7;
    return 0;
}

void QXPrintingView::setDocumentLayout(int layout) {
    // The old layout is let go even when there is no document to take a new one from, so the view
    // then has no style and draws nothing.
    detachFromLayout();
    auto* node = m_controller ? m_controller->documentNode() : nullptr;
    if (!node)
        return;
    static const char* names[] = {"mindmap",  "topdown",      "leftright", "outline",
                                  "timeline", "topdownright", "rightleft", "gantt"};
    // The number indexes the names table; 0 and numbers outside 1 to 7 select "mindmap".
    m_layoutNode = node->layoutForName(layout >= 1 && layout <= 7 ? names[layout] : names[0]);
    m_style = m_layoutNode->style();
    m_observed = node;
    // The aliasing pointer shares ownership with the view while pointing at its observer base. The
    // view must therefore already be held by a shared pointer, which rules out calling this from
    // the constructor.
    node->addToObservers(std::shared_ptr<HSObserver>(std::static_pointer_cast<QXPrintingView>(shared_from_this()),
                                                     static_cast<HSObserver*>(this)));
    // The print view has to switch layouts before adjustCanvas asks it for the picture's frame, or
    // the old layout would be measured.
    if (auto* print = m_controller->documentPrintView())
        print->setCurrentDocumentLayout(layout);
    adjustCanvas();
    // Scale 1 with both offsets 0 counts as never arranged; any other combination, such as scale 1
    // with an offset of 5, is kept.
    if (m_style->printMapScale() == 1.0f && m_style->printMapOffsetX() == 0.0f && m_style->printMapOffsetY() == 0.0f) {
        // Fitting a layout whose printing was never arranged is part of showing it, not an edit to undo.
        auto undo = node->undoManager();
        if (undo)
            undo->disableUndoRegistration();
        scaleToFitPages();
        if (undo)
            undo->enableUndoRegistration();
    }
    printInfoDidChange();
}

void QXPrintingView::notifiedOfStyleNodeDidChangeProperty(QXStyleNode* node, const std::string& key) {
    if (node != m_style.get())
        return;
    // The orientation is read from the cached copy before that is reset, because it is the only
    // record of the previous value. With nothing cached, portrait is assumed.
    uint32_t cached = m_printInfo && m_printInfo->orientation() == platform::PrintInfo::Orientation::Landscape ? 1 : 0;
    bool orientationChanged = m_style->printPageOrientation() != cached;
    m_printInfo.reset();
    if (key.rfind("print.page.", 0) == 0)
        adjustCanvas();
    printInfoDidChange();
    if (orientationChanged) {
        // Turning the page changes the poster's proportions, so the picture is fitted again.
        // adjustCanvas rebuilds the print info with the new orientation first, so a notification
        // caused by the writes in scaleToFitPages sees no further change and doesn't refit.
        adjustCanvas();
        scaleToFitPages();
    }
}

void QXPrintingView::notifiedOfDocumentNodeDidChangeProperty(QXDocumentNode*, const std::string& key) {
    // The focused branch decides how much of the map is printed, so the picture is measured again;
    // the stored scale and offsets stay as they are.
    if (key == "focus")
        reloadPrintInfo();
}

// ---- Drawing

void QXPrintingView::drawBox(const platform::Image& image, double scale, int32_t alignment) {
    Size size{image.size().width * scale, image.size().height * scale};
    // The box is aligned to the whole poster, not to a page, so a centred logo on a 2 × 1 spread
    // falls across both pages.
    Point origin = QXAlignedOrigin(alignment, size, printSize());
    image.drawInRect({origin, size}, {}, platform::CompositingOperation::SourceOver, 1, true);
}

void QXPrintingView::drawRect(const Rect& dirtyRect) {
    if (!m_style)
        return;
    auto* graphics = platform::Graphics::current();
    if (!graphics)
        return;
    const Size poster = printSize();
    if (m_style->printShowDocInfo() && m_controller && m_controller->documentNode()) {
        auto* node = m_controller->documentNode();
        std::time_t time = std::time_t(node->modificationDate().timeIntervalSince1970());
        char date[128] = {};
        std::tm local{};
        localtime_r(&time, &local);
        std::strftime(date, sizeof date, "%x %X", &local);
        platform::AttributedString text(node->documentName() + " | " + node->userName() + " | " + date);
        Size size = platform::sizeOfAttributedString(text);
        size.height += 4;
        Point origin = QXAlignedOrigin(m_style->printDocInfoAlign(), size, poster);
        platform::drawAttributedStringInRect(text, {origin, {size.width + 1, size.height}});
    }
    if (m_legendImage && m_style->printLegendShow())
        drawBox(*m_legendImage, m_style->printLegendScale(), m_style->printLegendAlignment());
    if (auto logo = logoImage(); logo && m_style->printLogoShow())
        drawBox(*logo, m_style->printLogoScale(), m_style->printLogoAlignment());
    {
        // Cutting lines between neighbouring pages.
        platform::Graphics::StateGuard guard(*graphics);
        graphics->clipToRect(dirtyRect);
        graphics->setFillColor(platform::Color::gray(0.5));
        const double line = double(0.1f);
        const Rect all = bounds();
        // A line is drawn just where the rectangle ends inside the poster. On a 2 × 1 spread page
        // 1 gets one on its right and page 2 one on its left, while the outer edges stay bare.
        if (dirtyRect.maxX() < all.maxX())
            graphics->fillRect({dirtyRect.maxX() - line, dirtyRect.minY(), line, dirtyRect.height()});
        if (dirtyRect.minX() > all.minX())
            graphics->fillRect({dirtyRect.minX(), dirtyRect.minY(), line, dirtyRect.height()});
        if (dirtyRect.maxY() < all.maxY())
            graphics->fillRect({dirtyRect.minX(), dirtyRect.maxY() - line, dirtyRect.width(), line});
        if (dirtyRect.minY() > all.minY())
            graphics->fillRect({dirtyRect.minX(), dirtyRect.minY(), dirtyRect.width(), line});
    }
    QXDocumentPrintView* print = m_controller ? m_controller->documentPrintView() : nullptr;
    if (!print)
        return;
    // The picture's extent follows edits made since the poster was arranged.
    m_drawBounds = print->printFrame();
    if (m_drawBounds.isEmpty())
        return;
    double ox = m_style->printMapOffsetX(), oy = m_style->printMapOffsetY();
    // An offset that is not finite would spoil the whole transform, so both fall back to 0.
    if (!std::isfinite(ox) || !std::isfinite(oy))
        ox = oy = 0;
    const double s = m_style->printMapScale();
    platform::Graphics::StateGuard guard(*graphics);
    // These apply to the picture in reverse order: its corner moves to the origin, then it is
    // scaled, then shifted. With bounds starting at (-200, 50), scale 0.5 and offsets (0, 193),
    // the picture's point (0, 50) lands at (100, 193).
    graphics->translate(ox, oy);
    graphics->scale(s, s);
    graphics->translate(-m_drawBounds.minX(), -m_drawBounds.minY());
    if (graphics->isDrawingToScreen()) {
        print->printImage().drawInRect(m_drawBounds, {}, platform::CompositingOperation::SourceOver, 1, true);
    } else {
        // Paper gets the picture in vectors.
        graphics->clipToRect(m_drawBounds);
        // The flag is on only around the vector drawing and is cleared again before the print view
        // is used for anything else.
        print->setNeededForPrinting(true);
        print->drawPicture(m_drawBounds);
        print->setNeededForPrinting(false);
    }
}
