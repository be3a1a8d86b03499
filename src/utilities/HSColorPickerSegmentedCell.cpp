#include "utilities/HSColorPickerSegmentedCell.h"

#include "platform/graphics/BezierPath.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Application.h"
#include "platform/ui/ControlDrawing.h"
#include "platform/ui/Responder.h"
#include "platform/ui/TrackingArea.h"
#include "platform/ui/View.h"

#include <cmath>

using namespace platform;

void HSColorPickerSegmentedCell::setSegmentCount(int64_t count) {
    m_widths.resize(size_t(std::max<int64_t>(count, 0)), 0);
    m_toolTips.resize(m_widths.size());
}

double HSColorPickerSegmentedCell::widthForSegment(int64_t segment) const {
    return segment >= 0 && segment < segmentCount() ? m_widths[size_t(segment)] : 0;
}

void HSColorPickerSegmentedCell::setWidthForSegment(double width, int64_t segment) {
    if (segment >= 0 && segment < segmentCount())
        m_widths[size_t(segment)] = width;
}

std::string HSColorPickerSegmentedCell::toolTipForSegment(int64_t segment) const {
    return segment >= 0 && segment < segmentCount() ? m_toolTips[size_t(segment)] : std::string();
}

void HSColorPickerSegmentedCell::setToolTipForSegment(std::string toolTip, int64_t segment) {
    if (segment >= 0 && segment < segmentCount())
        m_toolTips[size_t(segment)] = std::move(toolTip);
}

void HSColorPickerSegmentedCell::redraw() {
    if (m_cView)
        m_cView->setNeedsDisplay(true);
}

void HSColorPickerSegmentedCell::setSelectedSegment(int64_t segment) {
    m_selectedSegment = segment >= 0 && segment < segmentCount() ? segment : -1;
    redraw();
}

int64_t HSColorPickerSegmentedCell::segmentAtPoint(Point point) const {
    double x = 0;
    for (int64_t i = 0; i < segmentCount(); ++i) {
        double w = widthForSegment(i);
        if (Rect{x, 0, w, SegmentHeight}.contains(point))
            return i;
        x += w;
    }
    return -1;
}

void HSColorPickerSegmentedCell::identifyHighlightedSegment(Point point, bool start) {
    int64_t segment = segmentAtPoint(point);
    if (segment >= 0)
        m_higlightedSegment = segment;
    if (!start && m_higlightedSegment != m_savedHiglightedSegment)
        m_higlightedSegment = -1;
}

void HSColorPickerSegmentedCell::startTracking(Point point) {
    identifyHighlightedSegment(point, true);
    m_savedHiglightedSegment = m_higlightedSegment;
}

void HSColorPickerSegmentedCell::continueTracking(Point point) {
    int64_t before = m_higlightedSegment;
    identifyHighlightedSegment(point, false);
    if (before != m_higlightedSegment)
        redraw();
}

void HSColorPickerSegmentedCell::stopTracking() {
    m_higlightedSegment = -1;
    m_savedHiglightedSegment = -1;
}

void HSColorPickerSegmentedCell::mouseEntered() {
    if (!m_mouseInside) {
        m_mouseInside = true;
        redraw();
    }
}

void HSColorPickerSegmentedCell::mouseExited() {
    if (m_mouseInside) {
        m_mouseInside = false;
        redraw();
    }
}

void HSColorPickerSegmentedCell::mouseUp() {
    // Without a tracked segment the segment under the mouse stays selected.
    if (m_savedHiglightedSegment >= 0)
        setSelectedSegment(m_savedHiglightedSegment);
    Application::shared().sendAction(action(), target().get(), this);
}

void HSColorPickerSegmentedCell::drawWithFrame(const Rect& frame, View& view) {
    Graphics::StateGuard guard;
    if (!isEnabled())
        Graphics::current()->setAlpha(0.5);
    if (segmentCount() == 0)
        return;
    BezierPath outline = BezierPath::withRoundedRect(frame.insetBy(0.5, 0.5), 4, 4);
    Rect r = outline.bounds();
    outline.addClip();
    Color::whiteColor().setFill();
    outline.fill();
    BezierPath separators;
    double x = r.minX();
    const int64_t count = segmentCount();
    for (int64_t i = 0; i < count; ++i) {
        double w = widthForSegment(i);
        if (w == 0)
            w = (frame.width() - double(count - 1)) / double(count);
        if (i < count - 1)
            w += 1;
        {
            Graphics::StateGuard segmentGuard;
            drawSegment(i, {x, r.minY(), w, r.height()}, view);
        }
        x += w;
        if (i < count - 1) {
            separators.moveTo({x, r.minY()});
            separators.lineTo({x, r.maxY()});
        }
    }
    Color::gray(0, 0.26).setStroke();
    outline.stroke();
    separators.setLineWidth(1);
    separators.stroke();
    if (m_focusRing) {
        BezierPath ring = BezierPath::withRoundedRect(frame.insetBy(1, 1), 4, 4);
        ring.setLineWidth(2);
        controlLook::accent().withAlpha(0.6).setStroke();
        ring.stroke();
    }
}

void HSColorPickerSegmentedCell::drawSegment(int64_t segment, const Rect& f, View& view) {
    const double x = f.minX(), y = f.minY(), w = f.width(), h = f.height(), midY = y + h / 2;
    if (segment == 0) {
        if (!m_trackArea) {
            m_trackArea = std::make_shared<TrackingArea>(f, 1153, &view);
            view.addTrackingArea(m_trackArea);
            m_cView = &view;
        }
        BezierPath swatch;
        swatch.moveTo({x + 3, y + h});
        swatch.lineTo({x + w, y + h});
        swatch.lineTo({x + w, y});
        swatch.appendArc({x + 3, y + 3}, 3, 270, 180, true);
        swatch.appendArc({x + 3, y + h - 3}, 3, 180, 90, true);
        swatch.closePath();
        swatch.setLineWidth(0.75);
        double alpha = m_color.alphaComponent();
        if (alpha >= 1) {
            m_color.setFill();
            swatch.fill();
        } else {
            m_color.withAlpha(1).blendedWithFraction(1 - alpha, Color::blackColor()).setFill();
            swatch.fill();
            BezierPath triangle;
            triangle.moveTo({x + 3, y});
            triangle.lineTo({x + w, y});
            triangle.lineTo({x + w, y + h});
            triangle.closePath();
            m_color.setFill();
            triangle.fill();
        }
        if (m_mouseInside) {
            Color::gray(0.5, 0.8).setFill();
            BezierPath::withRoundedRect({28.5, midY - 6.5, 13, 13}, 6.5, 6.5).fill();
            BezierPath chevron;
            chevron.moveTo({31.75, midY + 1.5});
            chevron.lineTo({35, midY - 1.5});
            chevron.lineTo({38.25, midY + 1.5});
            Color::whiteColor().setStroke();
            chevron.stroke();
        }
        return;
    }
    if (m_selectedSegment == 1) {
        BezierPath highlight;
        highlight.moveTo({x, y});
        highlight.lineTo({x, y + h});
        highlight.lineTo({x + w / 2, y + h});
        highlight.appendArcFromPoint({x + w, y + h}, {x + w, midY}, 3);
        highlight.appendArcFromPoint({x + w, y}, {x, y}, 3);
        highlight.closePath();
        controlLook::accent().setFill();
        highlight.fill();
    }
    if (auto icon = Image::named("color_panel"))
        icon->drawInRect({48, midY - 8, 16, 16}, {}, CompositingOperation::SourceOver, 1.0, true);
}
