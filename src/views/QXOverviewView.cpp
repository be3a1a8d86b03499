/*
 * Shows a small preview of a document with its visible part marked, and lets the mouse move that
 * part. The document and view sizes give one scale factor and a centred work frame, which
 * reconstruct works out again when either size is set. Drawing maps the visible frame through them
 * into view points, and mouseDown maps points back. A mouse move updates the visible frame here
 * first, then hands the new origin, in document coordinates, to the handler.
 */
#include "views/QXOverviewView.h"

#include "platform/graphics/BezierPath.h"
#include "platform/graphics/Graphics.h"
#include "platform/ui/Application.h"
#include "platform/ui/ControlDrawing.h"
#include "platform/ui/Event.h"

#include <algorithm>
#include <cmath>

using platform::Point;
using platform::Rect;
using platform::Size;

QXOverviewView::QXOverviewView(Rect frame) : platform::View(frame) {}

void QXOverviewView::setVisibleFrame(const Rect& frame) {
    m_visibleFrame = frame;
    setNeedsDisplay(true);
}

void QXOverviewView::setDocumentFrame(const Rect& frame) {
    m_documentFrame = frame;
    reconstruct();
}

void QXOverviewView::setDocumentPreview(std::optional<platform::Image> image) {
    m_documentPreview = std::move(image);
    setNeedsDisplay(true);
}

void QXOverviewView::setFrame(const Rect& frame) {
    platform::View::setFrame(frame);
    reconstruct();
}

// Fits a size into the frame in proportion: 1000 x 500 in a 200 x 200 frame gives 200 x 100. An
// empty size gives the frame itself.
Size QXOverviewView::previewSizeForDocumentSize(Size size) const {
    const Size f = frame().size;
    if (size.width <= 0 || size.height <= 0 || f.width <= 0)
        return f;
    // Compared as float, ratios that differ only by tiny rounding count as equal and fill the
    // frame.
    const float document = float(size.height / size.width), view = float(f.height / f.width);
    if (document > view)
        return {std::floor(size.width * f.height / size.height), f.height};
    if (document < view)
        return {f.width, std::floor(size.height * f.width / size.width)};
    return f;
}

void QXOverviewView::reconstruct() {
    // An empty document would divide by zero below, so the earlier scale and work frame stay.
    if (m_documentFrame.width() <= 0 || m_documentFrame.height() <= 0)
        return;
    Size preview = previewSizeForDocumentSize(m_documentFrame.size);
    Size f = frame().size;
    // One factor serves both axes. For 1000 x 500 in 200 x 200 it is 0.2, and the work frame
    // starts at (0, 50).
    m_scaleFactor = preview.width / m_documentFrame.width();
    m_workFrame = {std::floor((f.width - preview.width) / 2), std::floor((f.height - preview.height) / 2),
                   preview.width, preview.height};
    setNeedsDisplay(true);
}

Rect QXOverviewView::scaledVisibleRect() const {
    Size f = frame().size;
    Rect r{std::floor(m_visibleFrame.minX() * m_scaleFactor), std::floor(m_visibleFrame.minY() * m_scaleFactor),
           std::floor(m_visibleFrame.width() * m_scaleFactor), std::floor(m_visibleFrame.height() * m_scaleFactor)};
    // The marker keeps at least 4 points each way, however large the document. The inner max holds
    // the upper bound at 4 or more, since std::clamp needs its bounds in order.
    r.size.width = std::clamp(r.size.width, 4.0, std::max(4.0, f.width));
    r.size.height = std::clamp(r.size.height, 4.0, std::max(4.0, f.height));
    return r.offsetBy(m_workFrame.minX(), m_workFrame.minY());
}

// Centres the visible frame on a document point, then limits it. With a document 1000 wide and a
// visible width of 200, x 950 gives 850, which is pulled back to 800.
void QXOverviewView::visibleRectToPoint(Point q) {
    Point origin{std::floor(q.x - m_visibleFrame.width() / 2), std::floor(q.y - m_visibleFrame.height() / 2)};
    origin.x = std::max(0.0, origin.x);
    origin.y = std::max(0.0, origin.y);
    if (origin.x + m_visibleFrame.width() > m_documentFrame.maxX())
        origin.x = m_documentFrame.maxX() - m_visibleFrame.width();
    if (origin.y + m_visibleFrame.height() > m_documentFrame.maxY())
        origin.y = m_documentFrame.maxY() - m_visibleFrame.height();
    m_visibleFrame.origin = origin;
    setNeedsDisplay(true);
    if (m_handler)
        m_handler(origin);
}

void QXOverviewView::drawRect(const Rect& dirtyRect) {
    auto* graphics = platform::Graphics::current();
    if (!graphics)
        return;
    graphics->setFillColor(platform::controlLook::windowBackground());
    graphics->fillRect(dirtyRect);
    if (m_documentFrame.isEmpty() || !m_documentPreview)
        return;
    m_documentPreview->drawInRect(m_workFrame);
    Rect indicator = scaledVisibleRect().insetBy(0.5, 0.5).intersection(m_workFrame);
    indicator.size = {std::floor(indicator.width()), std::floor(indicator.height())};
    platform::BezierPath path;
    path.appendRect(m_workFrame.insetBy(0.5, 0.5));
    path.appendRect(indicator);
    // Even-odd filling leaves the inner rectangle clear, so the shade falls only on the part of
    // the preview outside the marker.
    path.setWindingRule(platform::BezierPath::WindingRule::EvenOdd);
    graphics->setFillColor(platform::Color::rgb(0, 0, 0.1, 0.2));
    path.fill();
    platform::Color::gray(0.5).setStroke();
    path.stroke();
}

void QXOverviewView::mouseDown(const platform::Event& event) {
    // The mapping to document coordinates divides by the scale.
    if (m_scaleFactor <= 0)
        return;
    const Point p = convertPointFromView(event.locationInWindow(), nullptr);
    // Press point and starting origin stay fixed, so each drag step is worked out from the whole
    // distance and rounding does not add up.
    const Point o = m_visibleFrame.origin;
    const bool inside = scaledVisibleRect().contains(p);
    const bool covers =
        m_visibleFrame.width() >= m_documentFrame.width() && m_visibleFrame.height() >= m_documentFrame.height();
    const bool jump = !inside || covers;
    bool moved = false;
    auto mask = platform::eventMaskFromType(platform::EventType::LeftMouseDragged) |
                platform::eventMaskFromType(platform::EventType::LeftMouseUp);
    // Reverses the mapping of scaledVisibleRect: at scale 0.2 with the work frame at y 50, view y
    // 100 becomes document y 250.
    auto toDocument = [&](Point point) {
        return Point{(point.x - m_workFrame.minX()) / m_scaleFactor, (point.y - m_workFrame.minY()) / m_scaleFactor};
    };
    while (auto next = platform::Application::shared().nextEventMatchingMask(mask)) {
        const Point q = convertPointFromView(next->locationInWindow(), nullptr);
        if (next->type() == platform::EventType::LeftMouseUp) {
            // A click without a drag centres the visible frame on the point of release.
            if (!moved)
                visibleRectToPoint(toDocument(q));
            break;
        }
        // An event at the press point does not count as movement, so the release still acts as a
        // click.
        if (q.x == p.x && q.y == p.y)
            continue;
        if (jump) {
            visibleRectToPoint(toDocument(p));
        } else {
            Point origin{o.x + (q.x - p.x) / m_scaleFactor, o.y + (q.y - p.y) / m_scaleFactor};
            m_visibleFrame.origin = origin;
            setNeedsDisplay(true);
            if (m_handler)
                m_handler(origin);
        }
        moved = true;
    }
}
