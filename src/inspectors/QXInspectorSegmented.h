#pragma once

#include "platform/ui/SegmentedControl.h"

#include <string>

// The sidebar's tab bar: equal segments, the selected one filled dark blue with a white label, the others in
// the window background colour with a grey label.
class QXInspectorSegmented : public platform::SegmentedControl {
public:
    using SegmentedControl::SegmentedControl;

    void drawRect(const platform::Rect& dirtyRect) override;
    void drawBackground(const platform::Rect& rect);
    void drawSegmentInFrame(int64_t segment, const platform::Rect& frame);
    // Selects the first segment labelled `name`; segment 0 when none is.
    void setSelectedSegmentWithName(const std::string& name);
    // The segment a point of the bar falls in, by equal shares.
    int64_t segmentAtBarPoint(platform::Point point) const;
    void mouseDown(const platform::Event& event) override;

    static platform::Color selectedColor() { return platform::Color::rgb(7 / 255.0, 61 / 255.0, 130 / 255.0); }
};
