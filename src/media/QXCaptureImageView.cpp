/*
 * Turns a mouse drag into a selection over the picture and paints it. mouseDown runs its own event
 * loop and passes each new rectangle to setSelectionRect, the one place that changes m_selection,
 * which clips it to the bounds and asks for a redraw. drawRect then dims the surroundings and
 * strokes selectionPath, while selectionInPicture gives the same rectangle with the zoom taken
 * out. For a lasso, m_lasso holds the outline and m_selection the rectangle around it.
 */
#include "media/QXCaptureImageView.h"

#include "platform/graphics/BezierPath.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Graphics.h"
#include "platform/ui/Application.h"
#include "platform/ui/Event.h"
#include "platform/ui/KeyCodes.h"

#include <algorithm>
#include <cmath>

using platform::Point;
using platform::Rect;

void QXCaptureImageView::setSelects(bool selects) {
    m_selects = selects;
    if (!selects)
        setSelectionRect(std::nullopt);
}

// Setting the current shape again keeps the selection; a new shape drops it, lasso points
// included, since they were drawn for the old one.
void QXCaptureImageView::setSelectionShape(Shape shape) {
    if (shape == m_shape)
        return;
    m_shape = shape;
    setSelectionRect(std::nullopt);
}

platform::BezierPath QXCaptureImageView::selectionPath() const {
    if (!m_selection)
        return {};
    if (m_shape == Shape::Ellipse)
        return platform::BezierPath::withOval(*m_selection);
    // Two points enclose no area, so a lasso that short falls through to the plain rectangle.
    if (m_shape == Shape::Lasso && m_lasso.size() > 2) {
        platform::BezierPath path;
        path.moveTo(m_lasso.front());
        for (size_t index = 1; index < m_lasso.size(); ++index)
            path.lineTo(m_lasso[index]);
        path.closePath();
        return path;
    }
    return platform::BezierPath::withRect(*m_selection);
}

void QXCaptureImageView::setSelectionRect(std::optional<Rect> rect) {
    if (rect) {
        Rect b = bounds();
        // Clamping the edges rather than the origin cuts off what lies outside: with bounds 0 to
        // 100, a rectangle from -20 to 30 becomes 0 to 30. One wholly outside collapses to zero
        // width or height and is dropped below.
        double left = std::clamp(rect->minX(), b.minX(), b.maxX()), right = std::clamp(rect->maxX(), b.minX(), b.maxX());
        double bottom = std::clamp(rect->minY(), b.minY(), b.maxY()), top = std::clamp(rect->maxY(), b.minY(), b.maxY());
        rect = Rect(left, bottom, right - left, top - bottom);
        if (rect->width() < 1 || rect->height() < 1)
            rect.reset();
    }
    if (!rect)
        m_lasso.clear();
    if (rect == m_selection)
        return;
    m_selection = rect;
    setNeedsDisplay(true);
}

std::optional<Rect> QXCaptureImageView::selectionInPicture() const {
    // Written as a negated comparison so that a NaN zoom is refused along with zero and negative
    // ones, before the division.
    if (!m_selection || !(zoomFactor() > 0))
        return std::nullopt;
    const double zoom = zoomFactor();
    // At zoom 2 a selection at (100, 40) of 200 by 80 becomes (50, 20) of 100 by 40.
    return Rect(m_selection->minX() / zoom, m_selection->minY() / zoom, m_selection->width() / zoom,
                m_selection->height() / zoom);
}

void QXCaptureImageView::mouseDown(const platform::Event& event) {
    if (!m_selects || !image()) {
        HSIKImageView::mouseDown(event);
        return;
    }
    using platform::EventType;
    using platform::eventMaskFromType;
    const Point start = convertPointFromView(event.locationInWindow(), nullptr);
    const std::optional<Rect> before = m_selection;
    // Also empties m_lasso, so the loop below starts a fresh outline from the start point.
    setSelectionRect(std::nullopt);
    const platform::EventMask mask = eventMaskFromType(EventType::LeftMouseUp) |
                                     eventMaskFromType(EventType::LeftMouseDragged) |
                                     eventMaskFromType(EventType::KeyDown);
    bool dragged = false;
    while (auto next = platform::Application::shared().nextEventMatchingMask(mask)) {
        if (next->type() == EventType::KeyDown) {
            if (next->keyCode() == platform::keycode::Escape) {
                setSelectionRect(before);
                return;
            }
            // Other keys are taken from the queue and ignored while the drag lasts.
            continue;
        }
        const Point at = convertPointFromView(next->locationInWindow(), nullptr);
        if (m_shape == Shape::Lasso) {
            // The lasso's outline is the points dragged through; the selection is the rectangle around them.
            std::vector<Point> points = m_lasso.empty() ? std::vector<Point>{start} : m_lasso;
            points.push_back(at);
            double left = start.x, right = start.x, bottom = start.y, top = start.y;
            for (const Point& point : points) {
                left = std::min(left, point.x), right = std::max(right, point.x);
                bottom = std::min(bottom, point.y), top = std::max(top, point.y);
            }
            setSelectionRect(Rect(left, bottom, right - left, top - bottom));
            // Until the outline spans one point each way there is no selection and m_lasso stays
            // empty, so the next event begins again from the start point.
            if (m_selection)
                m_lasso = std::move(points);
        } else {
            setSelectionRect(Rect(std::min(start.x, at.x), std::min(start.y, at.y), std::fabs(at.x - start.x),
                                  std::fabs(at.y - start.y)));
        }
        dragged = dragged || m_selection.has_value();
        // Tested last, so the point where the button is released still counts.
        if (next->type() == EventType::LeftMouseUp)
            break;
    }
    if (dragged && m_selection && m_selectionHandler)
        m_selectionHandler();
}

void QXCaptureImageView::drawRect(const Rect& dirtyRect) {
    HSIKImageView::drawRect(dirtyRect);
    if (!m_selection)
        return;
    platform::Graphics::StateGuard guard;
    const Rect b = bounds(), s = *m_selection;
    platform::Color::gray(0, 0.45).setFill();
    // Four strips that do not overlap, so no part is dimmed twice. With bounds of 100 by 100 and a
    // selection at (20, 30) of 40 by 50, they are 100 by 30 below, 100 by 20 above, 20 by 50 left
    // and 40 by 50 right.
    for (const Rect& shade : {Rect(b.minX(), b.minY(), b.width(), s.minY() - b.minY()),
                              Rect(b.minX(), s.maxY(), b.width(), b.maxY() - s.maxY()),
                              Rect(b.minX(), s.minY(), s.minX() - b.minX(), s.height()),
                              Rect(s.maxX(), s.minY(), b.maxX() - s.maxX(), s.height())})
        if (shade.width() > 0 && shade.height() > 0)
            platform::BezierPath::fillRect(shade);
    auto outline = selectionPath();
    outline.setLineWidth(1);
    // A solid black line under white dashes shows on both light and dark pictures.
    platform::Color::blackColor().setStroke();
    outline.stroke();
    outline.setLineDash({4, 4}, 0);
    platform::Color::whiteColor().setStroke();
    outline.stroke();
}
