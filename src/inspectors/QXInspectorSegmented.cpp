/*
 * Draws a tab bar of equally wide segments and turns a mouse press into a selection. Drawing and
 * hit testing both divide the width by the segment count, so the two must keep the same rule or a
 * press would select a different segment from the one seen under it.
 */
#include "inspectors/QXInspectorSegmented.h"

#include "platform/graphics/Font.h"
#include "platform/graphics/Graphics.h"
#include "platform/ui/ControlDrawing.h"
#include "platform/ui/SystemColors.h"

#include <cmath>

void QXInspectorSegmented::drawRect(const platform::Rect&) {
    auto* graphics = platform::Graphics::current();
    if (!graphics)
        return;
    platform::Graphics::StateGuard guard(*graphics);
    // This grey is the colour of the dividing lines: the segments are painted over it slightly
    // smaller than their shares, and it shows through the gaps.
    graphics->setFillColor(platform::systemColor::adaptedForAppearance(platform::Color::gray(2.0 / 3)));
    graphics->fillRect(bounds());
    drawBackground(bounds());
}

// Only the size of the rectangle counts; the segments start at 0 whatever its origin. The early
// return also avoids dividing by zero.
void QXInspectorSegmented::drawBackground(const platform::Rect& rect) {
    const int64_t count = segmentCount();
    if (count == 0)
        return;
    const float width = float(rect.width()) / float(count);
    const float height = float(rect.height());
    for (int64_t i = 0; i < count; ++i)
        drawSegmentInFrame(i, {double(float(i) * width), 0, double(width), double(height)});
}

void QXInspectorSegmented::drawSegmentInFrame(int64_t segment, const platform::Rect& frame) {
    auto* graphics = platform::Graphics::current();
    if (!graphics)
        return;
    const bool selected = isSelectedForSegment(segment);
    platform::Rect fill = frame.insetBy(0.5, 0.5);
    fill.origin.y -= 0.5;
    graphics->setFillColor(selected ? selectedColor() : platform::controlLook::windowBackground());
    graphics->fillRect(fill);
    platform::controlLook::drawLabel(labelForSegment(segment), frame, platform::Font::systemFont(11),
                                     selected ? platform::Color::whiteColor()
                                              : platform::systemColor::secondaryLabel());
}

// Labels are compared exactly. Unlike a press, this does not call sendAction.
void QXInspectorSegmented::setSelectedSegmentWithName(const std::string& name) {
    for (int64_t i = 0; i < segmentCount(); ++i)
        if (labelForSegment(i) == name) {
            setSelectedSegment(i);
            return;
        }
    setSelectedSegment(0);
}

int64_t QXInspectorSegmented::segmentAtBarPoint(platform::Point point) const {
    const int64_t count = segmentCount();
    if (count == 0 || bounds().width() <= 0)
        return -1;
    // Rounding down, not towards zero, keeps points left of the bar outside it. In a bar of 3
    // segments and width 300, x = 250 gives 2, x = -1 gives -1, and x = 300 gives 3, which is out
    // of range and answers -1.
    int64_t index = int64_t(std::floor(point.x / (bounds().width() / double(count))));
    return index >= 0 && index < count ? index : -1;
}

// Segments share the bar equally whatever widths they were given; a press selects the segment under it and
// sends the action.
void QXInspectorSegmented::mouseDown(const platform::Event& event) {
    if (!isEnabled())
        return;
    int64_t index = segmentAtBarPoint(convertPointFromView(event.locationInWindow(), nullptr));
    if (index < 0 || !isEnabledForSegment(index))
        return;
    // The selection changes before the action is sent, so the receiver reads the new segment.
    // Pressing the selected segment sends the action again.
    setSelectedSegment(index);
    setNeedsDisplay(true);
    sendAction();
}
