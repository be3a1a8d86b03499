/*
 * Divides its length among the subviews, leaving room for a divider between neighbours, and lets
 * the user drag those dividers. The subviews' frames are the only record of the layout: divider
 * positions are read from them, and adjustSubviews scales them to a new size. A drag or a restored
 * layout goes through setPositionOfDividerAtIndex, which applies the delegate's limits, moves the
 * two neighbours, saves and then tells the delegate. Saving and restoring need an autosave name.
 */
#include "platform/ui/SplitView.h"

#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/BezierPath.h"
#include "platform/ui/SystemColors.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <cmath>

namespace platform {

SplitView::SplitView(Rect frame) : View(frame) {}

// The lengths are now measured along the other axis. Subviews laid out before all spanned the full
// cross size, so after a switch they come out with about equal shares.
void SplitView::setVertical(bool vertical) {
    m_vertical = vertical;
    adjustSubviews();
}

void SplitView::setDividerStyle(SplitViewDividerStyle style) {
    m_style = style;
    adjustSubviews();
}

double SplitView::length(const View& view) const {
    if (view.isHidden())
        return 0;
    return m_vertical ? view.frame().width() : view.frame().height();
}

bool SplitView::isSubviewCollapsed(const View& view) const {
    return view.isHidden() || length(view) <= 0;
}

// Scales each length by the ratio of the room left by the dividers to the present sum. With 9-unit
// dividers, lengths of 150 and 50 in a total of 309 share 300 and become 225 and 75. When the
// lengths add up to nothing, there is no proportion to keep and the room is split evenly.
void SplitView::adjustSubviews() {
    auto& views = subviews();
    if (views.empty())
        return;
    double total = m_vertical ? bounds().width() : bounds().height();
    double available = std::max(0.0, total - dividerThickness() * double(views.size() - 1));
    double current = 0;
    for (auto& v : views)
        current += length(*v);
    double offset = 0;
    for (size_t i = 0; i < views.size(); ++i) {
        View& v = *views[i];
        double size = current > 0 ? std::round(length(v) * available / current) : std::round(available / views.size());
        // The last subview takes what remains, so the rounding of the others leaves no gap or
        // overlap at the far edge.
        if (i + 1 == views.size())
            size = std::max(0.0, total - offset);
        Rect frame = m_vertical ? Rect{offset, 0, size, bounds().height()} : Rect{0, offset, bounds().width(), size};
        v.setFrame(frame);
        offset += size + dividerThickness();
    }
    setNeedsDisplay(true);
    if (m_delegate)
        m_delegate->splitViewDidResizeSubviews(*this);
}

// A divider begins where the subview before it ends. Valid indexes run from 0 to the number of
// subviews minus 2; others give 0.
double SplitView::positionOfDividerAtIndex(int64_t index) const {
    auto& views = subviews();
    if (index < 0 || size_t(index) + 1 >= views.size())
        return 0;
    Rect frame = views[size_t(index)]->frame();
    return m_vertical ? frame.maxX() : frame.maxY();
}

Rect SplitView::dividerRectAtIndex(int64_t index) const {
    double position = positionOfDividerAtIndex(index);
    return m_vertical ? Rect{position, 0, dividerThickness(), bounds().height()}
                      : Rect{0, position, bounds().width(), dividerThickness()};
}

// Trades length between the two neighbours of the divider; their outer edges, and so the other
// subviews, stay put. With neighbours at 0..100 and 109..200 and a 9-unit divider, position 150
// gives 0..150 and 159..200.
void SplitView::setPositionOfDividerAtIndex(double position, int64_t index) {
    auto& views = subviews();
    if (index < 0 || size_t(index) + 1 >= views.size())
        return;
    View& before = *views[size_t(index)];
    View& after = *views[size_t(index) + 1];
    double start = m_vertical ? before.frame().minX() : before.frame().minY();
    double end = m_vertical ? after.frame().maxX() : after.frame().maxY();
    double low = start, high = end - dividerThickness();
    if (m_delegate) {
        // The delegate can narrow the range but not widen it, since max and min keep its answers
        // within the two neighbours.
        low = std::max(low, m_delegate->constrainMinCoordinate(*this, low, index));
        high = std::min(high, m_delegate->constrainMaxCoordinate(*this, high, index));
    }
    // If the limits cross, the lower one wins; std::clamp also requires a high bound no smaller
    // than the low one.
    position = std::round(std::clamp(position, low, std::max(low, high)));
    double afterStart = position + dividerThickness();
    if (m_vertical) {
        before.setFrame({start, 0, position - start, bounds().height()});
        after.setFrame({afterStart, 0, end - afterStart, bounds().height()});
    } else {
        before.setFrame({0, start, bounds().width(), position - start});
        after.setFrame({0, afterStart, bounds().width(), end - afterStart});
    }
    setNeedsDisplay(true);
    // Saved after both frames are set, as the frames are what gets stored. Layouts made by
    // adjustSubviews alone are not written.
    saveToDefaults();
    if (m_delegate)
        m_delegate->splitViewDidResizeSubviews(*this);
}

// The old size is not needed, because the proportions come from the subviews' current frames.
void SplitView::resizeSubviewsWithOldSize(Size) {
    adjustSubviews();
}

void SplitView::resetCursorRects() {
    for (int64_t i = 0; i + 1 < int64_t(subviews().size()); ++i)
        addCursorRect(dividerRectAtIndex(i),
                      m_vertical ? Cursor::resizeLeftRightCursor() : Cursor::resizeUpDownCursor());
}

void SplitView::mouseDown(const Event& event) {
    Point p = convertPointFromView(event.locationInWindow(), nullptr);
    int64_t index = -1;
    for (int64_t i = 0; i + 1 < int64_t(subviews().size()); ++i) {
        // The target is 2 units wider on each side, so a thin divider of 1 unit can be caught over
        // 5.
        if (dividerRectAtIndex(i).insetBy(-2, -2).contains(p))
            index = i;
    }
    if (index < 0 || !window()) {
        View::mouseDown(event);
        return;
    }
    // Keeps the divider from jumping to the pointer. Pressing at 104 on a divider at 100 stores 4,
    // and dragging to 124 then puts it at 120.
    double grab = (m_vertical ? p.x : p.y) - positionOfDividerAtIndex(index);
    m_dragging = true;
    // The destructor clears the flag however the loop is left, including by an exception from an
    // event or a delegate call.
    struct DragEnd {
        bool& dragging;
        ~DragEnd() { dragging = false; }
    } end{m_dragging};
    while (auto next = window()->nextEventMatchingMask(eventMaskFromType(EventType::LeftMouseDragged) |
                                                       eventMaskFromType(EventType::LeftMouseUp))) {
        Point q = convertPointFromView(next->locationInWindow(), nullptr);
        // The release is handled like a drag before the loop ends, so the final pointer position
        // counts.
        setPositionOfDividerAtIndex((m_vertical ? q.x : q.y) - grab, index);
        if (next->type() == EventType::LeftMouseUp)
            break;
    }
}

void SplitView::drawRect(const Rect&) {
    for (int64_t i = 0; i + 1 < int64_t(subviews().size()); ++i)
        drawDividerInRect(dividerRectAtIndex(i));
}

void SplitView::drawDividerInRect(const Rect& rect) {
    // These greys are written for the light look and turned over in the dark one, where 0.88
    // becomes about 0.12. Styles other than Thin also get a round mark in the middle.
    systemColor::adaptedForAppearance(Color::gray(m_style == SplitViewDividerStyle::Thin ? 0.75 : 0.88)).setFill();
    BezierPath::fillRect(rect);
    if (m_style != SplitViewDividerStyle::Thin) {
        systemColor::adaptedForAppearance(Color::gray(0.6)).setFill();
        BezierPath::withOval({std::round(rect.midX()) - 2, std::round(rect.midY()) - 2, 4, 4}).fill();
    }
}

namespace {
std::string defaultsKey(const std::string& name) {
    // Stored layouts are found by this exact text, so changing the prefix would orphan them.
    return "SplitView Subview Frames " + name;
}
} // namespace

// Call this after the subviews are added, since a stored layout is used only when its count
// matches theirs.
void SplitView::setAutosaveName(std::string name) {
    m_autosaveName = std::move(name);
    restoreFromDefaults();
}

void SplitView::saveToDefaults() const {
    if (m_autosaveName.empty())
        return;
    PropertyValue::Array frames;
    for (auto& v : subviews())
        frames.push_back(stringFromRect(v->frame()));
    UserDefaults::standardUserDefaults().setObjectForKey(frames, defaultsKey(m_autosaveName));
}

void SplitView::restoreFromDefaults() {
    // This is a local copy, which matters because each divider moved below saves the frames again,
    // overwriting the stored array while the loop still reads the old one.
    auto frames = UserDefaults::standardUserDefaults().arrayForKey(defaultsKey(m_autosaveName));
    if (m_autosaveName.empty() || frames.size() != subviews().size())
        return;
    // The last frame is not used: its far edge belongs to the split view, not to a divider.
    for (size_t i = 0; i + 1 < frames.size(); ++i) {
        if (!frames[i].isString())
            return;
        Rect frame = rectFromString(frames[i].stringValue());
        // A NaN position would pass through the clamping and end up in the frames. Stopping here
        // keeps the dividers already moved.
        if (!std::isfinite(frame.maxX()) || !std::isfinite(frame.maxY()))
            return;
        setPositionOfDividerAtIndex(m_vertical ? frame.maxX() : frame.maxY(), int64_t(i));
    }
}

} // namespace platform
