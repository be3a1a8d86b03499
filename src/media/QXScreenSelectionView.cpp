/*
 * Lets the user pick a screen rectangle and draws the marker, label and shaded selection for it. A
 * press runs an event loop of its own that turns drag events into a start and a current point and
 * hands the spanned rectangle to the delegate on release. Escape or a right click hands over the
 * zero rectangle instead. Points are kept in screen coordinates because the window under the view
 * may move or grow during the drag; drawing converts them back.
 */
#include "media/QXScreenSelectionView.h"

#include "platform/foundation/RunLoop.h"
#include "platform/graphics/AttributedStringDrawing.h"
#include "platform/graphics/BezierPath.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/Shadow.h"
#include "platform/text/AttributedString.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "utilities/Geometry.h"

#include <cmath>

namespace {

using platform::Point;
using platform::Rect;

constexpr uint16_t escapeKeyCode = 53;

// Built once on first use and shared by later draws.
const platform::TextAttributes& labelAttributes() {
    static const platform::TextAttributes attributes = [] {
        platform::TextAttributes made;
        platform::FontDescriptor font;
        font.family = platform::Font::systemFont(10).familyName();
        font.size = 10;
        made.font = font;
        made.foregroundColor = platform::Color::blackColor();
        return made;
    }();
    return attributes;
}

} // namespace

QXScreenSelectionView::QXScreenSelectionView(Rect frame) : View(frame) {}

// Does not tell the delegate, so whoever resets the view must also bring its window into place.
void QXScreenSelectionView::reset() {
    m_dragging = false;
    m_startPoint = {0, 0};
    m_currentPoint = {0, 0};
    m_hideUI = false;
}

void QXScreenSelectionView::setCurrentPoint(Point point) {
    Point whole{std::floor(point.x), std::floor(point.y)};
    // Movement within the same whole point stops here, which spares the delegate and the display
    // needless work.
    if (whole == m_currentPoint)
        return;
    m_currentPoint = whole;
    if (m_delegate)
        m_delegate->selectionDidChange();
    setNeedsDisplay(true);
}

void QXScreenSelectionView::discardSelection() {
    if (m_delegate)
        m_delegate->screenSelectionDidFinish(Rect());
}

void QXScreenSelectionView::finishDragAtPoint(Point point) {
    Rect rect = NSMakeRectFromPoints(m_startPoint, point);
    // With this flag set drawRect paints nothing, and the forced display puts that on the window
    // before the delegate gets the rectangle. It is cleared only after the delegate returns.
    m_hideUI = true;
    if (window())
        window()->display();
    // Let the windowing system show the empty panel before the screen is read.
    platform::Application::shared().nextEventMatchingMask(0, 0.1);
    if (m_delegate)
        m_delegate->screenSelectionDidFinish(rect);
    m_hideUI = false;
}

// Without a window the floored window point is returned unconverted.
Point QXScreenSelectionView::screenPointOfEvent(const platform::Event& event) const {
    Point inWindow = event.locationInWindow();
    Point floored{std::floor(inWindow.x), std::floor(inWindow.y)};
    return window() ? window()->convertPointToScreen(floored) : floored;
}

void QXScreenSelectionView::mouseDown(const platform::Event& event) {
    using platform::EventType;
    using platform::eventMaskFromType;
    Point inWindow = event.locationInWindow();
    Point press = convertPointFromView({std::floor(inWindow.x), std::floor(inWindow.y)}, nullptr);
    const platform::EventMask mask = eventMaskFromType(EventType::LeftMouseUp) |
                                     eventMaskFromType(EventType::LeftMouseDragged) |
                                     eventMaskFromType(EventType::KeyDown);
    // Takes over the release, drag and key events until the button goes up or Escape is pressed.
    // Other keys are swallowed.
    while (auto next = platform::Application::shared().nextEventMatchingMask(mask)) {
        if (next->type() == EventType::KeyDown) {
            if (next->keyCode() == escapeKeyCode) {
                discardSelection();
                break;
            }
            continue;
        }
        if (next->type() == EventType::LeftMouseUp) {
            // A click that never became a drag leaves the loop without a word to the delegate, so
            // the selection stays open for another try.
            if (m_dragging) {
                Point at = screenPointOfEvent(*next);
                setCurrentPoint(at);
                finishDragAtPoint(at);
            }
            break;
        }
        if (convertPointFromView(next->locationInWindow(), nullptr) == press)
            continue;
        // The selection begins at the first drag event away from the press point, not at the
        // press. The flag and the start point are set before setCurrentPoint, because the delegate
        // it calls may read both.
        if (!m_dragging) {
            if (m_delegate)
                m_delegate->screenSelectionWillStart();
            m_dragging = true;
            setStartPoint(screenPointOfEvent(*next));
        }
        setCurrentPoint(screenPointOfEvent(*next));
        // Needed even when the current point did not change: the first drag event switches the
        // label and adds the outline.
        setNeedsDisplay(true);
    }
    m_dragging = false;
}

void QXScreenSelectionView::rightMouseUp(const platform::Event&) {
    discardSelection();
}

void QXScreenSelectionView::keyDown(const platform::Event& event) {
    if (event.keyCode() == escapeKeyCode)
        discardSelection();
    else
        View::keyDown(event);
}

Rect QXScreenSelectionView::markerRect(Point screenPoint) const {
    // The half unit centres the marker within the whole point: (100, 50) gives the centre (100.5,
    // 50.5) and a rectangle from (94.5, 44.5), 12 wide and high.
    Point p{screenPoint.x + 0.5, screenPoint.y + 0.5};
    Rect rect(p.x - 6, p.y - 6, 12, 12);
    if (!window())
        return rect;
    Point inWindow = window()->convertPointFromScreen(rect.origin);
    return Rect(convertPointFromView(inWindow, nullptr), rect.size);
}

std::string QXScreenSelectionView::labelText() const {
    if (m_dragging) {
        Rect spanned = NSMakeRectFromPoints(m_currentPoint, m_startPoint);
        return std::to_string(std::lround(spanned.width())) + "\n" + std::to_string(std::lround(spanned.height()));
    }
    // lround takes halves away from zero, so the point (100, 50) reads 101 over 51.
    return std::to_string(std::lround(m_currentPoint.x + 0.5)) + "\n" + std::to_string(std::lround(m_currentPoint.y + 0.5));
}

void QXScreenSelectionView::drawRect(const Rect&) {
    if (m_hideUI)
        return;
    auto* graphics = platform::Graphics::current();
    platform::Graphics::StateGuard guard(*graphics);
    Rect marker = markerRect(m_currentPoint);
    Point centre{marker.midX(), marker.midY()};
    platform::AttributedString label(labelText(), labelAttributes());
    platform::Size size = platform::sizeOfAttributedString(label, 30);
    Point labelAt{marker.maxX(), marker.maxY() + 2};
    if (m_dragging) {
        Rect start = markerRect(m_startPoint);
        Rect selection = NSMakeRectFromPoints(centre, {start.midX(), start.midY()});
        platform::Color::gray(0.5, 0.3).setFill();
        platform::BezierPath::withRect(selection).fill();
        auto outline = platform::BezierPath::withRect(selection);
        outline.setLineWidth(1);
        platform::Color::blackColor().setStroke();
        outline.stroke();
        // White dashes over the solid black line leave alternating black and white, visible on
        // light and dark screens alike.
        outline.setLineDash({8, 8}, 0);
        platform::Color::whiteColor().setStroke();
        outline.stroke();
        // Moves the label to the side away from the start, so it stays clear of the selection. The
        // points are compared in screen coordinates, while the position is in view coordinates.
        labelAt.x = m_currentPoint.x > m_startPoint.x ? marker.maxX() : centre.x - size.width - 2;
        labelAt.y = m_currentPoint.y > m_startPoint.y ? marker.maxY() + 2 : marker.minY() - size.height - 2;
    }
    {
        // Confines the white glow to the text; the circle and the cross below are drawn without
        // it.
        platform::Graphics::StateGuard textGuard(*graphics);
        platform::Shadow shadow;
        shadow.setShadowOffset({0, 0});
        shadow.setShadowBlurRadius(2);
        shadow.setShadowColor(platform::Color::whiteColor());
        shadow.set();
        platform::drawAttributedStringAtPoint(label, labelAt);
    }
    auto oval = platform::BezierPath::withOval(marker);
    platform::Color::gray(2.0 / 3).setFill();
    oval.fill();
    platform::Color::gray(0.5).setStroke();
    oval.stroke();
    platform::BezierPath cross;
    cross.setLineWidth(1);
    cross.moveTo({centre.x, centre.y - 12});
    cross.lineTo({centre.x, centre.y + 12});
    cross.moveTo({centre.x - 12, centre.y});
    cross.lineTo({centre.x + 12, centre.y});
    platform::Color::blackColor().setStroke();
    cross.stroke();
}
