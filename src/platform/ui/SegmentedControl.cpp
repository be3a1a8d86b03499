/*
 * Keeps a row of segments and handles their layout, selection, mouse and keyboard input, and
 * drawing. Mouse and keys both end in clickSegment, which updates the selection according to the
 * tracking mode and then sends the action. Three indices go with the segments: m_selected for the
 * latest selection or click, m_pressed during mouse tracking and m_focused for the keyboard ring,
 * with -1 meaning none. Indices are checked through segment(), so getters give a neutral value and
 * setters do nothing for one out of range.
 */
#include "platform/ui/SegmentedControl.h"

#include "platform/graphics/BezierPath.h"
#include "platform/graphics/Graphics.h"
#include "platform/ui/ControlDrawing.h"
#include "platform/ui/Event.h"
#include "platform/ui/KeyCodes.h"
#include "platform/ui/SystemColors.h"
#include "platform/ui/Window.h"

#include <cmath>

namespace platform {

namespace {
// The getters return references, so the fallback for a bad index has to outlive the call.
const std::string noText;
const std::optional<Image> noImage;
} // namespace

SegmentedControl::SegmentedControl(Rect frame) : Control(frame) {}

const SegmentedControl::Segment* SegmentedControl::segment(int64_t index) const {
    return index >= 0 && index < segmentCount() ? &m_segments[size_t(index)] : nullptr;
}

SegmentedControl::Segment* SegmentedControl::segment(int64_t index) {
    return index >= 0 && index < segmentCount() ? &m_segments[size_t(index)] : nullptr;
}

void SegmentedControl::setSegmentCount(int64_t count) {
    m_segments.resize(size_t(std::max<int64_t>(0, count)));
    // Segments that remain keep their settings; a selection beyond the new end is dropped.
    // m_focused is left alone and checked where it is used.
    if (m_selected >= segmentCount())
        m_selected = -1;
    setNeedsDisplay(true);
}

const std::string& SegmentedControl::labelForSegment(int64_t index) const {
    auto* s = segment(index);
    return s ? s->label : noText;
}

void SegmentedControl::setLabelForSegment(std::string label, int64_t index) {
    if (auto* s = segment(index)) {
        s->label = std::move(label);
        setNeedsDisplay(true);
    }
}

const std::optional<Image>& SegmentedControl::imageForSegment(int64_t index) const {
    auto* s = segment(index);
    // Both branches are const lvalues of the same type, so this yields a reference to the stored
    // image, not to a temporary.
    return s ? s->image : noImage;
}

void SegmentedControl::setImageForSegment(std::optional<Image> image, int64_t index) {
    if (auto* s = segment(index)) {
        s->image = std::move(image);
        setNeedsDisplay(true);
    }
}

double SegmentedControl::widthForSegment(int64_t index) const {
    auto* s = segment(index);
    return s ? s->width : 0;
}

void SegmentedControl::setWidthForSegment(double width, int64_t index) {
    if (auto* s = segment(index)) {
        // A negative width becomes 0, which means an equal share of the free space.
        s->width = std::max(0.0, width);
        setNeedsDisplay(true);
    }
}

bool SegmentedControl::isEnabledForSegment(int64_t index) const {
    auto* s = segment(index);
    return s && s->enabled;
}

void SegmentedControl::setEnabledForSegment(bool enabled, int64_t index) {
    if (auto* s = segment(index)) {
        s->enabled = enabled;
        setNeedsDisplay(true);
    }
}

int64_t SegmentedControl::tagForSegment(int64_t index) const {
    auto* s = segment(index);
    return s ? s->tag : 0;
}

void SegmentedControl::setTagForSegment(int64_t tag, int64_t index) {
    if (auto* s = segment(index))
        s->tag = tag;
}

const std::string& SegmentedControl::toolTipForSegment(int64_t index) const {
    auto* s = segment(index);
    return s ? s->toolTip : noText;
}

void SegmentedControl::setToolTipForSegment(std::string toolTip, int64_t index) {
    if (auto* s = segment(index))
        s->toolTip = std::move(toolTip);
}

bool SegmentedControl::setSelectedSegment(int64_t index) {
    // -1 is a valid request to clear the selection; any other index out of range is refused and
    // changes nothing.
    if (index == -1) {
        for (auto& s : m_segments)
            s.selected = false;
        m_selected = -1;
        setNeedsDisplay(true);
        return true;
    }
    if (!segment(index))
        return false;
    setSelectedForSegment(true, index);
    return true;
}

bool SegmentedControl::isSelectedForSegment(int64_t index) const {
    auto* s = segment(index);
    return s && s->selected;
}

void SegmentedControl::setSelectedForSegment(bool selected, int64_t index) {
    auto* s = segment(index);
    if (!s)
        return;
    // Outside SelectAny at most one segment stays selected, so the others are cleared before this
    // one is set.
    if (selected && m_tracking != SegmentSwitchTracking::SelectAny) {
        for (auto& other : m_segments)
            other.selected = false;
    }
    s->selected = selected;
    if (selected)
        m_selected = index;
    else if (m_selected == index)
        m_selected = -1;
    setNeedsDisplay(true);
}

Rect SegmentedControl::rectForSegment(int64_t index) const {
    if (!segment(index))
        return {};
    Rect b = bounds();
    // Fixed widths are taken first and the rest is split among segments of width 0. With bounds
    // 300 wide and widths 100, 0 and 0, the share is 200 / 2 = 100 and the last segment starts at
    // 200. If the fixed widths use up everything, the share is 0.
    double fixed = 0;
    int flexible = 0;
    for (auto& s : m_segments) {
        fixed += s.width;
        flexible += s.width == 0;
    }
    double share = flexible ? std::max(0.0, b.width() - fixed) / flexible : 0;
    double x = b.minX();
    for (int64_t i = 0; i < index; ++i)
        x += m_segments[size_t(i)].width ? m_segments[size_t(i)].width : share;
    double w = m_segments[size_t(index)].width ? m_segments[size_t(index)].width : share;
    return {x, b.minY(), w, b.height()};
}

int64_t SegmentedControl::segmentAtPoint(Point point) const {
    for (int64_t i = 0; i < segmentCount(); ++i) {
        if (rectForSegment(i).contains(point))
            return i;
    }
    // Reached also for a point inside the control, when fixed widths do not fill the row.
    return -1;
}

void SegmentedControl::mouseDown(const Event& event) {
    if (!isEnabled())
        return;
    Point local = convertPointFromView(event.locationInWindow(), nullptr);
    int64_t index = segmentAtPoint(local);
    if (index < 0 || !isEnabledForSegment(index))
        return;
    trackMouse(event, [&](bool, Point p) {
        // The segment first pressed stays the target: sliding onto a neighbour releases it without
        // pressing the neighbour, and sliding back presses it again. Redraws happen only when that
        // state changes.
        int64_t pressed = rectForSegment(index).contains(p) ? index : -1;
        if (pressed != m_pressed) {
            m_pressed = pressed;
            setNeedsDisplay(true);
        }
    });
    // Read before m_pressed is cleared, and cleared before the click, so the action handler finds
    // the control no longer pressed.
    bool released = m_pressed == index;
    m_pressed = -1;
    setNeedsDisplay(true);
    if (released)
        clickSegment(index);
}

void SegmentedControl::clickSegment(int64_t index) {
    if (!isEnabled() || !isEnabledForSegment(index))
        return;
    switch (m_tracking) {
    case SegmentSwitchTracking::SelectOne:
        setSelectedForSegment(true, index);
        break;
    case SegmentSwitchTracking::SelectAny:
        setSelectedForSegment(!isSelectedForSegment(index), index);
        // Turning a segment off has just set m_selected to -1. Setting it again lets the action
        // handler learn from selectedSegment() which one was clicked.
        m_selected = index;
        break;
    case SegmentSwitchTracking::Momentary:
        // No selected flag is set in this mode; only the index is recorded for the handler.
        m_selected = index;
        break;
    }
    // Sent last, so the handler sees the new selection, and also when SelectOne clicks the segment
    // already selected.
    sendAction();
}

void SegmentedControl::keyDown(const Event& event) {
    const uint16_t key = event.keyCode();
    const int64_t step = key == keycode::LeftArrow ? -1 : key == keycode::RightArrow ? 1 : 0;
    if (isEnabled() && step != 0) {
        // Skips disabled segments: from 0 with 1 disabled, the right arrow goes to 2. There is no
        // wrapping, and the ring stays put when no enabled segment lies that way. From -1 the
        // right arrow starts at 0.
        for (int64_t i = m_focused + step; i >= 0 && i < segmentCount(); i += step)
            if (isEnabledForSegment(i)) {
                m_focused = i;
                setNeedsDisplay(true);
                break;
            }
        // An enabled control uses up the arrow keys even when the ring could not move.
        return;
    }
    if (isEnabled() && (key == keycode::Space || key == keycode::Return || key == keycode::KeypadEnter) &&
        isEnabledForSegment(m_focused)) {
        clickSegment(m_focused);
        return;
    }
    Control::keyDown(event);
}

bool SegmentedControl::becomeFirstResponder() {
    // The ring starts on the selected segment, else on the first enabled one.
    if (!isEnabledForSegment(m_focused)) {
        // A ring still on an enabled segment is kept from last time. If no segment is enabled,
        // m_focused stays -1 and no ring is drawn.
        m_focused = isEnabledForSegment(m_selected) ? m_selected : -1;
        for (int64_t i = 0; m_focused < 0 && i < segmentCount(); ++i)
            if (isEnabledForSegment(i))
                m_focused = i;
    }
    setNeedsDisplay(true);
    return true;
}

bool SegmentedControl::resignFirstResponder() {
    // Redraws without the ring; m_focused is kept for when the keyboard returns.
    setNeedsDisplay(true);
    return true;
}

void SegmentedControl::drawRect(const Rect&) {
    bool enabled = isEnabled();
    Rect frame = bounds().insetBy(1, 1);
    controlLook::drawBezel(frame, controlLook::face(false, enabled), controlLook::border(enabled), 5);
    for (int64_t i = 0; i < segmentCount(); ++i) {
        Rect r = rectForSegment(i).intersection(frame);
        const Segment& s = m_segments[size_t(i)];
        // Momentary segments never look selected, only pressed.
        bool on = s.selected && m_tracking != SegmentSwitchTracking::Momentary;
        bool segmentEnabled = enabled && s.enabled;
        if (on || i == m_pressed) {
            Graphics::StateGuard guard;
            // Rounds off the fill of the end segments to follow the bezel. The clip is confined to
            // this block by the guard, so separators and labels are not cut by it.
            BezierPath::withRoundedRect(frame.insetBy(0.5, 0.5), 5, 5).addClip();
            (i == m_pressed ? controlLook::face(true, segmentEnabled)
                            : (segmentEnabled ? controlLook::accent() : systemColor::selectedDisabledFace()))
                .setFill();
            BezierPath::fillRect(r);
        }
        // Drawn after the fill so that it stays visible, and only between segments, hence none
        // before the first.
        if (i > 0) {
            controlLook::border(enabled).setFill();
            BezierPath::fillRect({std::round(r.minX()), r.minY(), 1, r.height()});
        }
        // White is for the selected fill; a pressed segment has the pressed face and keeps the
        // normal text colour.
        Color ink = on && i != m_pressed ? Color::whiteColor() : controlLook::text(segmentEnabled);
        // A label takes precedence: the image appears only without one, centred at its own size
        // and half transparent when disabled.
        if (s.image && s.label.empty()) {
            Size size = s.image->size();
            s.image->drawInRect({std::round(r.midX() - size.width / 2), std::round(r.midY() - size.height / 2),
                                 size.width, size.height},
                                {}, CompositingOperation::SourceOver, segmentEnabled ? 1.0 : 0.5);
        } else {
            controlLook::drawLabel(s.label, r.insetBy(4, 0), font(), ink, TextAlignment::Center);
        }
    }
    // Drawn after all segments so that no neighbour paints over the ring.
    if (window() && window()->firstResponder() == this && segment(m_focused))
        controlLook::drawFocusRing(rectForSegment(m_focused).intersection(frame), 4);
}

} // namespace platform
