/*
 * Draws the shrunken map with its visible part marked and turns the mouse into scrolling or window
 * moves. Document points are multiplied by m_scaleFactor and shifted by the insets to reach the
 * view, and mouse points go the opposite way. reconstruct derives that scale from the document
 * size and the size factor and fits the window to the picture. The sticky flags are noted after a
 * move and applied again when the host or the window's size changes. Host size and map scrolling
 * go through the inspector, and without one the window is not held to a host.
 */
#include "inspectors/QXOverviewFramedView.h"

#include "inspectors/QXOverviewInspector.h"
#include "platform/graphics/BezierPath.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/Shadow.h"
#include "platform/ui/Application.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/Event.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <cmath>

using platform::Point;
using platform::Rect;
using platform::Size;

QXOverviewFramedView::QXOverviewFramedView(Rect frame) : platform::View(frame) {}

void QXOverviewFramedView::setVisibleFrame(const Rect& frame) {
    m_visibleFrame = frame;
    setNeedsDisplay(true);
}

void QXOverviewFramedView::setDocumentFrame(const Rect& frame) {
    // The scale depends on the size alone, so a frame that merely moved is stored without resizing
    // the window.
    const bool resized = frame.size != m_documentFrame.size;
    m_documentFrame = frame;
    if (resized)
        reconstruct();
}

void QXOverviewFramedView::setDocumentPreview(std::optional<platform::Image> image) {
    m_documentPreview = std::move(image);
    setNeedsDisplay(true);
}

void QXOverviewFramedView::setSizeFactor(float factor) {
    float value = std::clamp(factor, 0.1f, 5.0f);
    const double maximum = MaximumSize.width;
    const double host = m_inspector ? m_inspector->hostWindowWidth() : 0;
    // The host sets narrower limits after the fixed range: at 1000 wide the factor stays between
    // 0.1 * 1000 / 150 = 0.67 and 0.3 * 1000 / 150 = 2. Callers pass the current factor again to
    // apply these limits after the host was resized.
    if (maximum > 0 && host > 0) {
        value = std::min(value, float(0.3 * host / maximum));
        value = std::max(value, float(0.1 * host / maximum));
    }
    if (value == m_sizeFactor)
        return;
    m_sizeFactor = value;
    reconstruct();
}

Size QXOverviewFramedView::previewSizeForDocumentSize(Size size) const {
    const Size maximum = MaximumSize;
    if (size.width <= 0 || size.height <= 0)
        return {0, 0};
    Size preview;
    // The longer side gets the fixed length and the other follows in proportion. At factor 1 a
    // document of 2000 by 1000 gives 158 by 79, one of 1000 by 2000 gives 81 by 162, and a square
    // takes the second case.
    if (size.width > size.height)
        preview = {maximum.width + 8, size.height * (maximum.width + 8) / size.width};
    else
        preview = {size.width * (maximum.height + 12) / size.height, maximum.height + 12};
    return {std::floor(preview.width * m_sizeFactor), std::floor(preview.height * m_sizeFactor)};
}

void QXOverviewFramedView::reconstruct() {
    // Without a document size there is nothing to divide by, so the previous scale and window size
    // stay.
    if (m_documentFrame.width() <= 0 || m_documentFrame.height() <= 0)
        return;
    const Size preview = previewSizeForDocumentSize(m_documentFrame.size);
    // Taken from the rounded picture width, so that marks and clicks fit the picture as drawn: 158
    // / 2000 = 0.079.
    m_scaleFactor = float(preview.width / m_documentFrame.width());
    if (auto* window = this->window()) {
        const Rect old = window->frame();
        const Size size{preview.width + 2 * InsetX, preview.height + 2 * InsetY};
        // Keeps the top left corner in place. With y growing upwards, a window at y 100 and 91
        // high has its top at 191, and at 170 high it moves to y 21.
        window->setFrame({old.minX(), old.maxY() - size.height, size.width, size.height}, false);
        adjustForHost();
    }
    setNeedsDisplay(true);
}

Rect QXOverviewFramedView::adaptFrameForHostFrame(Rect f, const Rect& h, int32_t sticky) {
    // The top and right edges are corrected first and the bottom and left after them, so a frame
    // larger than the host ends up at the host's bottom left.
    if (f.maxY() > h.maxY())
        f.origin.y = h.maxY() - f.height();
    if (f.maxX() > h.maxX())
        f.origin.x = h.maxX() - f.width();
    if (f.minY() < h.minY())
        f.origin.y = h.minY();
    if (f.minX() < h.minX())
        f.origin.x = h.minX();
    // Now the frame is pulled out to the edges it sticks to: 200 wide at x 700 in a host 1000 wide
    // goes to 800 with Right set. If opposite flags are both set, Bottom wins over Top and Left
    // over Right, because they come later.
    if ((sticky & Top) && f.maxY() < h.maxY())
        f.origin.y = h.maxY() - f.height();
    if ((sticky & Right) && f.maxX() < h.maxX())
        f.origin.x = h.maxX() - f.width();
    if ((sticky & Bottom) && f.minY() > h.minY())
        f.origin.y = h.minY();
    if ((sticky & Left) && f.minX() > h.minX())
        f.origin.x = h.minX();
    return f;
}

// Reaching past an edge counts as touching it. A frame in the host's top right corner gives Top |
// Right, which is 3.
int32_t QXOverviewFramedView::stickyFlagsForFrame(const Rect& f, const Rect& h) {
    int32_t flags = 0;
    if (f.maxY() >= h.maxY())
        flags |= Top;
    if (f.maxX() >= h.maxX())
        flags |= Right;
    if (h.minY() >= f.minY())
        flags |= Bottom;
    if (h.minX() >= f.minX())
        flags |= Left;
    return flags;
}

Rect QXOverviewFramedView::hostFrame() const {
    return m_inspector ? m_inspector->hostWindowFrame() : Rect{};
}

void QXOverviewFramedView::updateStickyFlags() {
    auto* window = this->window();
    const Rect host = hostFrame();
    // Without a window or a host there is no edge to stick to, and older flags are dropped.
    m_stickyBorder = window && !host.isEmpty() ? stickyFlagsForFrame(window->frame(), host) : 0;
}

void QXOverviewFramedView::adjustForHostAndApplyStickyFlag(bool apply) {
    auto* window = this->window();
    const Rect host = hostFrame();
    if (!window || host.isEmpty())
        return;
    const Rect frame = window->frame();
    // The flags still describe the host before its change, so they are used first and renewed
    // afterwards. A window 200 wide at the right edge of a host 1000 wide follows to x 1000 when
    // the host grows to 1200; with flags taken anew first, it would no longer touch the edge and
    // would stay at 800.
    const Rect adapted = adaptFrameForHostFrame(frame, host, apply ? m_stickyBorder : 0);
    if (adapted.origin != frame.origin)
        window->setFrameOrigin(adapted.origin);
    updateStickyFlags();
}

Rect QXOverviewFramedView::scaledVisibleRect() const {
    const Rect inset = bounds().insetBy(InsetX, InsetY);
    // At scale 0.079 a visible part at (500, 200) of 800 by 600 is marked at (43, 21) with 63 by
    // 47.
    Rect rect{std::floor(m_visibleFrame.minX() * m_scaleFactor) + InsetX,
              std::floor(m_visibleFrame.minY() * m_scaleFactor) + InsetY,
              std::floor(m_visibleFrame.width() * m_scaleFactor), std::floor(m_visibleFrame.height() * m_scaleFactor)};
    // At least 4 points, so that a tiny part of a huge map can still be seen and grabbed, and at
    // most the picture's width. The inner max keeps the upper limit from falling below the lower
    // one.
    rect.size.width = std::min(std::max(rect.size.width, 4.0), std::max(4.0, inset.width()));
    rect.size.height = std::min(std::max(rect.size.height, 4.0), std::max(4.0, inset.height()));
    return rect;
}

void QXOverviewFramedView::visibleRectToPoint(Point point) {
    // Half the visible size is taken off to put the point in the middle. In a document 2000 wide
    // with 800 visible, a click at 1900 gives 1500, which the checks below bring back to 1200.
    Point origin{std::floor(point.x - m_visibleFrame.width() / 2), std::floor(point.y - m_visibleFrame.height() / 2)};
    origin.x = std::max(0.0, origin.x);
    origin.y = std::max(0.0, origin.y);
    if (origin.x + m_visibleFrame.width() > m_documentFrame.maxX())
        origin.x = m_documentFrame.maxX() - m_visibleFrame.width();
    if (origin.y + m_visibleFrame.height() > m_documentFrame.maxY())
        origin.y = m_documentFrame.maxY() - m_visibleFrame.height();
    m_visibleFrame.origin = origin;
    setNeedsDisplay(true);
    if (m_inspector)
        m_inspector->setVisibleFrameToPoint(origin);
}

void QXOverviewFramedView::mouseDown(const platform::Event& event) {
    auto* window = this->window();
    if (!window)
        return;
    if (auto* parent = window->parentWindow()) {
        // Brought to the front of the parent's children.
        for (const auto& child : parent->childWindows())
            if (child.get() == window) {
                // A pointer of its own keeps the window alive between removal and return. Both
                // calls change the list being walked, hence the break right after them.
                auto keep = child;
                parent->removeChildWindow(window);
                parent->addChildWindow(keep);
                break;
            }
    }
    const Point at = convertPointFromView(event.locationInWindow(), nullptr);
    const Point press{std::floor(at.x), std::floor(at.y)};
    const Point visibleOrigin = m_visibleFrame.origin;
    const Rect marked = scaledVisibleRect();
    // With the whole map in sight there is nothing to scroll, so a drag inside the mark moves the
    // window too.
    const bool covers =
        m_visibleFrame.height() >= m_documentFrame.height() && m_visibleFrame.width() >= m_documentFrame.width();
    const bool moves = !marked.contains(press) || covers;
    // The window point of the press, to move the window with the mouse on the screen.
    const Point pressInWindow = event.locationInWindow();
    m_dragging = false;
    auto mask = platform::eventMaskFromType(platform::EventType::LeftMouseDragged) |
                platform::eventMaskFromType(platform::EventType::LeftMouseUp);
    // Takes the rest of the gesture from the event queue itself, so mouseDown returns only after
    // the button is released or no event comes.
    while (auto next = platform::Application::shared().nextEventMatchingMask(mask)) {
        const Point q = convertPointFromView(next->locationInWindow(), nullptr);
        if (next->type() == platform::EventType::LeftMouseUp) {
            // A press without a drag is a click. The view point goes back to the document by the
            // inverse of the drawing: x 83 at scale 0.079 is (83 - 4) / 0.079 = 1000.
            if (!m_dragging && m_scaleFactor > 0)
                visibleRectToPoint({(q.x - InsetX) / m_scaleFactor, (q.y - InsetY) / m_scaleFactor});
            break;
        }
        // A drag event at the very point of the press does not count, so a click with a still hand
        // remains a click.
        if (q.x == at.x && q.y == at.y)
            continue;
        m_dragging = true;
        if (moves) {
            // Cleared while the window moves, so that an adjustForHost in between does not pull it
            // back to its old edge.
            m_stickyBorder = 0;
            const Point screen = window->convertPointToScreen(next->locationInWindow());
            Rect frame = window->frame();
            // With the press at (10, 20) in the window and the mouse at (510, 320) on the screen,
            // the window goes to (500, 300).
            frame.origin = {std::floor(screen.x) - pressInWindow.x, std::floor(screen.y) - pressInWindow.y};
            const Rect host = hostFrame();
            if (!host.isEmpty())
                frame = adaptFrameForHostFrame(frame, host, 0);
            window->setFrameOrigin(frame.origin);
            if (auto image = platform::Image::named("canvas_move_cursor"))
                platform::Cursor(*image, {7, 7}).set();
            else
                platform::Cursor::openHandCursor().set();
        } else if (m_scaleFactor > 0) {
            // Measured from the press and the origin at that time, not from the last event, so
            // rounding does not add up. At scale 0.1, 10 points of mouse are 100 points of map.
            const Point origin{(q.x - press.x) / m_scaleFactor + visibleOrigin.x,
                               (q.y - press.y) / m_scaleFactor + visibleOrigin.y};
            m_visibleFrame.origin = origin;
            setNeedsDisplay(true);
            if (m_inspector)
                m_inspector->setVisibleFrameToPoint(origin);
            platform::Cursor::closedHandCursor().set();
        }
    }
    platform::Cursor::arrowCursor().set();
    updateStickyFlags();
    m_dragging = false;
}

void QXOverviewFramedView::drawRect(const Rect&) {
    auto* graphics = platform::Graphics::current();
    if (!graphics)
        return;
    const Rect inset = bounds().insetBy(InsetX, InsetY);
    const platform::Color background = platform::Color::gray(0.93);
    {
        // The guard ends with this block and takes the shadow with it; the picture and the tint
        // below are drawn without one.
        platform::Graphics::StateGuard guard(*graphics);
        platform::Shadow shadow;
        shadow.setShadowOffset({0, -2});
        shadow.setShadowBlurRadius(4);
        shadow.setShadowColor(platform::Color::gray(0, 0.7));
        graphics->setShadow(shadow);
        graphics->setFillColor(background);
        graphics->fillRect(inset);
    }
    if (!m_documentPreview) {
        graphics->setFillColor(background);
        graphics->fillRect(inset);
        return;
    }
    m_documentPreview->drawInRect(inset, {}, platform::CompositingOperation::SourceOver, 0.8);
    platform::BezierPath path;
    // The half point puts the one-point outline on the middle of the pixels, where it stays sharp.
    path.appendRect(inset.insetBy(0.5, 0.5));
    path.appendRect(scaledVisibleRect().insetBy(0.5, 0.5));
    // The marked part lies inside both rectangles, so the even-odd rule leaves it out of the fill,
    // while stroke outlines both.
    path.setWindingRule(platform::BezierPath::WindingRule::EvenOdd);
    graphics->setFillColor(platform::Color::rgb(0.2, 0.45, 0.9, 0.3));
    path.fill();
    platform::Color::gray(0.45).setStroke();
    path.stroke();
}
