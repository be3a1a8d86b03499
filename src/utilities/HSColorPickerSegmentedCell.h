#pragma once

#include "platform/ui/Cell.h"

#include <memory>
#include <string>
#include <vector>

namespace platform {
class Event;
class TrackingArea;
} // namespace platform

// The two-segment cell of the palette colour well: a swatch of the colour on the left (with a chevron
// while the mouse is over it) and the colour-panel icon on the right.
class HSColorPickerSegmentedCell : public platform::Cell {
public:
    static constexpr double SegmentHeight = 25;

    HSColorPickerSegmentedCell() = default;

    int64_t segmentCount() const { return int64_t(m_widths.size()); }
    void setSegmentCount(int64_t count);
    double widthForSegment(int64_t segment) const;
    void setWidthForSegment(double width, int64_t segment);
    std::string toolTipForSegment(int64_t segment) const;
    void setToolTipForSegment(std::string toolTip, int64_t segment);
    int64_t selectedSegment() const { return m_selectedSegment; }
    // Redraws the control view.
    void setSelectedSegment(int64_t segment);
    // Always momentary.
    void setTrackingMode(int) { m_trackingMode = 2; }
    int trackingMode() const { return m_trackingMode; }

    int64_t higlightedSegment() const { return m_higlightedSegment; }
    int64_t saved_higlightedSegment() const { return m_savedHiglightedSegment; }
    bool mouseInside() const { return m_mouseInside; }
    platform::View* cView() const { return m_cView; }
    void setCView(platform::View* view) { m_cView = view; }
    const std::shared_ptr<platform::TrackingArea>& trackArea() const { return m_trackArea; }

    // Segments side by side from x = 0, 25 high; -1 when none holds the point.
    int64_t segmentAtPoint(platform::Point point) const;
    void startTracking(platform::Point point);
    void continueTracking(platform::Point point);
    void stopTracking();
    void mouseEntered();
    void mouseExited();
    // Selects the segment where tracking began and sends the action to the target.
    void mouseUp();

    // The colour shown in the left segment.
    const platform::Color& color() const { return m_color; }
    void setColor(const platform::Color& color) { m_color = color; }
    bool drawsFocusRing() const { return m_focusRing; }
    void setDrawsFocusRing(bool focusRing) { m_focusRing = focusRing; }

    void drawWithFrame(const platform::Rect& frame, platform::View& view) override;
    void drawSegment(int64_t segment, const platform::Rect& frame, platform::View& view);

private:
    void identifyHighlightedSegment(platform::Point point, bool start);
    void redraw();

    std::vector<double> m_widths;
    std::vector<std::string> m_toolTips;
    int64_t m_selectedSegment = -1;
    int m_trackingMode = 2;
    int64_t m_higlightedSegment = 0;
    int64_t m_savedHiglightedSegment = 0;
    std::shared_ptr<platform::TrackingArea> m_trackArea;
    platform::View* m_cView = nullptr;
    bool m_mouseInside = false;
    bool m_focusRing = false;
    platform::Color m_color = platform::Color::whiteColor();
};
