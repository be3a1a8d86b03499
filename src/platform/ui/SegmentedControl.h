#pragma once

#include "platform/ui/Control.h"

#include <vector>

namespace platform {

enum class SegmentSwitchTracking { SelectOne, SelectAny, Momentary };

// A row of segments, each with a label or image, a width (0: an equal share), a tag and an enabled flag.
// Clicking selects one segment (or toggles it, selecting any) and sends the action. From the keyboard the left and
// right arrows move a ring among the enabled segments and Space or Return clicks the ringed one.
class SegmentedControl : public Control {
public:
    explicit SegmentedControl(Rect frame = {});

    int64_t segmentCount() const { return int64_t(m_segments.size()); }
    void setSegmentCount(int64_t count);
    const std::string& labelForSegment(int64_t segment) const;
    void setLabelForSegment(std::string label, int64_t segment);
    const std::optional<Image>& imageForSegment(int64_t segment) const;
    void setImageForSegment(std::optional<Image> image, int64_t segment);
    double widthForSegment(int64_t segment) const;
    void setWidthForSegment(double width, int64_t segment);
    bool isEnabledForSegment(int64_t segment) const;
    void setEnabledForSegment(bool enabled, int64_t segment);
    int64_t tagForSegment(int64_t segment) const;
    void setTagForSegment(int64_t tag, int64_t segment);
    const std::string& toolTipForSegment(int64_t segment) const;
    void setToolTipForSegment(std::string toolTip, int64_t segment);

    SegmentSwitchTracking trackingMode() const { return m_tracking; }
    void setTrackingMode(SegmentSwitchTracking mode) { m_tracking = mode; }
    // The last segment selected; -1 when none.
    int64_t selectedSegment() const { return m_selected; }
    bool setSelectedSegment(int64_t segment);
    int64_t selectedSegmentTag() const { return m_selected >= 0 ? tagForSegment(m_selected) : -1; }
    bool isSelectedForSegment(int64_t segment) const;
    void setSelectedForSegment(bool selected, int64_t segment);

    // The segment's rect in bounds coordinates.
    Rect rectForSegment(int64_t segment) const;
    int64_t segmentAtPoint(Point point) const;

    // What a click on the enabled segment does once the mouse is released over it.
    void clickSegment(int64_t segment);

    void mouseDown(const Event& event) override;
    void keyDown(const Event& event) override;
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    void drawRect(const Rect& dirtyRect) override;

private:
    struct Segment {
        std::string label;
        std::optional<Image> image;
        double width = 0;
        bool enabled = true;
        bool selected = false;
        int64_t tag = 0;
        std::string toolTip;
    };
    const Segment* segment(int64_t index) const;
    Segment* segment(int64_t index);

    std::vector<Segment> m_segments;
    SegmentSwitchTracking m_tracking = SegmentSwitchTracking::SelectOne;
    int64_t m_selected = -1;
    int64_t m_pressed = -1;
    // The segment the keys act on; -1 until the control has the keyboard.
    int64_t m_focused = -1;
};

} // namespace platform
