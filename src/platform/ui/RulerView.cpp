/*
 * Shows and edits the indents and tab stops of a text view's selected paragraphs. It stores no
 * style of its own: shownStyle reads the client afresh for both drawing and hit testing, and edits
 * go back through changeParagraphStyleOfSelection. A mouse press is resolved by markerAtPoint, and
 * the release then leads to moveMarker or addTabStop. Locations count from the text's left inset,
 * and locationOfX and xOfLocation convert between them and ruler coordinates.
 */
#include "platform/ui/RulerView.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/BezierPath.h"
#include "platform/ui/ControlDrawing.h"
#include "platform/ui/SystemColors.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace platform {

RulerView::RulerView(TextView& client) : View({0, 0, 100, Thickness}), m_client(client) {
    setAutoresizingMask(WidthSizable);
    // The callback holds a bare this, so the destructor must remove the observers before the ruler
    // is gone.
    auto redraw = [this](const Notification&) { setNeedsDisplay(true); };
    auto& center = NotificationCenter::defaultCenter();
    center.addObserver(this, TextViewDidChangeSelectionNotification, &client, redraw);
    center.addObserver(this, TextDidChangeNotification, &client, redraw);
}

RulerView::~RulerView() {
    NotificationCenter::defaultCenter().removeObserver(this);
}

double RulerView::locationOfX(double x) const {
    // Whole points, never negative: an x 37.4 past the inset gives 37, and one left of the inset
    // gives 0.
    return std::max(0.0, std::round(x - TextView::TextInset));
}

double RulerView::xOfLocation(double location) const {
    return location + TextView::TextInset;
}

ParagraphStyle RulerView::shownStyle() const {
    const auto& text = m_client.textStorage();
    const Range paragraphs = m_client.selectedParagraphRange();
    // In an empty text, or with the caret after the last character, there is no character to read
    // a style from, so the typing attributes decide.
    if (paragraphs.location < text.length())
        if (const auto& style = text.attributesAtIndex(paragraphs.location).paragraphStyle)
            return *style;
    return m_client.typingAttributes().paragraphStyle.value_or(ParagraphStyle());
}

RulerView::Hit RulerView::markerAtPoint(Point point) const {
    const ParagraphStyle style = shownStyle();
    // The view is flipped, so a small y is the top half. That half belongs to the first-line
    // indent and the lower half to the head indent and tabs, which keeps the two indents apart
    // when they share a location.
    const bool upper = point.y < Thickness / 2;
    auto near = [&](double location) { return std::fabs(point.x - xOfLocation(location)) <= MarkerHalfWidth; };
    if (upper && near(style.firstLineHeadIndent))
        return {Marker::FirstLineIndent, 0};
    if (!upper && near(style.headIndent))
        return {Marker::HeadIndent, 0};
    // The head indent is tested first and so wins over a tab at the same place. Among tabs the
    // first within reach is taken: with tabs at 100 and 104, a press at 103 gives index 0.
    for (size_t i = 0; i < style.tabStops.size(); ++i)
        if (!upper && near(style.tabStops[i].location))
            return {Marker::TabStop, i};
    return {};
}

void RulerView::moveMarker(const Hit& hit, double location, bool remove) {
    // Taken before the change, because hit.tab is an index into the style as it was shown.
    const ParagraphStyle shown = shownStyle();
    m_client.changeParagraphStyleOfSelection([&](ParagraphStyle& style) {
        switch (hit.marker) {
        case Marker::FirstLineIndent:
            style.firstLineHeadIndent = location;
            break;
        case Marker::HeadIndent:
            style.headIndent = location;
            break;
        case Marker::TabStop: {
            if (hit.tab >= shown.tabStops.size())
                break;
            // The paragraphs' own tab at the shown one's place.
            const TextTab old = shown.tabStops[hit.tab];
            // Matched by value, not by index, since a selected paragraph may have other tabs than
            // the one shown. A paragraph without an equal tab is left alone.
            auto found = std::find(style.tabStops.begin(), style.tabStops.end(), old);
            if (found == style.tabStops.end())
                break;
            if (remove) {
                style.tabStops.erase(found);
                break;
            }
            found->location = location;
            // Keeps the tabs in ascending order when one is dragged past another: moving 72 to 200
            // in {72, 144} gives {144, 200}.
            std::sort(style.tabStops.begin(), style.tabStops.end(),
                      [](const TextTab& a, const TextTab& b) { return a.location < b.location; });
            break;
        }
        case Marker::None:
            break;
        }
    });
    setNeedsDisplay(true);
}

void RulerView::addTabStop(double location) {
    m_client.changeParagraphStyleOfSelection([&](ParagraphStyle& style) {
        for (const TextTab& tab : style.tabStops)
            if (tab.location == location)
                return;
        style.tabStops.push_back({TextAlignment::Left, location});
        std::sort(style.tabStops.begin(), style.tabStops.end(),
                  [](const TextTab& a, const TextTab& b) { return a.location < b.location; });
    });
    setNeedsDisplay(true);
}

void RulerView::drawRect(const Rect&) {
    const Rect b = bounds();
    systemColor::adaptedForAppearance(Color::gray(0.95)).setFill();
    BezierPath::fillRect(b);
    systemColor::adaptedForAppearance(Color::gray(0.7)).setFill();
    BezierPath::fillRect({b.minX(), b.maxY() - 1, b.width(), 1});
    // Ticks every 10 points, longer every 50, numbered every 100.
    systemColor::adaptedForAppearance(Color::gray(0.45)).setFill();
    const Font font = Font::systemFont(8);
    for (int location = 0; xOfLocation(location) < b.maxX(); location += 10) {
        const double x = std::round(xOfLocation(location));
        const double length = location % 50 == 0 ? 7 : 4;
        BezierPath::fillRect({x, b.maxY() - 1 - length, 1, length});
        if (location % 100 == 0 && location > 0)
            controlLook::drawLabel(std::to_string(location), {x + 2, b.minY() + 1, 30, 10}, font,
                                   systemColor::adaptedForAppearance(Color::gray(0.4)), TextAlignment::Left);
    }
    const ParagraphStyle style = shownStyle();
    auto triangle = [&](double location, bool fromTop) {
        const double x = xOfLocation(location);
        BezierPath path;
        const double base = fromTop ? b.minY() + 1 : b.maxY() - 1;
        // With a thickness of 22 the tips lie at 8 and 14, so each triangle stays within the half
        // where markerAtPoint looks for it.
        const double tip = fromTop ? b.minY() + 8 : b.maxY() - 8;
        path.moveTo({x - MarkerHalfWidth, base});
        path.lineTo({x + MarkerHalfWidth, base});
        path.lineTo({x, tip});
        path.closePath();
        path.fill();
    };
    systemColor::adaptedForAppearance(Color::gray(0.25)).setFill();
    triangle(style.firstLineHeadIndent, true);
    triangle(style.headIndent, false);
    for (const TextTab& tab : style.tabStops) {
        const double x = std::round(xOfLocation(tab.location));
        BezierPath::fillRect({x, b.maxY() - 9, 2, 8});
        BezierPath::fillRect({x, b.maxY() - 3, 6, 2});
    }
}

void RulerView::mouseDown(const Event& event) {
    const Point start = convertPointFromView(event.locationInWindow(), nullptr);
    const Hit hit = markerAtPoint(start);
    Point last = start;
    // Consumes events until the button is released, and the style changes once, after the loop.
    // Without a window, last stays at the press point.
    if (window())
        while (auto next = window()->nextEventMatchingMask(eventMaskFromType(EventType::LeftMouseDragged) |
                                                           eventMaskFromType(EventType::LeftMouseUp))) {
            last = convertPointFromView(next->locationInWindow(), nullptr);
            if (next->type() == EventType::LeftMouseUp)
                break;
        }
    if (hit.marker == Marker::None) {
        // Uses the press point, so dragging after a press on the empty scale does not affect where
        // the tab goes.
        addTabStop(locationOfX(start.x));
        return;
    }
    // A tab stop let go of well above or below the ruler goes.
    const bool off = last.y < bounds().minY() - Thickness || last.y > bounds().maxY() + Thickness;
    // With bounds from 0 to 22, a tab released at y 50 is removed and one released at y 40 is
    // moved. Indents are never removed.
    moveMarker(hit, locationOfX(last.x), hit.marker == Marker::TabStop && off);
}

} // namespace platform
