/*
 * Lays out a clip view with optional scroll bars and a ruler, draws the bars, and turns wheel and
 * knob drags into scrolling. Both axes are reduced to a document length, a visible length and an
 * offset from the leading edge, which the knob geometry and the input handlers share. Input goes
 * the other way, from a new offset through originForOffsets to the clip view's scrollToPoint. The
 * bars are not views: they occupy the space tile() leaves beside the clip view, so whatever
 * changes that space has to call tile() again.
 */
#include "platform/ui/ScrollView.h"

#include "platform/graphics/BezierPath.h"
#include "platform/ui/SystemColors.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {
constexpr double minimumKnob = 20;

// Where the visible part lies along one axis, measured from the document's leading edge (top or left).
struct Axis {
    double document, visible, offset;
};

Axis verticalAxis(const ClipView& clip) {
    Rect doc = clip.documentRect(), vis = clip.bounds();
    // The offset grows downwards in either orientation. Unflipped, a document reaching up to 1000
    // with the visible part reaching up to 700 gives 300.
    double offset = clip.isFlipped() ? vis.minY() - doc.minY() : doc.maxY() - vis.maxY();
    return {doc.height(), vis.height(), offset};
}

Axis horizontalAxis(const ClipView& clip) {
    Rect doc = clip.documentRect(), vis = clip.bounds();
    return {doc.width(), vis.width(), vis.minX() - doc.minX()};
}

// Inverse of the two axis functions: turns offsets from the left and top back into a clip origin.
// It does not limit them to the document.
Point originForOffsets(const ClipView& clip, double x, double y) {
    Rect doc = clip.documentRect(), vis = clip.bounds();
    return {doc.minX() + x, clip.isFlipped() ? doc.minY() + y : doc.maxY() - vis.height() - y};
}

Rect knob(const Rect& track, const Axis& axis, bool vertical) {
    if (axis.document <= axis.visible || track.isEmpty())
        return {};
    double length = vertical ? track.height() : track.width();
    // With a track of 200, a document of 1000, 200 visible and offset 400, the knob is 40 long and
    // sits at 160 * 400 / 800 = 80. Position uses the track left over after the knob, so the
    // largest offset puts the knob exactly at the end even when the minimum size applies.
    double size = std::max(minimumKnob, length * axis.visible / axis.document);
    double position = (length - size) * axis.offset / (axis.document - axis.visible);
    return vertical ? Rect{track.minX() + 3, track.minY() + position, track.width() - 6, size}
                    : Rect{track.minX() + position, track.minY() + 3, size, track.height() - 6};
}
} // namespace

ScrollView::ScrollView(Rect frame) : View(frame), m_clip(std::make_shared<ClipView>()) {
    addSubview(m_clip);
    // tile() computes the subview frames itself.
    setAutoresizesSubviews(false);
    // Called from a constructor, so an override of tile() in a subclass does not run here.
    tile();
}

void ScrollView::setContentView(std::shared_ptr<ClipView> clip) {
    if (!clip || clip == m_clip)
        return;
    // Holds a reference of its own, so the document survives between leaving the old clip view and
    // entering the new one.
    std::shared_ptr<View> document = m_clip->documentView() ? m_clip->documentView()->shared_from_this() : nullptr;
    if (document)
        m_clip->setDocumentView(nullptr);
    // Has to come before m_clip is reassigned, since it needs the old clip view's pointer.
    replaceSubview(m_clip.get(), clip);
    m_clip = std::move(clip);
    if (document)
        m_clip->setDocumentView(document);
    tile();
}

void ScrollView::setHasVerticalScroller(bool has) {
    m_vertical = has;
    tile();
}

void ScrollView::setHasHorizontalScroller(bool has) {
    m_horizontal = has;
    tile();
}

void ScrollView::setAutohidesScrollers(bool autohides) {
    m_autohides = autohides;
    tile();
}

bool ScrollView::showsVertical() const {
    if (!m_vertical)
        return false;
    if (!m_autohides)
        return true;
    Axis axis = verticalAxis(*m_clip);
    // Tests whether the other bar is enabled, not whether it shows: showsVertical() and
    // showsHorizontal() would otherwise call each other without end.
    return axis.document > bounds().height() - (m_horizontal ? scrollerWidth() : 0);
}

bool ScrollView::showsHorizontal() const {
    if (!m_horizontal)
        return false;
    if (!m_autohides)
        return true;
    Axis axis = horizontalAxis(*m_clip);
    return axis.document > bounds().width() - (m_vertical ? scrollerWidth() : 0);
}

void ScrollView::tile() {
    Rect b = bounds();
    double w = b.width() - (showsVertical() ? scrollerWidth() : 0);
    double top = b.minY();
    if (m_ruler) {
        m_ruler->setHidden(!m_rulersVisible);
        if (m_rulersVisible) {
            // The ruler keeps its own height and takes the clip view's width, so it stops short of
            // the vertical bar.
            m_ruler->setFrame({b.minX(), top, std::max(0.0, w), m_ruler->frame().height()});
            top += m_ruler->frame().height();
        }
    }
    // For example, 200 high with a 20 ruler and a horizontal bar leaves 200 - 20 - 15 = 165. The
    // clamp below keeps a tiny frame from giving a negative size.
    double h = b.maxY() - top - (showsHorizontal() ? scrollerWidth() : 0);
    m_clip->setFrame({b.minX(), top, std::max(0.0, w), std::max(0.0, h)});
    setNeedsDisplay(true);
}

void ScrollView::setHorizontalRulerView(std::shared_ptr<View> ruler) {
    if (m_ruler == ruler)
        return;
    if (m_ruler)
        m_ruler->removeFromSuperview();
    m_ruler = std::move(ruler);
    if (m_ruler)
        addSubview(m_ruler);
    tile();
}

void ScrollView::setRulersVisible(bool visible) {
    if (m_rulersVisible == visible)
        return;
    m_rulersVisible = visible;
    tile();
}

void ScrollView::setFrame(const Rect& frame) {
    View::setFrame(frame);
    tile();
}

void ScrollView::reflectScrolledClipView(ClipView&) {
    // Only the scrollers change: the clip view has marked (or moved) what it shows itself.
    const Rect b = bounds(), c = m_clip->frame();
    // The clip view falls short of an edge only where tile() left room for a bar, so a hidden bar
    // costs no redraw.
    if (b.maxX() > c.maxX())
        setNeedsDisplayInRect({c.maxX(), b.minY(), b.maxX() - c.maxX(), b.height()});
    if (b.maxY() > c.maxY())
        setNeedsDisplayInRect({b.minX(), c.maxY(), b.width(), b.maxY() - c.maxY()});
}

Rect ScrollView::verticalKnobRect() const {
    if (!showsVertical())
        return {};
    Rect c = m_clip->frame();
    return knob({c.maxX(), c.minY(), scrollerWidth(), c.height()}, verticalAxis(*m_clip), true);
}

Rect ScrollView::horizontalKnobRect() const {
    if (!showsHorizontal())
        return {};
    Rect c = m_clip->frame();
    return knob({c.minX(), c.maxY(), c.width(), scrollerWidth()}, horizontalAxis(*m_clip), false);
}

void ScrollView::drawRect(const Rect&) {
    Rect c = m_clip->frame();
    Color track = systemColor::scrollerTrack(), edge = systemColor::scrollerEdge(),
          knobColor = systemColor::scrollerKnob();
    auto drawBar = [&](const Rect& bar, const Rect& knobRect) {
        track.setFill();
        BezierPath::fillRect(bar);
        edge.setFill();
        // The one-point edge line runs along the side that faces the document: left on a vertical
        // bar, top on a horizontal one.
        BezierPath::fillRect(bar.width() < bar.height() ? Rect{bar.minX(), bar.minY(), 1, bar.height()}
                                                        : Rect{bar.minX(), bar.minY(), bar.width(), 1});
        if (!knobRect.isEmpty()) {
            knobColor.setFill();
            double r = std::min(knobRect.width(), knobRect.height()) / 2;
            BezierPath::withRoundedRect(knobRect, r, r).fill();
        }
    };
    if (showsVertical())
        drawBar({c.maxX(), c.minY(), scrollerWidth(), c.height()}, verticalKnobRect());
    if (showsHorizontal())
        drawBar({c.minX(), c.maxY(), c.width(), scrollerWidth()}, horizontalKnobRect());
    // Neither bar covers the corner where they meet.
    if (showsVertical() && showsHorizontal()) {
        track.setFill();
        BezierPath::fillRect({c.maxX(), c.maxY(), scrollerWidth(), scrollerWidth()});
    }
}

void ScrollView::scrollWheel(const Event& event) {
    // Precise deltas are already points; others count lines, so a delta of 2 moves 20 points at
    // the default m_lineScroll.
    double factor = event.hasPreciseScrollingDeltas() ? 1 : m_lineScroll;
    Axis v = verticalAxis(*m_clip), h = horizontalAxis(*m_clip);
    double dx = -event.deltaX() * factor, dy = -event.deltaY() * factor;
    // A vertical delta the document has no room for goes to the base class, unless the same event
    // can still scroll sideways.
    if ((dy != 0 && v.document <= v.visible) && (dx == 0 || h.document <= h.visible)) {
        View::scrollWheel(event);
        return;
    }
    // Touchpads give fractions of a point: the view moves by whole window pixels, so that the pixels on screen are
    // moved rather than all painted again, and what is left over counts with the next delta (no drift).
    const Size unit = m_clip->convertSizeToView({1, 1}, nullptr);
    // Window pixels per point. The fallback of 1 keeps the divisions below from dividing by zero.
    const double perX = std::abs(unit.width) > 0 ? std::abs(unit.width) : 1;
    const double perY = std::abs(unit.height) > 0 ? std::abs(unit.height) : 1;
    // Something else has scrolled since the last wheel event, so the leftover no longer belongs to
    // this position.
    if (m_clip->bounds().origin != m_wheelRest.origin)
        m_wheelRest.remainder = {};
    // At 2 pixels per point, a delta of 0.3 points wants 0.6 pixels: it moves 1 and keeps -0.4.
    // The next 0.3 wants 0.2, moves nothing and keeps 0.2.
    const double wantX = dx * perX + m_wheelRest.remainder.width, wantY = dy * perY + m_wheelRest.remainder.height;
    const double moveX = std::round(wantX), moveY = std::round(wantY);
    const Point proposed = originForOffsets(*m_clip, h.offset + moveX / perX, v.offset + moveY / perY);
    const Point allowed = m_clip->constrainScrollPoint(proposed);
    // Past an edge nothing is kept for later.
    m_wheelRest.remainder = {allowed.x == proposed.x ? wantX - moveX : 0, allowed.y == proposed.y ? wantY - moveY : 0};
    m_clip->scrollToPoint(proposed);
    // Read back from the clip view rather than taken from proposed, because the scroll may have
    // ended elsewhere, and the next event compares against this.
    m_wheelRest.origin = m_clip->bounds().origin;
}

void ScrollView::mouseDown(const Event& event) {
    Point p = convertPointFromView(event.locationInWindow(), nullptr);
    Rect vk = verticalKnobRect(), hk = horizontalKnobRect();
    bool vertical = vk.contains(p);
    // Only the knobs start a drag; a press on the rest of a bar goes to the base class.
    if (!vertical && !hk.contains(p)) {
        View::mouseDown(event);
        return;
    }
    Axis start = vertical ? verticalAxis(*m_clip) : horizontalAxis(*m_clip);
    Rect c = m_clip->frame();
    double length = vertical ? c.height() : c.width();
    double knobLength = vertical ? vk.height() : hk.width();
    // Document points per point of knob travel, the reverse of knob(): 800 hidden points over 160
    // of free track give 5. The lower bound of 1 avoids a division by zero when the knob fills the
    // track.
    double perPoint = (start.document - start.visible) / std::max(1.0, length - knobLength);
    Point origin = p;
    // Runs its own event loop until the button is released or no event comes back.
    while (auto next = window()->nextEventMatchingMask(eventMaskFromType(EventType::LeftMouseDragged) |
                                                       eventMaskFromType(EventType::LeftMouseUp))) {
        Point q = convertPointFromView(next->locationInWindow(), nullptr);
        double moved = vertical ? q.y - origin.y : q.x - origin.x;
        // Read afresh each time, so the drag leaves the other axis where it is.
        Axis other = vertical ? horizontalAxis(*m_clip) : verticalAxis(*m_clip);
        // Measured from the start of the drag, not from the last event, so rounding or limiting
        // along the way does not add up.
        double offset = start.offset + moved * perPoint;
        m_clip->scrollToPoint(vertical ? originForOffsets(*m_clip, other.offset, offset)
                                       : originForOffsets(*m_clip, offset, other.offset));
        // Checked after scrolling, so the release position counts too.
        if (next->type() == EventType::LeftMouseUp)
            break;
    }
}

} // namespace platform
